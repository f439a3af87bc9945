/*
 * Answers both requests with the interface's own failure values, an empty optional and false,
 * without touching the system, so callers need no special case for running without a display.
 */
#include "engine/platform/headless/HeadlessPlatformServices.h"

#include "engine/platform/PlatformServices.h"

namespace engine {

namespace {

class HeadlessPlatformServices : public PlatformServices {
public:
    std::optional<size_t> showMessageBox(const std::string&, const std::string&,
                                         const std::vector<std::string>&) override {
        return std::nullopt;
    }
    bool openUrl(const std::string&) override { return false; }
};

}  // namespace

std::unique_ptr<PlatformServices> createHeadlessPlatformServices() {
    return std::make_unique<HeadlessPlatformServices>();
}

}  // namespace engine
