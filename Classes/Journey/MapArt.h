#pragma once

#include <initializer_list>

// The sheets the world, mission and field maps hold while they stand (their blur cover and back button
// are the common scene art).
namespace MapArt {

void loadSheets(std::initializer_list<const char*> plists);
// Drops the sheets' frames and then the named atlas textures from the caches.
void unloadSheets(std::initializer_list<const char*> plists, std::initializer_list<const char*> textures);

}  // namespace MapArt
