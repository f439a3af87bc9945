#pragma once

#include <map>
#include <mutex>
#include <string>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace assetgen {

struct Picture;

// Paints stand-in pictures: a panel in a colour derived from the name, with the name written on it. One
// painter per thread (its fonts are not shared).
class Painter {
public:
    explicit Painter(std::string boldFontPath);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // An RGBA surface of the picture's size, owned by the caller; null with SDL's error when painting fails.
    SDL_Surface* paint(const Picture& picture);
    TTF_Font* font(int size);

private:
    void drawLabel(SDL_Surface* surface, const std::string& text, int left, int top, int width, int height,
                   bool darkText, int alpha);

    std::string _boldFontPath;
    std::map<int, TTF_Font*> _fonts;
};

// FreeType opens and closes faces through one shared library object: hold this while doing either.
std::mutex& fontLock();

// 0xRRGGBB from a hash of the name: the same name always gets the same colour.
unsigned colourForName(const std::string& name);

// Writes PNG, or JPG for a ".jpg" name; creates the folders on the way.
bool savePicture(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace assetgen
