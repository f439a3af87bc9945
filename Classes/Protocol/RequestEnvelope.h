#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/ResponseParser.h"

namespace engine {
class Ref;
}
class Config;
class LxURLRequest;
class ResultPacket;

// One payload field: integers go out as "%d", texts as they are.
struct PayloadField {
    PayloadField(int value) : isNumber(true), number(value) {}
    PayloadField(const char* value) : text(value ? value : "") {}
    PayloadField(std::string value) : text(std::move(value)) {}

    bool isNumber = false;
    int number = 0;
    std::string text;
};
using Payload = std::vector<PayloadField>;

// Where requests go and the identifier plain bodies carry.
struct RequestContext {
    std::string gameServerUrl;  // the game server base followed by "/OrvantaTCG"
    std::string promoServerBase;
    std::string bundleId;

    static RequestContext of(const Config& config);
    // From the shared Config; for the plain bodies, with the host's bundle identifier when it gives one.
    static RequestContext current(const EndpointInfo& endpoint);
};

// What is handed to the HTTP client for one request.
struct OutgoingRequest {
    std::string url;
    std::string body;
    int timeout = 15;
};

// One answer after the common step. The packets belong to the envelope and are released after the
// handler returns; a handler keeps what it needs through StaticVars.
struct Response {
    const EndpointInfo* endpoint = nullptr;
    bool success = false;  // a result packet with status 0 (or, for answers nobody reads, any body)
    int status = -1;       // the result packet's status; -1 without one
    std::string message;   // the result packet's message
    const PacketMap* packets = nullptr;  // null when the body was empty or not JSON
    const LxURLRequest* request = nullptr;

    template <class Packet>
    Packet* packet(const std::string& key) const {
        return packetAt<Packet>(packets, key);
    }
};
using ResponseHandler = std::function<void(const Response& response)>;

// How every scene talks to the servers: payload, cipher, form field, URL, timeout and target from the
// endpoint catalogue, and the common handling of every answer.
class RequestEnvelope {
public:
    // The payload text: the format's "%d" and "%s" filled from the fields in order (kinds must match),
    // with spaces removed where the endpoint strips; nothing when the fields do not fit the format.
    static std::optional<std::string> formatPayload(const EndpointInfo& endpoint, const Payload& fields);
    static std::optional<OutgoingRequest> buildRequest(const EndpointInfo& endpoint, const Payload& fields,
                                                       const RequestContext& context);
    static std::optional<OutgoingRequest> buildRequest(const EndpointInfo& endpoint, const Payload& fields,
                                                       const Config& config);

    // Sends the request with the scene as target; the handler runs on the engine thread. Null when the
    // fields do not fit the endpoint (nothing is sent and the handler is not called).
    static LxURLRequest* send(Endpoint endpoint, const Payload& fields, engine::Ref* target,
                              ResponseHandler handler, bool showLoading = true);

    // The common response step on a received body (empty on failure): parse, judge, replace the user
    // packet and the card list on success, re-arm the energy notification, run the handler, release.
    static void handleResponse(const EndpointInfo& endpoint, const std::string& body,
                               const ResponseHandler& handler, const LxURLRequest* request = nullptr);

    // Filled in by the common layer: show and hide the loading indicator of the requesting scene.
    using TargetHook = std::function<void(engine::Ref* target)>;
    static void setLoadingHooks(TargetHook start, TargetHook end);
    // Filled in by the host bridge: the two local notification calls.
    struct NotificationHooks {
        std::function<void()> cancelAll;
        std::function<void(const std::string& message, float seconds)> add;
    };
    static void setNotificationHooks(NotificationHooks hooks);

    // Cancels the pending notifications and, with energy still filling, schedules the full-energy one.
    static void rearmEnergyNotification(int energyTime);
    static constexpr const char* kEnergyFullMessage = "Energy is Full Now! Come and Enjoy Journey";
};
