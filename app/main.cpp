#include <cstdio>

#include "engine/base/Log.h"

int main() {
    engine::log("Orvanta");
    return 0;
}
