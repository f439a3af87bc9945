#pragma once

#include <vector>

#include "bench/server/MissionWalk.h"
#include "server/db/StorageOptions.h"

// Players whose stored random-stream counter differs from what their answers drew: the first cards draw
// once, then every start and step that was answered. -1 when the database cannot be read.
long lostUpdates(const server::StorageOptions& storage, const std::vector<int>& users,
                 const std::vector<WalkTally>& tallies);
