#pragma once

#include <mutex>
#include <string>

struct SDL_Surface;

namespace assetgen {

struct Picture;

// Paints the pictures of the pack. By default every picture is drawn by its kind (see ArtTable.h); with
// labels it is a plain box with its name written on it, for laying a scene out against the names.
class Painter {
public:
    explicit Painter(bool labels = false) : _labels(labels) {}

    // An RGBA surface of the picture's size, owned by the caller; null with SDL's error when painting fails.
    SDL_Surface* paint(const Picture& picture) const;

private:
    bool _labels;
};

// Only the name written in labelled mode, on a clear surface of the picture's size (caller owns it).
SDL_Surface* paintNameLabel(const Picture& picture);

// FreeType opens and closes faces through one shared library object: hold this while doing either.
std::mutex& fontLock();

// 0xRRGGBB from a hash of the name: the same name always gets the same colour.
unsigned colourForName(const std::string& name);

// Writes PNG, or JPG for a ".jpg" name; creates the folders on the way.
bool savePicture(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace assetgen
