#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A window-sized node that scenes put their content in; positioned by its bottom-left corner.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer();
};

}  // namespace engine
