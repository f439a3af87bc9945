#pragma once

// The server deals, prices and rewards from the shared facts of data/, read by the shared data library.
#include "libs/GameData/Catalogue.h"

namespace server {
using gamedata::ArenaReward;
using gamedata::CardKind;
using gamedata::Catalogue;
using gamedata::EnhanceRow;
using gamedata::kAttack;
using gamedata::kDefense;
using gamedata::kIntelligence;
using gamedata::kSpeed;
using gamedata::kStatCount;
using gamedata::kStrength;
using gamedata::MissionInfo;
using gamedata::PotionProduct;
using gamedata::Stat;
using gamedata::StoreProduct;
}  // namespace server
