#pragma once

// The server reads its config with the same lenient JSON helpers as the shared data files.
#include "libs/GameData/JsonRead.h"

namespace server {
namespace json = gamedata::json;
}  // namespace server
