#pragma once

// What the server fuzz targets share: the check that an answer is one JSON object with a result, and a
// fixed session that sends every endpoint a well-formed request, so fuzzed files meet every handler.
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/GameServer.h"
#include "server/handlers/Endpoints.h"
#include "server/http/Envelope.h"

namespace fuzzing {

inline std::string sitePrefix(const server::Endpoint& endpoint) {
    return endpoint.site == server::Site::kGame ? "/OrvantaTCG/" : "/promo/";
}

// Every answer of the server is one JSON object holding a result packet with an integer status; the
// answer that is not goes to the log before the run stops.
inline void checkAnswer(const std::string& answer) {
    rapidjson::Document doc;
    doc.Parse(answer.c_str(), answer.size());
    bool whole = !doc.HasParseError() && doc.IsObject() && doc.HasMember("result_packet");
    const rapidjson::Value* result = whole ? &doc["result_packet"] : nullptr;
    if (!result || !result->IsObject() || !result->HasMember("status") || !(*result)["status"].IsInt()) {
        std::fprintf(stderr, "answer without a result: %.2000s\n", answer.c_str());
        std::abort();
    }
}

// A payload of the endpoint's shape: the player's id first, small numbers and short names after.
inline std::string payloadFor(const server::Endpoint& endpoint, int userId) {
    std::string payload;
    for (const char* kind = endpoint.fields; *kind; ++kind) {
        if (kind != endpoint.fields) payload += "::";
        if (*kind == 'i')
            payload += std::to_string(kind == endpoint.fields ? userId : 1);
        else
            payload += "fuzz";
    }
    return payload;
}

inline void sendEveryEndpoint(server::GameServer& gameServer, int userId) {
    for (const server::Endpoint& endpoint : server::endpoints()) {
        std::string payload = payloadFor(endpoint, userId);
        std::string value =
            endpoint.body == server::Body::kPlain ? payload : server::encipherPayload(payload);
        std::string body = std::string(endpoint.field) + "=" + value;
        checkAnswer(gameServer.answer(sitePrefix(endpoint) + endpoint.path, body));
    }
}

// A new player on this device, then every endpoint for the players 1 and 2 (new or from the file).
inline void playSession(server::GameServer& gameServer) {
    const std::string login = "/OrvantaTCG/login/loginUser";
    checkAnswer(gameServer.answer(
        login,
        "loginInfo=" + server::encipherPayload("fuzz-device::Desktop::Linux6::en::com.kestrum.orvanta::"
                                               "1.0.0::")));
    for (int userId = 1; userId <= 2; ++userId) sendEveryEndpoint(gameServer, userId);
}

}  // namespace fuzzing
