// Property lists, ".fnt" text and pictures (PNG, JPEG): the first byte picks the reader, the rest is the
// file. A picture is sized by its header and decoded only when the header allows; no input may make the
// decoder ask for more than the largest picture allowed needs (an allocation past 512 MB is a crash here).
#include <SDL.h>
#include <cstddef>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/PictureFile.h"
#include "engine/scene/LabelFontAtlas.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

size_t walk(const engine::PlistValue& value, int depth) {
    size_t count = 1;
    if (depth > 100) return count;
    for (const auto& entry : value.dict) {
        count += walk(entry.second, depth + 1);
        engine::rectFromString(entry.second.asString());
        entry.second.asDouble();
        entry.second.asBool();
    }
    for (const auto& element : value.array) count += walk(element, depth + 1);
    return count;
}

void decodePicture(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const engine::PictureFile::Header header = engine::PictureFile::readHeader(bytes);
    if (!header.usable()) return;
    if (SDL_Surface* surface = engine::PictureFile::decode(bytes, header, nullptr)) {
        if (surface->w != header.width || surface->h != header.height ||
            surface->format->format != SDL_PIXELFORMAT_RGBA32)
            std::abort();  // the engine sizes sprites by the header: the pixels must match it
        SDL_FreeSurface(surface);
    }
}

}  // namespace

extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=512";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    if (data[0] % 3 == 2) {
        decodePicture(data + 1, size - 1);
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 3 == 0) {
        walk(engine::parsePlist(text), 0);
    } else {
        engine::utf8ToCodepoints(text);
        // Pages are looked up under a folder that does not exist, so only the text is exercised.
        if (engine::FontAtlas* atlas =
                engine::FontAtlas::createWithBMFontText(text, "/nonexistent/font.fnt")) {
            atlas->glyph(U'a');
            atlas->kerning(U'a', U'b');
        }
    }
    engine::AutoreleasePool::current().clear();
    return 0;
}
