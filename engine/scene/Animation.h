#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace engine {

class SpriteFrame;

// One picture of an animation and how many delay units it stays.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits);
    SpriteFrame* getSpriteFrame() const { return _spriteFrame.get(); }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float units) { _delayUnits = units; }
    AnimationFrame* clone() const;

private:
    AnimationFrame();
    ~AnimationFrame() override;
    RefPtr<SpriteFrame> _spriteFrame;
    float _delayUnits = 1;
};

// Pictures shown one after another; each lasts its delay units times the delay per unit.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // False, with a log line, when the picture cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& filename);
    bool addSpriteFrameWithFileName(const std::string& filename) { return addSpriteFrameWithFile(filename); }

    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<AnimationFrame*>& frames);
    float getTotalDelayUnits() const;
    void setDelayPerUnit(float delay) { _delayPerUnit = delay; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    // One loop's length times the loops.
    float getDuration() const;
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setLoops(unsigned int loops) { _loops = loops; }
    unsigned int getLoops() const { return _loops; }

    Animation* clone() const;

private:
    Animation() = default;

    Vector<AnimationFrame*> _frames;
    float _delayPerUnit = 0;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 1;
};

}  // namespace engine
