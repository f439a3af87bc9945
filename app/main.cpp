#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/DesktopApp.h"

int main(int argc, char** argv) {
    // Pictures come and go as scenes change, most of them several megabytes. A fixed threshold keeps every
    // block that large in a mapping of its own, handed back to the system when freed; glibc would otherwise
    // raise the threshold after the first such free and serve later pictures from a heap that keeps the
    // memory. Below it stay the buffers SDL's software renderer makes every frame (about 1.2 MB).
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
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
