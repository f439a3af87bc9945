/*
 * Holds the table of particle keys with their kinds and default values, and turns one manifest
 * setting into plain key and value pairs. A setting is first looked up among the shorthands, whose
 * comma-separated parts are checked, scaled if they are colours and given their own keys.
 * Otherwise it must be a key of the table, and its value must fit the kind listed there. The
 * particle writer relies on this: it starts from the same table and looks up each key again to
 * choose its tag.
 */
#include "tools/assetgen/ParticleDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace assetgen {

namespace {

using K = ParticleKey;

// Values are kept as text and copied as such into the emitter's map. Colours here are already in
// the stored 0-1 range, unlike those of the shorthands. The table never changes, so pointers
// handed out by findParticleKey stay valid while the program runs.
const std::vector<ParticleKey> kDefaults = {
    {"configName", K::kString, ""},
    {"emitterType", K::kInteger, "0"},
    {"duration", K::kReal, "0.5"},
    {"maxParticles", K::kInteger, "50"},
    {"emissionRate", K::kReal, "0"},  // 0: the generator writes maxParticles / particleLifespan
    {"particleLifespan", K::kReal, "0.5"},
    {"particleLifespanVariance", K::kReal, "0.1"},
    {"angle", K::kReal, "90"},
    {"angleVariance", K::kReal, "180"},
    {"speed", K::kReal, "100"},
    {"speedVariance", K::kReal, "20"},
    {"gravityx", K::kReal, "0"},
    {"gravityy", K::kReal, "0"},
    {"radialAcceleration", K::kReal, "0"},
    {"radialAccelVariance", K::kReal, "0"},
    {"tangentialAcceleration", K::kReal, "0"},
    {"tangentialAccelVariance", K::kReal, "0"},
    {"rotationIsDir", K::kInteger, "0"},
    {"maxRadius", K::kReal, "100"},
    {"maxRadiusVariance", K::kReal, "0"},
    {"minRadius", K::kReal, "0"},
    {"minRadiusVariance", K::kReal, "0"},
    {"rotatePerSecond", K::kReal, "0"},
    {"rotatePerSecondVariance", K::kReal, "0"},
    {"sourcePositionx", K::kReal, "0"},
    {"sourcePositiony", K::kReal, "0"},
    {"sourcePositionVariancex", K::kReal, "0"},
    {"sourcePositionVariancey", K::kReal, "0"},
    {"startParticleSize", K::kReal, "20"},
    {"startParticleSizeVariance", K::kReal, "4"},
    {"finishParticleSize", K::kReal, "4"},
    {"finishParticleSizeVariance", K::kReal, "0"},
    {"rotationStart", K::kReal, "0"},
    {"rotationStartVariance", K::kReal, "0"},
    {"rotationEnd", K::kReal, "0"},
    {"rotationEndVariance", K::kReal, "0"},
    {"startColorRed", K::kReal, "1"},
    {"startColorGreen", K::kReal, "1"},
    {"startColorBlue", K::kReal, "1"},
    {"startColorAlpha", K::kReal, "1"},
    {"startColorVarianceRed", K::kReal, "0"},
    {"startColorVarianceGreen", K::kReal, "0"},
    {"startColorVarianceBlue", K::kReal, "0"},
    {"startColorVarianceAlpha", K::kReal, "0"},
    {"finishColorRed", K::kReal, "1"},
    {"finishColorGreen", K::kReal, "1"},
    {"finishColorBlue", K::kReal, "1"},
    {"finishColorAlpha", K::kReal, "0"},
    {"finishColorVarianceRed", K::kReal, "0"},
    {"finishColorVarianceGreen", K::kReal, "0"},
    {"finishColorVarianceBlue", K::kReal, "0"},
    {"finishColorVarianceAlpha", K::kReal, "0"},
    {"blendFuncSource", K::kInteger, "770"},     // GL_SRC_ALPHA
    {"blendFuncDestination", K::kInteger, "1"},  // GL_ONE: additive light
    {"textureFileName", K::kString, "particle_round.png"},
    {"yCoordFlipped", K::kInteger, "1"},
};

// Shorthand keys and the plain keys their comma-separated parts go to.
struct Shorthand {
    const char* key;
    std::vector<const char*> parts;
    // True when parts must lie in 0-255 and are divided by 255; other parts pass with any size or
    // sign.
    bool colour;
};

// Each part must also be a key of kDefaults: the parts are passed on without a lookup, and
// particlePlist uses the entry it finds for a key without testing for null.
const std::vector<Shorthand> kShorthands = {
    {"start", {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha"}, true},
    {"finish", {"finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha"}, true},
    {"gravity", {"gravityx", "gravityy"}, false},
    {"spread", {"sourcePositionVariancex", "sourcePositionVariancey"}, false},
};

bool parseNumber(const std::string& text, double& value) {
    // Without this test an empty text would pass, because strtod reads nothing and leaves `end` on
    // the terminator.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "1.5" passes while "1.5x" and "5 " do not.
    return end && *end == '\0';
}

std::string formatNumber(double value) {
    char buffer[64];
    // Six significant digits without trailing zeros: 128 / 255 becomes "0.501961" and 255 / 255
    // becomes "1".
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) parts.push_back(part);
    // getline gives no empty part after a final comma, so it is added here. "1,2," then counts as
    // three parts and is refused for gravity, rather than passing as two.
    if (!text.empty() && text.back() == ',') parts.push_back("");
    return parts;
}

}  // namespace

const std::vector<ParticleKey>& particleDefaults() {
    return kDefaults;
}

// Exact, case-sensitive match by a walk through the table; null means the key is unknown.
const ParticleKey* findParticleKey(const std::string& key) {
    for (const auto& entry : kDefaults) {
        if (key == entry.key) return &entry;
    }
    return nullptr;
}

bool expandParticleSetting(const std::string& key, const std::string& value,
                           std::vector<std::pair<std::string, std::string>>& out, std::string& error) {
    // Shorthands come first; none of their names is also a plain key, so they hide nothing.
    for (const auto& shorthand : kShorthands) {
        if (key != shorthand.key) continue;
        auto parts = splitCommas(value);
        if (parts.size() != shorthand.parts.size()) {
            error = "\"" + key + "\" needs " + std::to_string(shorthand.parts.size()) +
                    " comma-separated numbers";
            return false;
        }
        // For start=255,128,0,255 this appends startColorRed "1", startColorGreen "0.501961",
        // startColorBlue "0" and startColorAlpha "1". Pairs are added as each part passes, so
        // `out` may already hold the earlier ones when a later part is refused.
        for (size_t i = 0; i < parts.size(); ++i) {
            double number = 0;
            if (!parseNumber(parts[i], number) || (shorthand.colour && (number < 0 || number > 255))) {
                error = "bad number \"" + parts[i] + "\" in \"" + key + "\"";
                return false;
            }
            out.emplace_back(shorthand.parts[i], formatNumber(shorthand.colour ? number / 255.0 : number));
        }
        return true;
    }
    const ParticleKey* entry = findParticleKey(key);
    if (!entry) {
        error = "unknown particle key \"" + key + "\"";
        return false;
    }
    double number = 0;
    // String kinds skip the number test. For the others the number is only a check, and the text
    // is passed on as it was written.
    if (entry->kind != ParticleKey::kString && !parseNumber(value, number)) {
        error = "\"" + key + "\" needs a number, not \"" + value + "\"";
        return false;
    }
    out.emplace_back(key, value);
    return true;
}

}  // namespace assetgen
