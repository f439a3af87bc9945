#include <cstdio>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/DesktopApp.h"

int main(int argc, char** argv) {
    ParsedOptions parsed = parseAppOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "orvanta: %s\n%s", parsed.error.c_str(), AppOptions::usage().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::printf("%s", AppOptions::usage().c_str());
        return 0;
    }
    return DesktopApp(*parsed.options).run();
}
