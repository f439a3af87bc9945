/*
 * Builds the property list of one particle emitter as a string. A map is filled with the defaults,
 * then overlaid with the particle's settings, and only after that are the emission rate and the
 * name derived, so both see the final values.
 */
#include "tools/assetgen/ParticleWriter.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/ParticleDefaults.h"
#include "tools/assetgen/SheetWriter.h"

namespace assetgen {

std::string particlePlist(const Particle& particle) {
    std::map<std::string, std::string> values;
    for (const auto& entry : particleDefaults()) values[entry.key] = entry.value;
    // Each key here must be in the defaults table, as expandParticleSetting ensures, because the
    // lookup below is used without a null test.
    for (const auto& [key, value] : particle.settings) values[key] = value;
    if (std::strtod(values["emissionRate"].c_str(), nullptr) <= 0) {
        // With the defaults, 50 particles living 0.5 seconds give a rate of 100. A lifespan of
        // zero or less would spoil the division, so the count itself is used.
        double life = std::strtod(values["particleLifespan"].c_str(), nullptr);
        double count = std::strtod(values["maxParticles"].c_str(), nullptr);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", life > 0 ? count / life : count);
        values["emissionRate"] = buffer;
    }
    if (values["configName"].empty()) values["configName"] = particle.name;

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n    <dict>\n";
    for (const auto& [key, value] : values) {  // sorted by key, as property-list editors write them
        const ParticleKey* entry = findParticleKey(key);
        const char* tag = entry->kind == ParticleKey::kInteger ? "integer"
                          : entry->kind == ParticleKey::kReal  ? "real"
                                                               : "string";
        // atoi keeps the leading whole number, so 2.7 in an integer key is written as 2.
        std::string written = entry->kind == ParticleKey::kInteger ? std::to_string(std::atoi(value.c_str()))
                                                                   : xmlEscape(value);
        xml += "        <key>" + key + "</key>\n        <" + tag + ">" + written + "</" + tag + ">\n";
    }
    xml += "    </dict>\n</plist>\n";
    return xml;
}

}  // namespace assetgen
