#pragma once

#include <string>

#include "Classes/Protocol/DragonPacket.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/SceneHarness.h"

// The shared sheets and every card-picture sheet of the stand-in pack, loaded once per test.
inline bool loadCardSheets() {
    bool all = SceneHarness::loadCommonSheets();
    auto* cache = engine::SpriteFrameCache::getInstance();
    if (!cache->isSpriteFramesWithFileLoaded("e_com.plist"))
        all = cache->addSpriteFramesWithFile("e_com.plist") && all;
    for (int i = 1; i <= 7; ++i) {
        std::string sheet = "dragon_" + std::to_string(i) + ".plist";
        if (!cache->isSpriteFramesWithFileLoaded(sheet)) all = cache->addSpriteFramesWithFile(sheet) && all;
    }
    for (int i = 1; i <= 4; ++i) {
        std::string sheet = "dragon_thumb" + std::to_string(i) + ".plist";
        if (!cache->isSpriteFramesWithFileLoaded(sheet)) all = cache->addSpriteFramesWithFile(sheet) && all;
    }
    return all;
}

// A card of a kind the catalogue deals (1030 "family" 103), with the fields the pictures read.
inline DragonPacket* makeCard(int dragonId = 1032, int level = 5, int startRank = 2) {
    DragonPacket* card = DragonPacket::create();
    card->id = 1;
    card->dragon_id = dragonId;
    card->name = "Tester Drake";
    card->level = level;
    card->start_rank = startRank;
    card->star_count = 1;
    card->total_star_count = 3;
    card->skill_type = 2;
    card->enhance_count = 3;
    card->enhance_ratio = 1.25;
    card->max_level = 30;
    return card;
}
