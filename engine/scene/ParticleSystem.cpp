/*
 * Runs particle emitters from birth to drawing. Settings come from a plist dictionary or from
 * setters; update() turns elapsed time into births, ages the living particles and drops the dead,
 * and draw() hands the renderer one quad for each particle with a size above zero. At birth
 * initParticle() rolls start and end values and stores the change per second, so stepParticle()
 * mostly adds delta times dt. Birth, stop and reset share _particles, _active and the clocks
 * _elapsed and _emitCounter. With the particle limit at 0 nothing is born, so an init call or
 * setTotalParticles() has to come first.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
float radians(float degrees) {
    return degrees * kPi / 180.0f;
}
float degrees(float radians) {
    return radians * 180.0f / kPi;
}

// Plain numbers of a particle file and where they go.
struct NumberKey {
    const char* key;
    float ParticleSystem::*member;
};

struct ColorKey {
    // A channel name is appended to form the full key: startColor leads to startColorRed,
    // startColorGreen, startColorBlue and startColorAlpha.
    const char* prefix;
    Color4F ParticleSystem::*member;
};

float clampUnit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Keeps the trailing slash so that a file name can be appended directly: "effects/fire.plist"
// gives "effects/", while a bare "fire.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// GL_ONE as destination factor: the file asks for additive blending.
constexpr int kGlOne = 1;

}  // namespace

// The tables need the members, which are protected; they live in a helper the class befriends by nesting.
struct ParticleFileKeys {
    // Built on the first call and shared by all systems. Another plain float setting needs just
    // one more row.
    static const std::vector<NumberKey>& numbers() {
        static const std::vector<NumberKey> table = {
            {"duration", &ParticleSystem::_duration},
            {"particleLifespan", &ParticleSystem::_life},
            {"particleLifespanVariance", &ParticleSystem::_lifeVar},
            {"angle", &ParticleSystem::_angle},
            {"angleVariance", &ParticleSystem::_angleVar},
            {"startParticleSize", &ParticleSystem::_startSize},
            {"startParticleSizeVariance", &ParticleSystem::_startSizeVar},
            {"finishParticleSize", &ParticleSystem::_endSize},
            {"finishParticleSizeVariance", &ParticleSystem::_endSizeVar},
            {"rotationStart", &ParticleSystem::_startSpin},
            {"rotationStartVariance", &ParticleSystem::_startSpinVar},
            {"rotationEnd", &ParticleSystem::_endSpin},
            {"rotationEndVariance", &ParticleSystem::_endSpinVar},
            {"speed", &ParticleSystem::_speed},
            {"speedVariance", &ParticleSystem::_speedVar},
            {"radialAcceleration", &ParticleSystem::_radialAccel},
            {"radialAccelVariance", &ParticleSystem::_radialAccelVar},
            {"tangentialAcceleration", &ParticleSystem::_tangentialAccel},
            {"tangentialAccelVariance", &ParticleSystem::_tangentialAccelVar},
            {"maxRadius", &ParticleSystem::_startRadius},
            {"maxRadiusVariance", &ParticleSystem::_startRadiusVar},
            {"minRadius", &ParticleSystem::_endRadius},
            {"minRadiusVariance", &ParticleSystem::_endRadiusVar},
            {"rotatePerSecond", &ParticleSystem::_rotatePerSecond},
            {"rotatePerSecondVariance", &ParticleSystem::_rotatePerSecondVar},
        };
        return table;
    }
    static const std::vector<ColorKey>& colors() {
        static const std::vector<ColorKey> table = {
            {"startColor", &ParticleSystem::_startColor},
            {"startColorVariance", &ParticleSystem::_startColorVar},
            {"finishColor", &ParticleSystem::_endColor},
            {"finishColorVariance", &ParticleSystem::_endColorVar},
        };
        return table;
    }
};

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return ParticleSystemQuad::create(plistFile);
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return ParticleSystemQuad::createWithTotalParticles(numberOfParticles);
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (!Node::init()) return false;
    // A negative count becomes 0, which leaves a system that is full from the start and emits
    // nothing.
    setTotalParticles(numberOfParticles);
    _active = true;
    _positionType = PositionType::FREE;
    _mode = Mode::GRAVITY;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    // An unresolved name gives a default PlistValue, so it goes through the same type check as a
    // file that was read.
    PlistValue dictionary = full.empty() ? PlistValue() : readPlistFile(full);
    if (dictionary.type != PlistValue::Type::kDict) {
        log("ParticleSystem: cannot read %s", plistFile.c_str());
        return false;
    }
    return initWithDictionary(dictionary, directoryOf(full));
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& dirname) {
    // Has to run before the rest, because it sets mode and position type to defaults that the
    // file's values then replace.
    if (!initWithTotalParticles(d["maxParticles"].asInt(0))) return false;
    // The fallback passed is 0, not the member's initial value; for _duration that differs from
    // DURATION_INFINITY.
    for (const NumberKey& entry : ParticleFileKeys::numbers()) this->*entry.member = d[entry.key].asFloat(0);
    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (const ColorKey& entry : ParticleFileKeys::colors()) {
        float channel[4];
        for (int i = 0; i < 4; ++i) channel[i] = d[std::string(entry.prefix) + kChannels[i]].asFloat(0);
        this->*entry.member = Color4F(channel[0], channel[1], channel[2], channel[3]);
    }
    // The file's source position moves the node itself; _sourcePosition, the offset inside the
    // node, is left alone.
    setPosition(d["sourcePositionx"].asFloat(0), d["sourcePositiony"].asFloat(0));
    _posVar = Vec2(d["sourcePositionVariancex"].asFloat(0), d["sourcePositionVariancey"].asFloat(0));
    _gravity = Vec2(d["gravityx"].asFloat(0), d["gravityy"].asFloat(0));
    // Only 1 selects radius mode; every other number means gravity.
    _mode = d["emitterType"].asInt(0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    int positionType = d["positionType"].asInt(0);
    _positionType = positionType == 1   ? PositionType::RELATIVE
                    : positionType == 2 ? PositionType::GROUPED
                                        : PositionType::FREE;
    _rotationIsDir = d["rotationIsDir"].asBool(false);
    _yCoordFlipped = d["yCoordFlipped"].asInt(0) == -1;
    _blendAdditive = d["blendFuncDestination"].asInt(0) == kGlOne;
    float rate = d["emissionRate"].asFloat(0);
    // Without a positive rate, births are spread so that the limit is reached in one mean
    // lifetime: 200 particles with a life of 4 s give 50 per second. A life of 0 gives rate 0,
    // which avoids the division and turns emission off.
    _emissionRate = rate > 0 ? rate : (_life > 0 ? static_cast<float>(_totalParticles) / _life : 0);

    std::string textureName = d["textureFileName"].asString();
    if (!textureName.empty()) {
        std::string beside = dirname + textureName;
        // A texture in the plist's own directory wins; otherwise the bare name goes to the cache.
        bool nextToFile = !dirname.empty() && FileUtils::getInstance()->isFileExist(beside);
        setTexture(TextureCache::getInstance()->addImage(nextToFile ? beside : textureName));
    }
    return true;
}

// More than any effect needs; a file asking for more would stall a frame emitting them.
constexpr int kMaxTotalParticles = 100000;

void ParticleSystem::setTotalParticles(int total) {
    _totalParticles = std::clamp(total, 0, kMaxTotalParticles);
    // Lowering the limit cuts living particles off the end at once, which keeps the size within
    // _totalParticles.
    if (static_cast<int>(_particles.size()) > _totalParticles)
        _particles.resize(static_cast<size_t>(_totalParticles));
    // Room grows as particles are born; a file asking for millions costs nothing until they exist.
    _particles.reserve(static_cast<size_t>(std::min(_totalParticles, 4096)));
}

void ParticleSystem::setTexture(Texture2D* texture) {
    _texture = texture;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    // Time stands still for the particles while the node is off stage: they stay in _particles and
    // go on after the next onEnter().
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::stopSystem() {
    // Only births end here; living particles are still stepped and drawn until their time runs
    // out.
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    // Living particles vanish at once. The random generator is not reseeded, so it goes on with
    // its sequence instead of repeating the last run.
    _particles.clear();
}

// Scales a variance around its base value: an angle of 90 with variance 10 lands between 80 and
// 100. Each call advances _random, so adding or moving a call changes the values of all later
// draws.
float ParticleSystem::randomMinus1To1() {
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    return spread(_random);
}

void ParticleSystem::addParticle() {
    if (isFull()) return;
    _particles.emplace_back();
    initParticle(_particles.back());
}

void ParticleSystem::initParticle(Particle& p) {
    p.timeToLive = std::max(0.0f, _life + _lifeVar * randomMinus1To1());
    // Keeps the divisions below finite when the lifetime came out as 0; such a particle is removed
    // by the same update() that created it.
    float life = std::max(p.timeToLive, 1e-6f);
    p.pos = Vec2(_sourcePosition.x + _posVar.x * randomMinus1To1(),
                 _sourcePosition.y + _posVar.y * randomMinus1To1());

    // Each channel draws in its own statement, which fixes the order r, g, b, a; the language
    // leaves the order of constructor arguments open.
    auto varied = [&](const Color4F& base, const Color4F& var) {
        float r = clampUnit(base.r + var.r * randomMinus1To1());
        float g = clampUnit(base.g + var.g * randomMinus1To1());
        float b = clampUnit(base.b + var.b * randomMinus1To1());
        float a = clampUnit(base.a + var.a * randomMinus1To1());
        return Color4F(r, g, b, a);
    };
    Color4F start = varied(_startColor, _startColorVar);
    Color4F end = varied(_endColor, _endColorVar);
    p.color = start;
    // Change per second: red going from 1 to 0 over 2 s gives -0.5.
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);

    float startSize = std::max(0.0f, _startSize + _startSizeVar * randomMinus1To1());
    p.size = startSize;
    // The marker means this particle keeps the size it was born with, variance included, and
    // _endSizeVar is ignored.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, _endSize + _endSizeVar * randomMinus1To1());
        p.deltaSize = (endSize - startSize) / life;
    }

    float startSpin = _startSpin + _startSpinVar * randomMinus1To1();
    float endSpin = _endSpin + _endSpinVar * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    // draw() reads startPos only for FREE particles, which must remember where the node was when
    // they were born.
    p.startPos = _positionType == PositionType::FREE ? convertToWorldSpace(Vec2::ZERO) : _position;

    // Counter-clockwise from the x axis: 90 degrees gives a direction of (0, speed).
    float angle = radians(_angle + _angleVar * randomMinus1To1());
    if (_mode == Mode::GRAVITY) {
        float speed = _speed + _speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = _radialAccel + _radialAccelVar * randomMinus1To1();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * randomMinus1To1();
        // Replaces the start spin. The minus matches draw(), which negates rotation again: a
        // particle flying straight up gets -90 and is drawn turned 90 degrees counter-clockwise.
        // deltaRotation still applies on top.
        if (_rotationIsDir) p.rotation = -degrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        float startRadius = _startRadius + _startRadiusVar * randomMinus1To1();
        // With the marker set, the end radius starts from this particle's own varied start radius;
        // the end variance is still added after that.
        float endRadius = _endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? startRadius : _endRadius;
        endRadius += _endRadiusVar * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // Holds radians per second despite the field's name, because stepParticle() adds it
        // straight to the angle in radians.
        p.degreesPerSecond = radians(_rotatePerSecond + _rotatePerSecondVar * randomMinus1To1());
    }
}

void ParticleSystem::stepParticle(Particle& p, float dt) const {
    if (_mode == Mode::GRAVITY) {
        Vec2 radial;
        float length = p.pos.length();
        // A particle exactly at the origin has no outward direction; skipping the division leaves
        // radial and tangential acceleration without effect there, and gravity alone acts.
        if (length > 0) radial = p.pos / length;
        // The outward direction turned by 90 degrees counter-clockwise: (1, 0) becomes (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _gravity;
        // Velocity changes first and the move uses the new one: with gravity (0, -100), velocity
        // (0, 50) and dt 0.1, the velocity becomes (0, 40) and the particle rises by 4.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The position is rebuilt from angle and radius, so the one set at birth has no influence
        // in this mode. The minus signs put angle 0 with radius 10 at (-10, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    // A shrinking particle stops at 0, where draw() skips it, instead of turning inside out.
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    // A rate of 0 or less skips the whole block, so _elapsed stands still too.
    if (_active && _emissionRate > 0) {
        float rate = 1.0f / _emissionRate;
        // No time is saved up while the system is full; otherwise a burst would follow as soon as
        // places came free.
        if (!isFull()) _emitCounter += dt;
        // Spends the saved time in steps of one birth interval. At 50 per second the interval is
        // 0.02 s, so a dt of 0.05 gives two births and carries 0.01 s over.
        while (!isFull() && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }
    // Particles born above are aged by the full dt in this same pass.
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            stepParticle(p, dt);
            ++i;
        } else {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put, because the particle moved in has not been stepped yet.
            p = _particles.back();
            _particles.pop_back();
        }
    }
    if (!_active && _particles.empty() && _autoRemoveOnFinish && getParent()) {
        unscheduleUpdate();
        // Stay alive until the frame ends: the scheduler is still inside this call.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer || _particles.empty()) return;
    uint8_t opacity = getDisplayedOpacity();
    const Color3B& tint = getDisplayedColor();
    QuadCommand quad;
    quad.node = this;
    quad.texture = _texture.get();
    quad.blend = _blendAdditive ? QuadCommand::Blend::kAdditive : QuadCommand::Blend::kAlpha;
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Vec2 corner[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // Applies the node's rotation and scale without its translation, since the centre already
    // carries the position.
    auto linear = [&](const Vec2& v) {
        return Vec2(transform.a * v.x + transform.c * v.y, transform.b * v.x + transform.d * v.y);
    };
    for (const Particle& p : _particles) {
        if (p.size <= 0) continue;
        // A FREE centre is already in world space, so moving the node does not drag it along; the
        // others follow the node's current transform.
        Vec2 centre = _positionType == PositionType::FREE ? p.startPos + p.pos : transform.apply(p.pos);
        // Positive rotation is clockwise on screen, while the formula below turns
        // counter-clockwise.
        float turn = -radians(p.rotation);
        float cs = std::cos(turn), sn = std::sin(turn);
        for (int i = 0; i < 4; ++i) {
            Vec2 offset = corner[i] * p.size;
            Vec2 turned(offset.x * cs - offset.y * sn, offset.x * sn + offset.y * cs);
            quad.vertices[i] = {centre + linear(turned), uv[i]};
        }
        auto channel = [](float value, uint8_t scale) {
            // Stepping can push a colour outside 0..1, so it is clamped before scaling: 0.5 with a
            // tint of 255 gives 128.
            return static_cast<uint8_t>(std::lround(clampUnit(value) * static_cast<float>(scale)));
        };
        quad.color = Color4B(channel(p.color.r, tint.r), channel(p.color.g, tint.g),
                             channel(p.color.b, tint.b), channel(p.color.a, opacity));
        renderer->drawQuad(quad);
    }
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    // Deleting is right here because the object has not been handed to autorelease yet; a null
    // pointer from the failed allocation is harmless to delete.
    if (!system || !system->initWithFile(plistFile)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::create() {
    return createWithTotalParticles(0);
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (!system || !system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

}  // namespace engine
