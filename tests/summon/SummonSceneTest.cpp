// The summon scene against the stub server: the checks made before an offer is sent, the animation and
// the card popups of an answer, and refusals that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/CommonView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/SummonScene.h"
#include "Classes/Shop/ShopView.h"
#include "Classes/StaticVars.h"
#include "Classes/Summon/SummonOffers.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/lobby/CardStage.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneStage.h"

using namespace engine;
using Kind = RecordingAudioEngine::Kind;

namespace {

// Every player made here has this limit, and the room cases are written relative to it: limit - 2
// is 48 cards.
constexpr int kCardLimit = 50;

// The offers by their place in the list.
enum OfferIndex { kTwelveGems, kFiveGems, kGold, kSilver, kBronze };

// The values are written as quoted strings, numbers included. The id and level are all that differ
// between cards, and a level of 3 later reads "3/30" in the popup, with the 30 from max_level.
std::string cardJson(int id, int level) {
    return "{\"id\":\"" + std::to_string(id) + "\",\"dragon_id\":\"1032\",\"name\":\"Drake\",\"level\":\"" +
           std::to_string(level) +
           "\",\"exp\":\"0\",\"start_rank\":\"2\",\"star_count\":\"1\",\"total_star_count\":\"3\","
           "\"skill_type\":\"2\",\"max_level\":\"30\",\"enhance_ratio\":\"1.0\",\"value\":\"100\","
           "\"slot_num\":\"0\"}";
}

// The search goes depth first and returns the first shop found, or null when the tree holds none.
ShopView* findShop(Node* node) {
    if (auto* shop = dynamic_cast<ShopView*>(node)) return shop;
    for (Node* child : node->getChildren())
        if (ShopView* shop = findShop(child)) return shop;
    return nullptr;
}

}  // namespace

// Sets up a player, answers the summon request from the stub server and reads the result off the
// running scene. setPlayer has to come before open, because entering the scene reloads the player
// from the prepared answer.
class SummonSceneTest : public SceneStage<SummonScene> {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // to stop the test as well.
        ASSERT_NO_FATAL_FAILURE(SceneStage::SetUp());
        ASSERT_TRUE(loadCardSheets());
        // This default answers a reload until setPlayer puts its own in place.
        server.reply("user/reload", fixtures::okWithUser().str());
    }

    // A player with the cards, gems and chips; the reload answer says the same.
    void setPlayer(int cards, int cash, int bronze, int silver = 1, int gold = 1) {
        // The local packets and the reload answer are built from the same arguments; if they
        // differed, the values a case asked for could change as soon as the scene is entered.
        UserPacket* user = UserPacket::create();
        user->user_id = 42;
        user->level = 12;
        user->card_limit = kCardLimit;
        user->cash = cash;
        user->item_4 = bronze;
        user->item_5 = silver;
        user->item_6 = gold;
        StaticVars::setLoginUserPacket(user);
        DragonListPacket* list = DragonListPacket::create();
        std::string listJson = "[";
        // Owned cards take the ids from 1 up. Summoned ones start at 100, so with at most 48 owned
        // cards in these tests the two never collide.
        for (int i = 1; i <= cards; ++i) {
            DragonPacket* card = makeCard();
            card->id = i;
            list->list.pushBack(card);
            listJson += std::string(i > 1 ? "," : "") + cardJson(i, 5);
        }
        StaticVars::setLoginDragonPacket(list);
        // The text is spliced in before the closing brace of the answer, hence the comma at its
        // start.
        reloadAnswer = fixtures::withMembers(userAnswer(cash, bronze, silver, gold),
                                             ",\"dragon_packet\":" + listJson + "]");
        server.reply("user/reload", reloadAnswer);
    }
    static fixtures::Answer userAnswer(int cash, int bronze, int silver, int gold) {
        return fixtures::okWithUser()
            .set("user_packet.card_limit", kCardLimit)
            .set("user_packet.cash", cash)
            .set("user_packet.item_4", bronze)
            .set("user_packet.item_5", silver)
            .set("user_packet.item_6", gold);
    }
    // A summon answer: the purse after it and the cards it brings (none: no build packet at all).
    static std::string summonAnswer(int bronze, const std::vector<int>& levels, bool withBuild = true) {
        // Levels {3, 4, 6} become cards 100, 101 and 102 in that order, and the same array serves
        // as both dragon_packet and build_packet.
        std::string build = "[";
        for (size_t i = 0; i < levels.size(); ++i)
            build += std::string(i ? "," : "") + cardJson(100 + static_cast<int>(i), levels[i]);
        build += "]";
        std::string members = ",\"dragon_packet\":" + build;
        if (withBuild) members += ",\"build_packet\":" + build;
        // Gems, silver and gold are fixed at 100, 1 and 1 here whatever the player had; only the
        // bronze count follows the caller.
        return fixtures::withMembers(userAnswer(100, bronze, 1, 1), members);
    }

    SummonScene* open() { return openScene(SummonScene::scene()); }
    SummonScene* summon() const { return running(); }
    // The index is the offer's place in the list, as in OfferIndex. The first button among the
    // item's direct children is taken, and null means there is none.
    LxButton* offerButton(int index) const {
        LxScrollView* list = summon()->getList();
        Node* item = list->getChildrenNode().at(index);
        for (Node* child : item->getChildren())
            if (auto* button = dynamic_cast<LxButton*>(child)) return button;
        return nullptr;
    }
    // The shared prefix matches the endpoints of all offers, so a request sent for the wrong offer
    // is counted too.
    size_t summonRequests() const {
        size_t count = 0;
        for (const StubRequest& request : server.requests())
            if (request.endpoint.rfind("play/update_dragon_build", 0) == 0) ++count;
        return count;
    }
    // The new-card popups showing.
    std::vector<Node*> cardPopups() const {
        std::vector<Node*> found;
        for (Node* child : summon()->getChildren())
            if (child->getTag() == SummonScene::kTagNewCardView) found.push_back(child);
        return found;
    }
    bool tapOk() {
        // The pause gives the popup time to open before its button is looked for.
        harness.advance(0.4f);
        Label* ok = harness.findLabel("OK");
        // The label lies inside the button, so its parent is what gets tapped. Without an OK label
        // the result is false and nothing is tapped.
        return ok && harness.tap(ok->getParent());
    }

    std::string reloadAnswer;
};

TEST_F(SummonSceneTest, TheOffersAreCheckedForRoomThenChipsOrGemsBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        int cards, cash, bronze;
        int offer;
        const char* endpoint;  // null: nothing is sent
        const char* amount;
        const char* popup;
    };
    // The room rows have 100 gems, so only the card count can refuse them: at 48 of 50 cards both
    // gem offers are refused while a chip still works, and at 47 the 12-gem offer goes through.
    // The gem rows have 10 cards, so only the price counts: 5 gems pay for the offer of 5 but not
    // for that of 12. Popups are given as title and message joined by a slash.
    const Case cases[] = {
        {"limit - 2 refuses gems", kCardLimit - 2, 100, 1, kTwelveGems, nullptr, nullptr,
         "Warning/Cards exceeded.\nPlease sell your cards."},
        {"limit - 2 refuses 5 gems", kCardLimit - 2, 100, 1, kFiveGems, nullptr, nullptr,
         "Warning/Cards exceeded.\nPlease sell your cards."},
        {"limit - 2 allows a chip", kCardLimit - 2, 100, 1, kBronze, "play/update_dragon_build1", "1",
         nullptr},
        {"limit - 3 allows gems", kCardLimit - 3, 100, 1, kTwelveGems, "play/update_dragon_build6", "12",
         nullptr},
        {"5 gems buy the 5-gem offer", 10, 5, 1, kFiveGems, "play/update_dragon_build5", "5", nullptr},
        {"5 gems are short of 12", 10, 5, 1, kTwelveGems, nullptr, nullptr,
         "Warning/Not Enough Gems.\nDo you want tot buy gems?"},
        {"no bronze chip", 10, 100, 0, kBronze, nullptr, nullptr, "Warning/Not Enough of Bronze Chip."},
        {"a silver chip", 10, 100, 0, kSilver, "play/update_dragon_build2", "1", nullptr},
        {"a gold chip", 10, 100, 0, kGold, "play/update_dragon_build3", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests pile up on the server over the rows, and the counts below are meant for one
        // row.
        server.clearRequests();
        setPlayer(c.cards, c.cash, c.bronze);
        if (c.endpoint) server.reply(c.endpoint, summonAnswer(c.bronze, {5}));
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(harness.tap(offerButton(c.offer)));
        settle();
        if (!c.endpoint) {
            EXPECT_EQ(popupText(), c.popup);
            EXPECT_EQ(summonRequests(), 0u);
            continue;
        }
        const std::vector<StubRequest> sent = server.requestsTo(c.endpoint);
        ASSERT_EQ(sent.size(), 1u);
        // One request to the expected endpoint and one in total together rule out a second offer
        // being sent along.
        EXPECT_EQ(summonRequests(), 1u);
        EXPECT_EQ(sent[0].field, "user_data");
        // The second field is the price: the number of gems, or 1 for a chip.
        EXPECT_EQ(sent[0].fields, (std::vector<std::string>{"42", c.amount}));
        EXPECT_NE(summon()->getOverlayView(), nullptr);
        // The animation runs for about 7 seconds, so it is over before the next row opens its
        // scene.
        harness.advance(8.0f);
    }
}

TEST_F(SummonSceneTest, ShortOfGemsYesOpensTheShopOnGemsAndChipsShortfallsAreCentred) {
    // With 5 gems and no bronze chip, one player runs into both shortages.
    setPlayer(10, 5, 0);
    SummonScene* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(harness.tap(offerButton(kBronze)));
    EXPECT_EQ(harness.topPopup()->getAlignment(), TextHAlignment::CENTER);
    // The first popup has to be closed before the next offer can be tapped.
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    ASSERT_TRUE(harness.tap(offerButton(kTwelveGems)));
    ASSERT_TRUE(harness.pressPopupButton("YES"));
    ShopView* shop = findShop(scene);
    ASSERT_NE(shop, nullptr);
    // Tab 3 is the one that sells gems.
    EXPECT_EQ(shop->getTab(), 3);
}

TEST_F(SummonSceneTest, ThreeCardsShowThreePopupsInOrderAndTheMusicResumesOnlyAfterTheThirdOk) {
    setPlayer(10, 100, 2);
    // The player starts with 2 bronze chips and the answer leaves 1, so the bar shows whether the
    // answer was taken.
    server.reply("play/update_dragon_build1", summonAnswer(1, {3, 4, 6}));
    SummonScene* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(harness.tap(offerButton(kBronze)));
    settle();
    // The answer's chips are on the bar at once; the animation pauses the music.
    EXPECT_EQ(scene->getBronzeLabel()->getString(), "1");
    EXPECT_EQ(StaticVars::s_userPacket->item_4, 1);
    ASSERT_EQ(scene->getSummonedCards().size(), 3u);
    EXPECT_EQ(harness.audio()->count(Kind::kPauseMusic), 1);
    // The two steps bracket the end of the animation: no popup at 6.7 seconds, the first one by
    // 7.0.
    harness.advance(6.7f);
    EXPECT_TRUE(cardPopups().empty());
    harness.advance(0.3f);
    // The popups must follow the order of the answer, one at a time, and each OK brings up the
    // next. The overlay stays and the music stays paused through all three.
    for (const char* level : {"3/30", "4/30", "6/30"}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(cardPopups().size(), 1u);
        EXPECT_NE(harness.findLabel(level, cardPopups()[0]), nullptr);
        EXPECT_NE(scene->getOverlayView(), nullptr);
        EXPECT_EQ(harness.audio()->count(Kind::kResumeMusic), 0);
        ASSERT_TRUE(tapOk());
    }
    EXPECT_TRUE(cardPopups().empty());
    // The music comes back between 0.2 and 0.4 seconds after the last OK, so it is checked on both
    // sides of that delay.
    harness.advance(0.2f);
    EXPECT_EQ(harness.audio()->count(Kind::kResumeMusic), 0);
    harness.advance(0.2f);
    EXPECT_EQ(harness.audio()->count(Kind::kResumeMusic), 1);
    EXPECT_EQ(scene->getOverlayView(), nullptr);
    // The overlay must leave the scene's children as well as the member that points to it.
    EXPECT_EQ(scene->getChildByTag(SummonScene::kTagOverlayView), nullptr);
}

TEST_F(SummonSceneTest, AnAnswerWithoutNewCardsRunsTheAnimationShowsNoPopupAndResumesTheMusic) {
    setPlayer(10, 100, 2);
    // Without a build packet the request still succeeds, so the chip is spent and the animation
    // runs as usual.
    server.reply("play/update_dragon_build1", summonAnswer(1, {}, false));
    SummonScene* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(harness.tap(offerButton(kBronze)));
    settle();
    EXPECT_NE(scene->getOverlayView(), nullptr);
    EXPECT_EQ(harness.audio()->count(Kind::kPauseMusic), 1);
    EXPECT_TRUE(scene->getSummonedCards().empty());
    // No popup waits for an OK here, so the music is back within 7.3 seconds with no tap at all.
    harness.advance(7.3f);
    EXPECT_TRUE(cardPopups().empty());
    EXPECT_EQ(harness.audio()->count(Kind::kResumeMusic), 1);
    EXPECT_EQ(scene->getOverlayView(), nullptr);
}

TEST_F(SummonSceneTest, ARefusalTellsWhyAndLeavesTheChipsAndTheCardsAsTheyWere) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* popup;
        TextHAlignment alignment;
    };
    // Only result_refused has a message of its own, aligned to the left. A failed result and a
    // plain status 500 end in the same centred network error.
    const Case cases[] = {
        {"refused", 200, fixtures::Answer{{"result_packet", "result_refused"}}.str(), "Warning/Not allowed",
         TextHAlignment::LEFT},
        {"failed", 200, fixtures::Answer{{"result_packet", "result_failed"}}.str(), "Warning/Network Error",
         TextHAlignment::CENTER},
        {"no answer", 500, "", "Warning/Network Error", TextHAlignment::CENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlayer(10, 100, 2);
        server.replyStatus("play/update_dragon_build1", c.status, c.body);
        SummonScene* scene = open();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(harness.tap(offerButton(kBronze)));
        settle();
        EXPECT_EQ(popupText(), c.popup);
        EXPECT_EQ(harness.topPopup()->getAlignment(), c.alignment);
        // The chip is taken off only by a successful answer, so the bar and the packet both still
        // say 2.
        EXPECT_EQ(scene->getBronzeLabel()->getString(), "2");
        EXPECT_EQ(StaticVars::s_userPacket->item_4, 2);
        EXPECT_EQ(StaticVars::s_dragonPacket->list.size(), 10u);
        EXPECT_EQ(scene->getOverlayView(), nullptr);
        // No pause means that the animation never started.
        EXPECT_EQ(harness.audio()->count(Kind::kPauseMusic), 0);
    }
}

TEST_F(SummonSceneTest, EnteringReloadsThePlayerAndShowsTheChipsOnTheBar) {
    // The three chip counts differ, so labels that were swapped would be noticed.
    setPlayer(10, 100, 4, 3, 2);
    SummonScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Entering must reload exactly once.
    ASSERT_EQ(server.requestsTo("user/reload").size(), 1u);
    EXPECT_EQ(server.requestsTo("user/reload")[0].fields, std::vector<std::string>{"42"});
    EXPECT_TRUE(scene->isStatusBar);
    EXPECT_EQ(scene->getBronzeLabel()->getString(), "4");
    EXPECT_EQ(scene->getSilverLabel()->getString(), "3");
    EXPECT_EQ(scene->getGoldLabel()->getString(), "2");
    EXPECT_EQ(scene->getList()->getChildrenNode().size(), SummonOffers::all().size());
    EXPECT_NE(harness.findLabel("Able to obtain special or above rank cards!"), nullptr);
}
