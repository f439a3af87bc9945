/*
 * Runs LxHttpClient against HTTP servers living in the test process and checks callbacks, returned
 * requests, log lines and unpacked files. Callbacks arrive on the engine thread, so a test starts
 * a request and then pumps Director frames until a condition holds, while a recording callback
 * copies the request's fields into an Outcome. The fixture counts live Ref objects before each
 * test and expects the same number afterwards, so a leaked request or target fails the test that
 * leaked it. Where an answer has to stay undelivered, the test sleeps without running frames.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "libs/LxLib/crypto/md5.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "tests/lxlib/HttpTestServer.h"
#include "tests/lxlib/ZipFixtures.h"

#include <gtest/gtest.h>

#if __has_include("engine/scene/ProgressTimer.h")
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
// Without the header this stays undefined and the progress bar test is compiled out; the other
// tests don't depend on it.
#define LX_TEST_PROGRESS_TIMER 1
#endif

#include <chrono>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Director;

// Real seconds, not frames. A wait ends as soon as its condition holds, so the size of this value
// costs time only when something fails.
constexpr double kPatienceSeconds = 20;

// Runs engine frames until the condition holds or the patience runs out.
bool runFramesUntil(const std::function<bool()>& condition, double seconds = kPatienceSeconds) {
    // The steady clock keeps the deadline in place when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // The frame runs before the condition is looked at, so even a condition that already holds
        // lets one frame of queued callbacks through. Checks that must come before delivery can't
        // use this function.
        Director::getInstance()->mainLoop(Director::kFrameSeconds);
        if (condition()) {
            return true;
        }
        // Gives the network threads time to work; the engine's own time moves by the fixed frame
        // step, whatever the real pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Running out of patience isn't reported here, so callers wrap the call in an EXPECT or
    // ASSERT.
    return false;
}

// A bare reference-counted object to pass as a request's target. It starts with one reference,
// which the test owns and must release.
class Target : public engine::Ref {
public:
    Target() = default;
};

// What a callback saw, copied while it ran.
struct Outcome {
    int calls = 0;
    // Kept for comparing addresses only: the request may be released once the callback is over, so
    // it must not be dereferenced later.
    LxURLRequest* request = nullptr;
    std::vector<char> data;
    long code = 0;
    // Held apart from data because a download reports its length here while data stays empty.
    unsigned int size = 0;
    std::string fileName;
    bool isAsync = false;
    bool isPost = false;
    unsigned int targetReferences = 0;
};

// The server is new for each test, so its counters start at zero, whereas the client is a shared
// instance that carries over from test to test unless one destroys it.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        client = LxHttpClient::getInstance();
        writable = makeTempFolder("writable");
        engine::FileUtils::getInstance()->setWritablePath(writable);
        // The lock is needed because lines can be logged on another thread while the test counts
        // them.
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        });
        // Taken last, so that objects the setup itself keeps alive, the client among them, belong
        // to the baseline and don't look like leaks.
        baseline = engine::Ref::liveCount();
    }

    void TearDown() override {
        // Every request and target of the test is gone again once the engine thread has run.
        EXPECT_TRUE(runFramesUntil([this] { return engine::Ref::liveCount() == baseline; }));
        // The sink holds a pointer to this fixture and has to go before the fixture does. It is
        // removed only after the wait above, so lines logged during the last frames are still
        // collected.
        engine::setLogSink({});
        Director::getInstance()->reset();
    }

    // The callback writes through a reference, so the Outcome must outlive the request. Everything
    // is copied at once because the request's own reference to its target is dropped right
    // afterwards.
    LxHttpCallback record(Outcome& outcome) {
        return [&outcome](LxURLRequest* request) {
            ++outcome.calls;
            outcome.request = request;
            outcome.data = request->responseData;
            outcome.code = request->responseCode;
            outcome.size = request->responseSize;
            outcome.fileName = request->fileName;
            outcome.isAsync = request->isAsync;
            outcome.isPost = request->isPost;
            outcome.targetReferences = request->target != nullptr ? request->target->getReferenceCount() : 0;
        };
    }

    // Counts matching lines, not matches: a line holding the text twice adds one. Lines pile up
    // over the whole test, so a loop over cases has to compare with an earlier count.
    int logged(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        int n = 0;
        for (const auto& line : logLines) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    // Becomes true only after the test has given up its own references too, so release targets and
    // returned requests before waiting for it.
    bool released() { return engine::Ref::liveCount() == baseline; }

    // The body one request got, sent synchronously or asynchronously.
    std::vector<char> loadUrl(const std::string& url, const std::string& post, bool sync) {
        // A synchronous load blocks without any frames and hands its request to the caller, who
        // copies the body first and then releases it.
        if (sync) {
            LxURLRequest* request = client->startSyncLoad(url, post, 5);
            std::vector<char> data = request->responseData;
            request->release();
            return data;
        }
        Outcome outcome;
        // The callback refers to the local outcome, which is why the function waits for the call
        // before returning. If none comes, the failure is recorded and an empty body is returned.
        client->startAsyncLoad(record(outcome), url, post, nullptr, 5);
        EXPECT_TRUE(runFramesUntil([&] { return outcome.calls == 1; }));
        return outcome.data;
    }
    std::vector<char> load(const std::string& path, const std::string& post, bool sync) {
        return loadUrl(server.url(path), post, sync);
    }

    HttpTestServer server;
    LxHttpClient* client = nullptr;
    std::string writable;
    long baseline = 0;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

// Builds an expected body. The client puts a zero byte after a non-empty response held in memory,
// so "hello world" is 12 bytes here, not 11; an empty response gets none and is written as {}.
std::vector<char> bytes(const std::string& text, bool terminated) {
    std::vector<char> result(text.begin(), text.end());
    if (terminated) {
        result.push_back('\0');
    }
    return result;
}

TEST_F(HttpClientTest, AsyncResponsesReachTheCallbackOnTheEngineThread) {
    server.serve("/dir/", "listing");
    server.serve("/a/b/check", "checked");
    // The code is the HTTP status, or -1 when no response came at all. The name is the last part
    // of the requested path, not of the redirect's goal: "/redirect" gives "redirect", a path
    // ending in a slash gives nothing, and so does a failed request. The body sent along with the
    // 500 is dropped.
    const struct {
        std::string url;
        std::vector<char> data;
        long code;
        std::string fileName;
    } cases[] = {
        {server.url("/text"), bytes("hello world", true), 200, "text"},
        {server.url("/empty"), {}, 200, "empty"},
        {server.url("/error"), {}, 500, ""},
        {server.url("/redirect"), bytes("hello world", true), 200, "redirect"},
        {server.url("/a/b/check"), bytes("checked", true), 200, "check"},
        {server.url("/dir/"), bytes("listing", true), 200, ""},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/text", {}, -1, ""},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Outcome outcome;
        auto* target = new Target();
        LxURLRequest* request = client->startAsyncLoad(record(outcome), c.url, "", target, 5);
        // No frame has run yet, so the callback can't have released anything: one reference is the
        // test's, the other the request's.
        EXPECT_EQ(target->getReferenceCount(), 2u);
        ASSERT_TRUE(runFramesUntil([&] { return outcome.calls > 0; }));
        EXPECT_EQ(outcome.request, request);
        EXPECT_EQ(outcome.data, c.data);
        EXPECT_EQ(outcome.size, c.data.size());
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.fileName, c.fileName);
        EXPECT_TRUE(outcome.isAsync);
        EXPECT_FALSE(outcome.isPost);
        EXPECT_EQ(outcome.targetReferences, 2u);
        EXPECT_EQ(target->getReferenceCount(), 1u);  // released right after the callback
        target->release();
        // Waiting for the request to disappear gives a second, unwanted callback the chance to
        // show up before the calls are counted once more.
        ASSERT_TRUE(runFramesUntil([&] { return released(); }));
        EXPECT_EQ(outcome.calls, 1);
    }
    EXPECT_EQ(client->getRequestCount(), 0);
    EXPECT_EQ(client->getRunningRequestCount(), 0u);
}

TEST_F(HttpClientTest, PostDataIsSentAsAFormBody) {
    // Both go to the same path, and only the post string differs: a non-empty one makes a POST, an
    // empty one a GET. The route answers with method, content type and body joined by bars.
    Outcome post, get;
    client->startAsyncLoad(record(post), server.url("/echo"), "p=ABCDEF0123", nullptr, 5);
    client->startAsyncLoad(record(get), server.url("/echo"), "", nullptr, 5);
    ASSERT_TRUE(runFramesUntil([&] { return post.calls == 1 && get.calls == 1; }));
    EXPECT_TRUE(post.isPost);
    EXPECT_EQ(post.data, bytes("POST|application/x-www-form-urlencoded|p=ABCDEF0123", true));
    EXPECT_FALSE(get.isPost);
    EXPECT_EQ(get.data, bytes("GET||", true));
}

TEST_F(HttpClientTest, AServerThatNeverAnswersEndsInOneEmptyCallbackAfterTheTimeout) {
    Outcome outcome;
    // The route holds its answer until the server stops, so the one-second limit is the only thing
    // that can end this transfer.
    client->startAsyncLoad(record(outcome), server.url("/hang"), "", nullptr, 1);
    ASSERT_TRUE(runFramesUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.data.empty());
    EXPECT_EQ(outcome.size, 0u);
    EXPECT_EQ(outcome.code, -1);
    ASSERT_TRUE(runFramesUntil([&] { return released(); }));
    EXPECT_EQ(outcome.calls, 1);
    // The abort line belongs to cancelled transfers; one that times out reports through its
    // callback instead.
    EXPECT_EQ(logged("Request Aborted"), 0);
}

TEST_F(HttpClientTest, ASynchronousLoadKeepsTheTimeLimitItIsGiven) {
    // No frames are run in this test: the call itself returns once the limit has passed.
    LxURLRequest* request = client->startSyncLoad(server.url("/hang"), "", 1);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->timeout, 1);
    EXPECT_TRUE(request->responseData.empty());
    EXPECT_EQ(request->responseCode, -1);
    request->release();
}

TEST_F(HttpClientTest, CancelledRequestAbortsWithoutCallback) {
    Outcome outcome;
    auto* target = new Target();
    // The 30-second limit is longer than the 20 seconds runFramesUntil waits, so an end seen in
    // time comes from the cancel and not from a timeout.
    LxURLRequest* request = client->startAsyncLoad(record(outcome), server.url("/hang"), "", target, 30);
    target->release();  // the request keeps it alive
    // Once the server's handler has been entered, the transfer is certainly under way and the
    // cancel hits it in the middle.
    ASSERT_TRUE(runFramesUntil([&] { return server.hanging() == 1; }));
    EXPECT_EQ(client->getRunningRequestCount(), 1u);
    client->cancelRequest(request);
    // The count drops within the cancel call, with no frame in between. The transfer itself winds
    // down later, hence the wait for the log line and the release.
    EXPECT_EQ(client->getRunningRequestCount(), 0u);
    ASSERT_TRUE(runFramesUntil([&] { return logged("Request Aborted") == 1 && released(); }));
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(client->getRequestCount(), 0);
}

TEST_F(HttpClientTest, CancelAllAbortsEveryListedRequest) {
    Outcome first, second;
    client->startAsyncLoad(record(first), server.url("/hang"), "", nullptr, 30);
    client->startAsyncLoad(record(second), server.url("/hang"), "", nullptr, 30);
    ASSERT_TRUE(runFramesUntil([&] { return server.hanging() == 2; }));
    EXPECT_EQ(client->getRequestCount(), 2);
    client->cancelAllRequest();
    // Both counts are checked before any frame runs, so the list must be emptied by the call
    // itself.
    EXPECT_EQ(client->getRequestCount(), 0);
    EXPECT_EQ(client->getRunningRequestCount(), 0u);
    ASSERT_TRUE(runFramesUntil([&] { return logged("Request Aborted") == 2 && released(); }));
    EXPECT_EQ(first.calls + second.calls, 0);
}

TEST_F(HttpClientTest, CancellingAFinishedButUndeliveredRequestDropsItsCallback) {
    Outcome outcome;
    engine::Scheduler* scheduler = Director::getInstance()->getScheduler();
    LxURLRequest* request = client->startAsyncLoad(record(outcome), server.url("/text"), "", nullptr, 5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Only sleeps and runs no frames, so the finished answer stays queued in the scheduler. With
    // runFramesUntil it would be delivered before it could be cancelled.
    while (scheduler->getPendingFunctionCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(scheduler->getPendingFunctionCount(), 0u);
    client->cancelRequest(request);
    ASSERT_TRUE(runFramesUntil([&] { return released(); }));
    EXPECT_EQ(outcome.calls, 0);
    // The transfer was complete before the cancel, so there was nothing left to abort.
    EXPECT_EQ(logged("Request Aborted"), 0);
}

// "Nothing out" must mean every answer has run: a queued answer still counts until its callback.
TEST_F(HttpClientTest, AnAnswerWaitingForItsFrameStillCountsAsOut) {
    engine::Scheduler* scheduler = Director::getInstance()->getScheduler();
    // -1 means the callback hasn't run; any count from 0 up ends the wait below.
    int countInCallback = -1;
    client->startAsyncLoad([&](LxURLRequest*) { countInCallback = client->getRequestCount(); },
                           server.url("/text"), "", nullptr, 5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (scheduler->getPendingFunctionCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(scheduler->getPendingFunctionCount(), 0u);
    EXPECT_EQ(client->getRequestCount(), 1);
    // The two counts differ at this point: the transfer is over, so nothing is running, but the
    // request stays listed until its callback.
    EXPECT_EQ(client->getRunningRequestCount(), 0u);
    ASSERT_TRUE(runFramesUntil([&] { return countInCallback >= 0; }));
    // The request is taken off the list before its callback runs, so a callback that finds 0 knows
    // no other answer is due.
    EXPECT_EQ(countInCallback, 0);
    EXPECT_EQ(client->getRequestCount(), 0);
}

TEST_F(HttpClientTest, TwoRequestsInFlightAtOnceEachGetTheirOwnAnswer) {
    Outcome one, two;
    // Each path carries its own number, so an answer handed to the wrong request shows up in the
    // data. The limit of 15 seconds outlasts the 10 seconds a handler may wait for its partner.
    LxURLRequest* first = client->startAsyncLoad(record(one), server.url("/pair/1"), "", nullptr, 15);
    LxURLRequest* second = client->startAsyncLoad(record(two), server.url("/pair/2"), "", nullptr, 15);
    ASSERT_TRUE(runFramesUntil([&] { return one.calls == 1 && two.calls == 1; }));
    EXPECT_TRUE(server.pairMet());
    EXPECT_EQ(one.request, first);
    EXPECT_EQ(one.data, bytes("pair-1", true));
    EXPECT_EQ(two.request, second);
    EXPECT_EQ(two.data, bytes("pair-2", true));
}

// A server that redirects in a circle gets a few hops and a failure, not the request's whole time limit.
TEST_F(HttpClientTest, ARedirectLoopEndsAfterAFewHops) {
    const auto started = std::chrono::steady_clock::now();
    // The limit is twice the 10 seconds checked below, so passing that check means the hops ended
    // the load, not the time.
    LxURLRequest* loop = client->startSyncLoad(server.url("/loop"), "", 20);
    EXPECT_TRUE(loop->responseData.empty());
    EXPECT_NE(loop->responseCode, 200);
    // The first request is a hit too: 2 means at least one redirect was followed, 6 means five
    // were.
    EXPECT_GE(server.loopHits(), 2);
    EXPECT_LE(server.loopHits(), 6);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    loop->release();
}

// One request after another, whatever its kind or outcome (a redirect, a 500, synchronous or not), travels
// over the connection the previous one left open.
TEST_F(HttpClientTest, RequestsOneAfterAnotherReuseOneConnection) {
    // The order matters, since each entry travels on what the one before left open, and kinds and
    // outcomes are mixed on purpose.
    const struct {
        std::string path;
        std::string post;
        bool sync;
        std::vector<char> data;
    } cases[] = {
        {"/text", "", false, bytes("hello world", true)},
        {"/echo", "p=1", false, bytes("POST|application/x-www-form-urlencoded|p=1", true)},
        {"/redirect", "", true, bytes("hello world", true)},
        {"/error", "", false, {}},
        {"/echo", "", true, bytes("GET||", true)},
        {"/redirect", "", false, bytes("hello world", true)},
        {"/text", "", false, bytes("hello world", true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(load(c.path, c.post, c.sync), c.data);
    }
    // Seven loads, two of them redirected, make nine requests at the server, all from a single
    // client port.
    EXPECT_EQ(server.connections(), 1u);
}

// Requests in flight together each need a connection of their own; afterwards those stay in use, and a
// transfer that was cancelled or timed out leaves nothing broken behind for the next request.
TEST_F(HttpClientTest, ConnectionsOutliveParallelCancelledAndTimedOutRequests) {
    Outcome one, two;
    client->startAsyncLoad(record(one), server.url("/pair/1"), "", nullptr, 15);
    client->startAsyncLoad(record(two), server.url("/pair/2"), "", nullptr, 15);
    ASSERT_TRUE(runFramesUntil([&] { return one.calls == 1 && two.calls == 1; }));
    ASSERT_TRUE(server.pairMet());
    // Even rounds load synchronously and odd ones asynchronously, so both kinds must draw on the
    // two connections already open.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(load("/text", "", i % 2 == 0), bytes("hello world", true));
    }
    EXPECT_EQ(server.connections(), 2u);

    Outcome late;
    client->startAsyncLoad(record(late), server.url("/hang"), "", nullptr, 1);
    ASSERT_TRUE(runFramesUntil([&] { return late.calls == 1; }));
    EXPECT_TRUE(late.data.empty());
    Outcome dropped;
    LxURLRequest* cancelled = client->startAsyncLoad(record(dropped), server.url("/hang"), "", nullptr, 30);
    // The count is 2, not 1, because the server still holds the handler of the request that timed
    // out above.
    ASSERT_TRUE(runFramesUntil([&] { return server.hanging() == 2; }));
    client->cancelRequest(cancelled);
    ASSERT_TRUE(runFramesUntil([&] { return logged("Request Aborted") == 1; }));
    // The held requests never reach the server's count; what follows shares one connection again.
    const size_t before = server.connections();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(load("/text", "", i == 1), bytes("hello world", true));
    }
    // Three loads may add one connection between them: with 2 before, 3 are expected now.
    EXPECT_EQ(server.connections(), before + 1);
    EXPECT_EQ(dropped.calls, 0);
}

// A server may close a kept connection without a word, after its answer or only when the next request
// arrives on it. The next request is answered all the same, over a new connection, and a form body is
// sent again in full.
TEST_F(HttpClientTest, AConnectionTheServerDroppedIsReplacedUnnoticed) {
    for (const auto drop : {DroppingServer::Drop::kAfterAnswer, DroppingServer::Drop::kOnNextRequest}) {
        SCOPED_TRACE(drop == DroppingServer::Drop::kAfterAnswer ? "after the answer" : "on the next request");
        // A new server for each way of dropping, so its count of accepted connections starts from
        // zero.
        DroppingServer dropping(drop);
        const struct {
            std::string post;
            bool sync;
            std::vector<char> data;
        } cases[] = {
            {"", false, bytes("GET|", true)},
            {"p=ABC", false, bytes("POST|p=ABC", true)},
            {"", true, bytes("GET|", true)},
            {"q=1", true, bytes("POST|q=1", true)},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(loadUrl(dropping.url("/kept"), c.post, c.sync), c.data);
        }
        // Each answered request takes one connection, four cases making four. When the server
        // drops on the next request, that request's first attempt goes to the old connection and
        // adds nothing to the count.
        EXPECT_EQ(dropping.accepted(), static_cast<int>(std::size(cases)));
    }
    EXPECT_EQ(logged("Request Aborted"), 0);
}

// Ending the client while transfers hang, and while an answer waits for its frame: it returns without
// waiting out their time limits, no callback runs afterwards, every request and target is still released,
// and a client made afterwards talks to the server again.
TEST_F(HttpClientTest, ShuttingDownWithTransfersInFlightCallsNothingBackAndFreesAll) {
    Outcome hanging, downloading, arrived;
    // Shared by the two hanging requests, so after the test's release two references remain, and
    // both must be given back on shutdown.
    auto* target = new Target();
    client->startAsyncLoad(record(hanging), server.url("/hang"), "", target, 30);
    // A download is not in the list of cancellable requests, yet it ends with the client too.
    client->startAsyncDownloadAndUnzip(record(downloading), server.url("/hang"), target, std::string(32, '0'),
                                       nullptr);
    target->release();
    ASSERT_TRUE(runFramesUntil([&] { return server.hanging() == 2; }));
    engine::Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Finishes but stays queued, since the loop below runs no frames. That gives the shutdown an
    // undelivered answer to drop beside the two open transfers.
    client->startAsyncLoad(record(arrived), server.url("/text"), "", nullptr, 5);
    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (scheduler->getPendingFunctionCount() == 0 && std::chrono::steady_clock::now() < waitUntil) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(scheduler->getPendingFunctionCount(), 0u);

    const auto started = std::chrono::steady_clock::now();
    LxHttpClient::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // The baseline was counted with the client in place, so one object fewer is expected while it
    // is gone.
    EXPECT_TRUE(runFramesUntil([&] { return engine::Ref::liveCount() == baseline - 1; }));
    EXPECT_EQ(hanging.calls + downloading.calls + arrived.calls, 0);
    // The load and the download were cut off; the third transfer had already finished.
    EXPECT_EQ(logged("Request Aborted"), 2);

    // The old pointer is dead after the destroy call. Making a new client also brings the live
    // count back to the baseline that the teardown waits for.
    client = LxHttpClient::getInstance();
    EXPECT_EQ(client->getRequestCount(), 0);
    EXPECT_EQ(load("/text", "", false), bytes("hello world", true));
    EXPECT_EQ(load("/echo", "k=v", true), bytes("POST|application/x-www-form-urlencoded|k=v", true));
}

TEST_F(HttpClientTest, SyncLoadReturnsTheFinishedRequest) {
    const struct {
        std::string url;
        std::string post;
        std::vector<char> data;
        long code;
        std::string fileName;
    } cases[] = {
        {server.url("/text"), "", bytes("hello world", true), 200, "text"},
        {server.url("/echo"), "k=v", bytes("POST|application/x-www-form-urlencoded|k=v", true), 200, "echo"},
        {server.url("/empty"), "", {}, 200, "empty"},
        {server.url("/error"), "", {}, 500, ""},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "", {}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // No time limit is given here, so the default one applies.
        LxURLRequest* request = client->startSyncLoad(c.url, c.post);
        ASSERT_NE(request, nullptr);
        EXPECT_FALSE(request->isAsync);
        EXPECT_EQ(request->isPost, !c.post.empty());
        EXPECT_EQ(request->responseData, c.data);
        EXPECT_EQ(request->responseSize, c.data.size());
        EXPECT_EQ(request->responseCode, c.code);
        EXPECT_EQ(request->fileName, c.fileName);
        // The caller holds the only reference and must release it.
        EXPECT_EQ(request->getReferenceCount(), 1u);
        request->release();
    }
    // A synchronous load leaves nothing queued for the engine thread.
    EXPECT_EQ(Director::getInstance()->getScheduler()->getPendingFunctionCount(), 0u);
}

TEST_F(HttpClientTest, DownloadWithTheRightMd5IsUnpackedIntoTheDataFolder) {
    // The folder has an entry of its own, and the second file is larger than 64 KiB, so an
    // unpacker that stops after one buffer of that size would be noticed.
    const std::string zip =
        makeZip({{"a.txt", "alpha"}, {"sub/", ""}, {"sub/b.txt", std::string(70000, 'b')}});
    server.serve("/files/pack.zip", zip);
    Outcome outcome;
    auto* target = new Target();
    client->startAsyncDownloadAndUnzip(record(outcome), server.url("/files/pack.zip"), target,
                                       getMD5(zip.data(), zip.size()), nullptr);
    target->release();
    ASSERT_TRUE(runFramesUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.fileName, "pack.zip");
    // A download's body goes to disk, so only its size is reported here.
    EXPECT_TRUE(outcome.data.empty());
    EXPECT_EQ(outcome.size, zip.size());  // no terminating zero for a download
    const std::string data = writable + "data/";
    EXPECT_EQ(listFiles(data), (std::vector<std::string>{"a.txt", "sub/b.txt"}));  // the archive is gone
    EXPECT_EQ(readFile(data + "a.txt"), "alpha");
    EXPECT_EQ(readFile(data + "sub/b.txt"), std::string(70000, 'b'));
    // The trailing space in the search text marks the end of the name, so a longer name starting
    // the same way wouldn't match.
    EXPECT_EQ(logged("filename : a.txt "), 1);
    EXPECT_EQ(logged("filename : sub/b.txt "), 1);
    ASSERT_TRUE(runFramesUntil([&] { return released(); }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(client->getRequestCount(), 0);
}

#ifdef LX_TEST_PROGRESS_TIMER
TEST_F(HttpClientTest, DownloadShowsItsProgressAndKeepsTheBarAliveMeanwhile) {
    // A fixed seed makes the same noise in every run, and noise hardly compresses, so the archive
    // stays about as large as its content.
    std::string noise(300000, '\0');
    unsigned state = 12345;
    for (char& c : noise) {
        // Unsigned arithmetic wraps on overflow, which this kind of generator relies on. The top
        // byte is used because the low bits repeat after short periods.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    const std::string zip = makeZip({{"noise.bin", noise, true}});
    server.serve("/files/noise.zip", zip);
    auto* bar = engine::ProgressTimer::create(engine::Sprite::create());
    // The bar comes from create in the autorelease pool, so it has to be retained before the pool
    // is emptied.
    bar->retain();
    engine::AutoreleasePool::current()
        .clear();  // only the test's reference is left, however fast the transfer
    const unsigned int referencesBefore = bar->getReferenceCount();
    unsigned int barReferences = 0;
    // Starts outside the range of a percentage, so a callback that never ran can't pass for one
    // that saw 0.
    float shownAtCallback = -1;
    Outcome outcome;
    LxHttpCallback recordOutcome = record(outcome);
    client->startAsyncDownloadAndUnzip(
        [&](LxURLRequest* request) {
            recordOutcome(request);
            barReferences = bar->getReferenceCount();
            shownAtCallback = bar->getPercentage();
        },
        server.url("/files/noise.zip"), nullptr, getMD5(zip.data(), zip.size()), bar);
    // Read before any frame runs: the request takes its reference within the start call.
    EXPECT_EQ(bar->getReferenceCount(), referencesBefore + 1);
    ASSERT_TRUE(runFramesUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(barReferences, 2u);  // the test's and the request's, once the frame's pool is drained
    EXPECT_FLOAT_EQ(shownAtCallback, 100.0f);
    EXPECT_EQ(readFile(writable + "data/noise.bin"), noise);
    // Back to one means the request has let go of the bar; the test then drops the last reference
    // so that the teardown finds its baseline.
    ASSERT_TRUE(runFramesUntil([&] { return bar->getReferenceCount() == 1; }));
    bar->release();
}
#endif

TEST_F(HttpClientTest, DownloadsThatFailAnyCheckNeverCallBack) {
    const std::string zip = makeZip({{"a.txt", "alpha"}});
    const std::string md5 = getMD5(zip.data(), zip.size());
    // The harmless entry comes first, so it is unpacked before the second is refused. That is why
    // both the archive and inside.txt are expected to be left behind.
    const std::string escaping = makeZip({{"inside.txt", "in"}, {"../outside.txt", "out"}});
    server.serve("/files/pack.zip", zip);
    server.serve("/files/escape.zip", escaping);
    server.serve("/", zip);        // where "/files/.." goes
    server.serve("/files/", zip);  // where "/files/." and "/files/" go
    const struct {
        const char* label;
        std::string url;
        std::string md5;
        std::vector<std::string> left;  // files in the data folder afterwards
        // Null where the case checks no log line.
        const char* logLine;
    } cases[] = {
        {"wrong md5", server.url("/files/pack.zip"), std::string(32, '0'), {"pack.zip"}, "MD5 mismatch"},
        {"missing file", server.url("/files/none.zip"), md5, {}, nullptr},
        {"escaping entry",
         server.url("/files/escape.zip"),
         getMD5(escaping.data(), escaping.size()),
         {"escape.zip", "inside.txt"},
         "refused entry"},
        {"empty name", server.url("/files/"), md5, {}, "refused file name"},
        {"dot name", server.url("/files/."), md5, {}, "refused file name"},
        {"dot-dot name", server.url("/files/.."), md5, {}, "refused file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Several cases expect the same message and the log isn't cleared between them, so each
        // one checks for exactly one more line.
        const int before = c.logLine != nullptr ? logged(c.logLine) : 0;
        Outcome outcome;
        client->startAsyncDownloadAndUnzip(record(outcome), c.url, nullptr, c.md5, nullptr);
        // With no callback to wait for, the request's release is the sign that everything is over.
        ASSERT_TRUE(runFramesUntil([&] { return released(); }));
        EXPECT_EQ(outcome.calls, 0);
        EXPECT_EQ(listFiles(writable + "data/"), c.left);
        if (c.logLine != nullptr) {
            EXPECT_EQ(logged(c.logLine), before + 1);
        }
        // The listing covers the whole writable folder, data included, so equal sizes leave no
        // room for strays: an escaped outside.txt would make 3 files instead of 2.
        EXPECT_EQ(listFiles(writable).size(), c.left.size());  // nothing outside the data folder
        // Empties the folder so that the next case doesn't find this one's leftovers.
        engine::FileUtils::getInstance()->removeDirectory(writable + "data/");
    }
}

}  // namespace
