#pragma once

#include <string>

namespace assetgen {

struct Particle;

// The particle property list: every key of the common layout, the defaults overridden by the manifest line;
// an emission rate of 0 becomes maxParticles / particleLifespan.
std::string particlePlist(const Particle& particle);

}  // namespace assetgen
