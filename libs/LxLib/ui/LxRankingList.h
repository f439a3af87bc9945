#pragma once

#include "engine/scene/Node.h"

// The moving content of a scroll view; its children are the rows, in the order they were added.
class LxRankingList : public engine::Node {
public:
    static LxRankingList* create(const engine::Size& size);

protected:
    LxRankingList() = default;
};
