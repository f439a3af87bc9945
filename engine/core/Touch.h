#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// One finger (or the mouse) from began to ended; locations are world points.
class Touch : public Ref {
public:
    Touch() = default;

    int getID() const { return _id; }
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _prevPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    Vec2 getDelta() const { return _point - _prevPoint; }

    // A new touch starts where it is first seen; later calls move it.
    void setTouchInfo(int id, const Vec2& location);

private:
    int _id = 0;
    bool _started = false;
    Vec2 _point, _prevPoint, _startPoint;
};

}  // namespace engine
