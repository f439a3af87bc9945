/*
 * Decides from a picture's name how it is drawn. artFor sends card pictures straight to the
 * portrait row, walks the table from the top for the others and falls back to a plain plate. The
 * row it returns carries the drawing function together with the variant, colour and text that
 * function reads, so one function serves many pictures. numbersIn and numberAt take the digits out
 * of a name, for drawings that depend on a rank or an index. Nothing here changes after start-up;
 * the result depends on the picture alone.
 */
#include "tools/assetgen/ArtTable.h"

#include <cctype>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

// Button colours by role.
constexpr uint32_t kAction = 0xF0A030;
// The role colours go into the colour column of the rows, where 0 stands for the drawing's own
// colour, so a role colour has to be something other than 0.
constexpr uint32_t kMenu = 0x3F7FD0;
constexpr uint32_t kTabColour = 0x7A5CC8;
// Used for closing and stopping, while kGo below marks confirming, playing, adding and going.
// Changing either one recolours all the rows that name it.
constexpr uint32_t kDanger = 0xD04040;
constexpr uint32_t kGo = 0x3CB44B;

// Backdrops by scene (variant of drawBackdrop).
enum { kHall, kColosseum, kWorkshop, kTemple, kNight, kMystic, kStory };

// Kept out of the table because its pattern would match any name. artFor returns it on the family
// number alone, before a pattern is tried, so the "*" is never compared.
const ArtRow kPortraitRow = {"*", "card pictures", drawPortrait};
// Stands apart from the table for the same reason, and is reached when the whole walk found
// nothing. Variant and colour stay at 0, so drawPlate gets its default look.
const ArtRow kFallback = {"*", "other", drawPlate};

// Order matters, since the first match wins: a special name must stand above the glob that also
// covers it. "ec_detail_bg.png" comes before "ec_detail_*.png", and that before "ec_*.png"; moved
// below, the first would be drawn as a stat line instead of a tray. In the same way "f_03_00.jpg"
// is an area, while "f_03_02.png" falls through to the layers. The columns are pattern, group,
// drawing, variant, colour and text, and those left out take the defaults of ArtRow. The meaning
// of the variant depends on the drawing: a glyph for buttons, a scene for backdrops, a tab centre
// for shop pages.
const ArtRow kRows[] = {
    // Buttons: colour by role, a glyph for what they do.
    {"c_btn_back2.png", "buttons", drawButton, kGlyphBack, kMenu},
    {"c_btn_summon.png", "buttons", drawButton, kGlyphSummon, kMenu},
    {"c_btn_cards.png", "buttons", drawButton, kGlyphCards, kMenu},
    {"c_btn_arena.png", "buttons", drawButton, kGlyphArena, kMenu},
    {"c_btn_more.png", "buttons", drawButton, kGlyphMore, kMenu},
    {"c_btn_notice.png", "buttons", drawButton, kGlyphNotice, kMenu},
    {"c_btn_shop.png", "buttons", drawButton, kGlyphShop, kMenu},
    {"c_btn_setting.png", "buttons", drawButton, kGlyphSetting, kMenu},
    {"c_btn_event.png", "buttons", drawButton, kGlyphGift, kAction},
    {"btn_gamelist.png", "buttons", drawButton, kGlyphGrid, kMenu},
    {"setting_btn.png", "buttons", drawButton, kGlyphGrip, kMenu},
    {"c_btn.png", "buttons", drawButton, kGlyphNone, kAction},
    {"c_btn2.png", "buttons", drawButton, kGlyphNone, kAction},
    {"c_s_btn.png", "buttons", drawButton, kGlyphNone, kAction},
    {"popup_btn.png", "buttons", drawButton, kGlyphNone, kAction},
    {"c_news_btn.png", "buttons", drawButton, kGlyphNone, kAction},
    {"battle_list_btn.png", "buttons", drawButton, kGlyphNone, kAction},
    {"btn_promotion_ok.png", "buttons", drawButton, kGlyphCheck, kGo},
    {"btn_event_buy.png", "buttons", drawButton, kGlyphShop, kAction},
    {"btn_play_game.png", "buttons", drawButton, kGlyphPlay, kGo},
    {"btn_install.png", "buttons", drawButton, kGlyphDownload, kMenu},
    {"setting_btn_close.png", "buttons", drawRoundButton, kGlyphClose, kDanger},
    {"btn_gamelist_close.png", "buttons", drawRoundButton, kGlyphClose, kDanger},
    {"btn_close.png", "buttons", drawRoundButton, kGlyphClose, kDanger},
    {"c_btn_plus.png", "buttons", drawRoundButton, kGlyphPlus, kGo},
    {"ec_btn_up.png", "buttons", drawRoundButton, kGlyphUp, kMenu},
    {"ec_btn_down.png", "buttons", drawRoundButton, kGlyphDown, kMenu},
    {"field_go_btn.png", "buttons", drawRoundButton, kGlyphNone, kGo, "GO"},
    {"field_stop_btn.png", "buttons", drawRoundButton, kGlyphNone, kDanger, "STOP"},
    {"shop_tab_btn.png", "buttons", drawTab, 0, kTabColour},
    {"ec_tab_btn.png", "buttons", drawTab, 0, kTabColour},

    // Card parts by rank, thumbnails, covers.
    {"c_card_bg_*.jpg", "cards", drawCardBack},
    {"c_card_deck_*.png", "cards", drawCardFrame},
    {"c_card_circle_*.png", "cards", drawRing},
    {"c_card_level_*.png", "cards", drawLevelBadge},
    {"c_empty_star.png", "cards", drawStar, 0},
    {"c_card_star.png", "cards", drawStar, 1},
    {"thumb_empty_star.png", "cards", drawStar, 0},
    {"thumb_star.png", "cards", drawStar, 1},
    {"thumb_bg.jpg", "cards", drawCardBack, 1},
    {"thumb_card_*.png", "cards", drawThumbFrame},
    {"ec_select_cover.png", "cards", drawSelectCover},
    {"ec_select_thumb.png", "cards", drawSelectCover},
    {"locker.png", "cards", drawLocker},
    {"l_card_bottom.png", "cards", drawShadow},
    {"c_card_slot_*.jpg", "slots and rows", drawSlot},
    {"thumb_slot_*.jpg", "slots and rows", drawSlot},
    {"popup_item_image_bg.png", "slots and rows", drawSlot, 1},

    // Icons.
    {"c_coin.png", "icons", drawIcon, kIconCoin},
    {"c_cash.png", "icons", drawIcon, kIconGem},
    {"c_energy.png", "icons", drawIcon, kIconEnergy},
    {"c_battle.png", "icons", drawIcon, kIconBattle},
    {"c_b_point_bg.png", "icons", drawIcon, kIconSocket},
    {"c_b_point.png", "icons", drawIcon, kIconOrb},
    {"popup_bag.png", "icons", drawIcon, kIconBag},
    {"c_potion_*.png", "icons", drawIcon, kIconPotion},
    {"bronze_chip.png", "icons", drawIcon, kIconChip, 0xC07A3A},
    {"silver_chip.png", "icons", drawIcon, kIconChip, 0xB8C2CC},
    {"gold_chip.png", "icons", drawIcon, kIconChip, 0xF2C230},
    {"c_mission_coin.png", "icons", drawIcon, kIconCoinStack},
    {"skill_type_*.png", "icons", drawIcon, kIconSkill},
    {"c_close_chest.png", "icons", drawIcon, kIconChestClosed},
    {"c_open_chest.png", "icons", drawIcon, kIconChestOpen},
    {"w_lock.png", "icons", drawIcon, kIconLock},
    {"m_lock.png", "icons", drawIcon, kIconLock},
    {"m_point.png", "icons", drawIcon, kIconMarker},
    {"m_arrow.png", "icons", drawArrowGlyph, kGlyphDown, 0xF2C230},
    {"popup_arrow.png", "icons", drawArrowGlyph, kGlyphRight, 0xF2C230},
    {"shop_arrow.png", "icons", drawArrowGlyph, kGlyphRight, 0xF2C230},
    {"arrow_up.png", "icons", drawArrowGlyph, kGlyphUp, 0xF2C230},
    {"arrow_down.png", "icons", drawArrowGlyph, kGlyphDown, 0xF2C230},
    {"up_stats.png", "icons", drawStatArrow, kGlyphUp, 0x50E070},
    {"down_stats.png", "icons", drawStatArrow, kGlyphDown, 0xB070F0},

    // Titles the real art carries as pictures.
    {"clear.png", "titles", drawBanner, 0, 0xF2C230, "CLEAR!"},
    {"levelup.png", "titles", drawBanner, 0, 0x50C8F0, "LEVEL UP!"},
    {"popup_levelup.png", "titles", drawBanner, 1, 0x50C8F0, "LEVEL UP"},
    {"battle_title.png", "titles", drawBanner, 0, 0xE06030, "BATTLE"},
    {"boss_battle_title.png", "titles", drawBanner, 0, 0xC02040, "BOSS BATTLE"},
    {"win.png", "titles", drawBanner, 0, 0xF2C230, "WIN"},
    {"lose.png", "titles", drawBanner, 0, 0x6070A0, "LOSE"},
    {"success.png", "titles", drawBanner, 0, 0x50D070, "SUCCESS"},
    {"fail.png", "titles", drawBanner, 0, 0x8060A0, "FAIL"},
    {"shop_potion_text.png", "titles", drawBanner, 1, 0x40B0A0, "POTION SHOP"},
    {"shop_coin_text.png", "titles", drawBanner, 1, 0xE0A020, "COIN SHOP"},
    {"shop_gem_text.png", "titles", drawBanner, 1, 0x4080E0, "GEM SHOP"},

    // Shop and summon offers.
    {"shop_potion_btn_*.png", "shop", drawProductTile, 0, 0x3A9A8A},
    {"shop_coin_btn_*.png", "shop", drawProductTile, 1, 0xC08A20},
    {"shop_gem_btn_*.png", "shop", drawProductTile, 2, 0x3A6AC0},
    {"summon_bottom_bar.png", "panels", drawPlate, 0, 0x3A3050},
    {"summon_cost_bg.png", "panels", drawPlate, 2, 0xF3E3C0},  // paper: the price is written in brown
    {"summon_ani_light.png", "effects", drawGlowArt, 0, 0xC8A0FF},
    {"summon_ani_*.png", "effects", drawMagicCircle, 1, 0xB080FF},
    {"summon_bg.jpg", "backgrounds", drawBackdrop, kTemple},
    {"summon_*.png", "shop", drawProductTile, 3, 0x5A4A8A},

    // Panels and popups: framed, rounded, with a title band; list trays and plates inside them.
    {"popup_1.png", "panels", drawPanel, kRedBand},
    {"popup_2.png", "panels", drawPanel, kRedBand},
    {"popup_card_levelup.png", "panels", drawPanel, kRedBand},
    {"popup_news.png", "panels", drawPanel, kRedBand},
    {"popup_zone.png", "panels", drawPanel, kRedBand},
    {"setting_popup.png", "panels", drawPanel, kNarrowRedBand},
    {"gamelist_bg.png", "panels", drawPanel, kRedBand},
    {"shop_bg.png", "panels", drawPanel, kDarkBand},
    {"ec_tab_bg.png", "panels", drawPanel, kDarkBand},
    // The shop's pages rise into their own tab (its centre in page points), so the chosen tab joins its page.
    {"shop_potion_bg.png", "panels", drawTabPage, 139, 0x2E6E66},
    {"shop_coin_bg.png", "panels", drawTabPage, 422, 0x7A5A1A},
    {"shop_gem_bg.png", "panels", drawTabPage, 705, 0x2A4A8A},
    {"l_list_bg.png", "panels", drawInset, 0, 0x3A3050},
    // The combine page's trays start a little below their tops, which reach up into the tab row.
    {"ec_card_bg.png", "panels", drawInset, 20, 0x3A3050},
    {"ec_list_bg.png", "panels", drawInset, 20, 0x3A3050},
    {"ec_detail_bg.png", "panels", drawInset, 0, 0x3A3050},
    {"battle_my_bg.png", "panels", drawInset, 0, 0x3A3050},
    {"battle_data_bg.png", "panels", drawInset, 0, 0x3A3050},
    {"battle_list_bg*.png", "panels", drawInset, 0, 0x3A3050},
    {"ec_tab_bg_*.png", "panels", drawFrame},
    {"battle_data_form.png", "panels", drawFrame},
    {"intro_main.png", "panels", drawFrame},
    {"speech_bubble.png", "panels", drawBubble},
    {"popup_item_title.png", "panels", drawRibbon, 0, 0xC0392B},
    {"c_map_title_bg.png", "panels", drawRibbon, 0, 0x8E44AD},
    {"n_map_0*.png", "panels", drawRibbon, 1, 0x2E7D5B},
    {"popup_item_explanation.png", "panels", drawPlate, 2, 0xF3E3C0},
    {"text_field.png", "panels", drawPlate, 2, 0xF4F4F4},
    {"c_level_bg.png", "panels", drawLevelBadge, 5},
    {"shop_count_bg.png", "panels", drawPlate, 1, 0x2A2438},
    {"gamelist_bar.png", "slots and rows", drawRow},
    {"popup_mission_row.png", "slots and rows", drawRow},
    {"battle_list_row.png", "slots and rows", drawRow},
    {"c_hp_bg.png", "bars", drawBarTrack},
    {"c_hp_cover.png", "bars", drawBarFill, 0, 0xE04848},
    {"c_exp_bar.png", "bars", drawBarFill, 0, 0x48A8F0},
    {"c_energy_bar.png", "bars", drawBarFill, 0, 0xF0D040},
    {"field_exp_bg.png", "bars", drawBarTrack},
    {"field_exp_bar.png", "bars", drawBarFill, 0, 0x48A8F0},
    {"popup_card_level_bg.png", "bars", drawBarTrack},
    {"popup_card_level_bar.png", "bars", drawBarFill, 0, 0x48A8F0},
    {"popup_card_skill_bg.png", "bars", drawBarTrack},
    {"popup_card_skill_bar.png", "bars", drawBarFill, 0, 0xF09030},
    {"ec_skill_bar_bg.png", "bars", drawBarTrack},
    {"ec_skill_bar.png", "bars", drawBarFill, 0, 0xF09030},
    {"ec_detail_*.png", "panels", drawStatLine, 0, 0x3A3050},  // strength .. speed, top to bottom
    {"ec_*.png", "panels", drawPlate, 0, 0x3A3050},
    {"*_bg.png", "panels", drawPlate, 0, 0x2E2A44},
    {"*_bottom.png", "panels", drawPlate, 0, 0x2E2A44},
    {"battle_data_back.png", "panels", drawPlate, 1, 0x2A2438},

    // Backgrounds: scenes and the seven areas, the field map's layers, the world map's islands.
    {"lobby_bg.jpg", "backgrounds", drawBackdrop, kHall},
    {"battle_bg.jpg", "backgrounds", drawBackdrop, kColosseum},
    {"ec_bg.jpg", "backgrounds", drawBackdrop, kWorkshop},
    {"loading_intro.jpg", "backgrounds", drawBackdrop, kNight},
    {"enhance_ani_bg.jpg", "backgrounds", drawBackdrop, kMystic},
    {"summon_ani_bg.jpg", "backgrounds", drawBackdrop, kMystic},
    {"intro_bg_*.jpg", "backgrounds", drawBackdrop, kStory},
    {"m_bg_cover.png", "effects", drawVeil, 0},
    {"c_blur.png", "effects", drawVeil, 0},
    {"c_battle_bar.png", "effects", drawVeil, 1},
    {"m_bg_0*.jpg", "areas", drawArea},
    {"m_0*.jpg", "areas", drawMissionMap},
    {"f_0*_00.jpg", "areas", drawArea},
    {"f_0*_0*", "area layers", drawLayer},
    {"w_0*_01.png", "areas", drawIsland, 0},
    {"w_0*_02.png", "areas", drawIsland, 1},

    // Lights, particles, turning and summoning animations.
    {"particle_round.png", "effects", drawGlowArt, 1, 0xFFFFFF},
    {"lobby_under_light3.png", "effects", drawMagicCircle, 0, 0x9FD8FF},
    {"speed_light.png", "effects", drawGlowArt, 0, 0x80E0FF},
    {"magic_light.png", "effects", drawGlowArt, 0, 0xD090FF},
    {"enhance_ani_light.png", "effects", drawGlowArt, 0, 0xFFD080},
    {"enhance_ani_circle.png", "effects", drawMagicCircle, 2, 0xFFC860},
    {"loading_*.png", "effects", drawEmblem},
};

}  // namespace

// True when the pattern covers the whole name, not just a part of it; the comparison is
// case-sensitive. A star may stand for no text at all, so "battle_list_bg*.png" also takes
// "battle_list_bg.png". The walk remembers only the latest star: if the text after it fails, that
// star takes one more character and the rest is tried again. Earlier stars need no second try,
// because the shortest text they can take leaves the most room for what follows.
bool matchesPattern(const std::string& name, const char* pattern) {
    // Glob with "*" only, by the classic backtracking walk.
    size_t n = 0, p = 0, star = std::string::npos, resume = 0;
    // The pattern has to be a real string, as std::string cannot be built from a null pointer.
    const std::string glob(pattern);
    while (n < name.size()) {
        // Tested before the plain comparison, so a star in the pattern always works as a wildcard,
        // even when the name has a star at this place.
        if (p < glob.size() && glob[p] == '*') {
            // The star takes nothing at first: p moves on past it and n stays where it is, with
            // resume marking where its text ends so far.
            star = p++;
            resume = n;
        } else if (p < glob.size() && glob[p] == name[n]) {
            ++p, ++n;
        } else if (star != std::string::npos) {
            // Example: "ec_bg_bg.png" against "*_bg.png". The first "_bg" matches at 2, then "."
            // meets "_" at 5. The walk goes back to the character after the star and to position
            // 3, fails there and at 4, and matches to the end from 5. Since resume grows on each
            // retry, the loop comes to an end.
            p = star + 1;
            n = ++resume;
        } else {
            // Without a star so far there is nothing to stretch, so the first difference settles
            // it.
            return false;
        }
    }
    while (p < glob.size() && glob[p] == '*') ++p;
    // Pattern left over here means that the name was too short: "c_btn" does not match
    // "c_btn.png". An empty name matches only an empty pattern or one made of stars.
    return p == glob.size();
}

// Always returns a row, never null. The reference points to a constant of this file, so a caller
// may keep it, but not change what it refers to.
const ArtRow& artFor(const Picture& picture) {
    // Tested first, so a card picture becomes a portrait even if its name would match a row of the
    // table.
    if (picture.family > 0) return kPortraitRow;
    // A plain walk from the top, so the cost grows with the table, and the order of the rows is
    // the order of precedence.
    for (const ArtRow& row : kRows) {
        if (matchesPattern(picture.name, row.pattern)) return row;
    }
    return kFallback;
}

// Collects each unbroken run of digits, wherever it stands: "c_btn_back2.png" gives {2} and
// "c_btn.png" an empty list. Leading zeros are lost, so "m_bg_07.jpg" gives 7 just as "m_bg_7.jpg"
// would. A minus sign or a dot only separates runs.
std::vector<int> numbersIn(const std::string& name) {
    std::vector<int> numbers;
    for (size_t i = 0; i < name.size();) {
        // The cast is needed because isdigit is defined only for values of unsigned char and EOF,
        // and a plain char may be negative for bytes above 127.
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        // The value is built up in an int, so a run of digits has to stay within 2147483647.
        int value = 0;
        // Moves the outer index to the end of the run, which is why the outer loop has no step of
        // its own. For "12" the value goes from 0 to 1 and then to 1 * 10 + 2 = 12.
        for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
            value = value * 10 + (name[i] - '0');
        numbers.push_back(value);
    }
    return numbers;
}

// The index counts from 0: for "f_03_02.png" index 0 gives 3, index 1 gives 2 and index 2 gives
// the fallback. The name is read anew on each call, so a drawing that needs several numbers can
// call numbersIn once instead.
int numberAt(const Picture& picture, size_t index, int fallback) {
    auto numbers = numbersIn(picture.name);
    // A number 0 in the name is returned as 0; only a missing number gives the fallback.
    return index < numbers.size() ? numbers[index] : fallback;
}

}  // namespace assetgen
