// Property lists and ".fnt" text: the first byte picks the reader, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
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
