#pragma once

#include "Classes/CommonUtil.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Touch;
class Event;
class EventListenerTouchOneByOne;
}  // namespace engine

// The base of every modal view (popups, the loading indicator, the shop, the settings): a picture-less
// sprite of the design size that swallows every touch landing on it, so nothing behind it reacts.
class CommonView : public engine::Sprite {
public:
    static CommonView* create();
    bool init() override;

    const CommonUtil& getCommonUtil() const { return _commonUtil; }

    void onEnter() override;
    void onExit() override;

protected:
    CommonView() = default;
    ~CommonView() override;

    CommonUtil _commonUtil;

private:
    void removeListener();

    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
};
