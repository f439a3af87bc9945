#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "libs/LxLib/network/LxURLRequest.h"

class LxTransferLoop;

// The one way the game talks to its servers. Every transfer runs on the client's one transfer thread with
// libcurl, which keeps the connection to each server open for the next request; callbacks, progress updates
// and releases happen on the engine thread at the start of the next frame. A callback sees an empty
// responseData on every failure.
class LxHttpClient : public engine::Ref {
public:
    static LxHttpClient* getInstance();
    // Ends the client: transfers still running are cancelled, its thread is joined and no callback runs
    // after this, though requests and targets are still released on the engine thread. Engine thread.
    static void destroyInstance();

    // A POST when postData is not empty, else a GET. The target is retained until the callback has run;
    // the request is autoreleased right after its callback returns.
    LxURLRequest* startAsyncLoad(const LxHttpCallback& callback, const std::string& url,
                                 const std::string& postData, engine::Ref* target, int timeout);
    // Runs the transfer on the transfer thread and waits for it; the caller releases the returned request.
    // The time limit defaults to a request's usual 30 s; picture downloads allow longer.
    LxURLRequest* startSyncLoad(const std::string& url, const std::string& postData, int timeout = 30);
    // Downloads a zip archive into the writable folder's "data/", checks its MD5 and unpacks it there.
    // The callback runs only when all of that succeeded.
    LxURLRequest* startAsyncDownloadAndUnzip(const LxHttpCallback& callback, const std::string& url,
                                             engine::Ref* target, const std::string& expectedMD5,
                                             engine::ProgressTimer* progressTimer);

    // A cancelled request aborts on its next progress call, logs "Request Aborted" and gets no callback.
    void cancelRequest(LxURLRequest* request);
    void cancelAllRequest();

    // Unpacks folder + fileName into destination and deletes the archive afterwards. Engine thread.
    bool unzip(const std::string& folder, const std::string& fileName, const std::string& destination);

    // Bookkeeping, read under the lock.
    int getRequestCount() const;
    size_t getRunningRequestCount() const;

private:
    LxHttpClient();
    ~LxHttpClient() override;

    void start(LxURLRequest* request, bool listed);
    void finish(LxURLRequest* request, int curlCode);
    void deliver(LxURLRequest* request);
    void unlist(LxURLRequest* request);
    void uncount(LxURLRequest* request);
    static void complete(LxURLRequest* request, bool clientOpen);
    bool saveAndUnzip(LxURLRequest* request);

    int requestCount = 0;
    std::vector<LxURLRequest*> requests;
    std::unique_ptr<LxTransferLoop> _loop;
    // Read by deliveries queued on the engine thread, which may run after the client is gone.
    std::shared_ptr<std::atomic<bool>> _open;
};
