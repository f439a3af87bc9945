#include "libs/LxLib/network/LxHttpClient.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "libs/LxLib/crypto/md5.h"
#include "libs/LxLib/network/LxUnzip.h"

#if __has_include("engine/scene/ProgressTimer.h")
#include "engine/scene/ProgressTimer.h"
#define LX_HAS_PROGRESS_TIMER 1
#else
#define LX_HAS_PROGRESS_TIMER 0
#endif

namespace {

constexpr long kConnectTimeoutSeconds = 15;
constexpr int kDownloadTimeoutSeconds = 180;
constexpr long kMaxRedirects = 5;
constexpr mode_t kFolderMode = 0755;
// Finished handles kept with their connections open; more than this many idle at once are closed.
constexpr size_t kIdleHandles = 8;

// Guards requestCount and requests. Never destroyed, so workers still running at exit find it intact.
std::mutex& requestMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The client's connection cache. A transfer that went well hands its easy handle back here with its
// connections still open, and the next request takes the handle used last, so a game session talks to each
// server over a kept connection instead of a new TCP (and TLS) handshake per request. Every handle joins one
// share for DNS answers and TLS sessions, so even a fresh handle skips the name look-up and the full TLS
// handshake. libcurl's shared connection pool is not safe between concurrent threads, which is why the
// connections travel with the handles: a handle is used by one worker at a time.
class ConnectionCache {
public:
    ConnectionCache() : _share(curl_share_init()) {
        if (_share != nullptr) {
            curl_share_setopt(_share, CURLSHOPT_LOCKFUNC, &ConnectionCache::lockShare);
            curl_share_setopt(_share, CURLSHOPT_UNLOCKFUNC, &ConnectionCache::unlockShare);
            curl_share_setopt(_share, CURLSHOPT_USERDATA, static_cast<void*>(this));
            curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }

    // An idle handle with its connections, or a new one; null only when libcurl cannot make one.
    CURL* take() {
        {
            std::lock_guard<std::mutex> lock(_idleMutex);
            if (!_idle.empty()) {
                CURL* curl = _idle.back();
                _idle.pop_back();
                return curl;
            }
        }
        CURL* curl = curl_easy_init();
        if (curl != nullptr && _share != nullptr) {
            curl_easy_setopt(curl, CURLOPT_SHARE, _share);
        }
        return curl;
    }

    // Back to the cache with its options cleared; its connections, DNS and TLS caches and share stay.
    void give(CURL* curl) {
        if (!LxHttpClient::keepsConnections()) {
            curl_easy_cleanup(curl);
            return;
        }
        curl_easy_reset(curl);
        {
            std::lock_guard<std::mutex> lock(_idleMutex);
            if (_idle.size() < kIdleHandles) {
                _idle.push_back(curl);
                return;
            }
        }
        curl_easy_cleanup(curl);
    }

private:
    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* userdata) {
        static_cast<ConnectionCache*>(userdata)->shareMutex(data).lock();
    }
    static void unlockShare(CURL*, curl_lock_data data, void* userdata) {
        static_cast<ConnectionCache*>(userdata)->shareMutex(data).unlock();
    }
    std::mutex& shareMutex(curl_lock_data data) {
        return data == CURL_LOCK_DATA_SSL_SESSION ? _sessionMutex
               : data == CURL_LOCK_DATA_DNS       ? _dnsMutex
                                                  : _shareMutex;
    }

    CURLSH* _share;
    std::mutex _dnsMutex;
    std::mutex _sessionMutex;
    std::mutex _shareMutex;
    std::mutex _idleMutex;
    std::vector<CURL*> _idle;
};

// Never destroyed, like the request mutex: detached workers may still hand handles back at exit.
ConnectionCache& connectionCache() {
    static auto* cache = new ConnectionCache;
    return *cache;
}

size_t appendBody(char* data, size_t size, size_t count, void* userdata) {
    auto* request = static_cast<LxURLRequest*>(userdata);
    const size_t bytes = size * count;
    try {
        request->responseData.insert(request->responseData.end(), data, data + bytes);
    } catch (const std::bad_alloc&) {
        return 0;  // libcurl ends the transfer with a write error
    }
    return bytes;
}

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
    return std::fclose(out) == 0 && written;
}

void retainProgressTimer(engine::ProgressTimer* timer) {
#if LX_HAS_PROGRESS_TIMER
    if (timer != nullptr) {
        timer->retain();
    }
#else
    (void)timer;
#endif
}

void releaseProgressTimer(engine::ProgressTimer* timer) {
#if LX_HAS_PROGRESS_TIMER
    if (timer != nullptr) {
        timer->release();
    }
#else
    (void)timer;
#endif
}

void showPercentage(engine::ProgressTimer* timer, float percentage) {
#if LX_HAS_PROGRESS_TIMER
    timer->setPercentage(percentage);
#else
    (void)timer;
    (void)percentage;
#endif
}

}  // namespace

class LxTransfer {
public:
    static int onProgress(void* userdata, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t,
                          curl_off_t) {
        auto* request = static_cast<LxURLRequest*>(userdata);
        if (request->isCancelled.load()) {
            return 1;
        }
        if (downloadTotal > 0 && request->progressTimer != nullptr) {
            const float percentage = static_cast<float>(static_cast<double>(downloaded) /
                                                        static_cast<double>(downloadTotal) * 100.0);
            if (percentage != request->_lastPercentage) {
                request->_lastPercentage = percentage;
                engine::ProgressTimer* timer = request->progressTimer;
                request->_scheduler->performFunctionInEngineThread(
                    [timer, percentage] { showPercentage(timer, percentage); });
            }
        }
        return 0;
    }

    // The options in the order the transfer needs them; the first failing one ends the transfer.
    static CURLcode setOptions(CURL* curl, LxURLRequest* request) {
        CURLcode code = CURLE_OK;
        auto set = [&](CURLoption option, auto value) {
            if (code == CURLE_OK) {
                code = curl_easy_setopt(curl, option, value);
            }
        };
        set(CURLOPT_TIMEOUT, static_cast<long>(request->timeout));
        set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        set(CURLOPT_URL, request->url.c_str());
        if (request->isPost) {
            set(CURLOPT_POST, 1L);
            set(CURLOPT_POSTFIELDS, request->postData.c_str());
        }
        set(CURLOPT_FOLLOWLOCATION, 1L);
        // A server redirecting in a circle would otherwise keep the request busy until its time-out.
        set(CURLOPT_MAXREDIRS, kMaxRedirects);
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &LxTransfer::onProgress);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(request));
        set(CURLOPT_WRITEFUNCTION, &appendBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(request));
        set(CURLOPT_NOSIGNAL, 1L);
        return code;
    }
};

// libcurl before 8.1.0 keeps a pointer to the previous answer's last header across the transfers of one
// handle, and an answer that opens with a folded header line writes through it after it was freed; with
// such a libcurl every transfer takes a fresh handle (the DNS and TLS share stays).
bool LxHttpClient::keepsConnections() {
    static const bool keeps = curl_version_info(CURLVERSION_NOW)->version_num >= 0x080100;
    return keeps;
}

LxHttpClient* LxHttpClient::getInstance() {
    static LxHttpClient* instance = new LxHttpClient();
    return instance;
}

LxHttpClient::LxHttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

LxHttpClient::~LxHttpClient() {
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
    try {
        std::thread worker(&LxHttpClient::transfer, request);
        worker.join();
    } catch (const std::system_error&) {
        finish(request, CURLE_FAILED_INIT);
    }
    return request;
}

LxURLRequest* LxHttpClient::startAsyncDownloadAndUnzip(const LxHttpCallback& callback, const std::string& url,
                                                       engine::Ref* target, const std::string& expectedMD5,
                                                       engine::ProgressTimer* progressTimer) {
    auto* request = new LxURLRequest();
    request->url = url;
    request->progressTimer = progressTimer;
    retainProgressTimer(progressTimer);
    request->isDownload = true;
    request->expectedMD5 = expectedMD5;
    request->isAsync = true;
    request->timeout = kDownloadTimeoutSeconds;
    request->savePath = engine::FileUtils::getInstance()->getWritablePath() + "data/";
    request->callback = [this, callback](LxURLRequest* finished) {
        if (saveAndUnzip(finished) && callback) {
            callback(finished);
        }
    };
    if (target != nullptr) {
        request->target = target;
        target->retain();
    }
    start(request, false);
    return request;
}

void LxHttpClient::cancelRequest(LxURLRequest* request) {
    if (request == nullptr) {
        return;
    }
    request->isCancelled = true;
    std::lock_guard<std::mutex> lock(requestMutex());
    requests.erase(std::remove(requests.begin(), requests.end(), request), requests.end());
}

void LxHttpClient::cancelAllRequest() {
    std::lock_guard<std::mutex> lock(requestMutex());
    for (LxURLRequest* request : requests) {
        request->isCancelled = true;
        uncount(request);
    }
    requests.clear();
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
    request->_scheduler = engine::Director::getInstance()->getScheduler();
    {
        std::lock_guard<std::mutex> lock(requestMutex());
        ++requestCount;
        request->_counted = true;
        if (listed) {
            requests.push_back(request);
        }
    }
    try {
        std::thread(&LxHttpClient::transfer, request).detach();
    } catch (const std::system_error&) {
        finish(request, CURLE_FAILED_INIT);
    }
}

void LxHttpClient::transfer(LxURLRequest* request) {
    CURLcode code = CURLE_FAILED_INIT;
    if (CURL* curl = connectionCache().take()) {
        code = LxTransfer::setOptions(curl, request);
        if (code == CURLE_OK) {
            code = curl_easy_perform(curl);
        }
        if (code == CURLE_OK) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &request->responseCode);
        }
        // After a failed or redirected transfer, libcurl (7.88) keeps state across curl_easy_reset that
        // the next transfer on the same handle reads after it was freed: only a handle whose transfer
        // went straight and well is kept.
        long redirects = 0;
        if (code == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK &&
            redirects == 0) {
            connectionCache().give(curl);
        } else {
            curl_easy_cleanup(curl);
        }
    }
    finish(request, code);
}

void LxHttpClient::finish(LxURLRequest* request, int curlCode) {
    if (curlCode == CURLE_ABORTED_BY_CALLBACK) {
        engine::log("Request Aborted");
        if (request->isAsync) {
            forget(request);
            request->_scheduler->performFunctionInEngineThread([request] { complete(request); });
        }
        return;
    }
    if (request->isAsync) {
        forget(request);
    }
    if (curlCode == CURLE_OK && request->responseCode == 200) {
        if (!request->responseData.empty() && !request->isDownload) {
            request->responseData.push_back('\0');
        }
        request->fileName = lastUrlPiece(request->url);
        request->responseSize = static_cast<unsigned int>(request->responseData.size());
    } else {
        request->responseData.clear();
    }
    if (request->isAsync) {
        request->_scheduler->performFunctionInEngineThread([request] { complete(request); });
    }
}

void LxHttpClient::forget(LxURLRequest* request) {
    LxHttpClient* client = getInstance();
    std::lock_guard<std::mutex> lock(requestMutex());
    client->uncount(request);
    auto& listed = client->requests;
    listed.erase(std::remove(listed.begin(), listed.end(), request), listed.end());
}

// Under the lock. Each started request leaves the count exactly once, however it ends.
void LxHttpClient::uncount(LxURLRequest* request) {
    if (request->_counted) {
        request->_counted = false;
        --requestCount;
    }
}

void LxHttpClient::complete(LxURLRequest* request) {
    if (request->callback && !request->isCancelled.load()) {
        request->callback(request);
    }
    if (request->target != nullptr) {
        request->target->release();
        request->target = nullptr;
    }
    releaseProgressTimer(request->progressTimer);
    request->progressTimer = nullptr;
    request->autorelease();
}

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
    const std::string digest = getMD5(request->responseData.data(), request->responseData.size());
    request->responseData.clear();
    request->responseData.shrink_to_fit();
    if (!saved) {
        engine::log("download : cannot write %s", request->fileName.c_str());
        return false;
    }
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
    files->removeFile(archive);
    if (!copy.empty()) {
        files->removeFile(copy);
    }
    return true;
}
