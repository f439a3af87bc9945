#pragma once

#include <chrono>
#include <string>
#include <vector>

// A player walking missions as the game does, as fast as the server answers, over one kept connection:
// start the first mission, step until it is cleared or a battle is lost, finish it, start again; an
// energy potion when the bar is empty. Counts what a load run needs.
struct WalkTally {
    std::vector<double> stepMillis;  // the answer time of every answered step
    long steps = 0;                  // steps answered with status 0
    long draws = 0;                  // answers that drew from the player's random stream (starts and steps)
    long errors = 0;                 // transfers that failed, and answers that were not status 0
    std::string firstError;
};

// Lays out a player for a walker through the server's own endpoints: logged in, named, first cards dealt.
// Returns the user id, 0 on failure.
int makeWalker(const std::string& gameServerBase, const std::string& deviceId, const std::string& name);

void walkMissions(const std::string& gameServerBase, int userId, std::chrono::steady_clock::time_point end,
                  WalkTally& tally);

// A config file text whose new players start at level 12 with energy potions for any run.
std::string walkerConfig();

struct WalkSummary {
    double stepsPerSecond = 0;
    double p99Millis = 0;
    long steps = 0;
    long errors = 0;
    std::string firstError;
};
WalkSummary summarize(const std::vector<WalkTally>& tallies, double seconds);
