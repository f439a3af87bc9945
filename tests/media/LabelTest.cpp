/*
 * Checks Label layout and drawing, mostly with a made-up bitmap font whose round metrics let each
 * expected position be worked out by hand. The fixture writes that font and its page image into
 * the test folder, and the tests build labels from it and compare line counts, sizes and letter
 * positions. Other tests load damaged fonts, real DejaVu glyphs and outlined text. Drawing is
 * checked in two ways: the headless renderer records quads, and the SDL renderer gives real
 * pixels. Atlases live in a shared cache, so they are purged after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelFontAtlas.h"
#include "engine/scene/Sprite.h"
#include "tests/media/MediaFixture.h"

using namespace engine;

namespace {

// Every letter is an 8x10 picture advancing 10; a space advances 5; "AV" kerns by -2. Lines are 12 apart.
std::string monoFont() {
    std::string fnt =
        "info face=\"Mono Test\" size=10 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
        "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1 packed=0\n"
        "page id=0 file=\"mono.png\"\n"
        "chars count=55\n"
        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n";
    // Besides the space, these are the only characters with a glyph, so a test text must keep to
    // them unless it is about unknown characters. The cast writes the character code as a number,
    // for example id=97 for "a".
    std::string letters = "abcdefghijklmnopqrstuvwxyzAVH";
    for (char c : letters) {
        fnt += "char id=" + std::to_string(static_cast<int>(c)) +
               " x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n";
    }
    // Codes 65 and 86 are "A" and "V". The pair is ordered, so "VA" is not affected.
    fnt += "kernings count=1\nkerning first=65 second=86 amount=-2\n";
    return fnt;
}

class LabelTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        writeSolidPng("mono.png", 64, 16, {255, 255, 255, 255});
        writeText("mono.fnt", monoFont());
    }
    void TearDown() override {
        // Purging here makes the next test read its fonts again from its own files instead of
        // getting an atlas cached under the same name.
        FontAtlasCache::purge();
        MediaTest::TearDown();
    }
    // The x of the first letter on each line, and each line's letter count.
    static std::vector<std::pair<float, int>> lineStarts(Label* label) {
        std::vector<std::pair<float, int>> starts;
        for (const LabelLetter& letter : label->getLetters()) {
            // A line is entered when its first letter turns up. This relies on letters coming in
            // line order and on each line having at least one, because letter.line is used as the
            // index right after. A text with an empty line in the middle would break that.
            if (static_cast<int>(starts.size()) <= letter.line) starts.push_back({letter.pen.x, 0});
            // Spaces are letters too and can open a line, but they are left out of the count, so
            // "aa bb" counts as 4.
            starts[static_cast<size_t>(letter.line)].second += letter.code == U' ' ? 0 : 1;
        }
        return starts;
    }
};

struct WrapCase {
    const char* label;
    TextHAlignment align;
    std::vector<std::pair<float, int>> expected;
};

class BitmapLabelWrap : public LabelTest, public ::testing::WithParamInterface<WrapCase> {};

// "aa bb" is 45 wide and fits in 50; " cc" does not, so it starts the second line (20 wide).
TEST_P(BitmapLabelWrap, WrapsAtTheWidthAndAlignsEachLine) {
    const WrapCase& c = GetParam();
    Label* label = Label::createWithBMFont("mono.fnt", "aa bb cc", c.align, 50);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringNumLines(), 2);
    // The width is that of the widest line, 45, and not the wrapping limit of 50. The height is
    // two lines of 12.
    EXPECT_EQ(label->getContentSize(), Size(45, 24));
    EXPECT_EQ(lineStarts(label), c.expected);
    // Letter pictures sit at their pen plus the glyph offsets, below the line top.
    const LabelLetter& first = label->getLetters().front();
    // Label coordinates grow upwards while the glyph's yoffset counts down from the line top. The
    // first line's top is at 24, so taking off the offset 2 and the height 10 puts the picture's
    // lower edge at 12.
    EXPECT_EQ(first.rect, Rect(first.pen.x + 1, 24 - 2 - 10, 8, 10));
    const LabelLetter& last = label->getLetters().back();
    EXPECT_EQ(last.line, 1);
    // The second line's top is at 12, so its letters reach exactly down to 0.
    EXPECT_FLOAT_EQ(last.rect.getMinY(), 12 - 2 - 10);
}

// Lines are aligned within the widest line, not within the limit of 50. The second line is 20
// wide, so centring starts it at (45 - 20) / 2 = 12.5 and right alignment at 45 - 20 = 25. The
// lambda turns each label into the test's name suffix, so labels must be plain alphanumeric words.
INSTANTIATE_TEST_SUITE_P(Alignments, BitmapLabelWrap,
                         ::testing::Values(WrapCase{"left", TextHAlignment::LEFT, {{0, 4}, {0, 2}}},
                                           WrapCase{"centre", TextHAlignment::CENTER, {{0, 4}, {12.5f, 2}}},
                                           WrapCase{"right", TextHAlignment::RIGHT, {{0, 4}, {25, 2}}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LabelTest, LineBreaksLongWordsKerningAndDimensions) {
    struct Case {
        const char* text;
        float maxWidth;
        int lines;
        Size size;
    };
    // A maxWidth of 0 means no wrapping. With 35, three letters take 30 and a fourth would need
    // 40, so "abcdefgh" splits into 3, 3 and 2 letters. "AV" measures 10 + 10 - 2 = 18.
    const Case cases[] = {
        {"ab\ncd", 0, 2, {20, 24}},     // explicit break
        {"abcdefgh", 35, 3, {30, 36}},  // a word wider than the line is split between letters
        {"aa   bb", 30, 2, {20, 24}},   // spaces at the break vanish
        {"AV", 0, 1, {18, 12}},         // kerning pulls V in by 2
        {"", 0, 0, {0, 0}},             // nothing to show
        {"ab\n\ncd", 0, 3, {20, 36}},   // an empty line keeps its height
    };
    for (const Case& c : cases) {
        Label* label =
            Label::createWithBMFont("mono.fnt", c.text, TextHAlignment::LEFT, static_cast<int>(c.maxWidth));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getStringNumLines(), c.lines) << c.text;
        EXPECT_EQ(label->getContentSize(), c.size) << c.text;
    }

    // Fixed dimensions replace the measured size, and the text is aligned inside them. "ab" is 20
    // wide, so right alignment starts it at 100 - 20 = 80.
    Label* boxed = Label::createWithBMFont("mono.fnt", "ab");
    boxed->setDimensions(100, 40);
    boxed->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    EXPECT_EQ(boxed->getContentSize(), Size(100, 40));
    EXPECT_FLOAT_EQ(boxed->getLetters().front().pen.x, 80);
    EXPECT_FLOAT_EQ(boxed->getLetters().front().pen.y, 12);  // the only line sits on the bottom
    boxed->setVerticalAlignment(TextVAlignment::CENTER);
    // The pen's y is the top of the line. Centring a 12 high line in 40 leaves 14 below it, so the
    // top is at 14 + 12 = 26.
    EXPECT_FLOAT_EQ(boxed->getLetters().front().pen.y, 26);

    // A new string is laid out again with the same box and alignment: three letters take 30, so
    // the first starts at 70.
    boxed->setString("abc");
    EXPECT_EQ(boxed->getString(), "abc");
    EXPECT_EQ(boxed->getLetters().size(), 3u);
    EXPECT_FLOAT_EQ(boxed->getLetters().front().pen.x, 70);
}

TEST_F(LabelTest, MissingOrBrokenFontsGiveNullAndALogLine) {
    // Each font fails at a different point: no file at all, a readable description whose page
    // image is absent, and text with nothing usable in it. The log must name the file that caused
    // the failure, which is why gone.png is expected and not nopage.fnt.
    writeText("nopage.fnt",
              "common lineHeight=12 base=10\npage id=0 file=\"gone.png\"\nchar id=97 width=8\n");
    writeText("empty.fnt", "this is not a font\n");
    EXPECT_EQ(Label::createWithBMFont("absent.fnt", "a"), nullptr);
    EXPECT_EQ(Label::createWithBMFont("nopage.fnt", "a"), nullptr);
    EXPECT_EQ(Label::createWithBMFont("empty.fnt", "a"), nullptr);
    EXPECT_EQ(Label::createWithTTF("a", "absent.ttf", 12), nullptr);
    EXPECT_EQ(countLogLines("absent.fnt"), 1);
    EXPECT_EQ(countLogLines("gone.png"), 1);
    EXPECT_EQ(countLogLines("empty.fnt"), 1);
    EXPECT_EQ(countLogLines("absent.ttf"), 1);
}

// Values such as inf, nan and 1e40 do not fit the numbers the layout works with, and the font must
// still load without them. Only "b" remains drawable, and its unusable xadvance counts as 0, which
// gives the label a width of 0.
TEST_F(LabelTest, OutOfRangeNumbersInAFontAreIgnored) {
    writeText("wild.fnt",
              "common lineHeight=12 base=inf\npage id=1e40 file=\"x.png\"\npage id=0 file=\"mono.png\"\n"
              "char id=97 width=8 height=10 xadvance=10 page=1e40\nchar id=1e39 width=8\n"
              "char id=98 width=8 height=10 xadvance=nan\nkerning first=-5 second=98 amount=3\n");
    Label* label = Label::createWithBMFont("wild.fnt", "ab");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getLetters().size(), 1u);  // "a" sits on a page that cannot exist
    EXPECT_EQ(label->getLetters().front().code, U'b');
    EXPECT_EQ(label->getContentSize().width, 0);
}

TEST_F(LabelTest, UnknownCharactersAndBadUtf8AreSkippedNotFatal) {
    // The bytes ff and fe never occur in UTF-8, and e2 82 is a three-byte sequence cut short. The
    // literal is split before "b" because b is a hex digit and would otherwise be read as part of
    // the escape.
    Label* label = Label::createWithBMFont("mono.fnt",
                                           "a\xff\xfe"
                                           "b\xe2\x82");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLetters().size(), 2u);
    EXPECT_EQ(label->getContentSize().width, 20);
    // Valid sequences of one, two and four bytes must each become a single code point.
    EXPECT_EQ(utf8ToCodepoints("h\xc3\xa9\xf0\x9f\x99\x82"), std::u32string(U"h\u00e9\U0001F642"));
}

TEST_F(LabelTest, SystemFontNamesMapToDejaVuAndRenderGlyphs) {
    // The DejaVu font has to be installed at this path for the test to pass. An unknown family
    // name falls back to the same file.
    EXPECT_EQ(systemFontPath("Droid Sans"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(systemFontPath("No Such Font"), systemFontPath("Droid Sans"));
    Label* label = Label::createWithSystemFont("HH", "Droid Sans", 24, Size(200, 50), TextHAlignment::CENTER,
                                               TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(200, 50));
    ASSERT_EQ(label->getLetters().size(), 2u);
    const LabelLetter& h = label->getLetters().front();
    // Real glyph sizes come from the font file, so the checks use loose lower bounds instead of
    // exact numbers.
    EXPECT_GT(h.rect.size.width, 5);
    EXPECT_GT(h.pen.x, 50);  // centred in the box
    Label* plain = Label::createWithTTF("HH", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
    ASSERT_NE(plain, nullptr);
    // Loading the same file by path at the same size must give the same glyph, so the family name
    // does no more than choose the file.
    EXPECT_EQ(plain->getLetters().front().rect.size, h.rect.size);
    EXPECT_NE(dynamic_cast<Label*>(static_cast<Node*>(plain)), nullptr);
}

TEST_F(LabelTest, OutlinedTextDrawsARingBehindEachGlyphInItsColour) {
    Label* label = Label::createWithSystemFont("Hi", "Droid Sans", 24);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 255, 0, 255));
    label->enableOutline(Color4B(0, 0, 255, 255), 2);
    EXPECT_TRUE(label->isOutlined());
    auto renderer = createHeadlessRenderer();
    renderer->beginFrame({0, 0, 0, 255});
    label->draw(renderer.get(), AffineTransform::IDENTITY, 0);
    renderer->endFrame();
    const auto& draws = renderer->getDraws();
    // Two letters give four quads, both rings first and then both glyphs, so a ring never covers a
    // neighbouring letter. That order is why ring i belongs to glyph i + 2.
    ASSERT_EQ(draws.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const QuadCommand& ring = *draws[i].quad;
        const QuadCommand& glyph = *draws[i + 2].quad;
        EXPECT_EQ(ring.color, Color4B(0, 0, 255, 255));
        EXPECT_EQ(glyph.color, Color4B(255, 255, 0, 255));
        // The ring is the glyph grown by the outline on every side.
        float ringWidth = ring.vertices[QuadCommand::kBottomRight].position.x - ring.vertices[0].position.x;
        float glyphWidth =
            glyph.vertices[QuadCommand::kBottomRight].position.x - glyph.vertices[0].position.x;
        // An outline of 2 on both sides adds 4 to the width. The tolerance of just over one unit
        // leaves room for rounding to whole pixels.
        EXPECT_NEAR(ringWidth, glyphWidth + 4, 1.01f);
        EXPECT_NEAR(ring.vertices[0].position.x, glyph.vertices[0].position.x - 2, 1.01f);
    }
    // Without the effect the rings must be gone, leaving one quad per letter.
    label->disableEffect();
    renderer->beginFrame({0, 0, 0, 255});
    label->draw(renderer.get(), AffineTransform::IDENTITY, 0);
    renderer->endFrame();
    EXPECT_EQ(renderer->getDraws().size(), 2u);
}

// White letters drawn through the SDL backend land inside the label's box and nowhere else.
TEST_F(LabelTest, DrawnTextStaysInsideItsBox) {
    auto renderer = SdlRenderer::createOffscreen(200, 100);
    ASSERT_NE(renderer, nullptr);
    struct Case {
        const char* name;
        Label* label;
    };
    const Case cases[] = {
        {"bitmap", Label::createWithBMFont("mono.fnt", "HHH")},
        {"ttf", Label::createWithSystemFont("HHH", "Droid Sans", 20)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.label, nullptr) << c.name;
        c.label->setPosition(100, 50);
        // The label has no parent, so its transform to the parent serves as the world transform,
        // and its bounding box is in the same coordinates.
        AffineTransform world = c.label->getNodeToParentTransform();
        Rect box = c.label->getBoundingBox();
        renderer->beginFrame({0, 0, 0, 255});
        c.label->draw(renderer.get(), world, 0);
        renderer->endFrame();
        SDL_Surface* frame = renderer->readPixels();
        int inside = 0, outside = 0;
        for (int y = 0; y < frame->h; ++y) {
            for (int x = 0; x < frame->w; ++x) {
                // The text is white on black, so the red channel alone tells them apart. The
                // threshold skips the faint pixels at smoothed glyph edges.
                if (pixelAt(frame, x, y).r < 128) continue;
                // Surface rows count down from the top while the box counts up from the bottom,
                // and the half steps aim at the pixel's centre. In a frame 100 high, row 0 becomes
                // y 99.5.
                Vec2 world(x + 0.5f, frame->h - y - 0.5f);
                (box.containsPoint(world) ? inside : outside)++;
            }
        }
        SDL_FreeSurface(frame);
        // The minimum guards against a blank frame passing the check on outside pixels. The bitmap
        // case alone should fill about 3 x 8 x 10 = 240 pixels.
        EXPECT_GT(inside, 50) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
    }
}

}  // namespace
