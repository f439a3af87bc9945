/*
 * Checks that a particle system takes its settings from a plist, ends and removes itself when
 * asked, and moves its particles by gravity or around a circle. One builder produces the plist
 * text for all these tests, varying just the emitter type and the duration. The fixture writes the
 * particle image that the plist names and starts a scene, and the tests then advance the director
 * in chosen steps and inspect the live particles. Variances given in the file are 0, so the
 * results can be predicted without regard to chance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "tests/media/MediaFixture.h"

using namespace engine;

namespace {

// Gravity and radius settings are both written whatever the type is, and emitterType decides which
// set applies: 0 for gravity, 1 for radius. A negative duration means the emitter runs until
// stopped.
std::string particleFile(int emitterType, float duration) {
    auto real = [](const char* key, float value) {
        // std::to_string writes six decimals, so even whole settings such as maxParticles arrive
        // as reals, here 20.000000, and must be read back as 20.
        return std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
    };
    std::string body =
        real("duration", duration) + real("maxParticles", 20) + real("particleLifespan", 0.3f) +
        real("particleLifespanVariance", 0) + real("emissionRate", 50) + real("angle", 90) +
        real("angleVariance", 0) + real("speed", 100) + real("speedVariance", 0) + real("gravityx", 0) +
        real("gravityy", -50) + real("startParticleSize", 8) + real("finishParticleSize", 2) +
        real("startColorRed", 1) + real("startColorGreen", 0.5f) + real("startColorBlue", 0) +
        real("startColorAlpha", 1) + real("finishColorAlpha", 0) + real("sourcePositionx", 40) +
        real("sourcePositiony", 60) + real("sourcePositionVariancex", 0) + real("maxRadius", 30) +
        real("minRadius", 30) + real("rotatePerSecond", 180) + real("blendFuncSource", 770) +
        real("blendFuncDestination", 1) + "<key>emitterType</key><integer>" + std::to_string(emitterType) +
        "</integer>" + "<key>textureFileName</key><string>spark.png</string>";
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

class ParticleTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        writeSolidPng("spark.png", 8, 8, {255, 255, 255, 255});
        _scene = Scene::create();
        Director::getInstance()->runWithScene(_scene);
        // One step passes before the test body, so emitters join a scene that is already running
        // and their own time starts with the test's first advance.
        Director::getInstance()->advance(Director::kFrameSeconds);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        MediaTest::TearDown();
    }
    Scene* _scene = nullptr;
};

TEST_F(ParticleTest, FileValuesAreReadIntoTheEmitter) {
    writeText("fire.plist", particleFile(0, 0.5f));
    ParticleSystemQuad* fire = ParticleSystemQuad::create("fire.plist");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_FLOAT_EQ(fire->getDuration(), 0.5f);
    EXPECT_EQ(fire->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(fire->getLife(), 0.3f);
    EXPECT_FLOAT_EQ(fire->getEmissionRate(), 50);
    EXPECT_EQ(fire->getGravity(), Vec2(0, -50));
    EXPECT_FLOAT_EQ(fire->getStartColor().g, 0.5f);
    EXPECT_FLOAT_EQ(fire->getEndColor().a, 0);
    EXPECT_FLOAT_EQ(fire->getStartSize(), 8);
    // The source position in the file becomes the position of the node itself.
    EXPECT_EQ(fire->getPosition(), Vec2(40, 60));
    // The source and destination blend values in the file, taken together, must be recognised as
    // additive.
    EXPECT_TRUE(fire->isBlendAdditive());
    ASSERT_NE(fire->getTexture(), nullptr);
    EXPECT_EQ(fire->getTexture()->getPixelsWide(), 8);

    // A missing file gives null and a single log line, not an empty emitter.
    EXPECT_EQ(ParticleSystemQuad::create("nothing.plist"), nullptr);
    EXPECT_EQ(countLogLines("nothing.plist"), 1);
}

TEST_F(ParticleTest, AFinishedSystemRemovesItselfWhenAsked) {
    writeText("burst.plist", particleFile(0, 0.2f));
    struct Case {
        bool autoRemove;
        bool removed;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        ParticleSystemQuad* burst = ParticleSystemQuad::create("burst.plist");
        ASSERT_NE(burst, nullptr);
        burst->setAutoRemoveOnFinish(c.autoRemove);
        _scene->addChild(burst);
        // After 0.1 s the emitter is still within its 0.2 s, and no particle has reached its
        // lifespan of 0.3 s, so some must be alive.
        Director::getInstance()->advance(0.1f);
        EXPECT_GT(burst->getParticleCount(), 0);
        EXPECT_TRUE(burst->isActive());
        // Automatic removal drops the scene's reference during the next advance, yet the node is
        // still examined afterwards. This extra reference keeps it alive until the matching
        // release.
        burst->retain();
        // The last particle can be born at 0.2 s and lives 0.3 s, so everything is over by about
        // 0.5 s, well within this step.
        Director::getInstance()->advance(1.0f);
        EXPECT_FALSE(burst->isActive());
        EXPECT_EQ(burst->getParticleCount(), 0);
        EXPECT_EQ(burst->getParent() == nullptr, c.removed);
        EXPECT_EQ(_scene->getChildrenCount(), c.removed ? 0 : 1);
        // Without automatic removal the finished node is still a child, and leaving it there would
        // spoil the child count if another case followed.
        burst->removeFromParent();
        burst->release();
    }
}

TEST_F(ParticleTest, GravityParticlesRiseAndFallAndRadiusParticlesCircle) {
    writeText("up.plist", particleFile(0, -1));
    writeText("ring.plist", particleFile(1, -1));
    ParticleSystemQuad* up = ParticleSystemQuad::create("up.plist");
    ParticleSystemQuad* ring = ParticleSystemQuad::create("ring.plist");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(ring, nullptr);
    // Grouped particles keep positions relative to their emitter. That is why the checks below
    // expect x near 0 and distances from the origin, although the source is at (40, 60).
    up->setPositionType(ParticleSystem::PositionType::GROUPED);
    ring->setPositionType(ParticleSystem::PositionType::GROUPED);
    _scene->addChild(up);
    _scene->addChild(ring);
    // The step stays below the lifespan of 0.3 s, so the oldest particles are still there. At 50 a
    // second about 12 are born, below the limit of 20.
    Director::getInstance()->advance(0.25f);
    ASSERT_GT(up->getParticleCount(), 0);
    for (const auto& p : up->getParticles()) {
        EXPECT_NEAR(p.pos.x, 0, 1e-3);
        EXPECT_GE(p.pos.y, 0);  // thrown up at 100 against a pull of 50: still above the source
        // Gravity takes 50 a second from the upward speed, so a particle 0.2 s old has slowed from
        // 100 to 90. The strict comparison asks that each live particle has already felt some of
        // it.
        EXPECT_LT(p.dir.y, 100);
        EXPECT_LE(p.size, 8);
    }
    ASSERT_GT(ring->getParticleCount(), 0);
    // The largest and smallest radius are both 30, so the distance stays the same through the
    // whole life and only the angle changes.
    for (const auto& p : ring->getParticles()) EXPECT_NEAR(p.pos.length(), 30, 1e-3);
    EXPECT_TRUE(up->isActive());  // -1 runs until stopped

    auto renderer = createHeadlessRenderer();
    renderer->beginFrame({0, 0, 0, 255});
    up->draw(renderer.get(), up->getNodeToWorldTransform(), 0);
    renderer->endFrame();
    // Each live particle is drawn as one quad, and the blend read from the file has to reach those
    // quads.
    EXPECT_EQ(renderer->countQuads(up), static_cast<size_t>(up->getParticleCount()));
    EXPECT_EQ(renderer->findQuad(up)->quad->blend, QuadCommand::Blend::kAdditive);
}

}  // namespace
