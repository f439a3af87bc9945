/*
 * Runs HTTP transfers through one LxTransferLoop and hands the answers of async requests to the
 * engine thread. An async request is counted by start, ends in finish, and is queued by deliver
 * for complete, which runs the callback and drops the references. A sync load shares the loop and
 * finish, but blocks its caller and returns the request. A download wraps the caller's callback in
 * saveAndUnzip, so it runs only after the archive was stored, matched its MD5 and was unpacked.
 * The request count and list are used from several threads and stay under requestMutex.
 */
#include "libs/LxLib/network/LxHttpClient.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ProgressTimer.h"
#include "libs/LxLib/crypto/md5.h"
#include "libs/LxLib/network/LxTransferLoop.h"
#include "libs/LxLib/network/LxUnzip.h"

namespace {

constexpr int kDownloadTimeoutSeconds = 180;
constexpr mode_t kFolderMode = 0755;

// Guards requestCount and requests.
std::mutex& requestMutex() {
    // Allocated once and not freed, so the mutex stays usable while static objects are being
    // destroyed.
    static auto* mutex = new std::mutex;
    return *mutex;
}

LxHttpClient* s_instance = nullptr;

// "files/pack.zip" gives "pack.zip". A URL ending in a slash gives an empty name, which
// isUsableFileName refuses.
std::string lastUrlPiece(const std::string& url) {
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// A file name taken from a URL must name a file inside its folder.
bool isUsableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

bool writeFile(const std::string& path, const std::vector<char>& data) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), out) == data.size();
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // too, because buffered data may reach the disk only then.
    return std::fclose(out) == 0 && written;
}

void retainProgressTimer(engine::ProgressTimer* timer) {
    if (timer != nullptr) {
        timer->retain();
    }
}

void releaseProgressTimer(engine::ProgressTimer* timer) {
    if (timer != nullptr) {
        timer->release();
    }
}

}  // namespace

LxHttpClient* LxHttpClient::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new LxHttpClient();
    }
    return s_instance;
}

void LxHttpClient::destroyInstance() {
    LxHttpClient* client = s_instance;
    // Cleared before the release, so s_instance does not point at a client that the release
    // destroys.
    s_instance = nullptr;
    if (client != nullptr) {
        client->release();
    }
}

LxHttpClient::LxHttpClient() : _open(std::make_shared<std::atomic<bool>>(true)) {
    // libcurl must be initialised before the loop exists, and the destructor cleans it up only
    // after the loop is gone.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _loop = std::make_unique<LxTransferLoop>();
}

// The flag is cleared first, so deliveries that run from here on skip the callback and the count.
LxHttpClient::~LxHttpClient() {
    *_open = false;
    // Wakes the loop, so it has to run before the reset below.
    cancelAllRequest();
    _loop.reset();  // every transfer still in it ends as aborted before the thread is joined
    curl_global_cleanup();
}

LxURLRequest* LxHttpClient::startAsyncLoad(const LxHttpCallback& callback, const std::string& url,
                                           const std::string& postData, engine::Ref* target, int timeout) {
    auto* request = new LxURLRequest();
    request->url = url;
    request->isDownload = false;
    request->timeout = timeout;
    request->isAsync = true;
    request->isPost = !postData.empty();
    request->postData = postData;
    request->callback = callback;
    if (target != nullptr) {
        request->target = target;
        // Keeps the target alive until complete has run the callback; complete releases it.
        target->retain();
    }
    start(request, true);
    return request;
}

LxURLRequest* LxHttpClient::startSyncLoad(const std::string& url, const std::string& postData, int timeout) {
    auto* request = new LxURLRequest();
    request->url = url;
    request->timeout = timeout;
    request->isPost = !postData.empty();
    request->postData = postData;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // The request is neither counted nor listed, so cancelAllRequest does not reach it and
    // getRequestCount does not include it.
    const bool queued = _loop->add(request, [&](int curlCode) {
        finish(request, curlCode);
        // The lock is held while notifying, because mutex and ended live on the waiting caller's
        // stack. Without it the caller could see done, return and destroy them before notify_one
        // is finished.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_one();
    });
    if (!queued) {
        // The loop did not take the request, so finish runs here and the caller gets a request
        // with empty response data.
        finish(request, CURLE_FAILED_INIT);
        return request;
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a transfer that ends before the wait begins, as well as spurious
    // wakeups.
    ended.wait(lock, [&] { return done; });
    return request;
}

LxURLRequest* LxHttpClient::startAsyncDownloadAndUnzip(const LxHttpCallback& callback, const std::string& url,
                                                       engine::Ref* target, const std::string& expectedMD5,
                                                       engine::ProgressTimer* progressTimer) {
    auto* request = new LxURLRequest();
    request->url = url;
    request->progressTimer = progressTimer;
    // Retained for the length of the transfer; complete releases it after the callback.
    retainProgressTimer(progressTimer);
    request->isDownload = true;
    request->expectedMD5 = expectedMD5;
    request->isAsync = true;
    request->timeout = kDownloadTimeoutSeconds;
    request->savePath = engine::FileUtils::getInstance()->getWritablePath() + "data/";
    // Runs from complete on the engine thread, so writing, hashing and unpacking happen there.
    // When saveAndUnzip fails the caller's callback is not run at all.
    request->callback = [this, callback](LxURLRequest* finished) {
        if (saveAndUnzip(finished) && callback) {
            callback(finished);
        }
    };
    if (target != nullptr) {
        request->target = target;
        target->retain();
    }
    // Not listed, so a download counts in getRequestCount but not in getRunningRequestCount, and
    // cancelAllRequest does not reach it.
    start(request, false);
    return request;
}

void LxHttpClient::cancelRequest(LxURLRequest* request) {
    if (request == nullptr) {
        return;
    }
    // Set before the wake, so the loop can already see it. The request leaves the list here but
    // stays counted until deliver takes it off.
    request->isCancelled = true;
    {
        std::lock_guard<std::mutex> lock(requestMutex());
        requests.erase(std::remove(requests.begin(), requests.end(), request), requests.end());
    }
    _loop->wake();
}

void LxHttpClient::cancelAllRequest() {
    {
        std::lock_guard<std::mutex> lock(requestMutex());
        for (LxURLRequest* request : requests) {
            request->isCancelled = true;
            // Taken off the count at once. The cleared _counted flag keeps the later delivery from
            // subtracting the request a second time.
            uncount(request);
        }
        requests.clear();
    }
    _loop->wake();
}

int LxHttpClient::getRequestCount() const {
    std::lock_guard<std::mutex> lock(requestMutex());
    return requestCount;
}

size_t LxHttpClient::getRunningRequestCount() const {
    std::lock_guard<std::mutex> lock(requestMutex());
    return requests.size();
}

void LxHttpClient::start(LxURLRequest* request, bool listed) {
    // Fetched before the loop gets the request, because deliver needs the scheduler and may be
    // called from the loop's thread.
    request->_scheduler = engine::Director::getInstance()->getScheduler();
    {
        std::lock_guard<std::mutex> lock(requestMutex());
        // Counting and listing come before add, since the transfer could otherwise end, and try to
        // leave the list, before it was entered.
        ++requestCount;
        request->_counted = true;
        if (listed) {
            requests.push_back(request);
        }
    }
    if (!_loop->add(request, [this, request](int curlCode) { finish(request, curlCode); })) {
        // A refused request takes the normal way out, so its callback still comes through the
        // scheduler and its references are released.
        finish(request, CURLE_FAILED_INIT);
    }
}

// Ends a transfer, whether it succeeded, failed or was aborted. Only a finished transfer with
// status 200 keeps its data; other failures arrive with empty data, and the callback tells them
// apart by the request's fields.
void LxHttpClient::finish(LxURLRequest* request, int curlCode) {
    if (curlCode == CURLE_ABORTED_BY_CALLBACK) {
        engine::log("Request Aborted");
        if (request->isAsync) {
            // An aborted request is still delivered, because complete is where its references are
            // released.
            unlist(request);
            deliver(request);
        }
        return;
    }
    if (request->isAsync) {
        unlist(request);
    }
    if (curlCode == CURLE_OK && request->responseCode == 200) {
        if (!request->responseData.empty() && !request->isDownload) {
            // Lets the callback read the body as a C string. The zero is included in responseSize,
            // so a 5-byte body reports 6. Downloads go without it, as it would change their MD5
            // and the stored archive.
            request->responseData.push_back('\0');
        }
        request->fileName = lastUrlPiece(request->url);
        request->responseSize = static_cast<unsigned int>(request->responseData.size());
    } else {
        request->responseData.clear();
    }
    if (request->isAsync) {
        deliver(request);
    }
}

// The callback (unless cancelled meanwhile) and the releases, at the start of the next engine frame. The
// request stays counted until then, so a count of 0 means every answer has run, not merely arrived.
void LxHttpClient::deliver(LxURLRequest* request) {
    request->_scheduler->performFunctionInEngineThread([this, request, open = _open] {
        // The lambda holds its own share of the flag, so it can be read even after the client is
        // destroyed.
        const bool clientOpen = open->load();
        if (clientOpen) {
            std::lock_guard<std::mutex> lock(requestMutex());
            uncount(request);
        }
        complete(request, clientOpen);
    });
}

void LxHttpClient::unlist(LxURLRequest* request) {
    std::lock_guard<std::mutex> lock(requestMutex());
    requests.erase(std::remove(requests.begin(), requests.end(), request), requests.end());
}

// Under the lock. Each started request leaves the count exactly once, however it ends.
void LxHttpClient::uncount(LxURLRequest* request) {
    if (request->_counted) {
        request->_counted = false;
        --requestCount;
    }
}

void LxHttpClient::complete(LxURLRequest* request, bool clientOpen) {
    // isCancelled is read again here, so a cancel that comes after the transfer ended still
    // suppresses the callback.
    if (clientOpen && request->callback && !request->isCancelled.load()) {
        request->callback(request);
    }
    if (request->target != nullptr) {
        request->target->release();
        request->target = nullptr;
    }
    releaseProgressTimer(request->progressTimer);
    request->progressTimer = nullptr;
    // Gives up the request's own reference; code that wants to keep the request after its callback
    // must retain it.
    request->autorelease();
}

// Stores, checks and unpacks a finished download, and returns true only when all three worked.
bool LxHttpClient::saveAndUnzip(LxURLRequest* request) {
    if (request->responseCode != 200) {
        return false;
    }
    if (!isUsableFileName(request->fileName)) {
        engine::log("download : refused file name : %s", request->fileName.c_str());
        request->responseData.clear();
        return false;
    }
    mkdir(request->savePath.c_str(), kFolderMode);  // fails harmlessly when the folder is there
    const bool saved = writeFile(request->savePath + request->fileName, request->responseData);
    // Taken from memory before the data is dropped, so the digest covers the received bytes and
    // not a re-read file.
    const std::string digest = getMD5(request->responseData.data(), request->responseData.size());
    request->responseData.clear();
    // clear alone keeps the capacity; this asks for the archive's memory back before unpacking
    // starts.
    request->responseData.shrink_to_fit();
    if (!saved) {
        engine::log("download : cannot write %s", request->fileName.c_str());
        return false;
    }
    // Compared as text with getMD5's output, so expectedMD5 must be 32 lowercase hex digits.
    if (digest != request->expectedMD5) {
        engine::log("download : MD5 mismatch for %s", request->fileName.c_str());
        return false;
    }
    return unzip(request->savePath, request->fileName, request->savePath);
}

bool LxHttpClient::unzip(const std::string& folder, const std::string& fileName,
                         const std::string& destination) {
    if (!isUsableFileName(fileName)) {
        engine::log("unzip : refused file name : %s", fileName.c_str());
        return false;
    }
    auto* files = engine::FileUtils::getInstance();
    const std::string archive = folder + fileName;
    // Comes before the copy below, which is written into this folder.
    files->createDirectory(destination);
    std::string opened = archive;
    std::string copy;
    // An archive inside the application package is read through the engine and unpacked from a copy.
    if (archive.find("assets") != std::string::npos) {
        const std::vector<unsigned char> data = files->getDataFromFile(archive);
        copy = destination + fileName;
        if (data.empty() || !files->writeDataToFile(data, copy)) {
            return false;
        }
        opened = copy;
    }
    if (!unzipArchive(opened, destination)) {
        return false;
    }
    // Reached only after a successful unpack, so an archive that fails to unpack is not removed.
    files->removeFile(archive);
    if (!copy.empty()) {
        files->removeFile(copy);
    }
    return true;
}
