/*
 * Declares the particle emitter node and the quad version that its factories create. Setters
 * change the emitter's settings, which are mostly read when a particle is born, so living
 * particles keep the values they were given. Gravity, mode, position type, blending and texture
 * are the exceptions: they are read on each step or draw and affect living particles too. Births
 * need a particle limit above 0 and a positive emission rate, and they happen in update(), which
 * runs while the node is on stage.
 */
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;
struct PlistValue;

// Emits particles that live, move, change colour and size, and die. Gravity emitters push particles
// along a direction with acceleration; radius emitters turn them around the source. Time runs through
// update(), scheduled while the system is on stage.
class ParticleSystem : public Node {
public:
    // Decides which of the mode-specific fields of Particle are filled at birth and used on each
    // step.
    enum class Mode { GRAVITY, RADIUS };
    // FREE particles stay where they were emitted in the world; RELATIVE and GROUPED ones move with the node.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    // Compared for exact equality, so other negative durations are not endless: they end on the
    // first update that emits.
    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;

    struct Particle {
        Vec2 pos;       // from the emitter's start position (FREE: the world position it had at emission)
        Vec2 startPos;  // FREE: the world position of the node's origin at emission
        // Like the other delta fields, deltaColor is the change per second, fixed at birth.
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        // Seconds left; update() removes the particle once this is 0 or less.
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    // Both factories return an autoreleased object, or null on failure; a caller that keeps it
    // outside the scene graph has to retain it.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const PlistValue& dictionary, const std::string& dirname);
    bool initWithTotalParticles(int numberOfParticles);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

    // Ends births and lets the living particles fade out, while resetSystem() drops them and
    // starts over.
    void stopSystem();
    void resetSystem();
    bool isActive() const { return _active; }
    // Also true with a limit of 0, which blocks every birth.
    bool isFull() const { return static_cast<int>(_particles.size()) >= _totalParticles; }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    // Refers to the live list: the next update() may reorder, remove or reallocate its particles,
    // so don't keep references across frames.
    const std::vector<Particle>& getParticles() const { return _particles; }

    // Takes effect in update() once the system is inactive, its last particle is gone and it has a
    // parent. An endless system gets there only after stopSystem().
    void setAutoRemoveOnFinish(bool remove) { _autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return _autoRemoveOnFinish; }

    void setDuration(float duration) { _duration = duration; }
    float getDuration() const { return _duration; }
    // Births per second. Changing the limit or the life later does not recompute a rate that was
    // derived when the file was loaded.
    void setEmissionRate(float rate) { _emissionRate = rate; }
    float getEmissionRate() const { return _emissionRate; }
    void setTotalParticles(int total);
    int getTotalParticles() const { return _totalParticles; }
    void setLife(float life) { _life = life; }
    float getLife() const { return _life; }
    void setLifeVar(float var) { _lifeVar = var; }
    float getLifeVar() const { return _lifeVar; }
    void setAngle(float angle) { _angle = angle; }
    float getAngle() const { return _angle; }
    void setAngleVar(float var) { _angleVar = var; }
    float getAngleVar() const { return _angleVar; }
    // An offset from the node's origin, added to each new particle's position on top of the node's
    // own position.
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setPosVar(const Vec2& var) { _posVar = var; }
    const Vec2& getPosVar() const { return _posVar; }

    void setStartSize(float size) { _startSize = size; }
    float getStartSize() const { return _startSize; }
    void setStartSizeVar(float var) { _startSizeVar = var; }
    float getStartSizeVar() const { return _startSizeVar; }
    // START_SIZE_EQUAL_TO_END_SIZE keeps each particle at its birth size.
    void setEndSize(float size) { _endSize = size; }
    float getEndSize() const { return _endSize; }
    void setEndSizeVar(float var) { _endSizeVar = var; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColorVar(const Color4F& var) { _startColorVar = var; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColorVar(const Color4F& var) { _endColorVar = var; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    // Spins are in degrees, clockwise when positive.
    void setStartSpin(float spin) { _startSpin = spin; }
    void setStartSpinVar(float var) { _startSpinVar = var; }
    void setEndSpin(float spin) { _endSpin = spin; }
    void setEndSpinVar(float var) { _endSpinVar = var; }

    // Best set before the first birth: living particles have only their old mode's fields filled.
    // Switched to RADIUS, a gravity particle has radius 0 and jumps to the origin.
    void setEmitterMode(Mode mode) { _mode = mode; }
    Mode getEmitterMode() const { return _mode; }
    // draw() reads the type live but startPos is set at birth, so a change also displaces living
    // particles.
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }

    // Gravity mode.
    void setGravity(const Vec2& gravity) { _gravity = gravity; }
    const Vec2& getGravity() const { return _gravity; }
    void setSpeed(float speed) { _speed = speed; }
    float getSpeed() const { return _speed; }
    void setSpeedVar(float var) { _speedVar = var; }
    float getSpeedVar() const { return _speedVar; }
    void setRadialAccel(float accel) { _radialAccel = accel; }
    float getRadialAccel() const { return _radialAccel; }
    void setRadialAccelVar(float var) { _radialAccelVar = var; }
    void setTangentialAccel(float accel) { _tangentialAccel = accel; }
    float getTangentialAccel() const { return _tangentialAccel; }
    void setTangentialAccelVar(float var) { _tangentialAccelVar = var; }
    // Read in gravity mode only, at birth; the sprite does not turn along later when its path
    // bends.
    void setRotationIsDir(bool rotationIsDir) { _rotationIsDir = rotationIsDir; }

    // Radius mode.
    void setStartRadius(float radius) { _startRadius = radius; }
    float getStartRadius() const { return _startRadius; }
    void setStartRadiusVar(float var) { _startRadiusVar = var; }
    // START_RADIUS_EQUAL_TO_END_RADIUS makes each particle end at its own start radius, give or
    // take the end variance.
    void setEndRadius(float radius) { _endRadius = radius; }
    float getEndRadius() const { return _endRadius; }
    void setEndRadiusVar(float var) { _endRadiusVar = var; }
    // In degrees; initParticle() converts to radians.
    void setRotatePerSecond(float degrees) { _rotatePerSecond = degrees; }
    float getRotatePerSecond() const { return _rotatePerSecond; }
    void setRotatePerSecondVar(float var) { _rotatePerSecondVar = var; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture.get(); }
    void setBlendAdditive(bool additive) { _blendAdditive = additive; }
    bool isBlendAdditive() const { return _blendAdditive; }

protected:
    // The key tables hold pointers to protected members, which only a friend may form.
    friend struct ParticleFileKeys;
    ParticleSystem();
    ~ParticleSystem() override;

    void addParticle();
    void initParticle(Particle& particle);
    // Const because it changes the particle alone, never the emitter.
    void stepParticle(Particle& particle, float dt) const;
    // A random number in -1..1 from the system's own generator.
    float randomMinus1To1();

    // Never longer than _totalParticles, and in no fixed order, since removal swaps the last
    // particle in.
    std::vector<Particle> _particles;
    int _totalParticles = 0;
    bool _active = true;
    bool _autoRemoveOnFinish = false;
    // Seconds spent emitting; it advances only while the system is active with a positive rate.
    float _elapsed = 0;
    // Seconds saved up towards the next birth, carried from frame to frame so that the rate holds
    // at any frame length.
    float _emitCounter = 0;
    // The seed is fixed, so two systems with equal settings and equal time steps draw the same
    // sequence.
    std::minstd_rand _random{12345};

    float _duration = DURATION_INFINITY;
    float _emissionRate = 0;
    float _life = 0, _lifeVar = 0;
    float _angle = 0, _angleVar = 0;
    Vec2 _sourcePosition, _posVar;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    // The variances are spelled out as zero, alpha included, so that they do not depend on
    // Color4F's default.
    Color4F _startColor, _startColorVar{0, 0, 0, 0}, _endColor, _endColorVar{0, 0, 0, 0};
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    Mode _mode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;

    Vec2 _gravity;
    float _speed = 0, _speedVar = 0;
    float _radialAccel = 0, _radialAccelVar = 0, _tangentialAccel = 0, _tangentialAccelVar = 0;
    bool _rotationIsDir = false;
    float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0;
    float _rotatePerSecond = 0, _rotatePerSecondVar = 0;

    RefPtr<Texture2D> _texture;
    bool _blendAdditive = false;
    bool _yCoordFlipped = false;
};

// Particles drawn as textured quads; the class the game creates.
class ParticleSystemQuad : public ParticleSystem {
public:
    // Null, with a log line, when the file cannot be read.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

protected:
    // Protected, so that objects come from the create functions, which also initialise them.
    ParticleSystemQuad() = default;
};

}  // namespace engine
