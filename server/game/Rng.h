#pragma once

#include <cstdint>

namespace server {

// Small deterministic generator (splitmix64): the same seed gives the same outcomes on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    // A stream of its own for one player's n-th random request, independent of other players' requests.
    static Rng forRequest(uint64_t serverSeed, int userId, int64_t counter) {
        Rng mix(serverSeed ^ (static_cast<uint64_t>(userId) * 0x9E3779B97F4A7C15ULL));
        uint64_t a = mix.next();
        return Rng(a ^ (static_cast<uint64_t>(counter) * 0xBF58476D1CE4E5B9ULL));
    }

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi]; lo when hi < lo.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int>(next() % span);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }

private:
    uint64_t state_;
};

}  // namespace server
