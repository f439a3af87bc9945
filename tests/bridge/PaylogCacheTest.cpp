#include <gtest/gtest.h>

#include "bridge/HostBackend.h"
#include "bridge/PaylogCache.h"
#include "bridge/VrkLibController.h"

TEST(PaylogCache, ListOperations) {
    struct Case {
        const char* list;
        const char* removed;
        const char* expected;
    };
    const Case cases[] = {
        {"a;amp;b,c,", "a&b", "c,"},
        {"a;amp;b,c,", "zzz", "a;amp;b,c,"},
        {"abc,c,", "c", "abc,"},  // the tail of another receipt is not an entry
        {"c,c,d,", "c", "d,"},    // every copy goes
        {"", "c", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaylogCache::remove(c.list, c.removed), c.expected) << c.list << " - " << c.removed;
    }
    EXPECT_EQ(PaylogCache::append(PaylogCache::append("", "a&b"), "c"), "a;amp;b,c,");
    EXPECT_EQ(PaylogCache::receipts("a;amp;b,c,tail"), (std::vector<std::string>{"a&b", "c"}));
}

TEST(VrkLibController, PlatformFollowsTheBundleIdentifierWithoutAHost) {
    VrkLibController::setBackend(nullptr);
    EXPECT_EQ(VrkLibController::getDeviceID(), "");
    EXPECT_EQ(VrkLibController::getPlatform(), "amazon");
}
