#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of a node tree that the director runs; as large as the window.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene();
};

}  // namespace engine
