/*
 * Compares the random-stream counter stored for each player with the number of draws their walk
 * counted, and returns how many differ.
 */
#include "bench/server/StoredDraws.h"

#include <cstdio>
#include <map>

#include "server/db/Database.h"
#include "server/db/Storage.h"

long lostUpdates(const server::StorageOptions& options, const std::vector<int>& users,
                 const std::vector<WalkTally>& tallies) {
    std::string error;
    std::unique_ptr<server::Storage> storage = server::openStorage(options, &error);
    if (!storage) {
        std::fprintf(stderr, "cannot read the stored counters: %s\n", error.c_str());
        return -1;
    }
    std::map<int, long> expected;
    // Added up rather than assigned, so a user listed twice is expected to have the draws of both
    // tallies.
    for (size_t i = 0; i < users.size() && i < tallies.size(); ++i) expected[users[i]] += tallies[i].draws;
    for (auto& [user, draws] : expected) ++draws;  // the first cards
    long lost = 0;
    storage->transact(
        [&](server::Database& db) {
            // Reset inside the callback, so running it again would not count the same players
            // twice.
            lost = 0;
            for (const auto& [user, draws] : expected) {
                server::Statement q(db, "SELECT rng_counter FROM users WHERE id = ?");
                q.bind(1, user);
                // A missing row becomes -1, which never matches, since every expected count is at
                // least 1.
                long stored = q.step() ? static_cast<long>(q.int64At(0)) : -1;
                if (stored != draws) {
                    // Every mismatch is counted, but only the first three are printed.
                    if (lost++ < 3)
                        std::fprintf(stderr, "player %d: stored %ld draws, answered %ld\n", user, stored,
                                     draws);
                }
            }
            return false;
        },
        &error);
    return lost;
}
