/*
 * Turns an endpoint and its fields into a URL and a body, sends them, and runs the shared handling
 * of the answer. send looks up the catalogue row and has buildRequest format and encipher the
 * payload; the completion callback passes the received text to handleResponse, which parses it,
 * updates StaticVars and then calls the scene's handler. The loading and notification hooks are
 * file-wide state, and a hook that is not set is skipped.
 */
#include "Classes/Protocol/RequestEnvelope.h"

#include <algorithm>
#include <memory>

#include "Classes/CommonUtil.h"
#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "libs/LxLib/network/LxHttpClient.h"

namespace {

RequestEnvelope::TargetHook s_startLoading;
RequestEnvelope::TargetHook s_endLoading;
RequestEnvelope::NotificationHooks s_notifications;

constexpr const char* kFieldSeparator = "::";

// Cuts at each separator and keeps empty pieces: "%d::%s" gives "%d" and "%s", and an empty format
// gives one empty piece.
std::vector<std::string> formatPieces(const std::string& format) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t cut = format.find(kFieldSeparator); cut != std::string::npos;
         cut = format.find(kFieldSeparator, start)) {
        pieces.push_back(format.substr(start, cut - start));
        // The 2 is the length of kFieldSeparator, so both must change together.
        start = cut + 2;
    }
    pieces.push_back(format.substr(start));
    return pieces;
}

// The first "%s" of the pattern replaced by the value, or the value appended when there is none.
std::string fill(const std::string& pattern, const std::string& value) {
    size_t slot = pattern.find("%s");
    if (slot == std::string::npos) return pattern + value;
    std::string text = pattern;
    // Replacing once by position leaves a "%s" inside the value as it is.
    text.replace(slot, 2, value);
    return text;
}

// Called after a successful, parsed answer and before the handler. The user pointer is null when
// the answer held no user packet.
void applyState(const EndpointInfo& endpoint, const PacketMap& packets) {
    auto* user = packetAt<UserPacket>(&packets, "USER_PACKET");
    if (endpoint.state == StateRule::kUserFromAnswerOnly) {
        StaticVars::setLoginUserPacket(user);
        return;
    }
    if (endpoint.state == StateRule::kCurrentUserOnly) {
        StaticVars::replace(StaticVars::s_userPacket, user);
        return;
    }
    StaticVars::replaceUserPacket(user);
    StaticVars::replaceDragonPacket(packetAt<DragonListPacket>(&packets, "DRAGONLIST_PACKET"));
}

}  // namespace

std::optional<std::string> RequestEnvelope::formatPayload(const EndpointInfo& endpoint,
                                                          const Payload& fields) {
    std::vector<std::string> pieces = formatPieces(endpoint.payloadFormat);
    std::string payload;
    size_t next = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        bool wantsNumber = piece == "%d";
        bool wantsText = piece == "%s";
        std::string value = piece;
        if (wantsNumber || wantsText) {
            if (next >= fields.size() || fields[next].isNumber != wantsNumber) return std::nullopt;
            value = wantsNumber ? itoa(fields[next].number) : fields[next].text;
            ++next;
        }
        // Testing the index rather than an empty payload keeps the separator after an empty first
        // field: "" and 5 give "::5".
        if (i > 0) payload += kFieldSeparator;
        payload += value;
    }
    if (next != fields.size()) return std::nullopt;
    // Works on the joined text, so spaces inside text fields go as well: "a b" is sent as "ab".
    // Tabs and line breaks stay.
    if (endpoint.strip) payload.erase(std::remove(payload.begin(), payload.end(), ' '), payload.end());
    return payload;
}

RequestContext RequestContext::of(const Config& config) {
    return {config.gameServerUrl(), config.promoServerBase, config.bundleId};
}

RequestContext RequestContext::current(const EndpointInfo& endpoint) {
    RequestContext context = of(Config::shared());
    if (endpoint.body != BodyForm::kPlainBundleId) return context;
    std::string hostBundleId = VrkLibController::getBundleID();
    if (!hostBundleId.empty()) context.bundleId = hostBundleId;
    return context;
}

std::optional<OutgoingRequest> RequestEnvelope::buildRequest(const EndpointInfo& endpoint,
                                                             const Payload& fields, const Config& config) {
    return buildRequest(endpoint, fields, RequestContext::of(config));
}

std::optional<OutgoingRequest> RequestEnvelope::buildRequest(const EndpointInfo& endpoint,
                                                             const Payload& fields,
                                                             const RequestContext& context) {
    OutgoingRequest request;
    const std::string base =
        endpoint.server == Server::kGame ? context.gameServerUrl : context.promoServerBase;
    const std::string path = endpoint.path;
    // fill alone will not do for a path without "%s", because it would put the base after the path
    // instead of before it.
    request.url = path.find("%s") == std::string::npos ? base + path : fill(path, base);
    request.timeout = endpoint.timeout;
    if (endpoint.body == BodyForm::kPlainBundleId) {
        // A plain body has no place for payload fields, so passing some is treated as a mismatch.
        if (!fields.empty()) return std::nullopt;
        request.body = fill(endpoint.formField, context.bundleId);
        return request;
    }
    std::optional<std::string> payload = formatPayload(endpoint, fields);
    if (!payload) return std::nullopt;
    request.body = fill(endpoint.formField, CommonUtil().encryptParams(*payload));
    return request;
}

LxURLRequest* RequestEnvelope::send(Endpoint id, const Payload& fields, engine::Ref* target,
                                    ResponseHandler handler, bool showLoading) {
    const EndpointInfo* endpoint = endpointInfo(id);
    if (!endpoint) return nullptr;
    std::optional<OutgoingRequest> outgoing =
        buildRequest(*endpoint, fields, RequestContext::current(*endpoint));
    if (!outgoing) return nullptr;
    // Shown only once the request has been built, so a rejected one does not leave an indicator on
    // screen.
    if (showLoading && s_startLoading) s_startLoading(target);
    // Runs after send has returned, so the handler is moved into the callback, while the endpoint
    // pointer relies on the catalogue row staying in place.
    auto done = [endpoint, handler = std::move(handler), showLoading](LxURLRequest* request) {
        // Hidden before the handler runs, so a handler that sends another request can show the
        // indicator again.
        if (showLoading && s_endLoading) s_endLoading(request->target);
        handleResponse(*endpoint, request->getResponseString(), handler, request);
    };
    return LxHttpClient::getInstance()->startAsyncLoad(done, outgoing->url, outgoing->body, target,
                                                       outgoing->timeout);
}

void RequestEnvelope::handleResponse(const EndpointInfo& endpoint, const std::string& body,
                                     const ResponseHandler& handler, const LxURLRequest* request) {
    Response response;
    response.endpoint = &endpoint;
    response.request = request;
    std::unique_ptr<PacketMap> packets;
    // With no sections to read, a non-empty body counts as success, packets stays null and
    // StaticVars is left alone.
    if (endpoint.parseFlags == 0) {
        response.success = !body.empty();
    } else if (!body.empty()) {
        packets.reset(ResponseParser::parse(endpoint.parseFlags, body.c_str()));
        response.packets = packets.get();
        // Without a result packet success stays false, even if other sections were read.
        if (auto* result = packetAt<ResultPacket>(packets.get(), "RESULT_PACKET")) {
            response.status = result->status;
            response.message = result->message;
            response.success = result->status == 0;
        }
    }
    if (response.success && packets) {
        // Comes before the handler, which can then rely on StaticVars holding the new packets.
        applyState(endpoint, *packets);
        auto* user = packetAt<UserPacket>(packets.get(), "USER_PACKET");
        if (endpoint.rearmsEnergyNotification && user) rearmEnergyNotification(user->energy_time);
    }
    if (handler) handler(response);
}

void RequestEnvelope::setLoadingHooks(TargetHook start, TargetHook end) {
    s_startLoading = std::move(start);
    s_endLoading = std::move(end);
}

void RequestEnvelope::setNotificationHooks(NotificationHooks hooks) {
    s_notifications = std::move(hooks);
}

void RequestEnvelope::rearmEnergyNotification(int energyTime) {
    if (!StaticVars::s_isNotificationOn) return;
    // Also runs when energyTime is 0, so full energy leaves no reminder pending.
    if (s_notifications.cancelAll) s_notifications.cancelAll();
    if (energyTime > 0 && s_notifications.add)
        s_notifications.add(kEnergyFullMessage, static_cast<float>(energyTime));
}
