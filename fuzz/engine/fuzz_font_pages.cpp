// A bitmap font as an asset pack brings it: a ".fnt" file and the page picture it names. The input is
// the length of the ".fnt" text (two bytes, little end first), that text, then the picture's bytes,
// saved as "page.png" beside it. The font is loaded, a label is laid out and drawn with it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelFontAtlas.h"
#include "fuzz/FuzzScratch.h"

namespace {

// Letters on and off the font, a line break and, with a width, word wrapping.
constexpr const char* kText = "Orvanta 0123 \xC3\xA9\xE2\x82\xAC\n  wrap these words \xF0\x9F\x90\x89";

}  // namespace

// A picture header may claim any size, and the image library asks for that much memory. Here a request
// past 1 GiB is refused, as a device would, and the library must cope with the refusal.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        engine::setLogSink([](const std::string&) {});
        return fuzzing::scratchFolder().string() + "/";
    }();
    if (size < 2) return 0;
    size_t textLength = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    const std::string fnt = folder + "font.fnt";
    fuzzing::writeFile(fnt, data + 2, textLength);
    fuzzing::writeFile(folder + "page.png", data + 2 + textLength, size - 2 - textLength);

    // The same file names hold other bytes on every run: nothing may come from the caches.
    engine::FontAtlasCache::purge();
    engine::TextureCache::getInstance()->removeAllTextures();
    static auto renderer = engine::createHeadlessRenderer();
    for (int width : {0, 40}) {
        if (engine::Label* label =
                engine::Label::createWithBMFont(fnt, kText, engine::TextHAlignment::LEFT, width)) {
            label->getContentSize();
            renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
            label->draw(renderer.get(), engine::AffineTransform::IDENTITY, 0);
            renderer->endFrame();
        }
    }
    // The headless renderer never needs the pixels; a window would decode the page at its first draw.
    if (engine::Texture2D* page = engine::TextureCache::getInstance()->getTextureForKey(folder + "page.png"))
        page->getSurface();
    engine::AutoreleasePool::current().clear();
    return 0;
}
