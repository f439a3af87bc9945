#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class FontAtlas;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// One laid-out character: its quad in node space (y up) and its picture in the atlas page.
struct LabelLetter {
    char32_t code = 0;
    int line = 0;
    Rect rect;
    Rect textureRect;
    int page = 0;
    Vec2 pen;  // the pen position (x) and the top of its line (y) it was placed at
};

// Text from a bitmap font (".fnt"), a TrueType file or a system font name. Lines break at "\n" and, with a
// width (dimensions or maximum line width), between words. Every text label is a Label, so code that must
// leave text alone can tell it by dynamic_cast<Label*>.
class Label : public Node {
public:
    static Label* create();
    // Null, with a log line, when the font or its pages cannot be read.
    static Label* createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                                   const TextHAlignment& hAlignment = TextHAlignment::LEFT,
                                   int maxLineWidth = 0, const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // "Droid Sans" and names not installed use DejaVu Sans.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return _text; }
    int getStringLength() const;
    int getStringNumLines() const;

    void setAlignment(TextHAlignment hAlignment) { setHorizontalAlignment(hAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment);
    void setVerticalAlignment(TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // Lines wrap at this width when no box width is set; 0 never wraps.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    // A box of this size holds the text: lines wrap at its width and align within it; 0 means "fit the text".
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    float getWidth() const { return _dimensions.width; }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    float getHeight() const { return _dimensions.height; }
    // The distance between line tops; 0 uses the font's own.
    void setLineHeight(float lineHeight);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }

    // TrueType and system-font text colour (bitmap fonts keep their own colours and only take the tint).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // A ring of the colour around TrueType glyphs; bitmap fonts carry their outline in their pictures.
    void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    void disableEffect();
    bool isOutlined() const { return _outlineSize > 0; }

    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return _systemFont; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return _fontSize; }
    void setBMFontFilePath(const std::string& bmfontFilePath);
    const std::string& getBMFontFilePath() const { return _bmfontPath; }
    const std::string& getTTFFontFilePath() const { return _ttfPath; }

    // The laid-out characters, for hit tests and tests; characters without ink have an empty rectangle.
    const std::vector<LabelLetter>& getLetters() const { return _letters; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Label();
    ~Label() override;

    enum class FontKind { kNone, kBMFont, kTTF, kSystem };
    // Lays the text out again; every setter that changes the look calls it, so sizes are always current.
    void updateContent();
    void resetAtlas();
    void drawLetters(Renderer* renderer, const AffineTransform& transform, FontAtlas* atlas,
                     const Color4B& color, bool outlinePass) const;

    FontKind _kind = FontKind::kNone;
    std::string _text;
    std::string _bmfontPath;
    std::string _ttfPath;
    std::string _systemFont;
    float _fontSize = 12;
    RefPtr<FontAtlas> _atlas;
    RefPtr<FontAtlas> _outlineAtlas;

    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _maxLineWidth = 0;
    Size _dimensions;
    float _lineHeight = 0;
    float _additionalKerning = 0;
    Color4B _textColor{255, 255, 255, 255};
    Color4B _outlineColor{0, 0, 0, 255};
    int _outlineSize = 0;

    std::vector<LabelLetter> _letters;
    int _lineCount = 0;
};

}  // namespace engine
