/*
 * Keeps a touch's start, previous and current points, so the first delta is zero.
 */
#include "engine/core/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& location) {
    _id = id;
    if (!_started) {
        _startPoint = _prevPoint = _point = location;
        _started = true;
        return;
    }
    _prevPoint = _point;
    _point = location;
}

}  // namespace engine
