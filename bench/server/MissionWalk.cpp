/*
 * Plays missions against a running game server over HTTP and measures how quickly steps are
 * answered. Each request goes through Connection::post, which enciphers the payload, and its
 * answer through read, which boils the JSON down to a Reading that the walk decides on. makeWalker
 * has to succeed first, because walkMissions needs the user id it returns. Every walk has its own
 * connection and writes to the tally it was given, so walks can run on separate threads if each
 * gets its own tally; summarize merges the tallies after the walks have ended.
 */
#include "bench/server/MissionWalk.h"

#include <curl/curl.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>

#include "server/http/Envelope.h"

namespace {

using Clock = std::chrono::steady_clock;

// libcurl may deliver one answer in several pieces, so each is appended. Returning anything other
// than the byte count received would make libcurl abort the transfer.
size_t keepBody(char* data, size_t size, size_t count, void* userdata) {
    static_cast<std::string*>(userdata)->append(data, size * count);
    return size * count;
}

// One kept connection to the game server.
class Connection {
public:
    explicit Connection(std::string base) : base_(std::move(base)), curl_(curl_easy_init()) {}
    ~Connection() { curl_easy_cleanup(curl_); }
    // A copy would hold the same curl handle, and the second destructor would clean it up again.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The answer body, or empty when the transfer failed.
    std::string post(const std::string& path, const std::string& field, const std::string& payload) {
        std::string url = base_ + "/OrvantaTCG/" + path;
        std::string body = field + "=" + server::encipherPayload(payload);
        std::string answer;
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        // libcurl keeps only the pointer to the POST data, so body has to live until
        // curl_easy_perform returns. Every call sets all the options again, which replaces
        // pointers to the previous call's locals.
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &keepBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
        long status = 0;
        if (curl_easy_perform(curl_) != CURLE_OK) return {};
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        // Any status but 200 gives the same empty string as a failed transfer; read then leaves
        // its status at -100, so callers need just one check.
        return status == 200 ? answer : std::string();
    }

private:
    std::string base_;
    CURL* curl_;
};

// Accepts a number written either way: "12" and 12 both give 12. A missing key, a value of another
// type or text without a leading number gives 0.
int textInt(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return 0;
    if (it->value.IsString()) return std::atoi(it->value.GetString());
    return it->value.IsInt() ? it->value.GetInt() : 0;
}

// What a walker reads from an answer.
struct Reading {
    // Stays at -100 when the answer is empty or not the expected JSON, so it can't be mistaken for
    // the 0 of success.
    int status = -100;
    std::string message;
    int userId = 0;
    // -1 means the answer had no user_packet, which keeps it apart from an empty bar at 0, the
    // value that triggers a refill.
    int energy = -1;
    int currentStep = -1;
    int stepCount = 0;
    bool lost = false;
};

Reading read(const std::string& body) {
    Reading r;
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("result_packet")) return r;
    r.status = textInt(doc["result_packet"], "status");
    if (doc["result_packet"].HasMember("message") && doc["result_packet"]["message"].IsString())
        r.message = doc["result_packet"]["message"].GetString();
    if (doc.HasMember("user_packet")) {
        r.userId = textInt(doc["user_packet"], "user_id");
        r.energy = textInt(doc["user_packet"], "energy_point");
    }
    if (doc.HasMember("mission_packet")) {
        r.currentStep = textInt(doc["mission_packet"], "current_step");
        r.stepCount = textInt(doc["mission_packet"], "step_count");
    }
    if (doc.HasMember("do_mission_packet")) {
        const rapidjson::Value& step = doc["do_mission_packet"];
        int spot = textInt(step, "spot_type");
        // Only spot types 1 and 5 can count as a loss. A missing battle_win reads as 0 and so
        // counts as lost there.
        r.lost = (spot == 1 || spot == 5) && textInt(step, "battle_win") == 0;
    }
    return r;
}

void noteError(WalkTally& tally, const std::string& what) {
    // The old count is compared, so only the first error's text is kept while every error is
    // counted.
    if (tally.errors++ == 0) tally.firstError = what;
}

}  // namespace

std::string walkerConfig() {
    return R"({"starting_profile": {"level": 12, "coins": 1000, "gems": 10,
               "potions": {"energy": 1000000}}})";
}

int makeWalker(const std::string& base, const std::string& deviceId, const std::string& name) {
    Connection http(base);
    Reading login = read(
        http.post("login/loginUser", "loginInfo", deviceId + "::m::o::en::com.kestrum.orvanta::1.0.0::"));
    if (login.status != 0 || login.userId == 0) return 0;
    std::string id = std::to_string(login.userId);
    if (read(http.post("login/checkUserName", "user_info", id + "::" + name)).status != 0) return 0;
    if (read(http.post("login/checkNewDragon", "user_info", id)).status != 0) return 0;
    return login.userId;
}

void walkMissions(const std::string& base, int userId, Clock::time_point end, WalkTally& tally) {
    Connection http(base);
    const std::string id = std::to_string(userId);
    // A mission left running by an earlier walk goes on where it stopped.
    Reading running = read(http.post("play/check_mission", "mission_data", id));
    int currentStep = running.currentStep;  // -1: no mission running
    int stepCount = running.stepCount;
    while (Clock::now() < end) {
        // With stepCount 3 the walk sends steps 1, 2 and 3; once an answer reports current step 3,
        // the mission is finished here and the next one starts in the same turn.
        if (currentStep >= 0 && currentStep >= stepCount) {  // cleared: finish it
            if (read(http.post("play/finish_mission", "mission_data", id + "::1")).status != 0)
                noteError(tally, "finish");
            // Cleared even when finishing failed, so the walk moves on to a new start rather than
            // repeating the same request.
            currentStep = -1;
        }
        if (currentStep < 0) {
            Reading start = read(http.post("play/start_mission", "mission_data", id + "::1"));
            if (start.status != 0) {
                noteError(tally, "start: " + start.message);
                continue;
            }
            ++tally.draws;
            currentStep = start.currentStep;
            stepCount = start.stepCount;
            continue;
        }
        const Clock::time_point sent = Clock::now();
        // The step asked for is the one after the last done: with currentStep at 2 it sends 3.
        std::string body =
            http.post("play/do_mission", "mission_data",
                      id + "::1::0::" + std::to_string(currentStep + 1) + "::" + std::to_string(userId));
        Reading step = read(body);
        // Recorded before the status is checked, so refused and failed steps count in the times
        // too, as does the parsing done by read.
        tally.stepMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (step.status != 0) {
            noteError(tally, "step: " + (body.empty() ? std::string("no answer") : step.message));
            // After an error the local step may no longer match the server's, so both numbers are
            // fetched again before going on.
            Reading now = read(http.post("play/check_mission", "mission_data", id));
            currentStep = now.currentStep;
            stepCount = now.stepCount;
            continue;
        }
        ++tally.steps;
        ++tally.draws;
        currentStep = step.currentStep;
        if (step.energy == 0 && read(http.post("play/fill_energy", "mission_data", id + "::30")).status != 0)
            noteError(tally, "energy potion");
        // A lost battle drops the mission without a finish request; the next turn starts a new
        // one.
        if (step.lost) currentStep = -1;
    }
}

WalkSummary summarize(const std::vector<WalkTally>& tallies, double seconds) {
    WalkSummary s;
    std::vector<double> millis;
    for (const WalkTally& t : tallies) {
        millis.insert(millis.end(), t.stepMillis.begin(), t.stepMillis.end());
        s.steps += t.steps;
        s.errors += t.errors;
        // Takes the first error in the order of the tallies, which need not be the earliest in
        // time.
        if (s.firstError.empty()) s.firstError = t.firstError;
    }
    std::sort(millis.begin(), millis.end());
    s.stepsPerSecond = seconds > 0 ? static_cast<double>(s.steps) / seconds : 0;
    // The index is always below the size: 200 times give element 198, a single one gives element
    // 0.
    s.p99Millis = millis.empty() ? 0 : millis[millis.size() * 99 / 100];
    return s;
}
