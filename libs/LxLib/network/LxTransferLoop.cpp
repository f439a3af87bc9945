#include "libs/LxLib/network/LxTransferLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/scene/ProgressTimer.h"
#include "libs/LxLib/network/LxURLRequest.h"

namespace {

constexpr long kConnectTimeoutSeconds = 15;
constexpr long kMaxRedirects = 5;
// The game talks to a game server, a promotion server and a picture host or two, a few requests at a time.
// More transfers to one server than this wait for a connection instead of opening yet another.
constexpr long kConnectionsPerServer = 6;
// Idle connections kept open in the pool; the oldest is closed when there would be more.
constexpr long kKeptConnections = 12;
// How long the loop sleeps when nothing wakes it and libcurl has no timer due sooner.
constexpr int kIdleWaitMilliseconds = 1000;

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

}  // namespace

// What one transfer needs of its request: the options it is sent with and the progress it reports.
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
                    [timer, percentage] { timer->setPercentage(percentage); });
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

struct LxTransferLoop::State {
    struct Transfer {
        LxURLRequest* request = nullptr;
        Finished finished;
        CURL* easy = nullptr;
    };

    CURLM* multi = nullptr;
    // TLS sessions outlive the easy handles that made them, so a second connection to a server resumes
    // its session instead of a full handshake. Names are cached by the multi handle itself.
    CURLSH* share = nullptr;
    std::thread thread;

    std::mutex mutex;  // guards queued and stopping
    std::vector<Transfer> queued;
    bool stopping = false;

    std::vector<Transfer> running;  // the loop's thread only

    void run() {
        for (;;) {
            std::vector<Transfer> arrived;
            bool stop = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                arrived.swap(queued);
                stop = stopping;
            }
            for (Transfer& transfer : arrived) {
                if (stop) {
                    transfer.finished(CURLE_ABORTED_BY_CALLBACK);
                } else {
                    begin(std::move(transfer));
                }
            }
            if (stop) {
                break;
            }
            dropCancelled();
            int active = 0;
            curl_multi_perform(multi, &active);
            collectFinished();
            curl_multi_poll(multi, nullptr, 0, kIdleWaitMilliseconds, nullptr);
        }
        while (!running.empty()) {
            end(running.back().easy, CURLE_ABORTED_BY_CALLBACK);
        }
    }

    void begin(Transfer transfer) {
        LxURLRequest* request = transfer.request;
        CURL* easy = curl_easy_init();
        if (easy == nullptr) {
            transfer.finished(CURLE_FAILED_INIT);
            return;
        }
        CURLcode code = LxTransfer::setOptions(easy, request);
        if (code == CURLE_OK && share != nullptr) {
            code = curl_easy_setopt(easy, CURLOPT_SHARE, share);
        }
        if (code == CURLE_OK && request->isCancelled.load()) {
            code = CURLE_ABORTED_BY_CALLBACK;
        }
        if (code == CURLE_OK && curl_multi_add_handle(multi, easy) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
        }
        if (code != CURLE_OK) {
            curl_easy_cleanup(easy);
            transfer.finished(code);
            return;
        }
        transfer.easy = easy;
        running.push_back(std::move(transfer));
    }

    // A cancelled transfer leaves the multi handle at once; its connection is closed with it.
    void dropCancelled() {
        for (size_t i = running.size(); i-- > 0;) {
            if (running[i].request->isCancelled.load()) {
                end(running[i].easy, CURLE_ABORTED_BY_CALLBACK);
            }
        }
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                end(message->easy_handle, message->data.result);
            }
        }
    }

    // Takes the transfer out of the loop (a finished transfer leaves its connection in the pool) and then
    // hands on the result; after that the request belongs to whoever waits for it.
    void end(CURL* easy, CURLcode code) {
        auto it = std::find_if(running.begin(), running.end(),
                               [easy](const Transfer& transfer) { return transfer.easy == easy; });
        if (it == running.end()) {
            return;
        }
        Transfer transfer = std::move(*it);
        running.erase(it);
        if (code == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer.request->responseCode);
        }
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        transfer.finished(code);
    }
};

LxTransferLoop::LxTransferLoop() : _state(std::make_unique<State>()) {
    State& state = *_state;
    state.multi = curl_multi_init();
    if (state.multi == nullptr) {
        return;
    }
    curl_multi_setopt(state.multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerServer);
    curl_multi_setopt(state.multi, CURLMOPT_MAXCONNECTS, kKeptConnections);
    state.share = curl_share_init();
    if (state.share != nullptr) {
        curl_share_setopt(state.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    try {
        state.thread = std::thread([&state] { state.run(); });
    } catch (const std::system_error&) {
        // Without its thread the loop refuses every transfer and the client fails them at once.
    }
}

LxTransferLoop::~LxTransferLoop() {
    State& state = *_state;
    if (state.thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.stopping = true;
        }
        curl_multi_wakeup(state.multi);
        state.thread.join();
    }
    if (state.multi != nullptr) {
        curl_multi_cleanup(state.multi);  // closes the kept connections
    }
    if (state.share != nullptr) {
        curl_share_cleanup(state.share);
    }
}

bool LxTransferLoop::add(LxURLRequest* request, Finished finished) {
    State& state = *_state;
    if (!state.thread.joinable()) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.stopping) {
            return false;
        }
        state.queued.push_back({request, std::move(finished), nullptr});
    }
    curl_multi_wakeup(state.multi);
    return true;
}

void LxTransferLoop::wake() {
    if (_state->thread.joinable()) {
        curl_multi_wakeup(_state->multi);
    }
}
