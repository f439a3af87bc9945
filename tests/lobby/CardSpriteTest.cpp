/*
 * Checks the large card picture and its thumbnail: picture names, background, stars, labels,
 * selection cover, tint, scaling, packet ownership and the hit-point bar. A test usually fills a
 * packet with makeCard(), builds a CardSprite or ThumbSprite from it and then inspects the
 * sprite's children by frame name, place and order. The packet has to be complete before the
 * sprite is built, because creation draws from it; later changes show after a setter is called
 * again. The sprite frame cache, the autorelease pool and the log sink are shared state that the
 * fixture or the tests prepare.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Classes/DCardSprite.h"
#include "Classes/DThumbSprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/lobby/CardStage.h"

using namespace engine;

namespace {

class CardSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs against a
        // half-loaded cache.
        ASSERT_TRUE(loadCardSheets());
        // The sink captures the fixture, so TearDown must remove it; otherwise a later log line
        // would write into a destroyed object.
        setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { setLogSink(nullptr); }

    // How many of the card's children show the named frame, and where the first of them sits.
    static int countFrame(Node* card, const std::string& frameName, std::vector<Vec2>* places = nullptr) {
        // An unknown frame name gives a null frame and a count of 0. A check for 0 therefore
        // proves something only if the frame is known to be loaded.
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        int count = 0;
        // Looks at direct children only, in child order, which is also the order of the collected
        // places.
        for (Node* child : card->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (frame && sprite && sprite->isFrameDisplayed(frame)) {
                ++count;
                if (places) places->push_back(sprite->getPosition());
            }
        }
        return count;
    }

    SceneHarness harness;
    std::vector<std::string> logged;
};

TEST_F(CardSpriteTest, PictureNamesShareTheFamilyBaseAndSwitchAtLevelTwenty) {
    struct Case {
        int dragonId, level;
        const char *card, *thumb;
    };
    // The last digit of the kind becomes 0, so 1032 and 1033 use the pictures of 1030. Below level
    // 20 the card takes suffix _0 and the thumbnail _2; from 20 on they take _1 and _3. Levels 19
    // and 20 sit on either side of that switch.
    const Case cases[] = {
        {1032, 19, "1030_0.png", "1030_2.png"},
        {1032, 20, "1030_1.png", "1030_3.png"},
        {1030, 1, "1030_0.png", "1030_2.png"},
        {1033, 55, "1030_1.png", "1030_3.png"},
    };
    for (const Case& c : cases) {
        DragonPacket* packet = makeCard(c.dragonId, c.level);
        CardSprite* card = CardSprite::createWithSpriteFrameName(packet);
        ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(packet);
        ASSERT_NE(nullptr, card) << c.dragonId << " lv " << c.level;
        ASSERT_NE(nullptr, thumb) << c.dragonId << " lv " << c.level;
        EXPECT_EQ(c.card, card->getPictureName());
        EXPECT_EQ(c.thumb, thumb->getPictureName());
    }
    EXPECT_EQ("1230", CardSprite::pictureBase(1239));
    EXPECT_EQ("1230", CardSprite::pictureBase(1230));
    // A single digit falls to 0 like any other last digit and leaves "0", not an empty string.
    EXPECT_EQ("0", CardSprite::pictureBase(9));
    EXPECT_TRUE(logged.empty());
}

TEST_F(CardSpriteTest, AMissingPictureGivesNoCardAndLogsItsName) {
    // Kind 9992 has the base 9990, and level 21 selects the upper pictures, hence _1 for the card
    // and _3 for the thumbnail in the log below.
    DragonPacket* packet = makeCard(9992, 21);
    EXPECT_EQ(nullptr, CardSprite::createWithSpriteFrameName(packet));
    EXPECT_EQ(nullptr, ThumbSprite::createWithSpriteFrameName(packet));
    // A base passed by the caller is used as it stands: 1031 is not rounded down to 1030. Level 3
    // then adds _0.
    EXPECT_EQ(nullptr, CardSprite::createWithSpriteFrameName("1031", makeCard(1032, 3)));
    EXPECT_EQ((std::vector<std::string>{"Invalid spriteFrameName: 9990_1.png",
                                        "Invalid spriteFrameName: 9990_3.png",
                                        "Invalid spriteFrameName: 1031_0.png"}),
              logged);
}

TEST_F(CardSpriteTest, ACardWithoutItsBackgroundOrPictureIsNotMadeAndKeepsNoPacket) {
    SpriteFrame* picture = SpriteFrameCache::getInstance()->getSpriteFrameByName("1030_0.png");
    ASSERT_NE(nullptr, picture);
    struct Case {
        int startRank;
        SpriteFrame* picture;
    };
    // Each case lacks one part: no background exists for rank 9, and the second case has a valid
    // rank but no picture.
    const Case cases[] = {{9, picture}, {2, nullptr}};
    for (const Case& c : cases) {
        DragonPacket* packet = makeCard(1032, 5, c.startRank);
        // The test's own reference keeps the packet alive while the pool is cleared. The count
        // taken after that no longer includes what the pool held, so it can be compared with the
        // one at the end.
        packet->retain();
        AutoreleasePool::current().clear();
        const unsigned int before = packet->getReferenceCount();
        EXPECT_EQ(nullptr, CardSprite::createWithSpriteFrame(c.picture, "1030_0.png", packet)) << c.startRank;
        if (c.picture) {
            // The thumbnail's background does not depend on the rank.
            EXPECT_NE(nullptr, ThumbSprite::createWithSpriteFrame(c.picture, "1030_0.png", packet));
        } else {
            EXPECT_EQ(nullptr, ThumbSprite::createWithSpriteFrame(c.picture, "1030_0.png", packet));
        }
        // Sprites built above may still sit in the pool holding the packet. They have to go before
        // the count shows whether a failed creation kept a reference.
        AutoreleasePool::current().clear();
        EXPECT_EQ(before, packet->getReferenceCount()) << c.startRank;
        packet->release();
    }
}

TEST_F(CardSpriteTest, ACardOfKindZeroShowsOnlyItsBackground) {
    // Kind 0 suppresses the picture, stars and labels even though a valid base, 1030, is passed
    // in.
    DragonPacket* packet = makeCard(0, 5, 3);
    CardSprite* card = CardSprite::createWithSpriteFrameName("1030", packet);
    ASSERT_NE(nullptr, card);
    EXPECT_TRUE(card->getChildren().empty());
    // The background is the card sprite's own frame, not a child, which is why the child list can
    // be empty while rank 3 still shows c_card_bg_3.jpg.
    EXPECT_TRUE(
        card->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("c_card_bg_3.jpg")));
    ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName("1030", packet);
    ASSERT_NE(nullptr, thumb);
    EXPECT_TRUE(thumb->getChildren().empty());
}

TEST_F(CardSpriteTest, APlaceholderHoldsThePacketAndNothingElse) {
    DragonPacket* packet = makeCard();
    packet->retain();
    AutoreleasePool::current().clear();
    const unsigned int before = packet->getReferenceCount();
    CardSprite* card = CardSprite::create(packet);
    ASSERT_NE(nullptr, card);
    EXPECT_EQ(packet, card->getPacket());
    EXPECT_TRUE(card->getChildren().empty());
    EXPECT_EQ(nullptr, card->getTexture());
    // Must be read before the pool is cleared again: the pool is what keeps the card alive, and
    // the card accounts for the one extra reference.
    EXPECT_EQ(before + 1, packet->getReferenceCount());
    // The card gives its reference up when it goes.
    AutoreleasePool::current().clear();
    EXPECT_EQ(before, packet->getReferenceCount());
    packet->release();
}

TEST_F(CardSpriteTest, EmptyStarsRunRightAndFullStarsCoverThemFromTheLeft) {
    struct Case {
        int stars, total;
    };
    // None, all and some of the stars. With 2 of 5, the empty stars stand at x = 20, 40, 60, 80
    // and 100, and the full ones cover 20 and 40.
    for (Case c : {Case{0, 3}, Case{3, 3}, Case{2, 5}}) {
        DragonPacket* packet = makeCard();
        // The counts are set before the sprites are created, because creation places the stars.
        packet->star_count = c.stars;
        packet->total_star_count = c.total;
        CardSprite* card = CardSprite::createWithSpriteFrameName(packet);
        ASSERT_NE(nullptr, card);
        std::vector<Vec2> empty, full;
        EXPECT_EQ(c.total, countFrame(card, "c_empty_star.png", &empty));
        EXPECT_EQ(c.stars, countFrame(card, "c_card_star.png", &full));
        for (int i = 0; i < c.total; ++i) EXPECT_EQ(Vec2(20 + i * 20.0f, 37 + 9.5f), empty[i]);
        for (int i = 0; i < c.stars; ++i) EXPECT_EQ(Vec2(20 + i * 20.0f, 46.5f), full[i]);

        ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(packet);
        ASSERT_NE(nullptr, thumb);
        std::vector<Vec2> thumbEmpty, thumbFull;
        EXPECT_EQ(c.total, countFrame(thumb, "thumb_empty_star.png", &thumbEmpty));
        EXPECT_EQ(c.stars, countFrame(thumb, "thumb_star.png", &thumbFull));
        const float W = thumb->getContentSize().width;
        // Thumbnail places are counted from the right edge. With 5 in total, the first empty star
        // is at W - 11 and the last at W - 75; 2 full stars then take W - 75 and W - 59, going
        // right from the far end.
        for (int i = 0; i < c.total; ++i) EXPECT_EQ(Vec2(W - 11 - 16.0f * i, 86), thumbEmpty[i]);
        // The full stars take the leftmost of the star places.
        for (int i = 0; i < c.stars; ++i)
            EXPECT_EQ(Vec2(W - 11 - 16.0f * (c.total - 1) + 16.0f * i, 86), thumbFull[i]);
    }
}

TEST_F(CardSpriteTest, EveryCardDecorationHasItsTextAnchorPlaceAndOrder) {
    DragonPacket* packet = makeCard(1032, 17, 3);
    CardSprite* card = CardSprite::createWithSpriteFrameName(packet);
    ASSERT_NE(nullptr, card);
    // The ratio label is switched on by hand; the other decorations checked here come with
    // creation.
    card->setRatioLabel(true);
    const float W = card->getContentSize().width, H = card->getContentSize().height;
    struct Row {
        Label* label;
        const char* text;
        Vec2 anchor, position;
        int z;
    };
    // The anchor decides what a position means: the enhance text ends at x = 46 and grows to the
    // left, the name starts at x = 10 and grows to the right, and the centred labels spread both
    // ways. A changed anchor would shift the text even with the same position.
    const Row rows[] = {
        {card->getLevelLabel(), "17", Vec2(0.5f, 0.5f), Vec2(W - 35, 22), 4},
        {card->getRankLabel(), "RARE", Vec2(0.5f, 0.5f), Vec2(W / 2 + 23, H - 33), 3},
        {card->getEnhanceLabel(), "+3", Vec2(1, 0.5f), Vec2(46, H - 31), 5},
        {card->getNameLabel(), "Tester Drake", Vec2(0, 0.5f), Vec2(10, 22), 3},
        {card->getRatioLabel(), "1.25", Vec2(0.5f, 0), Vec2(W / 2, H / 2 - 50), 3},
    };
    for (const Row& row : rows) {
        ASSERT_NE(nullptr, row.label) << row.text;
        EXPECT_EQ(row.text, row.label->getString());
        EXPECT_EQ(row.anchor, row.label->getAnchorPoint()) << row.text;
        EXPECT_EQ(row.position, row.label->getPosition()) << row.text;
        EXPECT_EQ(row.z, row.label->getLocalZOrder()) << row.text;
    }
    EXPECT_EQ("fonts/Chunkfive.otf", card->getLevelLabel()->getTTFFontFilePath());
    EXPECT_EQ("fonts/ChunkFive_outline_24.fnt", card->getRankLabel()->getBMFontFilePath());
    EXPECT_EQ(Color3B(255, 240, 128), card->getRankLabel()->getColor());
    EXPECT_EQ(Color3B(250, 158, 0), card->getNameLabel()->getColor());
    ASSERT_NE(nullptr, card->getSkillIcon());
    EXPECT_EQ(Vec2(28, H - 29), card->getSkillIcon()->getPosition());
    EXPECT_EQ(1, countFrame(card, "skill_type_02.png"));
    // The rank, 3 here, picks the circle and deck frames, while the skill type picks the icon.
    EXPECT_EQ(1, countFrame(card, "c_card_circle_3.png"));
    EXPECT_EQ(1, countFrame(card, "c_card_deck_3.png"));
    ASSERT_NE(nullptr, card->getLevelCircle());
    const Size circle = card->getLevelCircle()->getContentSize();
    // Positioned by its middle, the circle keeps a gap of 3 to the card's right and bottom edges
    // whatever its size.
    EXPECT_EQ(Vec2(W - circle.width / 2 - 3, 3 + circle.height / 2), card->getLevelCircle()->getPosition());

    // Switching a decoration off empties its slot; the level setter takes the circle too.
    const size_t before = card->getChildren().size();
    card->setLevelLabel(false);
    card->setRatioLabel(false);
    EXPECT_EQ(nullptr, card->getLevelLabel());
    EXPECT_EQ(nullptr, card->getLevelCircle());
    EXPECT_EQ(nullptr, card->getRatioLabel());
    // The three are the level label, its circle and the ratio label.
    EXPECT_EQ(before - 3, card->getChildren().size());
}

TEST_F(CardSpriteTest, RankNamesAndNormalForAnyOtherRank) {
    // Ranks 0 and 6 lie just outside the named range of 1 to 5. The last entry has to be a NORMAL
    // one, because the closing check counts the labels with that text; several NORMAL entries
    // would add up there if old labels stayed behind.
    const std::pair<int, const char*> cases[] = {{1, "NORMAL"}, {2, "SPECIAL"}, {3, "RARE"},  {4, "EPIC"},
                                                 {5, "LEGEND"}, {0, "NORMAL"},  {6, "NORMAL"}};
    CardSprite* card = CardSprite::createWithSpriteFrameName(makeCard());
    ASSERT_NE(nullptr, card);
    for (auto [rank, name] : cases) {
        // The label takes its text from the packet when it is switched on, so the rank has to
        // change first.
        card->getPacket()->start_rank = rank;
        card->setRankLabel(true);
        ASSERT_NE(nullptr, card->getRankLabel());
        EXPECT_EQ(name, card->getRankLabel()->getString()) << rank;
    }
    // Each switch-on replaced the previous label.
    EXPECT_EQ(1u, harness.labelsWithText("NORMAL", card).size());
}

TEST_F(CardSpriteTest, SetWidthScalesUniformlyAndRemembersTheFactor) {
    CardSprite* card = CardSprite::createWithSpriteFrameName(makeCard());
    ASSERT_NE(nullptr, card);
    // Fixes the base for the factor below: 135 / 270 = 0.5.
    ASSERT_EQ(270, card->getContentSize().width);
    card->setWidth(135);
    EXPECT_FLOAT_EQ(0.5f, card->getWidthScale());
    EXPECT_FLOAT_EQ(0.5f, card->getScaleX());
    EXPECT_FLOAT_EQ(0.5f, card->getScaleY());
    ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(makeCard());
    ASSERT_NE(nullptr, thumb);
    thumb->setWidth(thumb->getContentSize().width * 0.9f);
    EXPECT_FLOAT_EQ(0.9f, thumb->getWidthScale());
    EXPECT_FLOAT_EQ(0.9f, thumb->getScale());
}

TEST_F(CardSpriteTest, SwitchingADecorationOnTwiceShowsItOnceAndOffTakesAllOfItAway) {
    CardSprite* card = CardSprite::createWithSpriteFrameName(makeCard(1032, 5, 2));
    ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(makeCard(1032, 5, 2));
    ASSERT_NE(nullptr, card);
    ASSERT_NE(nullptr, thumb);
    struct Case {
        Node* picture;
        // Wraps setters of two different classes in one type, so that the same on, on, off
        // sequence can run over cards and thumbnails.
        std::function<void(bool)> set;
        std::vector<std::string> frames;
    };
    // The frames listed are those one setter owns. The skill type brings two, the icon and the
    // circle behind it, and both must come and go together. The _2 in the circle and level frames
    // follows from rank 2.
    const Case cases[] = {
        {card, [card](bool on) { card->setSkillType(on); }, {"skill_type_02.png", "c_card_circle_2.png"}},
        {card, [card](bool on) { card->setLevelLabel(on); }, {"c_card_level_2.png"}},
        {card, [card](bool on) { card->setSelectCover(on); }, {"ec_select_cover.png"}},
        {thumb, [thumb](bool on) { thumb->setSkillType(on); }, {"skill_type_02.png", "c_card_circle_2.png"}},
        {thumb, [thumb](bool on) { thumb->setSelectCover(on); }, {"ec_select_thumb.png"}},
    };
    for (const Case& c : cases) {
        c.set(true);
        // The second call must replace or keep what the first one made; a plain add would give a
        // count of 2.
        c.set(true);
        for (const std::string& frame : c.frames) EXPECT_EQ(1, countFrame(c.picture, frame)) << frame;
        c.set(false);
        // The count of 1 before this proves that the frame is loaded, so 0 here really means that
        // the decoration has gone.
        for (const std::string& frame : c.frames) EXPECT_EQ(0, countFrame(c.picture, frame)) << frame;
    }
}

TEST_F(CardSpriteTest, GreyCardsKeepTheirTextColoursWhileGreyThumbnailsTintTheirLevel) {
    const Color3B grey(100, 100, 100);
    CardSprite* card = CardSprite::createWithSpriteFrameName(makeCard());
    ASSERT_NE(nullptr, card);
    // The tint reaches the skill icon and the level circle, but the labels keep the colours they
    // had at creation.
    card->setColor(grey);
    EXPECT_EQ(grey, card->getColor());
    EXPECT_EQ(grey, card->getSkillIcon()->getColor());
    EXPECT_EQ(grey, card->getLevelCircle()->getColor());
    EXPECT_EQ(Color3B(255, 240, 128), card->getRankLabel()->getColor());
    EXPECT_EQ(Color3B(250, 158, 0), card->getNameLabel()->getColor());
    EXPECT_EQ(Color3B::WHITE, card->getLevelLabel()->getColor());

    ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(makeCard());
    ASSERT_NE(nullptr, thumb);
    thumb->setColor(grey);
    ASSERT_NE(nullptr, thumb->getLevelLabel());
    // The thumbnail writes its level with a prefix, while the card shows the bare number. Unlike
    // the card's, this label takes the grey.
    EXPECT_EQ("Lv.5", thumb->getLevelLabel()->getString());
    EXPECT_EQ(grey, thumb->getLevelLabel()->getColor());
    EXPECT_EQ(grey, thumb->getSkillIcon()->getColor());
}

TEST_F(CardSpriteTest, TheSelectionCoverFollowsTheFlag) {
    CardSprite* card = CardSprite::createWithSpriteFrameName(makeCard());
    ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(makeCard());
    ASSERT_NE(nullptr, card);
    ASSERT_NE(nullptr, thumb);
    EXPECT_FALSE(card->isSelected());
    card->setSelectCover(true);
    thumb->setSelectCover(true);
    EXPECT_TRUE(card->isSelected());
    EXPECT_EQ(1, countFrame(card, "ec_select_cover.png"));
    EXPECT_EQ(1, countFrame(thumb, "ec_select_thumb.png"));
    // Order 5 puts the cover above the level label, which has 4.
    EXPECT_EQ(5, card->getSelectCover()->getLocalZOrder());
    card->setSelectCover(true);
    EXPECT_EQ(1, countFrame(card, "ec_select_cover.png"));
    card->setSelectCover(false);
    thumb->setSelectCover(false);
    EXPECT_FALSE(card->isSelected());
    // Switching off also empties the stored pointer, so no caller is left with a removed cover.
    EXPECT_EQ(nullptr, card->getSelectCover());
    EXPECT_EQ(0, countFrame(card, "ec_select_cover.png"));
    EXPECT_EQ(0, countFrame(thumb, "ec_select_thumb.png"));
}

TEST_F(CardSpriteTest, TheHitPointBarHangsBelowTheCardAndAnimatesToTheNewShare) {
    Scene* scene = Scene::create();
    CardSprite* card = CardSprite::createWithSpriteFrameName(makeCard());
    ASSERT_NE(nullptr, card);
    scene->addChild(card);
    // The card must be in the running scene, or advancing time would not move the bar's animation.
    harness.runScene(scene);
    card->setHpCover();
    ProgressTimer* bar = card->getHpBar();
    ASSERT_NE(nullptr, bar);
    Node* background = bar->getParent();
    ASSERT_EQ(card, background->getParent());
    // Centred half its own height below the card's lower edge, the bar's background touches that
    // edge from underneath.
    EXPECT_EQ(Vec2(card->getContentSize().width / 2, -background->getContentSize().height / 2),
              background->getPosition());
    EXPECT_EQ(Vec2(0, 0), bar->getMidpoint());
    EXPECT_FLOAT_EQ(100, bar->getPercentage());
    card->setHpData(40);
    // The bar is still on its way from 100 to 40 after 0.15 s and has arrived after 0.35 s in
    // total. A different animation length has to stay between these two points or the checks need
    // new times.
    harness.advance(0.15f);
    EXPECT_GT(bar->getPercentage(), 40);
    EXPECT_LT(bar->getPercentage(), 100);
    harness.advance(0.2f);
    EXPECT_FLOAT_EQ(40, bar->getPercentage());
}

}  // namespace
