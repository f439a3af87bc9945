// The event picture cache, the names files get from URLs, the badge-count report and the server URLs.
#include <atomic>
#include <string>

#include "Classes/Settings/SharedDownloads.h"
#include "tests/shop/ShopStage.h"

namespace {

// Cached event pictures are checked as files on disk, in the writable folder that the stage makes
// for each test.
class SharedDownloadsTest : public ShopStage {
protected:
    // The place where cachePath must put a name for kEventFolder.
    std::filesystem::path eventFile(const std::string& name) const { return writable / "images" / name; }
};

}  // namespace

TEST_F(SharedDownloadsTest, TheCachedFileIsNamedByTheLastPartOfItsUrl) {
    // The name is what follows the last slash, or the whole text when there is none. An empty
    // part, "." and ".." would point at a folder instead of a file, so they give no name.
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://cdn.test/events/e1.png", "e1.png"},
        {"http://cdn.test/a/b/c/banner_2.jpg", "banner_2.jpg"},
        {"plain.png", "plain.png"},
        {"http://cdn.test/events/", ""},
        {"http://cdn.test/events/.", ""},
        {"http://cdn.test/events/..", ""},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, SharedDownloads::cacheFileName(c.url)) << c.url;
        const std::string path = SharedDownloads::cachePath(SharedDownloads::kEventFolder, c.url);
        // *c.name is the first character, which is zero for "". Without a name the path must be
        // empty too, not the path of the folder itself.
        EXPECT_EQ(*c.name ? (writable / "images" / c.name).string() : "", path) << c.url;
    }
}

TEST_F(SharedDownloadsTest, AnEventPictureIsDownloadedOnceAndThenTakenFromTheCache) {
    const std::string picture = packPicture("c_cash.png");
    ASSERT_FALSE(picture.empty());
    server.on("events/e1.png", [&](const StubRequest&) { return StubReply{200, picture}; });
    const std::string address = url("/events/e1.png");

    // This form returns only when the download is over, so the request count and the file can be
    // checked without waiting.
    EXPECT_TRUE(SharedDownloads::loadEventImage(address));
    EXPECT_EQ(1u, server.count("events/e1.png"));
    EXPECT_EQ(picture, fileText(eventFile("e1.png")));

    EXPECT_TRUE(SharedDownloads::loadEventImage(address));
    EXPECT_EQ(1u, server.count("events/e1.png"));

    // The same picture under another folder of the server is the same cached file.
    EXPECT_TRUE(SharedDownloads::loadEventImage(url("/mirror/e1.png")));
    // The cache looks at the file name alone, so two different pictures with the same last part
    // would share one file. No handler exists for mirror/e1.png, so asking for it would also have
    // failed.
    EXPECT_EQ(0u, server.count("mirror/e1.png"));
}

TEST_F(SharedDownloadsTest, AFailedOrRefusedDownloadLeavesNoFile) {
    // The 404 comes with a body, which must not be saved as a picture; the 200 comes without one
    // and counts as a failure too.
    server.replyStatus("events/missing.png", 404, "not here");
    server.replyStatus("events/empty.png", 200, "");
    // requests tells the two kinds of failure apart: 1 when the server was asked and gave nothing
    // usable, 0 when the name was refused before any request.
    struct Case {
        const char* path;
        const char* endpoint;
        size_t requests;
    } cases[] = {
        {"/events/missing.png", "events/missing.png", 1},
        {"/events/empty.png", "events/empty.png", 1},
        {"/events/", "events/", 0},
        {"/events/..", "events/..", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(SharedDownloads::loadEventImage(url(c.path)));
        EXPECT_EQ(c.requests, server.count(c.endpoint));
    }
    // The folder may exist as long as it is empty. The existence check has to come first, because
    // is_empty throws for a missing path.
    EXPECT_FALSE(std::filesystem::exists(writable / "images") &&
                 !std::filesystem::is_empty(writable / "images"));
    // Nothing was written beside the cache folder either.
    size_t entries = 0;
    // Adds 1 for each entry with another name than "images", so a file written through ".." into
    // the parent would be counted.
    for (const auto& entry : std::filesystem::directory_iterator(writable))
        entries += entry.path().filename() != "images";
    EXPECT_EQ(0u, entries);
}

TEST_F(SharedDownloadsTest, TheBackgroundLoadKeepsTheSameCacheRule) {
    const std::string picture = packPicture("c_coin.png");
    server.on("events/e2.png", [&](const StubRequest&) { return StubReply{200, picture}; });
    const std::string address = url("/events/e2.png");
    int calls = 0;
    bool cached = false;
    // The callback writes to locals of this test, so the test has to stay here until it has run.
    // Counting the calls also shows up a callback that runs twice.
    SharedDownloads::loadEventImageAsync(address, layer, [&](bool ok) {
        ++calls;
        cached = ok;
    });
    EXPECT_EQ(0, calls);  // it comes later, on the engine thread
    ASSERT_TRUE(harness.waitFor([&] { return calls == 1; }));
    EXPECT_TRUE(cached);
    EXPECT_EQ(picture, fileText(eventFile("e2.png")));

    // Cached: answered at once, without a request; a refused name is answered at once as not cached.
    SharedDownloads::loadEventImageAsync(address, layer, [&](bool ok) { cached = ok, ++calls; });
    // No wait in between: for a cached file the callback has already run when the call returns.
    EXPECT_EQ(2, calls);
    EXPECT_TRUE(cached);
    SharedDownloads::loadEventImageAsync(url("/events/.."), layer, [&](bool ok) { cached = ok, ++calls; });
    EXPECT_EQ(3, calls);
    // cached was true from the call before, so the false must come from this callback.
    EXPECT_FALSE(cached);
    EXPECT_EQ(1u, server.count("events/e2.png"));
}

TEST_F(SharedDownloadsTest, TheBadgeCountGoesToTheGameServer) {
    server.reply("social/setBadgeCount", "");
    SharedDownloads::reSetBadgeCount(3, layer);
    // The report is sent in the background, so it has to be waited for before it is read.
    ASSERT_TRUE(waitForRequests("social/setBadgeCount"));
    auto sent = server.requestsTo("social/setBadgeCount");
    EXPECT_EQ("/OrvantaTCG/social/setBadgeCount", sent.at(0).path);
    EXPECT_EQ("getInfo", sent.at(0).field);
    EXPECT_EQ("test-device-0001::3", sent.at(0).payload);
    // The report runs without the loading view, so the player is not held up by it.
    EXPECT_FALSE(loadingShows());
}

TEST_F(SharedDownloadsTest, MakeUrlPutsThePathUnderTheGameServer) {
    // The path brings its own leading slash; an empty path gives the bare base without a slash at
    // the end.
    EXPECT_EQ(server.gameServerBase() + "/OrvantaTCG/social/setBadgeCount",
              SharedDownloads::makeURL("/social/setBadgeCount"));
    EXPECT_EQ(server.gameServerBase() + "/OrvantaTCG", SharedDownloads::makeURL(""));
}
