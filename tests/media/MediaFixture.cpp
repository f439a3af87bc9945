/*
 * Gives each media test an empty folder as the sole search path, helpers that write text and PNG
 * files into it, and a record of the log lines produced meanwhile. SetUp must run before any file
 * is written, because the helpers build paths from the folder it sets. TearDown empties the shared
 * caches, so nothing loaded by one test reaches the next.
 */
#include "tests/media/MediaFixture.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

void MediaTest::SetUp() {
    // File names are appended directly to this string, so it has to end with a slash.
    _dir = freshTestFolder("media").string() + "/";
    engine::FileUtils::getInstance()->setSearchPaths({_dir});
    // The sink holds a pointer to this fixture, so TearDown must take it out before the object
    // goes away.
    engine::setLogSink([this](const std::string& line) { _log.push_back(line); });
}

void MediaTest::TearDown() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::AutoreleasePool::current().clear();
    // Removed last, so lines logged during the cleanup above still have somewhere to go.
    engine::setLogSink(nullptr);
}

void MediaTest::writeText(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // method returns. Binary mode keeps line ends as given.
    std::ofstream(_dir + name, std::ios::binary) << text;
}

void MediaTest::writePng(const std::string& name, int width, int height,
                         engine::Color4B (*colourAt)(int x, int y)) const {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch because SDL may pad them. RGBA32 means the bytes lie in the
        // order r, g, b, a on any platform.
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            engine::Color4B c = colourAt(x, y);
            uint8_t* p = row + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    ASSERT_EQ(IMG_SavePNG(surface, (_dir + name).c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

void MediaTest::writeSolidPng(const std::string& name, int width, int height, engine::Color4B colour) const {
    // writePng takes a plain function pointer, which a capturing lambda cannot become, so the
    // colour travels through a static.
    static engine::Color4B s_colour;
    s_colour = colour;
    writePng(name, width, height, [](int, int) { return s_colour; });
}

int MediaTest::countLogLines(const std::string& part) const {
    int count = 0;
    // A line counts once, however often the part occurs in it.
    for (const std::string& line : _log) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

engine::Color4B pixelAt(SDL_Surface* surface, int x, int y) {
    Uint32 pixel =
        *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4);
    engine::Color4B c;
    SDL_GetRGBA(pixel, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}
