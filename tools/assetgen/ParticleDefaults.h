#pragma once

#include <string>
#include <vector>

namespace assetgen {

// One key of the common particle property-list layout with the value an emitter gets unless its manifest line
// says otherwise.
struct ParticleKey {
    const char* key;
    enum Kind { kReal, kInteger, kString } kind;
    const char* value;
};

const std::vector<ParticleKey>& particleDefaults();
const ParticleKey* findParticleKey(const std::string& key);

// Expands the manifest shorthands (start=r,g,b,a, finish=..., gravity=x,y, spread=x,y) into plain keys;
// colour components are given 0-255 and stored 0-1. False with a message when the value does not fit the key.
bool expandParticleSetting(const std::string& key, const std::string& value,
                           std::vector<std::pair<std::string, std::string>>& out, std::string& error);

}  // namespace assetgen
