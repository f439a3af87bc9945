#pragma once

#include <functional>
#include <memory>

class LxURLRequest;

// The one thread that runs every transfer of the HTTP client. It drives a libcurl multi handle whose pool
// keeps the connections to each server open between requests; each transfer gets a fresh easy handle, so no
// state of one answer lingers into the next. Nothing of libcurl is touched outside this thread.
class LxTransferLoop {
public:
    // Called on the loop's thread once a transfer has ended, with libcurl's result: CURLE_ABORTED_BY_CALLBACK
    // when the request was cancelled or the loop stopped first. The loop does not touch the request after.
    using Finished = std::function<void(int curlCode)>;

    LxTransferLoop();
    // Ends every queued and running transfer as aborted and joins the thread.
    ~LxTransferLoop();
    LxTransferLoop(const LxTransferLoop&) = delete;
    LxTransferLoop& operator=(const LxTransferLoop&) = delete;

    // Queues the request's transfer; false when the loop cannot run it (then finished is never called).
    bool add(LxURLRequest* request, Finished finished);
    // Makes the loop look at its transfers now: those whose request is marked cancelled leave at once.
    void wake();

private:
    struct State;
    std::unique_ptr<State> _state;
};
