// The action buttons of the combination scene: checks, payloads, answers, the result and its popups.
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Shop/ShopView.h"
#include "engine/scene/ProgressTimer.h"
#include "tests/combination/CombinationStage.h"

using namespace engine;
using Kind = RecordingAudioEngine::Kind;

namespace {

ShopView* shopOf(CombinationScene* scene) {
    for (Node* child : scene->getChildren())
        if (auto* shop = dynamic_cast<ShopView*>(child)) return shop;
    return nullptr;
}

TEST_F(CombinationTest, eachOperationSendsItsPayloadAsTheServerReadsIt) {
    struct Case {
        const char* endpoint;
        int tab;
        std::vector<int> touches;  // list cards; negative: an ingredient slot to empty
        std::string payload;
    };
    const Case cases[] = {
        {"play/update_dragon_combination", 1, {100, 201, 202, 203, -2}, "42::3::100::201::::203::::"},
        {"play/update_dragon_evolution", 2, {100, 202}, "42::2::100::202"},
        {"play/sell_dragon", 4, {12, 15}, "42::800::[12,15]"},
    };
    for (const Case& c : cases) {
        setCards({{100, 3, 0, 900, 1010},
                  {201, 2},
                  {202, 1, 0, 100, 1011},
                  {203, 1},
                  {12, 1, 0, 300},
                  {15, 1, 0, 500}});
        server.reply(c.endpoint, R"({"result_packet":{"status":1,"title":"","message":""}})");
        open(c.tab);
        for (int touch : c.touches) {
            if (touch > 0)
                touchCard(touch);
            else
                touchSlot(static_cast<size_t>(-touch));
        }
        act();
        ASSERT_TRUE(settle()) << c.endpoint;
        auto sent = server.requestsTo(c.endpoint);
        ASSERT_EQ(sent.size(), 1u) << c.endpoint;
        EXPECT_EQ(sent[0].field, "user_data") << c.endpoint;
        EXPECT_EQ(sent[0].payload, c.payload) << c.endpoint;
        EXPECT_EQ(popupText(), "Warning/Network Error") << c.endpoint;
        harness.pressPopupButton("OK");
        server.clearRequests();
    }

    // Enhance with two potions, then restore from the details popup.
    setCards({{7, 2, 0, 100, 1010, 1, 0, 3, 2}});
    setEnhanceTable({{2, 3, 1, 0.5, 1.2}, {2, 3, 2, 1.0, 1.2}});
    server.reply("play/update_dragon_enhance",
                 operationAnswer({{7, 2, 0, 100, 1010, 1, 0, 3, 1}}, {7, 2, 0, 100, 1010, 1, 0, 3, 2},
                                 {7, 2, 0, 100, 1010, 1, 0, 3, 1}));
    server.reply("play/update_dragon_restore",
                 operationAnswer({{7, 2, 0, 100, 1010, 1, 0, 3, 2}}, {7, 2, 0, 100, 1010, 1, 0, 3, 1},
                                 {7, 2, 0, 100, 1010, 1, 0, 3, 2}));
    CombinationScene* page = open(3);
    touchCard(7);
    harness.tap(page->getUpButton());
    harness.tap(page->getUpButton());
    act();
    ASSERT_TRUE(settle());
    auto enhance = server.requestsTo("play/update_dragon_enhance");
    ASSERT_EQ(enhance.size(), 1u);
    EXPECT_EQ(enhance[0].fields, (std::vector<std::string>{"42", "2", "7"}));
    harness.advance(8.5f);  // the animation, the banner and the popup's growth
    ASSERT_NE(harness.findLabel("Restore"), nullptr);
    harness.tap(harness.findLabel("Restore")->getParent());
    harness.tap(harness.findLabel("YES")->getParent());
    ASSERT_TRUE(settle());
    auto restore = server.requestsTo("play/update_dragon_restore");
    ASSERT_EQ(restore.size(), 1u);
    EXPECT_EQ(restore[0].fields, (std::vector<std::string>{"42", "5", "7"}));
}

TEST_F(CombinationTest, refusalsSendNothingAndTheShopOpensOnTheRightTab) {
    struct Case {
        const char* what;
        int tab;
        std::vector<int> touches;
        int potions;
        int cash;
        std::string popup;  // "" for none; a YES opens the shop on shopTab
        int shopTab;
    };
    const Case cases[] = {
        {"combine without a base", 1, {}, 10, 20, "Warning/Please Select a Base Card.", 0},
        {"combine without an ingredient", 1, {1}, 10, 20, "Warning/Please Select Ingredient Card.", 0},
        {"combine: 5 potions needed, 4 held",
         1,
         {1, 2, 3},
         4,
         20,
         "Warning/Not enough of potion.\nDo you want to buy potions now?",
         1},
        {"evolve without an ingredient", 2, {4}, 10, 20, "Warning/Please Select Ingredient Card.", 0},
        {"evolve from a lower base",
         2,
         {5, 4},
         10,
         20,
         "Warning/Base card's rank must be higher than ingredient card.",
         0},
        {"enhance without a base", 3, {}, 10, 20, "Warning/Please Select a Base Card.", 0},
        {"enhance with no potion", 3, {1}, 10, 20, "Warning/Please Use Potion.", 0},
        {"an empty sale", 4, {}, 10, 20, "", 0},
    };
    for (const Case& c : cases) {
        setUser(c.potions, c.cash);
        setCards({{1, 1}, {2, 2}, {3, 3}, {4, 1, 0, 900, 1010}, {5, 1, 0, 100, 1011}});
        CombinationScene* page = open(c.tab);
        server.clearRequests();
        for (int touch : c.touches) touchCard(touch);
        act(false);
        EXPECT_EQ(popupText(), c.popup) << c.what;
        if (c.shopTab) {
            harness.pressPopupButton("YES");
            ASSERT_NE(shopOf(page), nullptr) << c.what;
            EXPECT_EQ(shopOf(page)->getTab(), c.shopTab) << c.what;
        }
        harness.advance(1.0f);
        EXPECT_TRUE(server.requests().empty()) << c.what;
        drainRequests();
    }
}

TEST_F(CombinationTest, aRestoreWithFourGemsOffersTheGemShop) {
    setUser(10, 4);
    setCards({{7, 2, 0, 100, 1010, 1, 0, 3, 2}});
    setEnhanceTable({{2, 3, 1, 1.0, 1.2}});
    server.reply("play/update_dragon_enhance",
                 operationAnswer({{7, 2, 0, 100, 1010, 1, 0, 3, 1}}, {7, 2, 0, 100, 1010, 1, 0, 3, 2},
                                 {7, 2, 0, 100, 1010, 1, 0, 3, 1}));
    CombinationScene* page = open(3);
    touchCard(7);
    harness.tap(page->getUpButton());
    act();
    ASSERT_TRUE(settle());
    harness.advance(8.5f);
    // The attack did not rise: the banner said so, and the card can be restored.
    EXPECT_NE(page->getOverlay()->getChildByTag(CombinationScene::kTagBanner), nullptr);
    harness.tap(harness.findLabel("Restore")->getParent());
    harness.tap(harness.findLabel("YES")->getParent());
    EXPECT_EQ(popupText(), "Warning/Not Enough Gems.\nDo you want tot buy gems?");
    harness.pressPopupButton("YES");
    ASSERT_NE(shopOf(page), nullptr);
    EXPECT_EQ(shopOf(page)->getTab(), 3);
    EXPECT_EQ(server.count("play/update_dragon_restore"), 0u);
}

TEST_F(CombinationTest, anEnhanceThatLeavesTheAttackShowsFailAndRestoreReopensTheDetails) {
    const Card before{7, 2, 0, 100, 1010, 1, 0, 3, 2, 100};
    const Card after{7, 2, 0, 100, 1010, 1, 0, 3, 1, 100};
    setCards({before});
    setEnhanceTable({{2, 3, 1, 0.5, 1.2}});
    server.reply("play/update_dragon_enhance", operationAnswer({after}, before, after));
    server.reply("play/update_dragon_restore", operationAnswer({before}, after, before));
    CombinationScene* page = open(3);
    touchCard(7);
    harness.tap(page->getUpButton());
    harness.audio()->clear();
    act();
    ASSERT_TRUE(settle());
    harness.advance(0.3f);  // the shade has darkened and the animation begun
    EXPECT_EQ(harness.audio()->count(Kind::kPauseMusic), 1);
    harness.advance(5.8f + 0.8f);  // the animation, and the banner landed
    auto* banner = dynamic_cast<Sprite*>(page->getOverlay()->getChildByTag(CombinationScene::kTagBanner));
    ASSERT_NE(banner, nullptr);
    EXPECT_NE(banner->getSpriteFrame(), nullptr);
    EXPECT_EQ(banner->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("fail.png"));
    EXPECT_EQ(lastEffect(), "sound/effect_d_fail.mp3");
    harness.advance(1.5f);
    ASSERT_NE(harness.findLabel("Restore"), nullptr);
    EXPECT_EQ(StaticVars::s_currentDragon->enhance_count, 1);
    // Each stat line reads "new(", an arrow by the change, "size of the change)": nothing rose here.
    auto* details = dynamic_cast<LobbyPopupView*>(page->getChildByTag(CombinationScene::kTagDetailsPopup));
    ASSERT_NE(details, nullptr);
    int down = 0, up = 0;
    for (Node* child : details->getFrame()->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
        down += frame && frame == SpriteFrameCache::getInstance()->getSpriteFrameByName("arrow_down.png");
        up += frame && frame == SpriteFrameCache::getInstance()->getSpriteFrameByName("arrow_up.png");
    }
    EXPECT_EQ(down, 5);
    EXPECT_EQ(up, 0);
    EXPECT_NE(harness.findLabel("0)"), nullptr);

    // NO closes the question alone: the details stay with their Restore.
    harness.tap(harness.findLabel("Restore")->getParent());
    harness.tap(harness.findLabel("NO")->getParent());
    harness.advance(0.5f);
    EXPECT_EQ(page->getChildByTag(CombinationScene::kTagRestorePopup), nullptr);
    ASSERT_NE(harness.findLabel("Restore"), nullptr);

    harness.tap(harness.findLabel("Restore")->getParent());
    harness.tap(harness.findLabel("YES")->getParent());
    ASSERT_TRUE(settle());
    harness.advance(0.5f);
    // The details again, with the card as the restore left it: nothing to restore any more.
    EXPECT_EQ(StaticVars::s_currentDragon->enhance_count, 2);
    EXPECT_EQ(harness.findLabel("Restore"), nullptr);
    EXPECT_NE(harness.findLabel("Details"), nullptr);

    // OK resumes the music and reopens Enhance with the card as the base, marked.
    harness.audio()->clear();
    harness.tap(harness.findLabel("OK")->getParent());
    EXPECT_EQ(harness.audio()->count(Kind::kResumeMusic), 1);
    harness.advance(1.0f);
    ASSERT_TRUE(settle());
    ASSERT_NE(scene(), page);
    EXPECT_EQ(StaticVars::s_currentTab, 3);
    EXPECT_EQ(slotId(0), 7);
    EXPECT_TRUE(marked(7));
}

TEST_F(CombinationTest, aCombineFromSkillLevelThreeToFiveFillsTheBarTwiceBeforeSettling) {
    const Card base{100, 2, 0, 100, 1010, 3, 0, 3, 0, 100, 60};  // 60 of skill level 3's span 39..78
    Card grown = base;
    grown.skillLevel = 5;
    grown.skillExp = 150;  // level 5 runs from 130 to 195
    setCards({base, {201, 2}});
    server.reply("play/update_dragon_combination", operationAnswer({grown}, base, grown));
    CombinationScene* page = open(1);
    touchCard(100);
    touchCard(201);
    act();
    ASSERT_TRUE(settle());
    // A combine always lands "success.png", which shakes the overlay and puts it back where it was.
    harness.advance(0.2f + 5.8f);
    ASSERT_NE(page->getOverlay(), nullptr);
    const Vec2 still = page->getOverlay()->getPosition();
    bool moved = false;
    for (int frame = 0; frame < 60 * 1.2f; ++frame) {
        harness.advance(1.0f / 60);
        moved = moved || page->getOverlay()->getPosition() != still;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(page->getOverlay()->getPosition(), still);
    harness.advance(2.1f - 1.2f);  // up to the popup
    Label* level = harness.findLabel("3/20");
    ASSERT_NE(level, nullptr);
    ProgressTimer* bar = nullptr;
    for (Node* child : level->getParent()->getChildren()) {
        for (Node* inner : child->getChildren())
            if (auto* timer = dynamic_cast<ProgressTimer*>(inner)) bar = timer;
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->getPercentage(), (60.0f - 39) / 39 * 100, 0.5f);
    std::vector<float> peaks;
    std::vector<std::string> labels;
    float last = bar->getPercentage();
    for (int frame = 0; frame < 60 * 3; ++frame) {
        harness.advance(1.0f / 60);
        const float now = bar->getPercentage();
        if (now < last - 50) peaks.push_back(last);
        if (labels.empty() || labels.back() != level->getString()) labels.push_back(level->getString());
        last = now;
    }
    ASSERT_EQ(peaks.size(), 2u);
    for (float peak : peaks) EXPECT_GT(peak, 95.0f);
    EXPECT_NEAR(bar->getPercentage(), (150.0f - 130) / 65 * 100, 0.5f);
    EXPECT_EQ(labels, (std::vector<std::string>{"3/20", "4/20", "5/20"}));
}

TEST_F(CombinationTest, failedOrIncompleteAnswersKeepTheSelectionOrRebuildThePageOnOk) {
    setCards({{100, 2, 0, 900, 1010}, {201, 2}, {202, 1, 1, 100, 1011}});
    server.reply("play/update_dragon_combination",
                 R"({"result_packet":{"status":1,"title":"","message":""}})");
    CombinationScene* page = open(1);
    touchCard(100);
    touchCard(201);
    act();
    ASSERT_TRUE(settle());
    EXPECT_EQ(popupText(), "Warning/Network Error");
    harness.pressPopupButton("OK");
    EXPECT_EQ(slotId(0), 100);
    EXPECT_EQ(slotId(1), 201);
    EXPECT_EQ(page->getCount(), 2);
    EXPECT_EQ(page->getOverlay(), nullptr);

    // Status 0 without the cards before and after: the new list counts, no animation, OK rebuilds.
    server.reply("play/update_dragon_combination",
                 fixtures::okWith("\"dragon_packet\":" + cardsJson({{100, 2}, {202, 1}})));
    harness.audio()->clear();
    act();
    ASSERT_TRUE(settle());
    EXPECT_EQ(popupText(), "Warning/Network Error");
    EXPECT_EQ(page->getOverlay(), nullptr);
    EXPECT_EQ(harness.audio()->count(Kind::kPauseMusic), 0);
    EXPECT_EQ(StaticVars::s_dragonPacket->list.size(), 2u);
    harness.pressPopupButton("OK");
    EXPECT_EQ(slotId(0), 0);
    EXPECT_EQ(page->getListButton(201), nullptr);
    EXPECT_NE(harness.findLabel("2/50"), nullptr);

    // The server's own refusal of the deck's last card is shown as it says.
    open(2);
    server.reply(
        "play/update_dragon_evolution",
        R"({"result_packet":{"status":2,"title":"Warning","message":"You must have at least one card!"}})");
    touchCard(100);
    touchCard(202);
    act();
    ASSERT_TRUE(settle());
    EXPECT_EQ(popupText(), "Warning/You must have at least one card!");
    EXPECT_EQ(slotId(1), 202);
}

TEST_F(CombinationTest, aSaleRebuildsTheSellPageWithTheAnswersCards) {
    setCards({{12, 1, 0, 300}, {15, 1, 0, 500}, {16, 1, 0, 50}});
    server.reply(
        "play/sell_dragon",
        fixtures::okWith("\"user_packet\":{\"user_id\":\"42\",\"coins\":\"1800\",\"card_limit\":\"50\"},"
                         "\"dragon_packet\":" +
                         cardsJson({{16, 1, 0, 50}})));
    CombinationScene* page = open(4);
    touchCard(12);
    touchCard(15);
    harness.audio()->clear();
    act();
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastEffect(), "sound/get_coin.mp3");
    EXPECT_EQ(page->getSaleValue(), 0);
    EXPECT_EQ(page->getListButton(12), nullptr);
    EXPECT_NE(page->getListButton(16), nullptr);
    EXPECT_NE(harness.findLabel("1/50"), nullptr);
    EXPECT_EQ(StaticVars::s_userPacket->coins, 1800);
}

}  // namespace
