#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "libs/LxLib/network/LxURLRequest.h"

// The one way the game talks to its servers. Each request runs on a detached worker thread of its own
// with libcurl, and leaves its connection in one cache for the next request to that server; callbacks,
// progress updates and releases happen on the engine thread at the start of the next frame. A callback sees
// an empty responseData on every failure.
class LxHttpClient : public engine::Ref {
public:
    static LxHttpClient* getInstance();
    // Whether finished transfers leave their connections for the next request (not with a libcurl whose
    // handles cannot be reused safely).
    static bool keepsConnections();

    // A POST when postData is not empty, else a GET. The target is retained until the callback has run;
    // the request is autoreleased right after its callback returns.
    LxURLRequest* startAsyncLoad(const LxHttpCallback& callback, const std::string& url,
                                 const std::string& postData, engine::Ref* target, int timeout);
    // Runs the transfer on a worker and waits for it; the caller releases the returned request.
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
    static void transfer(LxURLRequest* request);
    static void finish(LxURLRequest* request, int curlCode);
    static void forget(LxURLRequest* request);
    void uncount(LxURLRequest* request);
    static void complete(LxURLRequest* request);
    bool saveAndUnzip(LxURLRequest* request);

    int requestCount = 0;
    std::vector<LxURLRequest*> requests;
};
