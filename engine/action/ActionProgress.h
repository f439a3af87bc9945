#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Moves a ProgressTimer's percentage from where it stands to a value.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressTo() = default;

    float _to = 0;
    float _from = 0;
};

// Moves a ProgressTimer's percentage from one value to another.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void update(float time) override;

protected:
    ProgressFromTo() = default;

    float _to = 0;
    float _from = 0;
};

}  // namespace engine
