#pragma once

// The drawings of the art table, grouped by the file that holds them. Every one draws the whole picture at
// the canvas size; the row says which glyph, icon, colour or text it shows.
namespace assetgen {

class Canvas;
struct ArtRow;
struct Picture;

// Glyphs on buttons and arrows.
enum ButtonGlyph {
    kGlyphNone,
    kGlyphBack,
    kGlyphClose,
    kGlyphPlus,
    kGlyphUp,
    kGlyphDown,
    kGlyphRight,
    kGlyphPlay,
    kGlyphCheck,
    kGlyphDownload,
    kGlyphGrid,
    kGlyphSummon,
    kGlyphCards,
    kGlyphArena,
    kGlyphMore,
    kGlyphNotice,
    kGlyphShop,
    kGlyphSetting,
    kGlyphGift,
    kGlyphGrip,
};

// Small pictures of things.
enum IconKind {
    kIconCoin,
    kIconGem,
    kIconEnergy,
    kIconBattle,
    kIconSocket,
    kIconOrb,
    kIconBag,
    kIconPotion,  // colour by the name's number
    kIconChip,    // colour from the row
    kIconCoinStack,
    kIconSkill,  // by the name's number
    kIconChestClosed,
    kIconChestOpen,
    kIconLock,
    kIconMarker,
    kIconArrow,  // a glyph from the row's text-free variant below
};

// The title bands of panels.
enum PanelKind { kDarkBand, kRedBand, kNarrowRedBand };

// DrawUi.cpp
void drawButton(Canvas&, const ArtRow&, const Picture&);
void drawRoundButton(Canvas&, const ArtRow&, const Picture&);
void drawTab(Canvas&, const ArtRow&, const Picture&);
void drawPanel(Canvas&, const ArtRow&, const Picture&);
void drawInset(Canvas&, const ArtRow&, const Picture&);
void drawTabPage(Canvas&, const ArtRow&, const Picture&);
void drawPlate(Canvas&, const ArtRow&, const Picture&);
// The plate of drawPlate across the picture's width, from y down h points.
void plateBand(Canvas&, const ArtRow&, double y, double h);
void drawRow(Canvas&, const ArtRow&, const Picture&);
void drawRibbon(Canvas&, const ArtRow&, const Picture&);
void drawFrame(Canvas&, const ArtRow&, const Picture&);
void drawBubble(Canvas&, const ArtRow&, const Picture&);
void drawSlot(Canvas&, const ArtRow&, const Picture&);
void drawBarTrack(Canvas&, const ArtRow&, const Picture&);
void drawBarFill(Canvas&, const ArtRow&, const Picture&);
void drawBanner(Canvas&, const ArtRow&, const Picture&);
void drawProductTile(Canvas&, const ArtRow&, const Picture&);
void drawArrowGlyph(Canvas&, const ArtRow&, const Picture&);
// Where a panel's title band lies: from `top` down, `height` points; a narrow one leaves room for rows
// that start high.
struct PanelBand {
    double top, height;
};
PanelBand panelBand(double width, double height, bool narrow);
// A glyph in white with a dark edge, centred in a box of `size`.
void drawGlyph(Canvas&, int glyph, double cx, double cy, double size);

// PanelPrints.cpp: a plate with a stat's name at its left ("ec_detail_1.png" strength .. 5 speed).
void drawStatLine(Canvas&, const ArtRow&, const Picture&);

// DrawCards.cpp
void drawCardBack(Canvas&, const ArtRow&, const Picture&);
void drawCardFrame(Canvas&, const ArtRow&, const Picture&);
void drawThumbFrame(Canvas&, const ArtRow&, const Picture&);
void drawRing(Canvas&, const ArtRow&, const Picture&);
void drawLevelBadge(Canvas&, const ArtRow&, const Picture&);
void drawStar(Canvas&, const ArtRow&, const Picture&);
void drawSelectCover(Canvas&, const ArtRow&, const Picture&);
void drawLocker(Canvas&, const ArtRow&, const Picture&);
void drawShadow(Canvas&, const ArtRow&, const Picture&);
void drawPortrait(Canvas&, const ArtRow&, const Picture&);

// DrawIcons.cpp
void drawIcon(Canvas&, const ArtRow&, const Picture&);
void drawIconAt(Canvas&, int icon, double cx, double cy, double size, int number);
void drawStatArrow(Canvas&, const ArtRow&, const Picture&);

// DrawScenery.cpp
void drawBackdrop(Canvas&, const ArtRow&, const Picture&);
void drawArea(Canvas&, const ArtRow&, const Picture&);
// An area seen from above with the trail through its mission map's zone markers ("m_01.jpg" .. "m_07.jpg").
void drawMissionMap(Canvas&, const ArtRow&, const Picture&);
void drawLayer(Canvas&, const ArtRow&, const Picture&);
void drawIsland(Canvas&, const ArtRow&, const Picture&);
void drawVeil(Canvas&, const ArtRow&, const Picture&);
void drawGlowArt(Canvas&, const ArtRow&, const Picture&);
void drawMagicCircle(Canvas&, const ArtRow&, const Picture&);
void drawEmblem(Canvas&, const ArtRow&, const Picture&);

}  // namespace assetgen
