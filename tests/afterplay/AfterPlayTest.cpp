// The pieces the field map and the battle scene show after a step or a battle: the reward table, the slot
// notices, the growth bars, the level-up cards and their popups, and the player's level-up sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Battle/AfterBattle.h"
#include "Classes/Common/AfterPlay/CardLevelUpPopup.h"
#include "Classes/Common/AfterPlay/GrowthBar.h"
#include "Classes/Common/AfterPlay/ItemPopup.h"
#include "Classes/Common/AfterPlay/LevelUpCards.h"
#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/AfterPlay/RewardTable.h"
#include "Classes/Common/AfterPlay/SlotNotices.h"
#include "Classes/Common/AfterPlay/UserLevelUp.h"
#include "Classes/Common/PopupView.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/CommonView.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/ArenaScene.h"
#include "Classes/StaticVars.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/afterplay/Sounds.h"
#include "tests/lobby/CardStage.h"
#include "tests/support/LayoutBoxes.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

namespace {

// A scene layer with a full-screen view for the effects, and nothing else.
class StageLayer : public SceneLayerOf<StageLayer> {
public:
    void initMainView() {
        isLobbyBar = false;
        view = CommonView::create();
        addChild(view, 0);
    }
    void onEnter() override {
        // Cleared again before the base onEnter runs, so the base sees the flag off whatever
        // happened to it since initMainView.
        isLobbyBar = false;
        CommonLayer::onEnter();
    }
    // Null until initMainView has run; afterwards a child of this layer, so it goes when the layer
    // does.
    CommonView* view = nullptr;
};

// Gives each case a new StageLayer in a running scene, with helpers that read labels and popups
// from the node tree. The card sheets are loaded first; if that fails, the ASSERT ends SetUp and
// googletest skips the body of the case.
class AfterPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadCardSheets());
        Scene* scene = Scene::create();
        layer = StageLayer::create();
        scene->addChild(layer);
        harness.runScene(scene);
    }
    // The texts of every label under the node, in drawing order.
    static std::vector<std::string> textsUnder(Node* node) {
        std::vector<std::string> out;
        collect(node, out);
        return out;
    }
    // Walks depth first and puts a label before its own children. The starting node counts too if
    // it is a label.
    static void collect(Node* node, std::vector<std::string>& out) {
        if (auto* label = dynamic_cast<Label*>(node)) out.push_back(label->getString());
        for (Node* child : node->getChildren()) collect(child, out);
    }
    // Compares whole label texts, not parts of them: "0)" is not found in a label that reads
    // "30)". The popup cases rely on this to tell a gain of 0 from a gain of 30.
    bool has(Node* node, const std::string& text) const {
        for (const std::string& each : textsUnder(node))
            if (each == text) return true;
        return false;
    }
    // Joins title and message with "/", so one comparison checks both. With no popup open the
    // result is empty, and an expected text then fails instead of crashing on null.
    std::string popupText() const {
        PopupView* top = harness.topPopup();
        return top ? top->getTitle() + "/" + top->getMessage() : "";
    }
    // Presses the labelled button of the front-most after-play popup (the ones not built on PopupView).
    bool pressInView(LobbyPopupView* view, const std::string& text) {
        // Each press first moves the scene on by 0.4 s, which a case with exact timings has to
        // count in.
        harness.advance(0.4f);
        for (Label* label : harness.labelsWithText(text, view)) {
            // A label counts only when its direct parent is a button, so plain text with the same
            // words is passed over. With no such button the result is false.
            if (auto* button = dynamic_cast<LxButton*>(label->getParent())) return harness.tap(button);
        }
        return false;
    }
    // Looks at the layer's direct children only, and finds subclasses of View as well. A popup
    // that has closed and left the layer is no longer listed, which is how the cases check that it
    // is gone.
    template <class View>
    std::vector<View*> viewsOnLayer() const {
        std::vector<View*> out;
        for (Node* child : layer->getChildren())
            if (auto* view = dynamic_cast<View*>(child)) out.push_back(view);
        return out;
    }

    SceneHarness harness;
    StageLayer* layer = nullptr;
};

// Builds a card for the level-up cases, leaving its level at makeCard's default. With an
// enhance_ratio of 1.0 the popups show the strength as given: 130 appears as "130(".
DragonPacket* deckCard(int id, int slot, int levelup, int strength) {
    DragonPacket* card = makeCard();
    card->id = id;
    card->slot_num = slot;
    card->is_levelup = levelup;
    card->origin_strength = strength;
    card->enhance_ratio = 1.0;
    return card;
}

DragonListPacket* listOf(std::initializer_list<DragonPacket*> cards) {
    DragonListPacket* list = DragonListPacket::create();
    for (DragonPacket* card : cards) list->list.pushBack(card);
    return list;
}

}  // namespace

TEST(RewardTableTest, DropsComeInTableOrderWithTheirCountsBeforeAndAfter) {
    DoMissionPacket* step = DoMissionPacket::create();
    step->item6 = 1;
    step->item1 = 2;
    step->coins = 120;
    UserPacket* user = UserPacket::create();
    user->item_1 = 5;
    user->item_6 = 1;
    user->coins = 1620;

    // A chest shows its items only, in the table's order and as plain numbers.
    std::vector<RewardEntry> chest = RewardTable::missionRewards(*step, *user, false);
    // The 120 coins are left out because the last argument is false, and item 6 comes second
    // although it was set first.
    ASSERT_EQ(2u, chest.size());
    EXPECT_EQ("Combine Potion", chest[0].name);
    EXPECT_EQ("Used for increasing card skill level.", chest[0].description);
    EXPECT_EQ("c_potion_1.png", chest[0].picture);
    // The count before is the player's total less the gain: 5 - 2 = 3 here, and 1 - 1 = 0 for the
    // chip below. The user packet therefore has to hold the totals after the step.
    EXPECT_EQ("3", chest[0].before);
    EXPECT_EQ("5", chest[0].after);
    EXPECT_EQ("Gold Chip", chest[1].name);
    EXPECT_EQ("0", chest[1].before);
    EXPECT_EQ("1", chest[1].after);

    // A battle puts the coins first, with "," groups.
    std::vector<RewardEntry> battle = RewardTable::missionRewards(*step, *user, true);
    ASSERT_EQ(3u, battle.size());
    EXPECT_EQ("Coins", battle[0].name);
    // 1620 - 120 = 1500, now with a comma, while the item counts of the chest were plain.
    EXPECT_EQ("1,500", battle[0].before);
    EXPECT_EQ("1,620", battle[0].after);
    EXPECT_EQ("Combine Potion", battle[1].name);

    // Nothing above 0, nothing to show.
    EXPECT_TRUE(RewardTable::missionRewards(*DoMissionPacket::create(), *user, true).empty());
    // The arena writes every count in score format.
    RewardEntry chips = RewardTable::entry(RewardKind::kItem4, 1000, 2500, true);
    // A gain of 1000 that ends at 2500 started from 1500. The true at the end asks for the commas,
    // even for an item.
    EXPECT_EQ("1,500", chips.before);
    EXPECT_EQ("2,500", chips.after);
}

TEST(SlotNoticesTest, OnlyTheOpeningLevelsHaveANoticeAndTenLeadsToTheArena) {
    struct Case {
        int level;
        const char* message;  // null: no notice
        SlotNotice::Then then;
    };
    using Then = SlotNotice::Then;
    // Level 11 comes right after a level with a notice and still has none, so a notice belongs to
    // one exact level and not to a range. The last column of the null rows only fills the struct,
    // as the loop skips those rows before comparing it.
    const Case cases[] = {
        {5, "2nd card slot has been opened.", Then::kCardLevelUps},
        {10, "3rd card slot has been opened.\nYou may now possess more cards now.", Then::kArenaInvitation},
        {30, "4th card slot has been opened.\nYou may now possess more cards now.", Then::kCardLevelUps},
        {60, "You may now possess more cards now.", Then::kCardLevelUps},
        {70, "All card slot has been opened.", Then::kCardLevelUps},
        {90, "You may now possess more cards now.", Then::kCardLevelUps},
        {1, nullptr, Then::kCardLevelUps},
        {11, nullptr, Then::kCardLevelUps},
        {0, nullptr, Then::kCardLevelUps},
    };
    for (const Case& c : cases) {
        const SlotNotice* notice = SlotNotices::forLevel(c.level);
        // Both sides must agree on whether there is a notice. The ASSERT also protects the lines
        // below, which read through the pointer.
        ASSERT_EQ(c.message != nullptr, notice != nullptr) << c.level;
        if (!notice) continue;
        EXPECT_STREQ(c.message, notice->message) << c.level;
        EXPECT_EQ(c.then, notice->then) << c.level;
    }
}

TEST_F(AfterPlayTest, GrowthBarsFollowTheRankAndAnUnknownRankGivesAnEmptyBar) {
    struct Case {
        int rank, level, exp;
        float percent;
    };
    // The percentage is the experience gained within the current level: (exp - low) / (high -
    // low). For rank 3 at level 4 that is (130 - 102) / (170 - 102) = 28 / 68, or 41.176. Ranks 0,
    // 6 and -1 lie outside the table and must give 0 rather than read past it.
    const Case cases[] = {
        {1, 1, 5, 50},           // 5 of the first 10
        {1, 3, 40, 100.0f / 3},  // (40 - 30) / (60 - 30)
        {3, 4, 130, 41.176f},    // low 102, high 170
        {5, 2, 64, 50},          // low 32, high 96
        {0, 3, 40, 0},           // outside the growth table
        {6, 1, 5, 0},           {-1, 2, 99, 0},
    };
    for (const Case& c : cases) {
        DragonPacket* card = makeCard(1032, c.level, c.rank);
        // Level and skill get the same numbers, so one expected percentage serves both kinds: the
        // level through the calculation, the skill through the bar that is drawn.
        card->exp = c.exp;
        card->skill_level = c.level;
        card->skill_exp = c.exp;
        EXPECT_NEAR(c.percent, GrowthBar::percent(*card, GrowthBar::Kind::kLevel), 0.01f)
            << c.rank << "/" << c.level;
        ProgressTimer* bar = GrowthBar::addTo(layer->view, *card, GrowthBar::Kind::kSkill, Vec2(193, 45));
        ASSERT_NE(nullptr, bar);
        EXPECT_NEAR(c.percent, bar->getPercentage(), 0.01f);
        // The given position goes to the bar's parent, so the bar is placed by its holder.
        EXPECT_EQ(Vec2(193, 45), bar->getParent()->getPosition());
    }
}

TEST_F(AfterPlayTest, LevelUpCardsPairDeckCardsWithTheirOriginAndAMissingOriginShowsNoGain) {
    // Card 3 is not in a slot and card 2 did not level; card 4 has no origin at its position.
    DragonListPacket* origin =
        listOf({deckCard(1, 1, 0, 100), deckCard(2, 2, 0, 100), deckCard(3, 0, 0, 100)});
    // Of these four cards, 1 and 4 remain, being in a slot and marked as levelled. Card 4 sits at
    // index 3, where the origin list has no entry, so its before is null.
    DragonListPacket* current = listOf(
        {deckCard(1, 1, 1, 130), deckCard(2, 2, 0, 120), deckCard(3, 0, 1, 150), deckCard(4, 3, 1, 200)});
    // Both copies of card 1 start with the same default level, so this change is what levelRose(0)
    // detects. It has to come before rebuild, which clones the card, and it also supplies the 6 of
    // "6/30" further down.
    current->list.at(0)->level = 6;
    LevelUpCards cards;
    cards.rebuild(current, origin);
    ASSERT_EQ(2u, cards.size());
    EXPECT_EQ(1, cards.after(0)->id);
    EXPECT_NE(current->list.at(0), cards.after(0));  // a clone
    EXPECT_EQ(origin->list.at(0), cards.before(0));
    EXPECT_TRUE(cards.levelRose(0));
    EXPECT_EQ(4, cards.after(1)->id);
    EXPECT_EQ(nullptr, cards.before(1));
    // Index 2 is one past the last pair; both lookups answer null there instead of failing.
    EXPECT_EQ(nullptr, cards.after(2));
    EXPECT_EQ(nullptr, cards.before(2));

    // The popups: the gain from the origin, and none for the card without one.
    LobbyPopupView* first = CardLevelUpPopup::show(layer, cards.after(0), cards.before(0), nullptr);
    ASSERT_NE(nullptr, first);
    // The value and the gain are two labels with an arrow between them, hence the open bracket
    // here and the closing one in "30)". The gain is 130 - 100.
    EXPECT_TRUE(has(first, "130("));
    EXPECT_TRUE(has(first, "30)"));
    EXPECT_TRUE(has(first, "6/30"));
    LobbyPopupView* second = CardLevelUpPopup::show(layer, cards.after(1), cards.before(1), nullptr);
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(has(second, "200("));
    // With a null origin the gain is written as 0, not as the full 200.
    EXPECT_TRUE(has(second, "0)"));
    // One sound for each of the two popups shown.
    EXPECT_EQ(2, effectsPlayed(harness.audio(), "sound/card_levelup.mp3"));

    // A rebuild forgets the last answer's cards.
    cards.rebuild(listOf({deckCard(1, 1, 0, 1)}), origin);
    // The new list's only card has is_levelup 0, so nothing passes the filter and the two earlier
    // pairs must be gone.
    EXPECT_TRUE(cards.empty());
}

TEST_F(AfterPlayTest, TheStatLineIsValueArrowGainFromTheTextsEnd) {
    DragonPacket* before = deckCard(1, 1, 1, 1000);
    DragonPacket* after = deckCard(1, 1, 1, 1234);
    LobbyPopupView* view = CardLevelUpPopup::show(layer, after, before, nullptr);
    ASSERT_NE(nullptr, view);
    // The gain is 1234 - 1000 = 234. Only the value gets a comma here, as the gain is below 1000.
    Label* value = harness.findLabel("1,234(", view);
    Label* gain = harness.findLabel("234)", view);
    ASSERT_NE(nullptr, value);
    ASSERT_NE(nullptr, gain);
    EXPECT_EQ(Vec2(347, 345), value->getPosition());
    // The arrow carries no name or tag, so it is picked out by its scale, its height and its
    // column.
    Sprite* arrow = nullptr;
    for (Node* child : view->getFrame()->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        // The strength line's arrow: the left column, 5 above the text.
        if (sprite && sprite->getScale() == 0.6f && sprite->getPositionY() == 350 &&
            sprite->getPositionX() < 528)
            arrow = sprite;
    }
    ASSERT_NE(nullptr, arrow);
    // Half the arrow's drawn width: the content size is unscaled, so the scale of 0.6 has to be
    // applied by hand.
    const float half = arrow->getContentSize().width * 0.6f / 2;
    // The text starts at 347 and the arrow is placed by its middle, 5 into the text's end. With a
    // text 100 wide and an arrow 40 wide, half is 12, the arrow stands at 347 + 100 + 12 - 5 = 454
    // and the gain starts at 466.
    EXPECT_FLOAT_EQ(347 + value->getContentSize().width + half - 5, arrow->getPositionX());
    EXPECT_FLOAT_EQ(arrow->getPositionX() + half, gain->getPositionX());
    EXPECT_FLOAT_EQ(345, gain->getPositionY());
}

TEST_F(AfterPlayTest, AnItemPopupShowsTheRewardAndItsOkRunsBeforeItCloses) {
    // A gain of 2 that ends at 3, so the popup has to show 1 before and 3 after.
    RewardEntry entry = RewardTable::entry(RewardKind::kItem7, 2, 3, false);
    int pressed = 0;
    bool stoodWhilePressed = false;
    LobbyPopupView* view = ItemPopup::show(layer, entry, [&] {
        ++pressed;
        // Records whether the popup is still on the layer while its callback runs. The checks
        // after the press then show both halves of the order: it stood during the callback and was
        // gone afterwards.
        stoodWhilePressed = !viewsOnLayer<LobbyPopupView>().empty();
    });
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(1, view->getLocalZOrder());
    for (const char* text :
         {"Item Received", "Energy Potion", "Used for recharging energy points.", "1", "3", "OK"})
        EXPECT_TRUE(has(view, text)) << text;
    Label* title = harness.findLabel("Item Received", view);
    const Size& frame = view->getFrame()->getContentSize();
    EXPECT_EQ(Vec2(frame.width / 2, frame.height - 27), title->getPosition());
    // The counts stand on the bottom strip: before at 190, after at 270, 5 below its middle.
    Label* before = harness.findLabel("1", view);
    Label* after = harness.findLabel("3", view);
    EXPECT_FLOAT_EQ(190, before->getPositionX());
    EXPECT_FLOAT_EQ(270, after->getPositionX());
    EXPECT_FLOAT_EQ(before->getParent()->getContentSize().height / 2 - 5, after->getPositionY());
    ASSERT_TRUE(pressInView(view, "OK"));
    EXPECT_EQ(1, pressed);
    EXPECT_TRUE(stoodWhilePressed);
    EXPECT_TRUE(viewsOnLayer<LobbyPopupView>().empty());
}

TEST_F(AfterPlayTest, AQuestionKeepsItsTextBetweenTheTitleBandAndTheButtons) {
    // A one-word question and the longer black-list message must keep within the same bounds, so
    // neither may touch the title or the buttons.
    for (const char* message : {"Sell?", AfterBattle::kBlackListMessage}) {
        SCOPED_TRACE(message);
        LobbyPopupView* view = PopupArt::openQuestion(
            layer, "Defeated", message, [] {}, [] {});
        ASSERT_NE(nullptr, view);
        Label* text = nullptr;
        for (Node* child : view->getFrame()->getChildren()) {
            auto* label = dynamic_cast<Label*>(child);
            // The label must hold the message unchanged; a text split over several labels would
            // not be found and the ASSERT below would stop the case.
            if (label && label->getString() == message) text = label;
        }
        ASSERT_NE(nullptr, text);
        const float width = view->getFrame()->getContentSize().width;
        // The position is the middle of the text, so half the drawn height is added for the top
        // and taken off for the bottom. The content size ignores the scale, which is why it is
        // multiplied in.
        const float drawnTop = text->getPositionY() + text->getContentSize().height * text->getScaleY() / 2;
        const float drawnBottom =
            text->getPositionY() - text->getContentSize().height * text->getScaleY() / 2;
        // Leaves 16 free on either side, with half a unit of slack for rounding.
        EXPECT_LE(text->getContentSize().width * text->getScaleX(), width - 32 + 0.5f);
        EXPECT_LE(drawnTop, view->getFrame()->getContentSize().height - 55);  // under the title band
        EXPECT_GE(drawnBottom, 52 + 30);                                      // over YES and NO
        // Taken off so that the next message's popup does not open on top of this one.
        view->removeFromParentAndCleanup(true);
    }
}

TEST_F(AfterPlayTest, ACoinsPopupSpreadsItsCountsWider) {
    LobbyPopupView* view =
        ItemPopup::show(layer, RewardTable::entry(RewardKind::kCoins, 120, 1620, true), nullptr);
    ASSERT_NE(nullptr, view);
    // Coins stand at 118 and 298, which is 180 apart, where the plain item counts at 190 and 270
    // are only 80 apart. Longer numbers get more room that way.
    EXPECT_FLOAT_EQ(118, harness.findLabel("1,500", view)->getPositionX());
    EXPECT_FLOAT_EQ(298, harness.findLabel("1,620", view)->getPositionX());
}

// However large the counts, each stays on the bottom strip, clear of the bag, the arrow and the other
// count, and the title stays clear of the item's name plate.
TEST_F(AfterPlayTest, AnItemPopupKeepsItsTextsOnTheirPlatesAndApart) {
    // before and after are the texts expected for total - gain and total: 100400 - 400 gives
    // "100,000". The eight-digit coins are the widest pair, and the potion row covers the closer
    // spacing of the items.
    const struct {
        RewardKind kind;
        int gain, total;
        const char* before;
        const char* after;
    } cases[] = {
        {RewardKind::kCoins, 400, 100400, "100,000", "100,400"},
        {RewardKind::kCoins, 250000, 10250000, "10,000,000", "10,250,000"},
        {RewardKind::kItem5, 12, 112, "100", "112"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        LobbyPopupView* view =
            ItemPopup::show(layer, RewardTable::entry(c.kind, c.gain, c.total, true), nullptr);
        ASSERT_NE(nullptr, view);
        Label* before = harness.findLabel(c.before, view);
        Label* after = harness.findLabel(c.after, view);
        ASSERT_TRUE(before && after);
        Node* strip = before->getParent();
        // Both counts must hang on the same strip, as the checks below measure them against this
        // one node and its children.
        ASSERT_EQ(strip, after->getParent());
        // World boxes put nodes with different parents and scales into one coordinate system, so
        // they can be compared directly.
        const Rect beforeBox = layout::worldBox(before), afterBox = layout::worldBox(after);
        for (const Rect& count : {beforeBox, afterBox})
            EXPECT_TRUE(layout::inside(count, layout::worldBox(strip), 0)) << layout::describe(count);
        EXPECT_FALSE(layout::overlap(beforeBox, afterBox, 0));
        for (Node* piece : strip->getChildren()) {
            if (dynamic_cast<Label*>(piece)) continue;  // the bag and the arrow
            for (const Label* count : {before, after})
                EXPECT_FALSE(layout::overlap(layout::worldBox(count), layout::worldBox(piece), 0))
                    << layout::describe(count) << " over " << layout::describe(piece);
        }
        Label* title = harness.findLabel("Item Received", view);
        // Looks the name up in the table, so the case does not repeat it; the label's parent is
        // the plate that the title has to keep clear of.
        Label* name = harness.findLabel(RewardTable::entry(c.kind, c.gain, c.total, true).name, view);
        ASSERT_TRUE(title && name);
        EXPECT_FALSE(layout::overlap(layout::worldBox(title), layout::worldBox(name->getParent())))
            << layout::describe(title) << " over the name plate " << layout::describe(name->getParent());
        view->removeFromParentAndCleanup(true);
    }
}

// The player's level-up: banner, "Level up", then what the level opens.
class UserLevelUpTest : public AfterPlayTest {
protected:
    // Starts the sequence for a player of the given level. play takes no level, so the login
    // packet has to be set before the call. The three steps only write to the log, which lets a
    // case check which of them ran and in what order.
    void playTo(int level) {
        UserPacket* user = UserPacket::create();
        user->level = level;
        StaticVars::setLoginUserPacket(user);
        UserLevelUp::Steps steps;
        steps.bannerShown = [this] { log.push_back("banner shown"); };
        steps.rebuildLists = [this] { log.push_back("lists"); };
        steps.showCardLevelUps = [this] { log.push_back("card level-ups"); };
        UserLevelUp::play(layer, layer->view, steps);
    }
    std::vector<std::string> log;
};

TEST_F(UserLevelUpTest, LevelTenShowsTheSlotNoticeAndTheArenaOfferWhoseNoGoesOnToTheCards) {
    playTo(10);
    // The banner is found by its tag. It starts invisible and at three times its size, so these
    // checks must come before time moves on.
    Node* banner = layer->view->getChildByTag(9100);
    ASSERT_NE(nullptr, banner);
    EXPECT_EQ(0, banner->getOpacity());
    EXPECT_FLOAT_EQ(3, banner->getScale());
    EXPECT_EQ(1, effectsPlayed(harness.audio(), "sound/up_buff.mp3"));
    // The notice waits for the fade, the burst and 1.5 s more.
    harness.advance(2.2f);
    // Still no popup at 2.2 s, and one is there at 2.4 s after the next advance, so the wait ends
    // between the two. The second sound has already played by then.
    EXPECT_EQ(nullptr, harness.topPopup());
    EXPECT_EQ(1, effectsPlayed(harness.audio(), "sound/card_levelup.mp3"));
    harness.advance(0.2f);
    EXPECT_EQ("Level up/Recharged Energy Points!\nBattle Points!", popupText());
    EXPECT_EQ(TextHAlignment::CENTER, harness.topPopup()->getAlignment());
    // Showing the banner is the only step so far: the lists and the cards wait for the player's
    // answers.
    EXPECT_EQ(std::vector<std::string>{"banner shown"}, log);
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    // The first OK removes the banner and opens the slot notice for level 10, this time aligned
    // left.
    EXPECT_EQ(nullptr, layer->view->getChildByTag(9100));
    EXPECT_EQ("Notice/3rd card slot has been opened.\nYou may now possess more cards now.", popupText());
    EXPECT_EQ(TextHAlignment::LEFT, harness.topPopup()->getAlignment());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    // The arena offer is not built on PopupView, so it is looked up among the layer's children and
    // not through topPopup.
    std::vector<LobbyPopupView*> offers = viewsOnLayer<LobbyPopupView>();
    ASSERT_EQ(1u, offers.size());
    EXPECT_EQ(CommonLayer::kPopupZOrder, offers[0]->getLocalZOrder());
    EXPECT_TRUE(has(offers[0],
                    "Arena is now opened!\nStreak more wins to get better rewards!\nDo you want to "
                    "participate now?"));
    ASSERT_TRUE(pressInView(offers[0], "NO"));
    // NO closes the offer and goes on to the cards, and the lists are rebuilt before the cards are
    // shown.
    EXPECT_EQ((std::vector<std::string>{"banner shown", "lists", "card level-ups"}), log);
    EXPECT_TRUE(viewsOnLayer<LobbyPopupView>().empty());
}

TEST_F(UserLevelUpTest, YesLeavesForTheArenaWithoutTheCards) {
    playTo(10);
    // One advance past the 2.2 to 2.4 s in which the notice appears. The two presses that follow
    // answer "Level up" and the slot notice.
    harness.advance(2.5f);
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    std::vector<LobbyPopupView*> offers = viewsOnLayer<LobbyPopupView>();
    ASSERT_EQ(1u, offers.size());
    ASSERT_TRUE(pressInView(offers[0], "YES"));
    // Gives the change of scene time to finish before the running scene is read.
    harness.advance(0.6f);
    Scene* running = harness.runningScene();
    ASSERT_NE(nullptr, running);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(nullptr, dynamic_cast<ArenaScene*>(running->getChildren().at(0)));
    // The lists are rebuilt on this path too, but the card level-ups are left out because the
    // player has gone to the arena.
    EXPECT_EQ((std::vector<std::string>{"banner shown", "lists"}), log);
}

TEST_F(UserLevelUpTest, ALevelThatOpensNothingGoesStraightToTheCards) {
    // Level 11 has no slot notice, so a single OK on "Level up" has to lead to the cards with no
    // popup in between.
    playTo(11);
    harness.advance(2.5f);
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    EXPECT_EQ(nullptr, harness.topPopup());
    EXPECT_EQ((std::vector<std::string>{"banner shown", "lists", "card level-ups"}), log);
}
