/*
 * Tests the lobby screen itself: where its parts stand, which level and slot rules it applies, and
 * how each action changes the shared StaticVars or reaches the server. Placing a card runs from a
 * tap on a slot through the list, or first the details if the slot is taken, to a preview and a
 * YES or NO question; YES sends play/update_dragon_slot_num, and its answer becomes the new card
 * list. User, cards and answers must be set before the lobby opens, because start-up already uses
 * them. Animations need harness.advance(), since waiting for the server passes no game time.
 */
#include "tests/lobby/LobbyStage.h"

#include "Classes/Scenes/CombinationScene.h"
#include "Classes/Shop/ShopView.h"
#include "engine/scene/Label.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

// How many views of the class stand in the lobby's root.
template <class View>
int countViews(LobbyScene* scene) {
    // Looks at direct children and not deeper. Classes derived from View count too, because
    // dynamic_cast accepts them.
    int count = 0;
    for (Node* child : scene->getChildren())
        if (dynamic_cast<View*>(child)) ++count;
    return count;
}

// Indexed by slot number minus one. The first text is expected in no case, since slot 1 is open
// from level 1.
const char* const kLockTexts[] = {"Opens at Lv.1", "Opens at Lv.5", "Opens at Lv.10", "Opens at Lv.30",
                                  "Opens at Lv.70"};

TEST_F(LobbyTest, LocksAndOpeningTextsFollowTheLevel) {
    struct Case {
        int level;
        bool locked[5];
    };
    // Levels 4 and 5 sit on both sides of slot 2's limit, and 69 and 70 on both sides of slot 5's.
    // Slot 3 is shown opening exactly at 10. Slot 4, which opens at 30, is checked locked at 10
    // and open at 69.
    const Case cases[] = {
        {1, {false, true, true, true, true}},     {4, {false, true, true, true, true}},
        {5, {false, false, true, true, true}},    {10, {false, false, false, true, true}},
        {69, {false, false, false, false, true}}, {70, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        setUser(c.level, 5);
        setCards({{1, 1, 100}});
        LobbyScene* scene = open();
        ASSERT_NE(nullptr, scene);
        for (int slot = 1; slot <= 5; ++slot) {
            Label* text = harness.findLabel(kLockTexts[slot - 1]);
            // The slot size is 5 in all cases, so the lock texts have to follow the level and
            // nothing else.
            EXPECT_EQ(c.locked[slot - 1], text != nullptr) << "level " << c.level << " slot " << slot;
            if (!text) continue;
            const Vec2 place = scene->getSlot(slot)->getPosition();
            // The text belongs 65 below the slot's own position, so it moves along if the slots
            // are rearranged.
            EXPECT_EQ(Vec2(place.x, place.y - 65), text->getPosition());
        }
        // Lets this lobby's requests finish before the next case sets new data and opens another.
        ASSERT_TRUE(settle());
    }
}

TEST_F(LobbyTest, TheSlotsAndTheBarStandWhereTheFloorAndTheirOwnSizesPlaceThem) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    LobbyScene* scene = open();
    ASSERT_NE(nullptr, scene);
    const Size& view = scene->getMainView()->getContentSize();
    const float W = view.width, H = view.height;
    struct SlotCase {
        int slot;
        float widths, dy, scale;
        int z;
    };
    // Horizontal places are counted in slot widths from the middle, vertical ones in points. Slot
    // 1 with width w stands at W/2 - 2w and H/2 - 10. Slots 2 and 4 sit higher, are smaller and
    // have the lowest z-order, so the outer slots are drawn over them.
    const SlotCase slots[] = {
        {1, -2, -10, 1.0f, 3}, {2, -1, 90, 0.9f, 1}, {3, 0, 40, 1.0f, 2},
        {4, 1, 90, 0.9f, 1},   {5, 2, -10, 1.0f, 3},
    };
    for (const SlotCase& c : slots) {
        LxButton* slot = scene->getSlot(c.slot);
        ASSERT_NE(nullptr, slot) << c.slot;
        // The content size is the width before scaling, so the 0.9 of slots 2 and 4 does not pull
        // them closer to the middle.
        const float w = slot->getContentSize().width;
        EXPECT_FLOAT_EQ(W / 2 + c.widths * w, slot->getPositionX()) << c.slot;
        EXPECT_FLOAT_EQ(H / 2 + c.dy, slot->getPositionY()) << c.slot;
        EXPECT_FLOAT_EQ(c.scale, slot->getScale()) << c.slot;
        EXPECT_EQ(c.z, slot->getLocalZOrder()) << c.slot;
    }
    struct BarCase {
        int tag;
        float offset, widths;
    };
    // The offset is a fixed distance and the other factor counts the button's own widths. The
    // cards button, for example, is centred at W/2 - 150 - 1.5 times its width, so a wider picture
    // moves it further out.
    const BarCase bar[] = {
        {LobbyScene::kTagMainButton, 0, 0},         {LobbyScene::kTagSummonButton, -170, -2.5f},
        {LobbyScene::kTagCardsButton, -150, -1.5f}, {LobbyScene::kTagArenaButton, 150, 1.5f},
        {LobbyScene::kTagMoreButton, 170, 2.5f},
    };
    for (const BarCase& c : bar) {
        Node* button = mainButton(c.tag);
        ASSERT_NE(nullptr, button) << c.tag;
        const Size& own = button->getContentSize();
        EXPECT_FLOAT_EQ(W / 2 + c.offset + c.widths * own.width, button->getPositionX()) << c.tag;
        // Adding half the height puts the lower edge of each button 20 above the floor, whatever
        // the height of its picture.
        EXPECT_FLOAT_EQ(20 + own.height / 2, button->getPositionY()) << c.tag;
        EXPECT_EQ(4, button->getLocalZOrder()) << c.tag;
    }
    Node* event = mainButton(LobbyScene::kTagEventButton);
    Node* games = mainButton(LobbyScene::kTagGameListButton);
    ASSERT_NE(nullptr, event);
    ASSERT_NE(nullptr, games);
    // Both corner buttons are placed against a strip 960 wide in the middle of the view, not
    // against the screen's edges. The event button's left edge is 10 inside W/2 - 480 and its top
    // 10 below H - 82; the game list mirrors this on the right, measured from H - 62.
    EXPECT_EQ(Vec2(W / 2 - 480 + event->getContentSize().width / 2 + 10,
                   H - 82 - event->getContentSize().height / 2 - 10),
              event->getPosition());
    EXPECT_EQ(Vec2(W / 2 + 480 - games->getContentSize().width / 2 - 10,
                   H - 62 - games->getContentSize().height / 2 - 10),
              games->getPosition());
    ASSERT_NE(nullptr, scene->getMainButtonLabel());
    // As a child of the main button, the label moves and hides together with it.
    EXPECT_EQ(scene->getMainButtonLabel()->getParent(), mainButton(LobbyScene::kTagMainButton));
    ASSERT_TRUE(settle());
}

TEST_F(LobbyTest, SlotSizeAloneDecidesWhichEmptySlotOpensTheList) {
    // The server has raised the level past every lock, but only one slot is usable.
    setUser(80, 1);
    setCards({{1, 0, 100}, {2, 0, 200}});
    LobbyScene* scene = openAndSettle();
    // Level 80 removes the lock text of slot 2, so the slot looks open although it cannot be used.
    EXPECT_EQ(nullptr, harness.findLabel("Opens at Lv.5"));
    harness.tap(scene->getSlot(2));
    // Slot 2 lies beyond the slot size of 1, and the tap does nothing. Slot 1 is just as empty but
    // usable, so the same tap opens the list.
    EXPECT_EQ(nullptr, view(LobbyScene::kTagListView));
    harness.tap(scene->getSlot(1));
    EXPECT_NE(nullptr, view(LobbyScene::kTagListView));
}

TEST_F(LobbyTest, SlotsShowTheirCardsAndTheLaterOfTwoClaimsWins) {
    setUser(30, 5);
    // Cards 2 and 3 both claim slot 3, and the one later in the list is shown. Card 4 has slot 0
    // and is not placed, and card 5 names slot 7, which does not exist and must be passed over
    // without harm.
    setCards({{1, 1, 100}, {2, 3, 100}, {3, 3, 100}, {4, 0, 100}, {5, 7, 100}});
    LobbyScene* scene = openAndSettle();
    EXPECT_EQ(1, shownIn(1));
    EXPECT_EQ(0, shownIn(2));
    EXPECT_EQ(3, shownIn(3));
    EXPECT_EQ(0, shownIn(4));
    EXPECT_EQ(0, shownIn(5));
    // The card is as wide as its slot and shows a clone, not the player's own packet.
    auto* card = dynamic_cast<CardSprite*>(scene->getSlot(1)->getChildren().at(0));
    ASSERT_NE(nullptr, card);
    // Content size does not include scaling, so the card's width has to be multiplied by its scale
    // before comparing it with the slot.
    EXPECT_FLOAT_EQ(scene->getSlot(1)->getContentSize().width,
                    card->getContentSize().width * card->getScale());
    EXPECT_NE(StaticVars::s_dragonPacket->list.at(0), card->getPacket());
}

TEST_F(LobbyTest, TheListOffersUnslottedCardsByValueHighestFirst) {
    setUser(30, 5);
    // Cards 1 and 4 have the highest values but already stand in slots, so they must be left out.
    // Cards 3 and 6 share the value 500.
    setCards({{1, 1, 900}, {2, 0, 100}, {3, 0, 500}, {4, 2, 800}, {5, 0, 300}, {6, 0, 500}});
    LobbyScene* scene = openAndSettle();
    harness.tap(scene->getSlot(3));
    Node* listView = view(LobbyScene::kTagListView);
    ASSERT_NE(nullptr, listView);
    auto* scroll = dynamic_cast<LxScrollView*>(
        listView->getChildByTag(LobbyScene::kTagListPicture)->getChildByTag(LobbyScene::kTagListScroll));
    ASSERT_NE(nullptr, scroll);
    std::vector<int> values, ids;
    for (Node* cell : scroll->getChildrenNode()) {
        // A list entry is nested: the cell holds a button, and the button holds the card.
        Node* button = cell->getChildren().at(0);
        auto* card = dynamic_cast<CardSprite*>(button->getChildren().at(0));
        ASSERT_NE(nullptr, card);
        values.push_back(card->getPacket()->value);
        ids.push_back(card->getPacket()->id);
    }
    EXPECT_EQ((std::vector<int>{500, 500, 300, 100}), values);
    // With equal values the order of the player's list is kept, so 3 comes before 6; a sort that
    // is not stable could swap them.
    EXPECT_EQ(std::vector<int>({3, 6, 5, 2}), ids);
    // The list slides up to sit on the bottom edge.
    harness.advance(0.6f);
    Node* picture = listView->getChildByTag(LobbyScene::kTagListPicture);
    // The picture's position is its middle, so half its height means that its lower edge is at 0.
    EXPECT_FLOAT_EQ(picture->getContentSize().height / 2, picture->getPositionY());
}

TEST_F(LobbyTest, ClosingTheListWithoutAChoiceAsksNothingAndLeavesTheSlot) {
    setUser(30, 5);
    setCards({{1, 1, 900}, {2, 0, 100}});
    LobbyScene* scene = openAndSettle();
    harness.tap(scene->getSlot(2));
    ASSERT_NE(nullptr, view(LobbyScene::kTagListView));
    harness.advance(0.6f);
    // This point lies outside the list, and a tap there closes it. The list needs its 0.6 s to
    // slide in before this and the same again to slide out.
    harness.tap(Vec2(480, 600));
    EXPECT_EQ(nullptr, popup());
    harness.advance(0.6f);
    EXPECT_EQ(nullptr, view(LobbyScene::kTagListView));
    EXPECT_EQ(0, shownIn(2));
    // With no card chosen there is nothing to ask or to send.
    EXPECT_EQ(0u, server.count("play/update_dragon_slot_num"));
}

// Picks the card with the id from the open list and taps outside the list.
void chooseAndClose(SceneHarness& harness, Node* listView, int id) {
    // The list view must be open; a null pointer is not caught here. The assertion below leaves
    // just this helper, so callers find out through their own checks if nothing was chosen.
    auto* scroll = dynamic_cast<LxScrollView*>(
        listView->getChildByTag(LobbyScene::kTagListPicture)->getChildByTag(LobbyScene::kTagListScroll));
    ASSERT_NE(nullptr, scroll);
    // The cells move while the list slides in, so tapping has to wait until it has come to rest.
    harness.advance(0.6f);
    for (Node* cell : scroll->getChildrenNode()) {
        Node* button = cell->getChildren().at(0);
        auto* card = dynamic_cast<CardSprite*>(button->getChildren().at(0));
        if (card && card->getPacket()->id == id) harness.tap(button);
    }
    // The tap on the card merely selects it; leaving the list is what brings up the question
    // whether to set it.
    harness.tap(Vec2(480, 600));
}

TEST_F(LobbyTest, AChosenCardIsPreviewedAndNoPutsBackWhatTheSlotHad) {
    struct Case {
        int slot;
        int before;  // the card the slot held, 0 for none
    };
    // Slot 2 is empty and opens the list directly. Slot 1 holds card 1, so the tap opens the
    // details and the list follows from Swap.
    for (Case c : {Case{2, 0}, Case{1, 1}}) {
        setUser(30, 5);
        setCards({{1, 1, 900}, {2, 0, 100}, {3, 0, 50}});
        LobbyScene* scene = openAndSettle();
        if (c.before == 0) {
            harness.tap(scene->getSlot(c.slot));
        } else {
            harness.tap(scene->getSlot(c.slot));
            harness.advance(0.4f);
            ASSERT_TRUE(tapLabel("Swap"));
        }
        Node* listView = view(LobbyScene::kTagListView);
        ASSERT_NE(nullptr, listView) << c.slot;
        chooseAndClose(harness, listView, 2);
        // The chosen card is shown in the slot before the question is answered.
        EXPECT_EQ(2, shownIn(c.slot));
        ASSERT_EQ("Notice/Do you want to set this card??", popupText());
        ASSERT_TRUE(harness.pressPopupButton("NO"));
        // NO restores the former state: an empty slot in the first case and card 1 in the second.
        EXPECT_EQ(c.before, shownIn(c.slot));
        harness.advance(0.6f);
        EXPECT_EQ(nullptr, view(LobbyScene::kTagListView));
        EXPECT_EQ(0u, server.count("play/update_dragon_slot_num"));
    }
}

TEST_F(LobbyTest, YesSetsTheChosenCardAndTheAnswerBecomesTheCardList) {
    setUser(30, 5);
    setCards({{1, 1, 900}, {2, 0, 100}});
    // The answer lists both cards, with card 2 now in slot 2; the lobby takes over this list
    // instead of changing its own.
    server.reply("play/update_dragon_slot_num",
                 fixtures::okWith("\"dragon_packet\":" + cardsJson({{1, 1, 900}, {2, 2, 100}})));
    LobbyScene* scene = openAndSettle();
    harness.tap(scene->getSlot(2));
    chooseAndClose(harness, view(LobbyScene::kTagListView), 2);
    ASSERT_TRUE(harness.pressPopupButton("YES"));
    ASSERT_TRUE(settle());
    auto sent = server.requestsTo("play/update_dragon_slot_num");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("user_data", sent[0].field);
    // The order is user, card, slot. Here card and slot are both 2; the removal test, with
    // "42::1::0", tells them apart.
    EXPECT_EQ("42::2::2", sent[0].payload);
    ASSERT_EQ(2u, StaticVars::s_dragonPacket->list.size());
    EXPECT_EQ(2, StaticVars::s_dragonPacket->list.at(1)->slot_num);
    EXPECT_EQ(2, shownIn(2));
    EXPECT_EQ(nullptr, popup());

    // Once set, the card counts as the slot's own: a later list closed without a choice asks nothing.
    harness.advance(0.6f);
    harness.tap(scene->getSlot(2));
    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("Swap"));
    ASSERT_NE(nullptr, view(LobbyScene::kTagListView));
    harness.advance(0.6f);
    harness.tap(Vec2(480, 600));
    EXPECT_EQ(nullptr, popup());
    EXPECT_EQ(2, shownIn(2));
}

TEST_F(LobbyTest, AFailedSetEndsInTheNetworkError) {
    setUser(30, 5);
    setCards({{1, 1, 900}, {2, 0, 100}});
    // A status of 1 with empty texts leads to the general network error.
    server.reply("play/update_dragon_slot_num", R"({"result_packet":{"status":1,"title":"","message":""}})");
    LobbyScene* scene = openAndSettle();
    harness.tap(scene->getSlot(2));
    chooseAndClose(harness, view(LobbyScene::kTagListView), 2);
    ASSERT_TRUE(harness.pressPopupButton("YES"));
    ASSERT_TRUE(settle());
    EXPECT_EQ("Warning/Network Error", popupText());
    // The stored card list stays as it was before the attempt, with card 2 in no slot.
    EXPECT_EQ(0, StaticVars::s_dragonPacket->list.at(1)->slot_num);
}

TEST_F(LobbyTest, RemoveRefusesTheLastPlacedCardAndOtherwiseEmptiesTheSlotAtOnce) {
    struct Case {
        std::vector<OwnedCard> cards;
        bool refused;
    };
    // In the first case card 1 is the only one placed, and owning a second card does not help. In
    // the second, card 2 stands in slot 3, so slot 1 may be emptied.
    const Case cases[] = {
        {{{1, 1, 900}, {2, 0, 100}}, true},
        {{{1, 1, 900}, {2, 3, 100}}, false},
    };
    for (const Case& c : cases) {
        setUser(30, 5);
        setCards(c.cards);
        server.reply("play/update_dragon_slot_num",
                     fixtures::okWith("\"dragon_packet\":" + cardsJson({{1, 0, 900}, {2, 3, 100}})));
        // Both cases expect an exact number of requests, so earlier ones are cleared.
        server.clearRequests();
        LobbyScene* scene = openAndSettle();
        harness.tap(scene->getSlot(1));
        ASSERT_NE(nullptr, view(LobbyScene::kTagDetailView));
        harness.advance(0.4f);
        ASSERT_TRUE(tapLabel("Remove"));
        if (c.refused) {
            EXPECT_EQ("Warning/You must have at least one card!", popupText());
            EXPECT_EQ(1, shownIn(1));
            EXPECT_EQ(0u, server.count("play/update_dragon_slot_num"));
            continue;
        }
        // Checked before settle(): the slot is emptied and the details close without waiting for
        // the server's answer.
        EXPECT_EQ(0, shownIn(1));
        EXPECT_EQ(nullptr, view(LobbyScene::kTagDetailView));
        ASSERT_TRUE(settle());
        auto sent = server.requestsTo("play/update_dragon_slot_num");
        ASSERT_EQ(1u, sent.size());
        // Removing a card is sent as setting it to slot 0, by the same request that places one.
        EXPECT_EQ("42::1::0", sent[0].payload);
        // This 0 is read from the list in the server's answer, which replaced the old one.
        EXPECT_EQ(0, StaticVars::s_dragonPacket->list.at(0)->slot_num);
    }
}

TEST_F(LobbyTest, SwapWithOnlyOneCardOwnedRefusesAndClosesTheDetails) {
    setUser(30, 5);
    // The single card is already in the slot, so a list would have nothing to offer.
    setCards({{1, 1, 900}});
    LobbyScene* scene = openAndSettle();
    harness.tap(scene->getSlot(1));
    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("Swap"));
    EXPECT_EQ("Warning/You need more card if you want to swap card.", popupText());
    // The details close along with the refusal, and the list must not open behind the warning.
    EXPECT_EQ(nullptr, view(LobbyScene::kTagDetailView));
    EXPECT_EQ(nullptr, view(LobbyScene::kTagListView));
}

TEST_F(LobbyTest, TheDetailPopupShowsTheSlotsCard) {
    setUser(30, 5);
    setCards({{7, 1, 1234}});
    LobbyScene* scene = openAndSettle();
    harness.tap(scene->getSlot(1));
    ASSERT_NE(nullptr, view(LobbyScene::kTagDetailView));
    EXPECT_NE(nullptr, harness.findLabel("Details"));
    // The value 1234 is written with a thousands separator.
    EXPECT_NE(nullptr, harness.findLabel("1,234"));
    EXPECT_NE(nullptr, harness.findLabel("5/30"));
    EXPECT_NE(nullptr, harness.findLabel("Skill : Speed"));
}

TEST_F(LobbyTest, JourneyAndArenaRefuseWithoutCardsAndArenaBelowLevelTen) {
    struct Case {
        int level;
        bool withCard;
        int button;
        const char* refusal;  // "" when the button goes ahead
    };
    // At level 9 without a card both rules are broken, and the level warning is expected, so the
    // level is checked first. Level 10 is enough for the arena. The journey has no level case
    // here, just the need for a placed card.
    const Case cases[] = {
        {30, false, LobbyScene::kTagMainButton, "Warning/Please Set with Play Cards in slots"},
        {9, false, LobbyScene::kTagArenaButton, "Warning/You can Enter from level 10"},
        {9, true, LobbyScene::kTagArenaButton, "Warning/You can Enter from level 10"},
        {10, false, LobbyScene::kTagArenaButton, "Warning/Please Set with Play Cards in slots"},
        {10, true, LobbyScene::kTagArenaButton, ""},
        {30, true, LobbyScene::kTagMainButton, ""},
    };
    for (const Case& c : cases) {
        setUser(c.level, 5);
        setCards({{1, c.withCard ? 1 : 0, 100}});
        openAndSettle();
        harness.tap(mainButton(c.button));
        EXPECT_EQ(c.refusal, popupText()) << "level " << c.level << " button " << c.button;
        PopupView* shown = popup();
        // The level refusal is the one with centred text, so the alignment is checked for that
        // warning alone.
        if (shown && c.button == LobbyScene::kTagArenaButton && c.level < 10) {
            EXPECT_EQ(TextHAlignment::CENTER, shown->getAlignment());
        }
    }
}

TEST_F(LobbyTest, TheCardsButtonFadesToTheCombinationScene) {
    setUser(10, 3);
    setCards({{1, 1, 100}});
    server.reply("user/reload", fixtures::okWith(""));
    openAndSettle();
    harness.tap(mainButton(LobbyScene::kTagCardsButton));
    harness.advance(1.0f);  // the fade
    ASSERT_NE(nullptr, harness.runningScene());
    // The combination scene is not the running scene itself but the first child of it.
    EXPECT_NE(nullptr, dynamic_cast<CombinationScene*>(harness.runningScene()->getChildren().at(0)));
    drainRequests();
}

TEST_F(LobbyTest, TheMissionCheckNamesTheMainButton) {
    struct Case {
        std::string answer;
        const char* label;
        bool mission;
    };
    // A mission in the answer means one is under way and the button reads "Resume"; a successful
    // answer without one gives "Journey".
    const Case cases[] = {
        {fixtures::okWith(
             R"("mission_packet":{"mission_id":"7","mission_name":"Woods","mission_type":"1",)"
             R"("mission_sub_type":"2","mission_data":"1,2,3","step_count":"3","current_step":"1"})"),
         "Resume", true},
        {fixtures::okWith(""), "Journey", false},
    };
    for (const Case& c : cases) {
        setUser(30, 5);
        setCards({{1, 1, 100}});
        server.reply("play/check_mission", c.answer);
        // Cleared for each case, so that exactly one mission check and one promotion check can be
        // expected below.
        server.clearRequests();
        // The packet is shared, and the first case leaves a mission in it; it must not be taken
        // for a result of the second.
        StaticVars::clear(StaticVars::s_missionPacket);
        LobbyScene* scene = openAndSettle();
        EXPECT_EQ(c.label, scene->getMainButtonLabel()->getString());
        EXPECT_EQ(c.mission, StaticVars::s_missionPacket != nullptr);
        if (c.mission) {
            EXPECT_EQ(7, StaticVars::s_missionPacket->mission_id);
        }
        auto sent = server.requestsTo("play/check_mission");
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ("42", sent[0].payload);
        // The first popups follow a successful check.
        EXPECT_EQ(1u, server.count("check/checkPromotion"));
    }
}

TEST_F(LobbyTest, AFailedMissionCheckStopsTheStartUp) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    server.reply("play/check_mission", R"({"result_packet":{"status":1,"title":"","message":""}})");
    LobbyScene* scene = open();
    ASSERT_TRUE(settle());
    EXPECT_EQ("Warning/Network Error", popupText());
    // The button has no text until a mission check succeeds, so after the failure it stays empty.
    EXPECT_EQ("", scene->getMainButtonLabel()->getString());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    harness.advance(0.5f);
    // Closing the error does not resume the start-up: no promotion check is sent, and after
    // another half second no new popup has appeared.
    EXPECT_EQ(0u, server.count("check/checkPromotion"));
    EXPECT_EQ(nullptr, popup());
}

TEST_F(LobbyTest, TheMoreMenuRisesInTurnAndFoldsAway) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    LobbyScene* scene = openAndSettle();
    auto* more = dynamic_cast<LxButton*>(mainButton(LobbyScene::kTagMoreButton));
    ASSERT_NE(nullptr, more);
    // The order matters: it is the order of the places from the bottom up, and the loop below
    // computes the heights from it.
    const int tags[] = {LobbyScene::kTagSettingButton, LobbyScene::kTagShopButton,
                        LobbyScene::kTagNoticeButton};
    for (int tag : tags) {
        EXPECT_FALSE(mainButton(tag)->isVisible());
        // Folded, the three buttons are hidden exactly behind the More button, which is where they
        // rise from.
        EXPECT_EQ(more->getPosition(), mainButton(tag)->getPosition());
    }
    harness.tap(more);
    EXPECT_TRUE(scene->isMoreMenuOpen());
    // The button is off while the menu moves, so a second tap cannot turn the animation round
    // halfway. It is on again once the 0.5 s have passed.
    EXPECT_FALSE(more->isEnable());
    // 0.1 s in, the setting button has started while the notice button waits its turn.
    harness.advance(0.1f);
    EXPECT_NE(more->getPositionY(), mainButton(LobbyScene::kTagSettingButton)->getPositionY());
    EXPECT_EQ(more->getPositionY(), mainButton(LobbyScene::kTagNoticeButton)->getPositionY());
    harness.advance(0.4f);
    EXPECT_TRUE(more->isEnable());
    for (int i = 0; i < 3; ++i) {
        Node* button = mainButton(tags[i]);
        EXPECT_TRUE(button->isVisible());
        // With a button height of h, the three come to rest h + 10, 2(h + 10) and 3(h + 10) above
        // the More button.
        EXPECT_FLOAT_EQ(more->getPositionY() + (i + 1) * (button->getContentSize().height + 10),
                        button->getPositionY());
    }
    harness.tap(more);
    EXPECT_FALSE(scene->isMoreMenuOpen());
    harness.advance(0.5f);
    EXPECT_TRUE(more->isEnable());
    for (int tag : tags) {
        EXPECT_FALSE(mainButton(tag)->isVisible());
        // After folding they must be hidden and also back at the start height, or the next opening
        // would begin from the wrong place.
        EXPECT_FLOAT_EQ(more->getPositionY(), mainButton(tag)->getPositionY());
    }
}

TEST_F(LobbyTest, ReloadWaitsOutAPopupSequenceAndOtherwiseRefreshes) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    // Level 31 and a second card differ from the data set above, so both show that the answer was
    // taken over.
    server.reply("user/reload",
                 fixtures::okWith(R"("user_packet":{"user_id":"42","user_name":"Tester","level":"31",)"
                                  R"("slot_size":"5","got_first_dragon":"1","energy_time":"120"},)"
                                  R"("dragon_packet":)" +
                                  cardsJson({{1, 1, 100}, {9, 0, 10}})));
    server.reply("promotion/checkGameReward", fixtures::okWith(""));
    // Level 32 differs again, so the user fetched after the reward can be told from the reloaded
    // one.
    server.reply("user/get_user_packet",
                 fixtures::okWith(R"("user_packet":{"user_id":"42","level":"32","got_first_dragon":"1"})"));
    LobbyScene* scene = openAndSettle();
    // The flag is set by hand to stand for a running popup sequence. reload() then returns without
    // sending anything, and the same call goes through once the flag is down.
    StaticVars::s_isShowShop = true;
    scene->reload();
    EXPECT_EQ(0u, server.count("user/reload"));
    StaticVars::s_isShowShop = false;
    scene->reload();
    // The alert comes at the end of a chain: the reload, then the reward check. Waiting for it
    // means that both have been answered.
    ASSERT_TRUE(harness.waitFor([this] { return !host()->pendingAlerts().empty(); }));
    EXPECT_EQ(31, StaticVars::s_userPacket->level);
    EXPECT_EQ(2u, StaticVars::s_dragonPacket->list.size());
    auto reward = server.requestsTo("promotion/checkGameReward");
    ASSERT_EQ(1u, reward.size());
    EXPECT_EQ("test-device-0001::" + Config::shared().promotionId, reward[0].payload);
    const ScriptedHost::Alert& alert = host()->pendingAlerts().front();
    EXPECT_EQ("Reward", alert.title);
    EXPECT_EQ("You've got rewards", alert.message);
    ASSERT_TRUE(host()->pressAlertButton("OK"));
    // Pressing OK on the reward fetches the user again, because the reward may have changed the
    // data.
    ASSERT_TRUE(harness.waitFor([this] { return server.count("user/get_user_packet") == 1; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(32, StaticVars::s_userPacket->level);
}

}  // namespace

namespace {

TEST_F(LobbyTest, TheMenuButtonsOpenTheNewsShopSettingsAndGameList) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    LobbyScene* scene = openAndSettle();
    harness.tap(mainButton(LobbyScene::kTagMoreButton));
    // The menu buttons need the 0.5 s to rise into place before they can be tapped.
    harness.advance(0.5f);
    harness.tap(mainButton(LobbyScene::kTagNoticeButton));
    ASSERT_NE(nullptr, view(LobbyScene::kTagNewsView));
    ASSERT_TRUE(settle());
    // The notice button's news popup does not run the mission check again.
    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("OK"));
    EXPECT_EQ(nullptr, view(LobbyScene::kTagNewsView));
    ASSERT_TRUE(settle());
    // The one check counted is that of start-up. Closing the news from the start-up sequence does
    // run the check, so the view has to know how it was opened.
    EXPECT_EQ(1u, server.count("play/check_mission"));

    EXPECT_EQ(0, countViews<ShopView>(scene));
    // The menu has stayed open behind the news, so the shop button can be tapped without opening
    // it again.
    harness.tap(mainButton(LobbyScene::kTagShopButton));
    EXPECT_EQ(1, countViews<ShopView>(scene));
}

TEST_F(LobbyTest, TheEnergyTickRunsFromTheStartAndReloadRestartsIt) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    // The answer brings a fixed energy time of 120, so the value after the reload does not depend
    // on how long the test has run.
    server.reply("user/reload",
                 fixtures::okWith(R"("user_packet":{"user_id":"42","user_name":"Tester","level":"30",)"
                                  R"("slot_size":"5","got_first_dragon":"1","energy_time":"120"})"));
    LobbyScene* scene = openAndSettle();
    // The starting value is read and not assumed, since time may have passed while the lobby
    // opened; after 2 s it must be exactly 2 lower.
    const int before = StaticVars::s_userPacket->energy_time;
    harness.advance(2.0f);
    EXPECT_EQ(before - 2, StaticVars::s_userPacket->energy_time);
    scene->reload();
    ASSERT_TRUE(settle());
    // The answer's 120 s: waiting for it takes no game time, and the restarted tick has not run yet.
    EXPECT_EQ(120, StaticVars::s_userPacket->energy_time);
    // One second after the restart gives one tick, 120 - 1 = 119. If the old tick went on beside
    // the new one, the value would drop further.
    harness.advance(1.0f);
    EXPECT_EQ(119, StaticVars::s_userPacket->energy_time);
}

}  // namespace
