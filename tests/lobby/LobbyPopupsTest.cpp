/*
 * Runs the lobby's popup sequences against a stub server, a scripted host and a recording audio
 * engine, and checks both what appears and what is sent. A test first fills the shared StaticVars
 * and registers the server's answers, then opens the lobby, because opening already reads that
 * state and fires requests. From there it alternates settle(), which waits for requests, with
 * harness.advance(), which passes game time for animations and delays. StaticVars outlives a
 * lobby, so tests that loop over cases set the user and cards again in each pass. The card info
 * checks at the end are plain function tests and need no lobby.
 */
#include <fstream>
#include <iterator>

#include "Classes/Arena/BattlePointPopup.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Scenes/BattleScene.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "tests/lobby/LobbyStage.h"
#include "tests/support/Fixtures.h"

using namespace engine;

namespace {

using Kind = RecordingAudioEngine::Kind;

// The size test has to come first: with a text shorter than the tail the unsigned subtraction
// would wrap to a huge position, and compare would throw std::out_of_range instead of returning
// false.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Binary mode keeps the bytes as stored, with no newline translation, so two files can be compared
// exactly. A file that cannot be opened gives an empty string and no error, so callers that need
// the content must check for that, as SetUp does.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LobbyPopupsTest : public LobbyTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so that what it prepares stands before picture routes are
        // added to the server.
        LobbyTest::SetUp();
        picture = fileBytes(SceneHarness::assetDir() + "/lobby_bg.jpg");
        // Without this stop an unreadable asset would give empty replies, and comparing a saved
        // picture with the original could pass as two empty strings. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_FALSE(picture.empty());
        // Tests of a failed download ask for missing.jpg and rely on it having no route here, so
        // don't add that name. The handlers capture this and read the picture when a request
        // arrives, so the fixture must still be alive then.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            server.on(std::string("pictures/") + name, [this](const StubRequest&) {
                return StubReply{200, picture};
            });
        }
    }

    // The full address carries the base and a folder, while the stub's routes and request counts
    // name the same picture simply as "pictures/a.jpg".
    std::string pictureUrl(const std::string& name) const {
        return server.gameServerBase() + "/OrvantaTCG/pictures/" + name;
    }

    void setPromotions(std::initializer_list<std::pair<const char*, int>> pictures) {
        PromotionListPacket* list = PromotionListPacket::create();
        for (auto [name, odds] : pictures) {
            PromotionPacket* promotion = PromotionPacket::create();
            promotion->picture = pictureUrl(name);
            promotion->open_probability = odds;
            promotion->url = std::string("market://") + name;
            promotion->promotion_game_id = "g-" + std::string(name);
            list->list.pushBack(promotion);
        }
        StaticVars::replace(StaticVars::s_promotionPacket, static_cast<const PromotionListPacket*>(list));
    }

    // Numbers go out as quoted strings, so the lobby has to parse them. There is one product id
    // and one button position, which is why tests expect exactly one buy button, at (100, 100),
    // and a purchase of "p1". The result is a single object; callers put the array brackets and
    // commas around it.
    std::string eventJson(const char* name, int odds, const char* type = "Coins", int count = 6) const {
        return std::string("{\"id\":\"1\",\"picture\":\"") + pictureUrl(name) + "\",\"open_probability\":\"" +
               std::to_string(odds) + "\",\"event_type\":\"" + type + "\",\"event_count\":\"" +
               std::to_string(count) +
               "\",\"product_id\":[\"p1\"],\"button_position\":[{\"x\":100,\"y\":100}]}";
    }

    void setReview(int status, int forOpen) {
        ReviewPacket* review = ReviewPacket::create();
        review->review_status = status;
        review->review_for_open = forOpen;
        // The doubled backslash puts a backslash and the letter n into the text, not a line break.
        // The review test expects a real line break in the alert, so this checks the conversion on
        // the way there.
        review->review_noti = "Enjoying it?\\nTell us!";
        review->review_url = "market://review";
        StaticVars::replace(StaticVars::s_reviewPacket, static_cast<const ReviewPacket*>(review));
    }

    // The view's buy buttons (image-file buttons of the buy picture).
    static std::vector<LxButton*> buyButtons(Node* eventView) {
        // A null view, or one of another class, yields an empty list, because dynamic_cast passes
        // null on. Direct children of the popup's frame are searched, not deeper ones, so a button
        // wrapped in another node would be missed.
        std::vector<LxButton*> found;
        auto* popup = dynamic_cast<LobbyPopupView*>(eventView);
        if (!popup) return found;
        for (Node* child : popup->getFrame()->getChildren()) {
            auto* button = dynamic_cast<LxButton*>(child);
            // The picture's file name is what identifies the button, so renaming that asset means
            // changing this lookup too.
            if (button && button->getFileName() == "btn_event_buy.png") found.push_back(button);
        }
        return found;
    }
    // Serves promotions and events alike, since both are LobbyPopupView. It returns the first
    // match in the frame, or null when the view is missing, of another class, or has no close
    // button.
    static LxButton* closeButton(Node* view) {
        auto* popup = dynamic_cast<LobbyPopupView*>(view);
        if (!popup) return nullptr;
        for (Node* child : popup->getFrame()->getChildren()) {
            auto* button = dynamic_cast<LxButton*>(child);
            if (button && button->getFileName() == "btn_close.png") return button;
        }
        return nullptr;
    }

    // A player with one card in a slot, these battle points and battle potions, whose news tells of a
    // defeat by Foe (99); the server would delete the news and start the battle. Opens the news and taps
    // Revenge.
    void tapRevengeWith(int battlePoints, int battlePotions = 0) {
        // With this fourth argument the news view opens at start-up, without a tap on the notice
        // button.
        setUser(30, 5, 1, 1);
        // Written after setUser, which prepares the packet that these two lines then adjust.
        // Callers choose the amounts: 1 point lets the battle start, while 0 leads to the
        // battle-point popup.
        StaticVars::s_userPacket->battle_point = battlePoints;
        StaticVars::s_userPacket->item_8 = battlePotions;
        // The card stands in slot 1 because a revenge without a placed card is refused earlier,
        // with a different warning, and the battle points would not come into play.
        setCards({{1, 1, 100}});
        // The answers have to be registered before open(), since the news is requested during
        // start-up. The item's id 5 and opponent 99 return later in the delete and battle
        // payloads.
        server.reply(
            "user/get_user_news",
            fixtures::okWith(
                R"("news_packet":[{"id":"5","user_id":"42","opponent_id":"99","opponent_name":"Foe",)"
                R"("opponent_level":"12","comment":""}])"));
        server.reply("user/delete_user_news", fixtures::okWith(""));
        server.reply(
            "tournament/start_battle",
            fixtures::okWith(R"("do_mission_packet":{"spot_type":3,"battle_win":1,"opponent_id":99})"));
        open();
        // A fatal assertion in a helper leaves just the helper. The calling test goes on, so its
        // own checks still run and may report further failures.
        ASSERT_TRUE(settle());
        // Popups get 0.4 s of game time before their buttons are tapped; waiting for requests does
        // not pass that time.
        harness.advance(0.4f);
        ASSERT_TRUE(tapLabel("Revenge"));
    }

    std::string picture;
};

TEST_F(LobbyPopupsTest, AFirstPlayerSeesTheSummonThenEachNewCardAndGetsTheLobbyBar) {
    setUser(1, 1, 0);
    // Neither card is in a slot, and there are two of them so that the popup has to move from the
    // first to the second. Their values, 100 and 200, tell the two views apart.
    setCards({{11, 0, 100}, {12, 0, 200}});
    server.reply(
        "login/checkNewDragon",
        fixtures::okWith(
            R"("user_packet":{"user_id":"42","user_name":"Tester","level":"1","got_first_dragon":"1"})"));
    LobbyScene* scene = open();
    ASSERT_NE(nullptr, view(LobbyScene::kTagFirstSummonView));
    // The bar is held back while the first cards are presented. It is found further down, after
    // the server's answer to the new-card check.
    EXPECT_EQ(nullptr, scene->getChildByTag(CommonLayer::kTagExpPanel));
    EXPECT_EQ(2u, scene->getFirstDragons().size());
    // One pause here is matched by one resume at the end, so the music must stay paused through
    // the summon and both card views.
    EXPECT_EQ(1, harness.audio()->count(Kind::kPauseMusic));
    ASSERT_NE(nullptr, harness.audio()->last(Kind::kPlayEffect));
    EXPECT_TRUE(endsWith(harness.audio()->last(Kind::kPlayEffect)->path, "sound/enhance.mp3"));

    // The summon still stands at 6.8 s and is gone at 6.8 + 0.2 = 7.0 s, which pins its length
    // between the two. The first card view must follow in the same step, with its own sound.
    harness.advance(6.8f);
    EXPECT_NE(nullptr, view(LobbyScene::kTagFirstSummonView));
    harness.advance(0.2f);
    EXPECT_EQ(nullptr, view(LobbyScene::kTagFirstSummonView));
    ASSERT_NE(nullptr, view(LobbyScene::kTagNewCardView));
    EXPECT_TRUE(endsWith(harness.audio()->last(Kind::kPlayEffect)->path, "sound/card_levelup.mp3"));
    EXPECT_NE(nullptr, harness.findLabel("100"));
    ASSERT_TRUE(settle());
    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("OK"));
    // The second card's view carries the same tag as the first, so the tag alone would not show
    // that anything changed; the label "200" does.
    ASSERT_NE(nullptr, view(LobbyScene::kTagNewCardView));
    EXPECT_NE(nullptr, harness.findLabel("200"));
    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("OK"));
    EXPECT_EQ(nullptr, view(LobbyScene::kTagNewCardView));
    // Closing the last card does not send the check in the same moment. The request goes out
    // within the next 0.3 s of game time, hence the count of 0 here and of 1 after the advance.
    EXPECT_EQ(0u, server.count("login/checkNewDragon"));
    harness.advance(0.3f);
    ASSERT_TRUE(settle());
    auto sent = server.requestsTo("login/checkNewDragon");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("42", sent[0].payload);
    EXPECT_NE(nullptr, scene->getChildByTag(CommonLayer::kTagExpPanel));
    // The flag comes from the server's answer, not from closing the views.
    EXPECT_EQ(1, StaticVars::s_userPacket->got_first_dragon);
    EXPECT_EQ(1, harness.audio()->count(Kind::kResumeMusic));
}

TEST_F(LobbyPopupsTest, TheNewCardCheckShowsARefusalOrRetriesAfterANetworkError) {
    struct Case {
        std::string answer;
        std::string popup;
        size_t requestsAfterOk;
    };
    // Status 2 shows the server's own title and message, and OK ends the matter with 1 request
    // sent. Status 1 becomes the general network error, and OK sends the check again, which makes
    // 2.
    const Case cases[] = {
        {R"({"result_packet":{"status":2,"title":"Sorry","message":"Try later"}})", "Sorry/Try later", 1},
        {R"({"result_packet":{"status":1,"title":"","message":""}})", "Warning/Network Error", 2},
    };
    for (const Case& c : cases) {
        setUser(1, 1, 0);
        setCards({{11, 0, 100}});
        server.reply("login/checkNewDragon", c.answer);
        // Requests add up on the shared stub server, so the second case would otherwise count
        // those of the first.
        server.clearRequests();
        open();
        // Seven seconds bring the summon to its end and the card view up.
        harness.advance(7.0f);
        ASSERT_TRUE(settle());
        harness.advance(0.4f);
        ASSERT_TRUE(tapLabel("OK"));
        harness.advance(0.3f);
        ASSERT_TRUE(settle());
        EXPECT_EQ(c.popup, popupText());
        ASSERT_TRUE(harness.pressPopupButton("OK"));
        ASSERT_TRUE(settle());
        // In the retry case the same failing answer is given again, so the count stops at 2: a
        // further request would need another press of OK.
        EXPECT_EQ(c.requestsAfterOk, server.count("login/checkNewDragon")) << c.popup;
    }
}

// The two ends of the range are used because their outcome does not depend on chance: 100 keeps a
// promotion away and 0 lets it through.
TEST_F(LobbyPopupsTest, PromotionOddsOfHundredNeverShowAndZeroAlwaysDoes) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    setPromotions({{"a.jpg", 100}, {"b.jpg", 0}});
    server.reply("promotion/setPromotionGame", "ok");
    open();
    // The view appears after its picture has been fetched, so the test waits for the view itself
    // instead of stepping a fixed time.
    ASSERT_TRUE(harness.waitFor([this] { return view(LobbyScene::kTagPromotionView) != nullptr; }));
    ASSERT_TRUE(settle());
    // The odds are decided before the download, so a promotion that is passed over costs no
    // picture request.
    EXPECT_EQ(0u, server.count("pictures/a.jpg"));
    EXPECT_EQ(1u, server.count("pictures/b.jpg"));
    // The download is kept under images/ by its own file name, and its bytes must equal the served
    // picture.
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(writable + "images/b.jpg"));
    EXPECT_EQ(picture, fileBytes(writable + "images/b.jpg"));
    // A promotion showing ends the sequence's hold on reload at once.
    EXPECT_FALSE(StaticVars::s_isShowShop);
    // Events are not asked for while a promotion stands; closing the last one triggers that
    // request at the end of this test.
    EXPECT_EQ(0u, server.count("check/checkEvent"));

    // OK reports the promotion and opens its page.
    harness.advance(0.4f);
    auto* popup = dynamic_cast<LobbyPopupView*>(view(LobbyScene::kTagPromotionView));
    ASSERT_NE(nullptr, popup);
    // This button is a picture without a label, so it is looked up by file name. The tap leaves
    // the popup open, and its close button is used further down.
    for (Node* child : popup->getFrame()->getChildren()) {
        auto* button = dynamic_cast<LxButton*>(child);
        if (button && button->getFileName() == "btn_promotion_ok.png") harness.tap(button);
    }
    ASSERT_TRUE(settle());
    auto reported = server.requestsTo("promotion/setPromotionGame");
    ASSERT_EQ(1u, reported.size());
    // The payload joins the device id, the promotion's game id and the configured promotion id
    // with "::".
    EXPECT_EQ("test-device-0001::g-b.jpg::" + Config::shared().promotionId, reported[0].payload);
    ASSERT_NE(nullptr, host()->last("openUrl"));
    EXPECT_EQ("market://b.jpg", host()->last("openUrl")->args[0]);

    // Closing the last promotion moves on to the events.
    ASSERT_TRUE(harness.tap(closeButton(view(LobbyScene::kTagPromotionView))));
    ASSERT_TRUE(settle());
    EXPECT_EQ(nullptr, view(LobbyScene::kTagPromotionView));
    EXPECT_EQ(1u, server.count("check/checkEvent"));
}

// No route serves missing.jpg, so the download fails. The sequence then ends instead of moving on
// to the events, and no file is left behind that a later run could take for a finished picture.
TEST_F(LobbyPopupsTest, APromotionWithoutItsPictureStopsTheSequence) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    setPromotions({{"missing.jpg", 0}});
    openAndSettle();
    EXPECT_EQ(nullptr, view(LobbyScene::kTagPromotionView));
    EXPECT_EQ(0u, server.count("check/checkEvent"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(writable + "images/missing.jpg"));
}

TEST_F(LobbyPopupsTest, TheEventButtonShowsEveryEventInOrderWhateverItsOdds) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    // Both events have odds of 100, so at start-up neither appears, and whatever the button shows
    // later must have ignored the odds.
    server.reply("check/checkEvent", fixtures::okWith("\"event_notice\":[" + eventJson("a.jpg", 100) + "," +
                                                      eventJson("c.jpg", 100) + "]"));
    openAndSettle();
    // At start-up the odds of 100 keep both events away.
    EXPECT_EQ(nullptr, view(LobbyScene::kTagEventView));
    EXPECT_EQ(1u, server.count("check/checkEvent"));
    // The answer is stored even though no event was shown.
    ASSERT_EQ(2u, StaticVars::s_eventPacket->list.size());

    harness.tap(mainButton(LobbyScene::kTagEventButton));
    // The flag is up right after the tap, before the server has answered, so a reload is held off
    // for the whole sequence. The button also asks the server afresh, which makes the second
    // request.
    EXPECT_TRUE(StaticVars::s_isShowShop);
    ASSERT_TRUE(settle());
    EXPECT_EQ(2u, server.count("check/checkEvent"));
    Node* first = view(LobbyScene::kTagEventView);
    ASSERT_NE(nullptr, first);
    // One button position in the answer makes one buy button, placed at the coordinates given
    // there.
    EXPECT_EQ(1u, buyButtons(first).size());
    EXPECT_EQ(Vec2(100, 100), buyButtons(first)[0]->getPosition());
    harness.advance(0.4f);
    ASSERT_TRUE(harness.tap(closeButton(first)));
    Node* second = view(LobbyScene::kTagEventView);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // The hold stays in place from one event to the next and is dropped after the last is closed.
    EXPECT_TRUE(StaticVars::s_isShowShop);
    harness.advance(0.4f);
    ASSERT_TRUE(harness.tap(closeButton(second)));
    EXPECT_EQ(nullptr, view(LobbyScene::kTagEventView));
    EXPECT_FALSE(StaticVars::s_isShowShop);
}

TEST_F(LobbyPopupsTest, AnEventWithoutItsPictureEndsTheSequenceAndFreesTheReload) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    server.reply("check/checkEvent",
                 fixtures::okWith("\"event_notice\":[" + eventJson("missing.jpg", 0) + "]"));
    // The reload needs a complete answer with user and cards, since the lobby takes its new state
    // from it.
    server.reply("user/reload",
                 fixtures::okWith(R"("user_packet":{"user_id":"42","user_name":"Tester","level":"31",)"
                                  R"("slot_size":"5","got_first_dragon":"1","energy_time":"120"},)"
                                  R"("dragon_packet":)" +
                                  cardsJson({{1, 1, 100}})));
    LobbyScene* scene = openAndSettle();
    // The same outcome is checked for both ways into the sequence: the first pass looks at what
    // start-up left, the second taps the event button and looks again.
    for (bool fromButton : {false, true}) {
        SCOPED_TRACE(fromButton ? "event button" : "start-up");
        if (fromButton) {
            harness.tap(mainButton(LobbyScene::kTagEventButton));
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(nullptr, view(LobbyScene::kTagEventView));
        EXPECT_FALSE(StaticVars::s_isShowShop);
    }
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(writable + "images/missing.jpg"));
    // reload() sends nothing while s_isShowShop is set, so the request arriving here shows that
    // the failed picture did not leave the hold in place.
    scene->reload();
    ASSERT_TRUE(harness.waitFor([this] { return server.count("user/reload") == 1; }));
}

TEST_F(LobbyPopupsTest, BuyingFromAnEventChecksTheCardLimitFirst) {
    struct Case {
        int owned;
        bool refused;
    };
    // The two cases sit on either side of the limit for this event: with 95 cards owned the
    // purchase is refused, with 94 it goes through.
    for (Case c : {Case{95, true}, Case{94, false}}) {
        setUser(30, 5);
        setCardCount(c.owned);
        server.reply("check/checkEvent",
                     fixtures::okWith("\"event_notice\":[" + eventJson("a.jpg", 0) + "]"));
        open();
        ASSERT_TRUE(harness.waitFor([this] { return view(LobbyScene::kTagEventView) != nullptr; }));
        ASSERT_TRUE(settle());
        harness.advance(0.4f);
        auto buttons = buyButtons(view(LobbyScene::kTagEventView));
        ASSERT_EQ(1u, buttons.size());
        harness.tap(buttons[0]);
        if (c.refused) {
            EXPECT_EQ("Warning/Cards exceeded.\nPlease sell your cards.", popupText()) << c.owned;
            // The refusal comes before the host is involved, so no purchase may be pending.
            EXPECT_TRUE(host()->pendingPurchases().empty());
            continue;
        }
        EXPECT_EQ(nullptr, popup()) << c.owned;
        ASSERT_EQ(1u, host()->pendingPurchases().size());
        EXPECT_EQ("p1", host()->pendingPurchases()[0].productId);
        EXPECT_EQ(42, host()->pendingPurchases()[0].userId);
        // The loading view covers the lobby from the tap until the host answers, and has to go
        // away on a failed purchase as well.
        EXPECT_NE(nullptr, lobby()->getLoadingView());
        // "error" ends the purchase without a word.
        ASSERT_TRUE(host()->answerPurchase("error"));
        ASSERT_TRUE(settle());
        EXPECT_EQ(nullptr, lobby()->getLoadingView());
        EXPECT_EQ(nullptr, popup());
    }
}

TEST_F(LobbyPopupsTest, ASummonPurchaseShowsTheCardsJustObtained) {
    struct Case {
        std::string answer;
        std::string popup;
        bool summoned;
    };
    // dragon_packet holds the player's whole collection and build_packet just the newly obtained
    // card. Card 77 is in both, so the test can tell which list the summon is fed from.
    const std::string ok = fixtures::okWith(
        R"("user_packet":{"user_id":"42","user_name":"Tester","level":"30","slot_size":"5","got_first_dragon":"1","cash":"7"},)"
        R"("dragon_packet":)" +
        cardsJson({{1, 1, 100}, {77, 0, 500}}) + R"(,"build_packet":)" + cardsJson({{77, 0, 500}}));
    // An empty title falls back to "Warning" while the server's message is kept. An answer that is
    // not JSON ends in the network error.
    const Case cases[] = {
        {ok, "", true},
        {R"({"result_packet":{"status":2,"title":"","message":"Sold out"}})", "Warning/Sold out", false},
        {"not json", "Warning/Network Error", false},
    };
    for (const Case& c : cases) {
        setUser(30, 5);
        setCards({{1, 1, 100}});
        server.reply("check/checkEvent",
                     fixtures::okWith("\"event_notice\":[" + eventJson("a.jpg", 0, "Summon", 1) + "]"));
        open();
        ASSERT_TRUE(harness.waitFor([this] { return view(LobbyScene::kTagEventView) != nullptr; }));
        ASSERT_TRUE(settle());
        harness.advance(0.4f);
        harness.tap(buyButtons(view(LobbyScene::kTagEventView))[0]);
        ASSERT_TRUE(host()->answerPurchase(c.answer));
        // The popup or the summon has to stand within two frames of the host's answer.
        harness.frame();
        harness.frame();
        EXPECT_EQ(c.popup, popupText());
        EXPECT_EQ(c.summoned, view(LobbyScene::kTagFirstSummonView) != nullptr);
        if (!c.summoned) continue;
        // One card, 77, is to be presented although the collection now has two: the summon uses
        // build_packet, while the stored card list is replaced by dragon_packet.
        ASSERT_EQ(1u, lobby()->getFirstDragons().size());
        EXPECT_EQ(77, lobby()->getFirstDragons().at(0)->id);
        EXPECT_EQ(2u, StaticVars::s_dragonPacket->list.size());
        EXPECT_EQ(7, StaticVars::s_userPacket->cash);
    }
}

TEST_F(LobbyPopupsTest, AnEventPurchaseAnswerUpdatesTheUserAndKeepsWhatItLeavesOut) {
    struct Case {
        std::string answer;
        int coins;
        int cash;
        std::string code;
        int sounds;
    };
    // Columns are coins, cash, code and sounds. A status of 0 with a user packet updates what it
    // names. With status 1 the packet is ignored, so coins stay 500 and not 999, yet the sound
    // plays. Without a user packet nothing changes. Broken JSON changes nothing and is silent.
    const Case cases[] = {
        {R"({"result_packet":{"status":0,"message":""},"user_packet":{"user_id":"42","coins":"999","level":"31","cash":"7","user_code":"X9"}})",
         999, 7, "X9", 1},
        {R"({"result_packet":{"status":1,"message":"no"},"user_packet":{"user_id":"42","coins":"999"}})", 500,
         3, "C1", 1},
        {R"({"result_packet":{"status":0,"message":""}})", 500, 3, "C1", 1},
        {"{broken", 500, 3, "C1", 0},
    };
    for (const Case& c : cases) {
        setUser(30, 5);
        StaticVars::s_userPacket->coins = 500;
        StaticVars::s_userPacket->update_date = "2026-01-01 00:00:00";
        StaticVars::s_userPacket->cash = 3;
        StaticVars::s_userPacket->user_code = "C1";
        setCards({{1, 1, 100}});
        LobbyScene* scene = openAndSettle();
        // Opening the lobby may have played effects of its own; clearing them here makes the count
        // below belong to the answer alone.
        harness.audio()->clear();
        // Handed straight to the lobby, without a purchase through the host, so the handling of
        // the answer is tested by itself.
        scene->onResponseEvent(c.answer);
        EXPECT_EQ(c.coins, StaticVars::s_userPacket->coins) << c.answer;
        EXPECT_EQ(c.cash, StaticVars::s_userPacket->cash) << c.answer;
        EXPECT_EQ(c.code, StaticVars::s_userPacket->user_code) << c.answer;
        // Neither the name nor the update date is in any of the answers, so both must survive,
        // including in the first case, where other fields are overwritten.
        EXPECT_EQ("Tester", StaticVars::s_userPacket->user_name);
        EXPECT_EQ("2026-01-01 00:00:00", StaticVars::s_userPacket->update_date);
        EXPECT_EQ(c.sounds, harness.audio()->count(Kind::kPlayEffect));
    }
}

TEST_F(LobbyPopupsTest, TheReviewIsOfferedOnlyAboveLevelTwoAndOnlyUntilAnswered) {
    struct Case {
        int level;
        bool offered;
    };
    // Levels 2 and 3 are the two sides of the limit; the review data is the same for both.
    for (Case c : {Case{2, false}, Case{3, true}}) {
        setUser(c.level, 5);
        setCards({{1, 1, 100}});
        setReview(1, 100);
        // Calls recorded for the first case are dropped, because the total of showAlert is
        // compared at the end.
        host()->clearCalls();
        LobbyScene* scene = openAndSettle();
        EXPECT_EQ(c.offered ? 1u : 0u, host()->pendingAlerts().size()) << c.level;
        if (!c.offered) continue;
        const ScriptedHost::Alert& alert = host()->pendingAlerts().front();
        EXPECT_EQ("Review", alert.title);
        EXPECT_EQ("Enjoying it?\nTell us!", alert.message);
        EXPECT_EQ("Yes", alert.firstLabel);
        EXPECT_EQ("Later", alert.secondLabel);
        ASSERT_TRUE(host()->pressAlertButton("Yes"));
        ASSERT_TRUE(harness.waitFor([this] { return server.count("user/update_user_review") == 1; }));
        EXPECT_EQ("42", server.requestsTo("user/update_user_review")[0].payload);
        // The answered review is noted in the shared user packet, so the sequence started below
        // finds it without a new login.
        EXPECT_EQ(1, StaticVars::s_userPacket->review);
        ASSERT_NE(nullptr, host()->last("openUrl"));
        EXPECT_EQ("market://review", host()->last("openUrl")->args[0]);
        ASSERT_TRUE(settle());
        // The next sequence does not ask again.
        scene->showFirstPopups();
        ASSERT_TRUE(settle());
        EXPECT_TRUE(host()->pendingAlerts().empty());
        EXPECT_EQ(1u, host()->count("showAlert"));
    }
}

TEST_F(LobbyPopupsTest, NewsRowsShowDefeatsWithRevengeAndNoticesWithTheirComment) {
    setUser(30, 5, 1, 2);
    // The card is left out of the slots on purpose, so that the revenge further down is refused.
    setCards({{1, 0, 100}});
    // The first item names an opponent and becomes a defeat. The second has opponent id 0 and a
    // comment, and becomes a notice that shows the comment.
    server.reply("user/get_user_news",
                 fixtures::okWith(
                     R"("news_packet":[{"id":"5","user_id":"42","opponent_id":"99","opponent_name":"Foe",)"
                     R"("opponent_level":"12","comment":""},{"id":"6","user_id":"42","opponent_id":"0",)"
                     R"("opponent_name":"","opponent_level":"0","comment":"Server maintenance soon"}])"));
    open();
    ASSERT_NE(nullptr, view(LobbyScene::kTagNewsView));
    ASSERT_TRUE(settle());
    // The mission check waits until the start-up news is closed, and is counted again at the end.
    EXPECT_EQ(0u, server.count("play/check_mission"));
    EXPECT_EQ(nullptr, harness.findLabel("No News"));
    EXPECT_NE(nullptr, harness.findLabel("Defeated"));
    EXPECT_NE(nullptr, harness.findLabel("You were beaten by Foe(Lv.12)"));
    EXPECT_NE(nullptr, harness.findLabel("Notice"));
    EXPECT_NE(nullptr, harness.findLabel("Server maintenance soon"));
    // Two rows but one Revenge button: the notice has nobody to fight.
    EXPECT_EQ(1u, harness.labelsWithText("Revenge").size());

    // Without a card in a slot the revenge is refused before anything is sent.
    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("Revenge"));
    EXPECT_EQ("Warning/Please Set with Play Cards in slots", popupText());
    EXPECT_EQ(0u, server.count("user/delete_user_news"));
    // The warning has to be closed first, so that the next tap on "OK" is meant for the news view.
    ASSERT_TRUE(harness.pressPopupButton("OK"));

    // OK of the start-up news runs the mission check.
    ASSERT_TRUE(tapLabel("OK"));
    EXPECT_EQ(nullptr, view(LobbyScene::kTagNewsView));
    ASSERT_TRUE(settle());
    EXPECT_EQ(1u, server.count("play/check_mission"));
}

TEST_F(LobbyPopupsTest, RevengeDeletesTheNewsThenStartsTheBattle) {
    tapRevengeWith(1);
    // The answer hands over to the battle: the lobby leaves the stage.
    ASSERT_TRUE(harness.waitFor([this] { return !lobby(); }));
    // The first payload is user and news id, the second user and opponent id, so the 5 and the 99
    // must not be mixed up.
    EXPECT_EQ("42::5", server.requestsTo("user/delete_user_news")[0].payload);
    EXPECT_EQ("42::99", server.requestsTo("tournament/start_battle")[0].payload);
    ASSERT_NE(nullptr, StaticVars::s_domissionPacket);
    EXPECT_EQ(99, StaticVars::s_domissionPacket->opponent_id);
    EXPECT_TRUE(endsWith(harness.audio()->last(Kind::kPlayEffect)->path, "sound/battle.mp3"));
    // The change of scene takes game time; afterwards the battle is the first child of the running
    // scene.
    harness.advance(0.6f);
    Scene* running = Director::getInstance()->getRunningScene();
    ASSERT_TRUE(running && !running->getChildren().empty());
    auto* battle = dynamic_cast<BattleScene*>(running->getChildren().at(0));
    ASSERT_NE(nullptr, battle) << "the battle takes over";
    // A battle entered through revenge runs in mode -2.
    EXPECT_EQ(-2, battle->getMode());
}

TEST_F(LobbyPopupsTest, RevengeWithoutBattlePointsSendsNothingKeepsTheNewsAndOffersABattlePotion) {
    // The refill answer carries 3 battle points, a number set nowhere else here, so finding 3 in
    // the user packet later proves that it came from the server.
    server.reply("play/fill_battle", fixtures::okWithUser().set("user_packet.battle_point", "3").str());
    tapRevengeWith(0, 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(0u, server.count("user/delete_user_news"));
    EXPECT_EQ(0u, server.count("tournament/start_battle"));
    ASSERT_NE(nullptr, view(LobbyScene::kTagBattlePointView)) << "the arena's battle-point popup";
    EXPECT_NE(nullptr, harness.findLabel(BattlePointPopup::kMessage));
    // The count shown is the player's item_8, set to 2 by the helper.
    EXPECT_NE(nullptr, harness.findLabel("x 2"));
    EXPECT_NE(nullptr, harness.findLabel("You were beaten by Foe(Lv.12)")) << "the news item stays";
    EXPECT_EQ(1u, harness.labelsWithText("Revenge").size());
    // A second tap on Revenge opens no second popup.
    ASSERT_TRUE(tapLabel("Revenge"));
    harness.advance(0.5f);
    ASSERT_TRUE(tapLabel("YES"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(nullptr, view(LobbyScene::kTagBattlePointView));
    // A second popup from the repeated tap would still stand after YES, or lead to another
    // request; one request and no view left rule out both.
    ASSERT_EQ(1u, server.requestsTo("play/fill_battle").size());
    EXPECT_EQ("42::3", server.requestsTo("play/fill_battle")[0].payload);
    EXPECT_EQ(3, StaticVars::s_userPacket->battle_point);
    EXPECT_EQ(0u, server.count("tournament/start_battle")) << "the refill alone starts no battle";
    EXPECT_NE(nullptr, harness.findLabel("You were beaten by Foe(Lv.12)"));
}

TEST_F(LobbyPopupsTest, AFailedRefillFromTheRevengeSaysNetworkErrorAndKeepsThePointsAndTheNews) {
    // An HTTP failure, unlike a refusal inside a valid answer, brings no message from the server,
    // so the general text is expected.
    server.replyStatus("play/fill_battle", 500);
    tapRevengeWith(0, 1);
    ASSERT_TRUE(settle());
    harness.advance(0.5f);
    ASSERT_TRUE(tapLabel("YES"));
    ASSERT_TRUE(settle());
    EXPECT_EQ("Warning/Network Error", popupText());
    EXPECT_EQ(0, StaticVars::s_userPacket->battle_point);
    // The potion must not be counted off before the server confirms the refill.
    EXPECT_EQ(1, StaticVars::s_userPacket->item_8);
    EXPECT_NE(nullptr, harness.findLabel("You were beaten by Foe(Lv.12)"));
}

TEST(CardInfoPanelTest, SkillNamesAndBarsFollowTheCard) {
    // Each row is type, first skill and expected name. Type 1 is split by the skill: 101 is Power,
    // 102 is Defense, and 103 gives an empty name. Types 0 and 7 both come out as Magic.
    const std::tuple<int, int, const char*> names[] = {
        {1, 101, "Power"}, {1, 102, "Defense"}, {1, 103, ""},    {2, 0, "Speed"},
        {3, 0, "Buff"},    {4, 0, "Heal"},      {7, 0, "Magic"}, {0, 0, "Magic"},
    };
    for (auto [type, skill1, name] : names) EXPECT_EQ(name, CardInfoPanel::skillName(type, skill1)) << type;
    // Ranks 1 to 5 have a factor of their own; rank 6 lies outside the table and gives 0.
    const std::pair<int, float> growth[] = {{1, 10}, {2, 13}, {3, 17}, {4, 24}, {5, 32}, {6, 0}};
    for (auto [rank, g] : growth) EXPECT_FLOAT_EQ(g, CardInfoPanel::growthFactor(rank));
    // Level 1 of rank 1 fills towards 10; level 3 runs from 30 to 60.
    EXPECT_FLOAT_EQ(50, CardInfoPanel::experiencePercent(1, 5, 10));
    EXPECT_FLOAT_EQ(50, CardInfoPanel::experiencePercent(3, 45, 10));
    // A factor of 0, as rank 6 returns, would make the level's range empty and the division
    // meaningless, so the bar is expected to stay at 0.
    EXPECT_FLOAT_EQ(0, CardInfoPanel::experiencePercent(3, 45, 0));
}

}  // namespace
