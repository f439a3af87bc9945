#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class ProgressTimer;
class Scheduler;
}  // namespace engine

class LxURLRequest;
using LxHttpCallback = std::function<void(LxURLRequest* request)>;

// One request and its response. An empty responseData after the transfer means it failed.
// While the transfer runs, only isCancelled may be touched from outside the transfer thread.
class LxURLRequest : public engine::Ref {
public:
    LxURLRequest();
    ~LxURLRequest() override;

    std::string url;
    std::string postData;  // empty means GET
    long responseCode = -1;
    unsigned int responseSize = 0;  // includes the terminating zero added to a text body
    bool isPost = false;
    bool isDownload = false;
    bool isAsync = false;
    std::string fileName;  // after success: the part of url after its last "/"
    std::string savePath;  // downloads: the folder the archive goes to
    std::vector<char> responseData;
    engine::Ref* target = nullptr;  // kept alive while the request runs
    LxHttpCallback callback;
    int timeout = 30;  // seconds for the whole transfer
    std::string expectedMD5;
    engine::ProgressTimer* progressTimer = nullptr;  // downloads: shows the percentage, kept alive meanwhile
    std::atomic<bool> isCancelled{false};

    // The body as text, up to its terminating zero.
    std::string getResponseString() const;

private:
    friend class LxHttpClient;
    friend class LxTransfer;
    engine::Scheduler* _scheduler = nullptr;  // where results go; taken on the engine thread at start
    float _lastPercentage = -1;               // transfer thread only: the last percentage handed on
    bool _counted = false;                    // under the client's lock: still in its requestCount
};
