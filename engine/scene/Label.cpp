/*
 * Lays out a string as positioned glyphs and draws them as textured quads. A font atlas supplies
 * glyph metrics and texture pages; resetAtlas picks it from the font kind, and updateContent then
 * wraps the text, aligns the lines, fills _letters and sets the node's content size. Setters that
 * affect layout end in updateContent, while colours are read only at draw time and need no new
 * layout. draw reuses the stored letters, first for the outline, if there is one, and then for the
 * fill. After an atlas change the letters must be rebuilt, because they hold page numbers and
 * rectangles of the old atlas.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <new>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LabelFontAtlas.h"

namespace engine {

namespace {

// A no-break space (0xA0) is not listed, so it stays inside a word and holds its two sides on one
// line.
bool isBreakableSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Scripts written without spaces may break between any two characters.
bool breaksAnywhere(char32_t c) {
    // The ideographic space 0x3000 also falls in the first range, so each one becomes a run of its
    // own, which wrapLines still handles as a space.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// A run of characters that stays on one line: a word, a run of spaces, or one character of a spaceless
// script.
std::vector<std::u32string> splitIntoRuns(const std::u32string& paragraph) {
    std::vector<std::u32string> runs;
    for (char32_t c : paragraph) {
        bool space = isBreakableSpace(c);
        // A run ends where spaces meet non-spaces, and on both sides of a character that breaks
        // anywhere. "ab  cd" gives "ab", "  " and "cd". Testing runs.empty() first protects the
        // back() calls, and a run is never empty because each new one gets its character right
        // away.
        bool startNew = runs.empty() || breaksAnywhere(c) || breaksAnywhere(runs.back().back()) ||
                        space != isBreakableSpace(runs.back().back());
        if (startNew) runs.emplace_back();
        runs.back().push_back(c);
    }
    return runs;
}

struct TextMeasure {
    FontAtlas* atlas;
    float extraKerning;

    // The distance the pen moves for c, including the kerning before it. A previous of 0 marks the
    // start of a line and adds no kerning; a character without a glyph takes no width.
    float advance(char32_t previous, char32_t c) const {
        const FontGlyph* g = atlas->glyph(c);
        if (!g) return 0;
        float kern = previous ? atlas->kerning(previous, c) + extraKerning : 0;
        return kern + g->xAdvance;
    }
    // previous is the character just before the run, so the kerning across the join between two
    // runs is counted.
    float width(const std::u32string& run, char32_t previous) const {
        float w = 0;
        for (char32_t c : run) {
            w += advance(previous, c);
            previous = c;
        }
        return w;
    }
};

// Greedy line filling: runs go on the current line while they fit; a run wider than a whole line is split
// between characters. Spaces at the end of a line vanish.
std::vector<std::u32string> wrapLines(const std::u32string& text, float wrapWidth,
                                      const TextMeasure& measure) {
    std::vector<std::u32string> lines;
    std::u32string paragraph;
    auto flushParagraph = [&] {
        std::u32string line;
        float lineWidth = 0;  // without trailing spaces
        float penWidth = 0;   // with them
        // Ends the current line and resets the pen. Trailing spaces are removed here, so they do
        // not count when updateContent measures the line for alignment.
        auto finishLine = [&] {
            while (!line.empty() && isBreakableSpace(line.back())) line.pop_back();
            lines.push_back(line);
            line.clear();
            lineWidth = penWidth = 0;
        };
        for (const std::u32string& run : splitIntoRuns(paragraph)) {
            char32_t previous = line.empty() ? 0 : line.back();
            bool space = isBreakableSpace(run.front());
            // Spaces join the line without a width check; only a following word can cause a wrap.
            // With a wrap width of 50, words of 20 and spaces of 5, the pen reaches 50 after the
            // second space, the third word would need 70, and it starts a new line.
            if (space) {
                if (line.empty() && !lines.empty() && wrapWidth > 0)
                    continue;  // no leading spaces on wrapped lines
                line += run;
                penWidth += measure.width(run, previous);
                continue;
            }
            float runWidth = measure.width(run, previous);
            if (wrapWidth > 0 && !line.empty() && penWidth + runWidth > wrapWidth) {
                finishLine();
                // The run now starts a line, so it is measured again without the kerning against
                // the character before it.
                previous = 0;
                runWidth = measure.width(run, 0);
            }
            if (wrapWidth > 0 && runWidth > wrapWidth) {
                for (char32_t c : run) {
                    float w = measure.advance(line.empty() ? 0 : line.back(), c);
                    // An empty line takes its first character even when that alone is wider than
                    // the limit, so the loop always moves forward and no empty line is added here.
                    if (!line.empty() && penWidth + w > wrapWidth) finishLine(), w = measure.advance(0, c);
                    line.push_back(c);
                    penWidth += w;
                    lineWidth = penWidth;
                }
                continue;
            }
            line += run;
            penWidth += runWidth;
            lineWidth = penWidth;
        }
        (void)lineWidth;
        // Runs for an empty paragraph too, so "a\n\nb" gives three lines with an empty one in the
        // middle.
        finishLine();
        paragraph.clear();
    };
    for (char32_t c : text) {
        if (c == U'\n') {
            flushParagraph();
        } else if (c != U'\r') {
            paragraph.push_back(c);
        }
    }
    // The text after the last line break, even if empty, is a paragraph as well. The result
    // therefore has at least one line.
    flushParagraph();
    return lines;
}

// Channels are scaled in int and rounded down: 200 with a tint of 128 gives 25600 / 255 = 100.
// Opacity affects alpha only, and 255 leaves a channel as it was.
Color4B multiply(const Color4B& a, const Color3B& b, uint8_t opacity) {
    return Color4B(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                   static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * opacity / 255));
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    if (!label || !label->init()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

Label* Label::createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                               const TextHAlignment& hAlignment, int maxLineWidth,
                               const Vec2& /*imageOffset*/) {
    // The atlas is fetched before a label is made, so a font that cannot be loaded gives null and
    // leaves nothing to clean up.
    FontAtlas* atlas = FontAtlasCache::getBMFont(bmfontFilePath);
    if (!atlas) return nullptr;
    Label* label = create();
    if (!label) return nullptr;
    label->_kind = FontKind::kBMFont;
    label->_bmfontPath = bmfontFilePath;
    label->_atlas = atlas;
    label->_hAlignment = hAlignment;
    label->_maxLineWidth = static_cast<float>(std::max(0, maxLineWidth));
    // The text is set last because setString lays it out at once, using the atlas, alignment and
    // width stored above.
    label->setString(text);
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The atlas uses the size rounded to whole pixels, so 20.4 asks for 20 and 20.5 for 21, while
    // _fontSize keeps the exact value.
    FontAtlas* atlas = FontAtlasCache::getTTF(fontFilePath, static_cast<int>(fontSize + 0.5f));
    if (!atlas) return nullptr;
    Label* label = create();
    if (!label) return nullptr;
    label->_kind = FontKind::kTTF;
    label->_ttfPath = fontFilePath;
    label->_fontSize = fontSize;
    label->_atlas = atlas;
    label->_dimensions = dimensions;
    label->_hAlignment = hAlignment;
    label->_vAlignment = vAlignment;
    label->setString(text);
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    Label* label = create();
    if (!label) return nullptr;
    label->_kind = FontKind::kSystem;
    label->_systemFont = font;
    label->_fontSize = fontSize;
    label->_dimensions = dimensions;
    label->_hAlignment = hAlignment;
    label->_vAlignment = vAlignment;
    // Unlike the other two font factories, this one returns a label even if no atlas is found;
    // such a label has no letters and only its fixed dimensions as size.
    label->resetAtlas();
    label->setString(text);
    return label;
}

// Fetches the atlases for the current font fields but leaves the letters alone, so callers follow
// it with setString or updateContent.
void Label::resetAtlas() {
    int pixels = static_cast<int>(_fontSize + 0.5f);
    switch (_kind) {
        case FontKind::kBMFont:
            _atlas = FontAtlasCache::getBMFont(_bmfontPath);
            break;
        case FontKind::kTTF:
            _atlas = FontAtlasCache::getTTF(_ttfPath, pixels);
            break;
        case FontKind::kSystem:
            _atlas = FontAtlasCache::getTTF(systemFontPath(_systemFont), pixels);
            break;
        case FontKind::kNone:
            _atlas = nullptr;
            break;
    }
    _outlineAtlas = nullptr;
    // An outline needs a tintable atlas. It uses a second atlas from the same file at the same
    // pixel size, with the outline added to its glyphs.
    if (_outlineSize > 0 && _atlas && _atlas->isTintable()) {
        std::string file = _kind == FontKind::kTTF ? _ttfPath : systemFontPath(_systemFont);
        _outlineAtlas = FontAtlasCache::getTTF(file, pixels, _outlineSize);
    }
}

void Label::setString(const std::string& text) {
    _text = text;
    updateContent();
}

int Label::getStringLength() const {
    return static_cast<int>(utf8ToCodepoints(_text).size());
}
int Label::getStringNumLines() const {
    return _lineCount;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // Alignment is built into each letter's position, so a change needs a new layout.
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment hAlignment) {
    setAlignment(hAlignment, _vAlignment);
}
void Label::setVerticalAlignment(TextVAlignment vAlignment) {
    setAlignment(_hAlignment, vAlignment);
}

// Zero means no limit. The value counts only while the fixed width in _dimensions is zero.
void Label::setMaxLineWidth(float maxLineWidth) {
    _maxLineWidth = std::max(0.0f, maxLineWidth);
    updateContent();
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateContent();
}

void Label::setLineHeight(float lineHeight) {
    _lineHeight = std::max(0.0f, lineHeight);
    updateContent();
}

// A height set by hand wins; zero falls back to the atlas's own line height.
float Label::getLineHeight() const {
    if (_lineHeight > 0) return _lineHeight;
    return _atlas ? _atlas->getLineHeight() : 0;
}

void Label::setAdditionalKerning(float space) {
    _additionalKerning = space;
    updateContent();
}

// No layout is needed here, because draw reads the colour each time.
void Label::setTextColor(const Color4B& color) {
    _textColor = color;
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _outlineColor = outlineColor;
    // A size of zero or less becomes 1, so this call always turns the outline on; disableEffect
    // turns it off.
    _outlineSize = outlineSize > 0 ? outlineSize : 1;
    resetAtlas();
    updateContent();
}

void Label::disableEffect() {
    _outlineSize = 0;
    // The fill letters do not depend on the outline atlas, so they stay valid.
    _outlineAtlas = nullptr;
}

void Label::setSystemFontName(const std::string& font) {
    // Labels with a TTF file or a bitmap font keep their font; a label without one becomes a
    // system font label.
    if (_kind != FontKind::kSystem && _kind != FontKind::kNone) return;
    _kind = FontKind::kSystem;
    _systemFont = font;
    resetAtlas();
    updateContent();
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize <= 0) return;
    _fontSize = fontSize;
    if (_kind == FontKind::kNone) _kind = FontKind::kSystem;
    // A bitmap font has no selectable size, so the number is only stored and the atlas stays.
    if (_kind == FontKind::kBMFont) return;
    resetAtlas();
    updateContent();
}

void Label::setBMFontFilePath(const std::string& bmfontFilePath) {
    FontAtlas* atlas = FontAtlasCache::getBMFont(bmfontFilePath);
    // If the new font cannot be loaded, the label keeps its present font and layout.
    if (!atlas) return;
    _kind = FontKind::kBMFont;
    _bmfontPath = bmfontFilePath;
    _atlas = atlas;
    _outlineAtlas = nullptr;
    updateContent();
}

void Label::updateContent() {
    _letters.clear();
    _lineCount = 0;
    // Without an atlas nothing can be measured, so the label has no letters and only its fixed
    // dimensions as size.
    if (!_atlas) {
        Node::setContentSize(_dimensions);
        return;
    }
    TextMeasure measure{_atlas.get(), _additionalKerning};
    // A fixed width takes precedence over the maximum line width. If both are zero, only line
    // breaks in the text start new lines.
    float wrapWidth = _dimensions.width > 0 ? _dimensions.width : _maxLineWidth;
    std::vector<std::u32string> lines = wrapLines(utf8ToCodepoints(_text), wrapWidth, measure);
    float lineHeight = getLineHeight();

    std::vector<float> widths;
    float widest = 0;
    for (const std::u32string& line : lines) {
        widths.push_back(measure.width(line, 0));
        widest = std::max(widest, widths.back());
    }
    // wrapLines returns one empty line for empty text; it is counted as zero here, so an empty
    // label has no text height.
    _lineCount = _text.empty() ? 0 : static_cast<int>(lines.size());
    float textHeight = lineHeight * static_cast<float>(_lineCount);
    Size size(_dimensions.width > 0 ? _dimensions.width : widest,
              _dimensions.height > 0 ? _dimensions.height : textHeight);

    // The y axis points up, so top is the upper edge of the text block. With a height of 100 and
    // text 40 high, top alignment gives 100, CENTER 70 and BOTTOM 40. Text taller than a fixed
    // height is not cut: CENTER lets it stick out equally above and below.
    float top = size.height;
    if (_vAlignment == TextVAlignment::CENTER) top = size.height - (size.height - textHeight) / 2;
    if (_vAlignment == TextVAlignment::BOTTOM) top = textHeight;

    for (size_t i = 0; i < lines.size() && _lineCount > 0; ++i) {
        float x = 0;
        if (_hAlignment == TextHAlignment::CENTER) x = (size.width - widths[i]) / 2;
        if (_hAlignment == TextHAlignment::RIGHT) x = size.width - widths[i];
        float lineTop = top - lineHeight * static_cast<float>(i);
        char32_t previous = 0;
        for (char32_t c : lines[i]) {
            const FontGlyph* g = _atlas->glyph(c);
            if (!g) continue;
            if (previous) x += _atlas->kerning(previous, c) + _additionalKerning;
            LabelLetter letter;
            letter.code = c;
            letter.line = static_cast<int>(i);
            // The pen position is kept beside the finished rectangle because the outline pass
            // places its own glyphs from it.
            letter.pen = Vec2(x, lineTop);
            letter.page = g->page;
            letter.textureRect = g->rect;
            // yOffset counts down from the top of the line, while the rectangle starts at its
            // bottom edge. A line top of 70, an offset of 5 and a height of 12 put the bottom at
            // 53.
            letter.rect = Rect(x + g->xOffset, lineTop - g->yOffset - g->rect.size.height, g->rect.size.width,
                               g->rect.size.height);
            _letters.push_back(letter);
            if (_outlineAtlas) _outlineAtlas->glyph(c);  // ready before drawing starts
            x += g->xAdvance;
            previous = c;
        }
    }
    Node::setContentSize(size);
}

void Label::drawLetters(Renderer* renderer, const AffineTransform& transform, FontAtlas* atlas,
                        const Color4B& color, bool outlinePass) const {
    for (const LabelLetter& letter : _letters) {
        Rect rect = letter.rect;
        Rect texRect = letter.textureRect;
        int page = letter.page;
        if (outlinePass) {
            // Outline glyphs have their own rectangle, page and offsets, so the quad is rebuilt
            // from the shared pen position, which keeps outline and fill aligned.
            const FontGlyph* g = atlas->glyph(letter.code);
            if (!g) continue;
            texRect = g->rect;
            page = g->page;
            rect = Rect(letter.pen.x + g->xOffset, letter.pen.y - g->yOffset - g->rect.size.height,
                        g->rect.size.width, g->rect.size.height);
        }
        // Glyphs without a picture, such as a space, move the pen during layout but need no quad.
        if (texRect.size.width <= 0 || texRect.size.height <= 0) continue;
        Texture2D* texture = atlas->getPage(page);
        if (!texture) continue;
        float tw = static_cast<float>(texture->getPixelsWide());
        float th = static_cast<float>(texture->getPixelsHigh());
        float u0 = texRect.getMinX() / tw, u1 = texRect.getMaxX() / tw;
        float v0 = texRect.getMinY() / th, v1 = texRect.getMaxY() / th;
        QuadCommand quad;
        quad.node = this;
        quad.texture = texture;
        quad.color = color;
        // Node space has y up and the texture rectangle has its top at the smaller v, so the
        // bottom corners take v1 and the top corners v0.
        quad.vertices[QuadCommand::kBottomLeft] = {transform.apply(Vec2(rect.getMinX(), rect.getMinY())),
                                                   {u0, v1}};
        quad.vertices[QuadCommand::kBottomRight] = {transform.apply(Vec2(rect.getMaxX(), rect.getMinY())),
                                                    {u1, v1}};
        quad.vertices[QuadCommand::kTopRight] = {transform.apply(Vec2(rect.getMaxX(), rect.getMaxY())),
                                                 {u1, v0}};
        quad.vertices[QuadCommand::kTopLeft] = {transform.apply(Vec2(rect.getMinX(), rect.getMaxY())),
                                                {u0, v0}};
        renderer->drawQuad(quad);
    }
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer || !_atlas || _letters.empty()) return;
    uint8_t opacity = getDisplayedOpacity();
    const Color3B& tint = getDisplayedColor();
    // The outline is drawn first, so the fill covers its inner part.
    if (_outlineAtlas)
        drawLetters(renderer, transform, _outlineAtlas.get(), multiply(_outlineColor, tint, opacity), true);
    // An atlas that cannot be tinted starts from white, so the text colour has no effect on it,
    // but the node's own colour and opacity still apply.
    Color4B base = _atlas->isTintable() ? _textColor : Color4B(255, 255, 255, 255);
    drawLetters(renderer, transform, _atlas.get(), multiply(base, tint, opacity), false);
}

}  // namespace engine
