#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Turns a node in depth as if the camera orbited it, in 2D: the node is squeezed along the axis given by
// angleX (0: horizontally, 90: vertically) by the cosine of angleZ, so 0 is face on, 90 edge on and 180
// mirrored (its back). Angles are in degrees. Radii only matter for a perspective camera and are kept for
// the familiar signature. A flip is two of them: 0 -> 90, swap the picture, 270 -> 360; the second one knows
// the node's own scale although the first left it squeezed flat.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ,
                               float deltaAngleZ, float angleX, float deltaAngleX);

    OrbitCamera* clone() const override;
    OrbitCamera* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    OrbitCamera() = default;

    float _radius = 1, _deltaRadius = 0;
    float _angleZ = 0, _deltaAngleZ = 0;
    float _angleX = 0, _deltaAngleX = 0;
    float _baseScaleX = 1, _baseScaleY = 1;
};

}  // namespace engine
