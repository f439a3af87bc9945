// Frames painted only where they changed must come out exactly as frames painted whole. One scene is
// drawn by two SDL software renderers at once, one painting the damage only and one painting every pixel,
// and the two frames are compared pixel for pixel after every change.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/media/MediaFixture.h"

using namespace engine;

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Clips its children to its own box, as a scroll view does.
class ClipBox : public Node {
public:
    static ClipBox* create() {
        auto* box = new ClipBox();
        box->init();
        box->autorelease();
        return box;
    }
    void visit(Renderer* renderer, const AffineTransform& parent, uint32_t flags) override {
        const AffineTransform world = parent.concat(getNodeToParentTransform());
        const Rect box = world.apply(Rect(0, 0, getContentSize().width, getContentSize().height));
        // Switching the clip on and off is queued as commands around the children's own, so that
        // it takes effect at their place in the draw order. box is captured by value because it is
        // a local of this call.
        renderer->addCustomCommand(this, [renderer, box] {
            renderer->setScissorEnabled(true);
            renderer->setScissorRect(box);
        });
        Node::visit(renderer, parent, flags);
        renderer->addCustomCommand(this, [renderer] { renderer->setScissorEnabled(false); });
    }
};

// A picture with a different colour at every texel and soft, half-transparent edges.
Texture2D* busyPicture(int side, bool smooth) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Rows are pitch bytes apart, which may be more than side * 4.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // Distance to the nearest border. The outer four rings get alpha 60, 100, 140 and 180,
            // the rest 255.
            const int edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
            p[0] = static_cast<uint8_t>(x * 255 / side), p[1] = static_cast<uint8_t>(y * 255 / side);
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
            p[3] = static_cast<uint8_t>(edge < 4 ? 60 + edge * 40 : 255);
        }
    }
    Texture2D* texture = Texture2D::createWithSurface(s, smooth ? "busy-smooth" : "busy-sharp");
    // Sampling is set on the texture, so sprites that share it are sampled alike; hence the two
    // pictures.
    if (smooth) {
        texture->setAntiAliasTexParameters();
    } else {
        texture->setAliasTexParameters();
    }
    return texture;
}

// Pointers into one scene, without ownership. mover is not to be used after the "removed" step,
// and after the fade only next and the textures, which the fixture holds, may be used.
struct Stage {
    Scene* scene = nullptr;
    Sprite* mover = nullptr;   // plain, at its own size
    Sprite* scaled = nullptr;  // stretched, smooth sampling
    Sprite* turned = nullptr;
    Sprite* under = nullptr;  // below the others where they overlap
    Label* label = nullptr;
    ClipBox* clip = nullptr;
    Sprite* clipped = nullptr;
    Texture2D* sharp = nullptr;
    Texture2D* smooth = nullptr;
    Sprite* next = nullptr;  // on the scene faded to
};

Stage buildStage(Texture2D* sharp, Texture2D* smooth) {
    Stage s;
    s.sharp = sharp, s.smooth = smooth;
    s.scene = Scene::create();
    s.scene->addChild(LayerColor::create(Color4B(30, 40, 60, 255), kWidth, kHeight));
    s.under = Sprite::createWithTexture(sharp);
    s.under->setPosition(150, 120);
    // Doubled, the 40 texel picture covers 80 by 80 pixels beneath its neighbours, so repainting
    // an overlap must repaint what lies under it too.
    s.under->setScale(2.0f);
    s.scene->addChild(s.under, 1);
    s.mover = Sprite::createWithTexture(sharp);
    s.mover->setPosition(60, 60);
    s.scene->addChild(s.mover, 2);
    s.scaled = Sprite::createWithTexture(smooth);
    // Fractional position and uneven scale put the edges between pixels: 48 texels become 65.76 by
    // 39.84. Damage rounded too tightly would leave stale pixels there.
    s.scaled->setPosition(200.3f, 150.6f);
    s.scaled->setScale(1.37f, 0.83f);
    s.scene->addChild(s.scaled, 3);
    s.turned = Sprite::createWithTexture(smooth);
    s.turned->setPosition(120, 170);
    s.turned->setRotation(20);
    s.scene->addChild(s.turned, 4);
    s.label = Label::createWithSystemFont("Gold 120", "Droid Sans", 18);
    // The label may be null; play stops on that, so the label steps can use it unchecked.
    if (s.label) {
        s.label->setPosition(240, 40);
        s.scene->addChild(s.label, 5);
    }
    s.clip = ClipBox::create();
    s.clip->setContentSize(Size(70, 50));
    s.clip->setPosition(20, 150);
    s.scene->addChild(s.clip, 6);
    s.clipped = Sprite::createWithTexture(sharp);
    s.clipped->setPosition(30, 30);
    s.clip->addChild(s.clipped);
    return s;
}

// Pixels where two frames differ.
int differingPixels(SDL_Surface* a, SDL_Surface* b) {
    int differing = 0;
    // The bounds are the constants, so both surfaces must be at least 320 by 240.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!(pixelAt(a, x, y) == pixelAt(b, x, y))) ++differing;
        }
    }
    return differing;
}

// An empty rectangle gives 0, which the test reads as a frame that painted nothing.
int area(const SDL_Rect& r) {
    return r.w * r.h;
}

// name is more than a label: expectLikeTheReference reads it to choose the area limit, so renaming
// a step can change what is checked.
struct Change {
    std::string name;
    std::function<void(Stage&)> apply;
    bool paints;  // false: the frame must not paint at all
};

// Changes one at a time, a frame after each: moved, turned, recoloured, faded, a label's text, a node
// removed and added, overlapping sprites reordered, a clip moved, then a fade to another scene.
std::vector<Change> changes() {
    // The steps build on each other, so their order matters. play and expectLikeTheReference each
    // call this function and match the results by index, so it must return the same list every
    // time.
    std::vector<Change> list = {
        {"first frame", [](Stage&) {}, true},
        {"nothing", [](Stage&) {}, false},
        {"moved", [](Stage& s) { s.mover->setPosition(73.4f, 66.7f); }, true},
        {"moved onto another", [](Stage& s) { s.mover->setPosition(140.2f, 110.9f); }, true},
        {"turned", [](Stage& s) { s.turned->setRotation(27.5f); }, true},
        {"turned a little", [](Stage& s) { s.turned->setRotation(27.65f); }, true},
        {"recoloured", [](Stage& s) { s.under->setColor(Color3B(255, 128, 40)); }, true},
        {"faded", [](Stage& s) { s.scaled->setOpacity(90); }, true},
        {"stretched sprite moved by a fraction", [](Stage& s) { s.scaled->setPosition(201.1f, 149.8f); },
         true},
        {"label text", [](Stage& s) { s.label->setString("Gold 95"); }, true},
        {"label with new letters", [](Stage& s) { s.label->setString("Jewel QZ"); }, true},
        {"removed", [](Stage& s) { s.mover->removeFromParent(); }, true},
        {"added over others",
         [](Stage& s) {
             Sprite* added = Sprite::createWithTexture(s.under->getTexture());
             added->setPosition(165, 135);
             added->setRotation(45);
             s.scene->addChild(added, 3);
         },
         true},
        {"raised above the others", [](Stage& s) { s.under->setLocalZOrder(10); }, true},
        {"hidden", [](Stage& s) { s.turned->setVisible(false); }, true},
        {"clipped child moved", [](Stage& s) { s.clipped->setPosition(55, 20); }, true},
        {"clip moved", [](Stage& s) { s.clip->setPosition(30, 140); }, true},
        {"nothing again", [](Stage&) {}, false},
    };
    list.push_back({"fade starts",
                    [](Stage& s) {
                        // The second scene is built alike with the two textures swapped, so the
                        // fade changes the picture. Only its mover is remembered; the other node
                        // pointers in s still lead to the old scene.
                        Stage next = buildStage(s.smooth, s.sharp);
                        s.next = next.mover;
                        Director::getInstance()->replaceScene(
                            TransitionFade::create(0.2f, next.scene, Color3B::WHITE));
                    },
                    true});
    // With the fade start these make 12 frames, which must span the 0.2 second fade at
    // Director::kFrameSeconds each, because the step after them expects no painting. Duration,
    // frame time and this count have to change together.
    for (int i = 0; i < 11; ++i) list.push_back({"fading " + std::to_string(i), [](Stage&) {}, true});
    list.push_back({"the fade is over", [](Stage&) {}, false});
    list.push_back({"moved after the fade", [](Stage& s) { s.next->setPosition(66.5f, 63); }, true});
    return list;
}

// Every frame of the changes as the renderer painted it, and where it painted.
struct Playback {
    // Both lists get one entry per step. The surfaces belong to this object and are freed with it,
    // so pass it by reference: a copy would free them twice.
    std::vector<SDL_Surface*> frames;
    std::vector<int> painted;
    ~Playback() {
        for (SDL_Surface* f : frames) SDL_FreeSurface(f);
    }
};

void play(SdlRenderer* renderer, Texture2D* sharp, Texture2D* smooth, Playback& out) {
    Director* director = Director::getInstance();
    director->reset();
    director->setWinSize(Size(kWidth, kHeight));
    // The director owns the renderer from here on; the raw pointer holds only until the next
    // reset.
    director->setRenderer(std::unique_ptr<Renderer>(renderer));
    Stage stage = buildStage(sharp, smooth);
    // This leaves only play, with out still empty; expectLikeTheReference checks the frame count
    // before it reads any frame.
    ASSERT_NE(stage.label, nullptr);
    director->runWithScene(stage.scene);
    for (const Change& change : changes()) {
        change.apply(stage);
        // The fixed time step makes the fade advance alike in both playbacks.
        director->mainLoop(Director::kFrameSeconds);
        out.frames.push_back(renderer->readPixels());
        out.painted.push_back(area(renderer->getLastDamage()));
    }
}

// Plays the steps twice, one run after the other: SetUp paints each frame whole and keeps it as
// the reference, then the test body replays the steps on its own renderer and compares.
class DamageRedrawTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        _sharp = busyPicture(40, false);
        _smooth = busyPicture(48, true);
        // release gives up ownership because play passes the raw pointer on to the director.
        _whole = SdlRenderer::createOffscreen(kWidth, kHeight).release();
        ASSERT_NE(_whole, nullptr);
        _whole->setDamageRedraw(false);
        play(_whole, _sharp.get(), _smooth.get(), _reference);
        Director::getInstance()->reset();  // the renderer goes with it
    }
    void TearDown() override {
        Director::getInstance()->reset();
        MediaTest::TearDown();
    }
    // Every frame the renderer painted against the frame painted whole.
    void expectLikeTheReference(SdlRenderer* renderer) {
        Playback playback;
        play(renderer, _sharp.get(), _smooth.get(), playback);
        const std::vector<Change> list = changes();
        ASSERT_EQ(playback.frames.size(), list.size());
        ASSERT_EQ(_reference.frames.size(), list.size());
        const int wholeArea = kWidth * kHeight;
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(list[i].name);
            EXPECT_EQ(differingPixels(playback.frames[i], _reference.frames[i]), 0);
            // Even the steps that change nothing are painted whole here: 320 * 240 = 76800 pixels.
            EXPECT_EQ(_reference.painted[i], wholeArea);
            if (!list[i].paints) {
                EXPECT_EQ(playback.painted[i], 0);
            } else if (i == 0) {
                EXPECT_EQ(playback.painted[i], wholeArea) << "the first frame is painted whole";
            } else {
                EXPECT_GT(playback.painted[i], 0);
                // Names that begin with "fad" have no upper limit: the fade frames, and also the
                // opacity step "faded". Apart from the raised sprite, the other painting steps
                // must stay below 76800 / 3 = 25600 pixels.
                if (list[i].name.rfind("fad", 0) != 0 && list[i].name != "raised above the others") {
                    EXPECT_LT(playback.painted[i], wholeArea / 3) << "a small change paints a small part";
                }
            }
        }
        // Saved for viewing; a failed write does not fail the test.
        IMG_SavePNG(playback.frames.back(), path("damage.png").c_str());
        IMG_SavePNG(_reference.frames.back(), path("whole.png").c_str());
    }

    RefPtr<Texture2D> _sharp, _smooth;
    SdlRenderer* _whole = nullptr;
    Playback _reference;
};

TEST_F(DamageRedrawTest, FramesPaintedWhereTheyChangedMatchFramesPaintedWhole) {
    // Damage painting is left at its default here, while SetUp turns it off for the reference.
    SdlRenderer* damage = SdlRenderer::createOffscreen(kWidth, kHeight).release();
    ASSERT_NE(damage, nullptr);
    expectLikeTheReference(damage);
}

// A window copies to its screen only what changed, and does not present a frame like the last one; what
// it shows must still be the whole frame.
TEST_F(DamageRedrawTest, AWindowShowsWhatAWholePaintShows) {
    // Hints steer how SDL creates windows and renderers, so they come before createWindow.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SdlRenderer* window = SdlRenderer::createWindow(kWidth, kHeight).release();
    ASSERT_NE(window, nullptr);
    expectLikeTheReference(window);
    // The window surface belongs to SDL and must not be freed; the converted copy is the test's
    // own and is freed below.
    SDL_Surface* shown =
        SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(window->getWindow()), SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(shown, nullptr);
    // The last step paints only a small part, so a full match also shows that the window kept what
    // was painted before.
    EXPECT_EQ(differingPixels(shown, _reference.frames.back()), 0);
    SDL_FreeSurface(shown);
}

}  // namespace
