// The pages of the combination scene: what each offers, what a touch chooses and how many potions it
// asks for.
#include "Classes/Combination/CombinationRules.h"
#include "Classes/Common/SheetUses.h"
#include "Classes/Scenes/LobbyScene.h"
#include "engine/scene/ProgressTimer.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/combination/CombinationStage.h"
#include "tests/support/LayoutBoxes.h"

using namespace engine;

namespace {

TEST_F(CombinationTest, theSceneOpensOnItsTabWithItsSheetsAndTheBackButtonReturnsToTheCombinePage) {
    setCards({{1}, {2}});
    CombinationScene* page = open(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(StaticVars::s_currentTab, 3);
    EXPECT_NE(harness.findLabel("Enhance System:\nIncreasing Card Stats"), nullptr);
    EXPECT_NE(harness.findLabel("2/50"), nullptr);
    EXPECT_EQ(server.count("user/reload"), 1u);
    for (const std::string& sheet : CombinationScene::sheets())
        EXPECT_EQ(SheetUses::useCount(sheet), 1) << sheet;
    Node* back = page->getBackButton();
    ASSERT_NE(back, nullptr);
    harness.tap(back);
    EXPECT_EQ(StaticVars::s_currentTab, 1);
    for (const std::string& sheet : CombinationScene::sheets()) {
        EXPECT_EQ(SheetUses::useCount(sheet), 0) << sheet;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }
    harness.advance(1.0f);
    ASSERT_NE(harness.runningScene(), nullptr);
    EXPECT_NE(dynamic_cast<LobbyScene*>(harness.runningScene()->getChildren().at(0)), nullptr);
    drainRequests();

    open(StaticVars::s_currentTab);
    EXPECT_NE(harness.findLabel("Combine System:\nIncreasing Skill Level"), nullptr);
}

// The count after each touch: list cards by id, slots as negative numbers (-1 the first ingredient slot).
TEST_F(CombinationTest, theCountFollowsTheIngredientsOnEveryPage) {
    struct Case {
        const char* what;
        int tab;
        std::vector<int> touches;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"base of rank 2, ingredients 3 and 1, the 3 taken out", 1, {10, 11, 12, 11}, {0, 3, 4, 1}},
        {"an ingredient slot touched", 1, {10, 11, 12, -1}, {0, 3, 4, 1}},
        {"the base taken back through the list and a new one chosen",
         1,
         {10, 11, 12, 10, 13},
         {0, 3, 4, 4, 4}},
        {"the base slot empties everything", 1, {10, 11, 12, 0}, {0, 3, 4, 0}},
        {"evolve A of rank 2, then B of rank 3", 2, {20, 21, 22}, {0, 4, 6}},
        {"evolve: the current ingredient again", 2, {20, 22, 22}, {0, 6, 0}},
    };
    for (const Case& c : cases) {
        setCards({{10, 2},
                  {11, 3},
                  {12, 1},
                  {13, 2},
                  {20, 1, 0, 900, 1010},
                  {21, 2, 0, 100, 1011},
                  {22, 3, 0, 100, 1012}});
        CombinationScene* page = open(c.tab);
        for (size_t i = 0; i < c.touches.size(); ++i) {
            const int touch = c.touches[i];
            if (touch > 0)
                touchCard(touch);
            else
                harness.tap(page->getSlotButton(static_cast<size_t>(-touch)));
            EXPECT_EQ(page->getCount(), c.counts[i]) << c.what << ", touch " << i;
        }
        const std::string shown =
            c.tab == 3 ? std::to_string(page->getCount()) : "x " + std::to_string(page->getCount());
        EXPECT_EQ(page->getCountLabel()->getString(), shown) << c.what;
    }
}

TEST_F(CombinationTest, aDeckCardIsNeitherSoldNorFedOnceABaseIsChosenAndFullSkillsStayGrey) {
    setCards({{1, 1, 1}, {2, 1, 0}, {3, 1, 0, 100, 1010, 20}, {4, 1, 2}});
    CombinationScene* page = open(1);
    EXPECT_FALSE(grey(1));
    EXPECT_TRUE(grey(3));  // skill level 20
    touchCard(2);
    EXPECT_EQ(slotId(0), 2);
    EXPECT_TRUE(grey(1));
    EXPECT_TRUE(grey(4));
    touchCard(1);
    touchCard(3);
    EXPECT_EQ(slotId(1), 0);
    EXPECT_EQ(page->getCount(), 0);
    EXPECT_NE(harness.findLabel("SKILL:Speed"), nullptr);

    touchSlot(0);
    EXPECT_EQ(slotId(0), 0);
    EXPECT_FALSE(grey(1));
    EXPECT_FALSE(grey(4));
    EXPECT_TRUE(grey(3));
    EXPECT_FALSE(marked(2));
    EXPECT_EQ(page->getDetailLabel(1)->getString(), "0");
    // A deck card may still be the base itself.
    touchCard(1);
    EXPECT_EQ(slotId(0), 1);

    // On the Sell page deck cards are grey from the start and a touch does nothing.
    open(4);
    EXPECT_TRUE(grey(1));
    touchCard(1);
    EXPECT_EQ(scene()->getSaleValue(), 0);
    EXPECT_TRUE(scene()->getSaleList().empty());
}

TEST_F(CombinationTest, theEvolveCandidatesAreTheBasesFamilyWithoutFullStarsAndTheBaseEntryIsDead) {
    setCards({{1, 2, 0, 500, 1010},
              {2, 1, 0, 100, 1011},
              {3, 1, 0, 100, 1012, 1, 3, 3},
              {4, 1, 0, 100, 1020},
              {5, 1, 1, 100, 1013}});
    CombinationScene* page = open(2);
    EXPECT_TRUE(grey(3));  // every star earned
    touchCard(1);
    ASSERT_NE(page->getCandidateList(), nullptr);
    EXPECT_FALSE(page->getCardList()->isVisible());
    EXPECT_NE(page->getListButton(1), nullptr);
    EXPECT_NE(page->getListButton(2), nullptr);
    EXPECT_NE(page->getListButton(5), nullptr);  // a deck card of the family is offered
    EXPECT_EQ(page->getListButton(3), nullptr);
    EXPECT_EQ(page->getListButton(4), nullptr);

    touchCard(1);  // the base's own entry: not an ingredient
    EXPECT_EQ(slotId(1), 0);
    EXPECT_EQ(page->getCount(), 0);
    touchCard(2);
    EXPECT_EQ(slotId(1), 2);
    EXPECT_TRUE(marked(2));
    touchCard(5);
    EXPECT_EQ(slotId(1), 5);
    EXPECT_FALSE(marked(2));
    EXPECT_EQ(page->getCount(), 2);

    touchSlot(1);
    EXPECT_EQ(slotId(1), 0);
    EXPECT_FALSE(marked(5));
    EXPECT_EQ(page->getCount(), 0);
    touchSlot(0);
    EXPECT_EQ(slotId(0), 0);
    EXPECT_EQ(page->getCandidateList(), nullptr);
    EXPECT_TRUE(page->getCardList()->isVisible());
}

TEST_F(CombinationTest, upStopsAtTheFirstCertainRowAndDownToNoneShowsNothing) {
    setCards({{1, 2, 0, 100, 1010, 1, 0, 3, 1}, {2, 2}});
    setEnhanceTable({{2, 2, 1, 0.3, 1.1},
                     {2, 2, 2, 0.6, 1.1},
                     {2, 2, 3, 1.0, 1.1},
                     {2, 2, 4, 1.0, 1.1},
                     {2, 3, 1, 0.2, 1.2}});
    CombinationScene* page = open(3);
    auto press = [&](int tag) {
        harness.tap(tag == CombinationScene::kTagUpButton ? page->getUpButton() : page->getDownButton());
    };
    press(CombinationScene::kTagUpButton);
    EXPECT_EQ(page->getCount(), 0);  // no base yet

    touchCard(1);
    EXPECT_TRUE(marked(1));
    EXPECT_NE(harness.findLabel("1.00"), nullptr);  // the base's card shows its ratio
    for (int i = 0; i < 4; ++i) press(CombinationScene::kTagUpButton);
    EXPECT_EQ(page->getCount(), 3);
    EXPECT_NE(harness.findLabel("100.0%"), nullptr);
    EXPECT_NE(harness.findLabel("1.10"), nullptr);
    EXPECT_EQ(page->getCountLabel()->getString(), "3");
    press(CombinationScene::kTagDownButton);
    press(CombinationScene::kTagDownButton);
    EXPECT_NE(harness.findLabel("30.0%"), nullptr);
    press(CombinationScene::kTagDownButton);
    EXPECT_EQ(page->getCount(), 0);
    EXPECT_NE(harness.findLabel("0%"), nullptr);
    EXPECT_NE(harness.findLabel("0.00"), nullptr);

    // Another card becomes the base alone; the same card again leaves the slot empty.
    touchCard(2);
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
    touchCard(2);
    EXPECT_EQ(slotId(0), 0);
    EXPECT_FALSE(marked(2));

    // A table that ends on its certain row: Up past it still asks for no more potions than certainty.
    setEnhanceTable({{2, 2, 1, 0.5, 1.1}, {2, 2, 2, 1.0, 1.2}});
    page = open(3);
    touchCard(1);
    for (int i = 0; i < 3; ++i) press(CombinationScene::kTagUpButton);
    EXPECT_EQ(page->getCount(), 2);
    EXPECT_NE(harness.findLabel("100.0%"), nullptr);
    EXPECT_EQ(page->getCountLabel()->getString(), "2");
}

TEST_F(CombinationTest, theSalePageTogglesCardsAndShowsTheLastOneLeft) {
    setCards({{12, 1, 0, 300}, {15, 2, 0, 500, 1020, 7}});
    CombinationScene* page = open(4);
    EXPECT_NE(harness.findLabel("values : 0"), nullptr);
    touchCard(12);
    touchCard(15);
    EXPECT_EQ(page->getSaleValue(), 800);
    EXPECT_NE(harness.findLabel("value : 800"), nullptr);
    EXPECT_NE(harness.findLabel("7/20"), nullptr);
    EXPECT_NE(harness.findLabel("500"), nullptr);
    touchCard(15);
    EXPECT_EQ(page->getSaleValue(), 300);
    EXPECT_EQ(slotId(0), 12);
    EXPECT_NE(harness.findLabel("300"), nullptr);
    touchCard(12);
    EXPECT_EQ(slotId(0), 0);
    EXPECT_NE(harness.findLabel("value : 0"), nullptr);
    EXPECT_NE(harness.findLabel("1/20"), nullptr);
}

// Every label drawn under the node, in tree order.
void collectLabels(Node* node, std::vector<Label*>& labels) {
    // A list's rows are clipped to it and scroll; they are no part of the page's fixed layout.
    if (!node || !node->isVisible() || dynamic_cast<LxScrollView*>(node)) return;
    if (auto* label = dynamic_cast<Label*>(node)) labels.push_back(label);
    for (Node* child : node->getChildren()) collectLabels(child, labels);
}

// The counts that run beside the list and the potions stay on their plates, whatever their size: the
// card count inside its list area and clear of the potion bar, every potion count on the bar and clear of
// the potions, and on the Sell page the sale's total clear of every other text of the page.
TEST_F(CombinationTest, theCountsOfEveryPageStayOnTheirPlatesAndClearOfEachOther) {
    std::vector<Card> cards;
    for (int id = 1; id <= 12; ++id) cards.push_back({id});
    setCards(cards);
    setUser(12345);
    for (int tab = 1; tab <= 4; ++tab) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        CombinationScene* page = open(tab);
        ASSERT_NE(page, nullptr);
        Node* listArea = page->getPage()->getChildByTag(CombinationScene::kTagListArea);
        ASSERT_NE(listArea, nullptr);
        Label* cardCount = harness.findLabel("12/50");
        ASSERT_NE(cardCount, nullptr);
        EXPECT_TRUE(layout::inside(layout::worldBox(cardCount), layout::worldBox(listArea)))
            << layout::describe(cardCount);
        Node* bar = page->getPage()->getChildByTag(CombinationScene::kTagPotionBar);
        if (tab == CombinationRules::kSell) {
            EXPECT_EQ(bar, nullptr) << "selling takes no potions";
            Label* total = harness.findLabel("values : 0");
            ASSERT_NE(total, nullptr);
            EXPECT_TRUE(layout::inside(layout::worldBox(total), layout::worldBox(page->getPage())))
                << layout::describe(total);
            std::vector<Label*> labels;
            collectLabels(page->getPage(), labels);
            for (Label* other : labels) {
                if (other == total) continue;
                EXPECT_FALSE(layout::overlap(layout::worldBox(total), layout::worldBox(other)))
                    << layout::describe(total) << " over " << layout::describe(other);
            }
        } else {
            ASSERT_NE(bar, nullptr);
            EXPECT_FALSE(layout::overlap(layout::worldBox(cardCount), layout::worldBox(bar)))
                << layout::describe(cardCount) << " under the potion bar " << layout::describe(bar);
            std::vector<Label*> counts;
            collectLabels(bar, counts);
            ASSERT_EQ(counts.size(), 3u);
            for (Label* count : counts) {
                EXPECT_EQ(count->getString(), "12345");
                EXPECT_TRUE(layout::inside(layout::worldBox(count), layout::worldBox(bar)))
                    << layout::describe(count);
                for (Node* potion : bar->getChildren()) {
                    if (dynamic_cast<LxButton*>(potion)) {
                        EXPECT_FALSE(layout::overlap(layout::worldBox(count), layout::worldBox(potion)))
                            << layout::describe(count) << " over a potion";
                    }
                }
            }
        }
        drainRequests();
    }
}

}  // namespace
