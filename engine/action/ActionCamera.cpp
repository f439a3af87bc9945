/*
 * Imitates a turn in depth by scaling a node with the cosine of its turning angle along a chosen
 * axis. A static map shared by the orbits remembers, for each squeezed node, the scale last
 * applied and the scale beneath it. startWithTarget() reads the map to recover the true scale, and
 * update() rewrites the entry or drops it once the node is face on.
 */
#include "engine/action/ActionCamera.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// The scale an orbit left on a node, and the node's own scale under it.
struct Squeeze {
    float appliedX, appliedY;
    float baseX, baseY;
};

std::unordered_map<const Node*, Squeeze>& squeezedNodes() {
    static std::unordered_map<const Node*, Squeeze> nodes;
    return nodes;
}

// Exact on the quarter turns, so face-on and edge-on land on 1, 0 and -1.
float cosDegrees(float degrees) {
    float angle = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -90 arrives here as -90 and becomes 270.
    if (angle < 0) angle += 360;
    if (angle == 0) return 1;
    if (angle == 90 || angle == 270) return 0;
    if (angle == 180) return -1;
    return std::cos(angle * std::numbers::pi_v<float> / 180);
}

float lerp(float from, float to, float time) {
    // Returns the end itself, since the sum may round; an orbit ending at 360 must hit it exactly
    // to count as face on.
    return time == 1.0f ? to : from + (to - from) * time;
}

}  // namespace

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ,
                                 float deltaAngleZ, float angleX, float deltaAngleX) {
    OrbitCamera* orbit = new OrbitCamera();
    orbit->initWithDuration(duration);
    orbit->_radius = radius;
    orbit->_deltaRadius = deltaRadius;
    orbit->_angleZ = angleZ;
    orbit->_deltaAngleZ = deltaAngleZ;
    orbit->_angleX = angleX;
    orbit->_deltaAngleX = deltaAngleX;
    orbit->autorelease();
    return orbit;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

OrbitCamera* OrbitCamera::reverse() const {
    // Starts from the end values with negated deltas: angleZ 0 with delta 90 becomes 90 with delta
    // -90.
    return create(_duration, _radius + _deltaRadius, -_deltaRadius, _angleZ + _deltaAngleZ, -_deltaAngleZ,
                  _angleX + _deltaAngleX, -_deltaAngleX);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _baseScaleX = target->getScaleX();
    _baseScaleY = target->getScaleY();
    auto it = squeezedNodes().find(target);
    // The remembered base is used only while the node still has the exact scale an orbit gave it;
    // if other code has rescaled it since, the present scale is the base.
    if (it != squeezedNodes().end() && it->second.appliedX == _baseScaleX &&
        it->second.appliedY == _baseScaleY) {
        _baseScaleX = it->second.baseX;
        _baseScaleY = it->second.baseY;
    }
}

void OrbitCamera::update(float time) {
    if (!_target) return;
    float facing = cosDegrees(lerp(_angleZ, _angleZ + _deltaAngleZ, time));
    float axis = lerp(_angleX, _angleX + _deltaAngleX, time);
    float alongX = cosDegrees(axis), alongY = cosDegrees(axis - 90);
    // With axis 0, alongX is 1 and alongY is 0, so facing 0.5 halves the width and keeps the
    // height. With axis 45 both squares are 0.5, so edge on leaves about half of each.
    float squeezeX = 1 - (1 - facing) * alongX * alongX;
    float squeezeY = 1 - (1 - facing) * alongY * alongY;
    float scaleX = _baseScaleX * squeezeX, scaleY = _baseScaleY * squeezeY;
    _target->setScaleX(scaleX);
    _target->setScaleY(scaleY);
    if (squeezeX == 1 && squeezeY == 1) {
        squeezedNodes().erase(_target);
    } else {
        squeezedNodes()[_target] = {scaleX, scaleY, _baseScaleX, _baseScaleY};
    }
}

}  // namespace engine
