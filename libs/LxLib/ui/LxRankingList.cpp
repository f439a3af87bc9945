#include "libs/LxLib/ui/LxRankingList.h"

LxRankingList* LxRankingList::create(const engine::Size& size) {
    auto* list = new LxRankingList();
    if (!list->init()) {
        delete list;
        return nullptr;
    }
    list->setAnchorPoint(engine::Vec2::ZERO);
    list->setPosition(engine::Vec2::ZERO);
    list->setContentSize(size);
    list->autorelease();
    return list;
}
