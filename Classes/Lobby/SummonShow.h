#pragma once

#include <functional>

#include "engine/base/Vector.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class CommonLayer;
class CommonView;
class DragonPacket;

// What differs between the screens that show a summon.
struct SummonStyle {
    float firstCardSeconds = 6.9f;     // from the start of the animation to the first popup
    float endSeconds = 0.3f;           // from the last OK to the music and the end step
    const char* wooshSound = nullptr;  // played 5 s in when set (the reveal's own timeline)
    bool closeViewAtFirstCard = true;  // else the view stays under the popups until the end step
    int shadeZ = 0;                    // the dark layer on the view
    int popupZ = 1;
    int popupTag = -1;
};

// The summon animation and the popups of the cards it brings: the lobby's first and event summons, and
// the summon scene. Keep one as a member of the scene layer (its actions call back into it);
// `_show.play(view, cards, onEnd)` animates on the full-screen view, shows card 0 at 6.9 s on the layer,
// each OK the next, and 0.3 s after the last OK resumes the music and runs onEnd.
class SummonShow {
public:
    using Style = SummonStyle;

    explicit SummonShow(CommonLayer* layer, Style style = {});

    // The whole show: a dark layer on the view, the animation, then the cards one popup at a time.
    void play(CommonView* view, const engine::Vector<DragonPacket*>& cards, std::function<void()> onEnd);
    // The animation alone, on the view; it takes itself away at its end (6.9 s).
    void animate(CommonView* view);
    // The popup of card `index`; past the last card, the end step.
    void showCard(int index);

    const engine::Vector<DragonPacket*>& getCards() const { return _cards; }

private:
    void finish();

    CommonLayer* _layer;
    Style _style;
    engine::Vector<DragonPacket*> _cards;
    std::function<void()> _onEnd;
};
