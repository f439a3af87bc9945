#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fixed plan autoplay plays: script runner commands from the first start through every scene, grouped
// in named steps ("## Step name" lines), on the embedded server with this seed and this config.
namespace autoplay {

constexpr uint64_t kSeed = 7;
// The heading that opens a named step of the plan.
constexpr const char* kStepHeading = "## ";

std::vector<std::string> planLines();
// The embedded server's config file text for the plan: the testers' starting profile and promoted games.
std::string serverConfig();

}  // namespace autoplay
