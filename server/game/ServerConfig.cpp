/*
 * Turns the JSON text of the server config into a ServerConfig and hands callers the one in force.
 * The parser fills a fresh object section by section, giving each read a default for what the text
 * leaves out, and replaces the old values only at the end. ConfigSource keeps a path, a file stamp
 * and a shared pointer under one mutex; opening sets them, and asking for the current config
 * compares the stamp and parses again when it differs. Callers receive a shared pointer to const,
 * so a config they hold stays alive and unchanged after a reload.
 */
#include "server/game/ServerConfig.h"

#include <sys/stat.h>

#include <algorithm>

#include <rapidjson/document.h>

#include "server/game/JsonRead.h"

namespace server {

using json::boolOr;
using json::intOr;
using json::member;
using json::stringOr;

namespace {

// Elements that are not strings are dropped, so the result can be shorter than the array: ["a", 5,
// "b"] gives a and b. A missing key or a value that is not an array gives an empty list.
std::vector<std::string> stringList(const rapidjson::Value& obj, const char* key) {
    std::vector<std::string> out;
    const rapidjson::Value* v = member(obj, key);
    if (!v || !v->IsArray()) return out;
    for (const auto& e : v->GetArray())
        if (e.IsString()) out.emplace_back(e.GetString(), e.GetStringLength());
    return out;
}

// Leaving "enabled" out of an entry counts as on, while the single sections in parse count it as
// off. The reference handed to fn points into the document, so fn must copy what it keeps.
template <typename Fn>
void eachEnabled(const rapidjson::Value& doc, const char* key, Fn fn) {
    const rapidjson::Value* list = member(doc, key);
    if (!list || !list->IsArray()) return;
    for (const auto& e : list->GetArray())
        if (e.IsObject() && boolOr(e, "enabled", true)) fn(e);
}

// Adds the modification time in nanoseconds and the size: 2 s, 5 ns and 100 bytes give 2000000105.
// The size lets a rewrite within one clock tick still change the number. A file that cannot be
// examined gives -1, the value stamp_ also has before a load.
long long fileStamp(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec + info.st_size;
}

// Which item_N each named potion and chip of the starting profile fills.
struct ItemName {
    const char* group;
    const char* name;
    int item;
};
// The numbers run from 1 to 8, one for each place of StartingProfile::items, and are used less one
// as an index. {"potions": {"energy": 4}} therefore sets item 7, at index 6.
constexpr ItemName kItemNames[] = {
    {"potions", "combine", 1}, {"potions", "evolve", 2}, {"potions", "enhance", 3}, {"chips", "bronze", 4},
    {"chips", "silver", 5},    {"chips", "gold", 6},     {"potions", "energy", 7},  {"potions", "battle", 8},
};

// Counts below 0 and levels outside 1..99 are taken to their nearest sound value.
StartingProfile readStartingProfile(const rapidjson::Value& section) {
    // The built-in values are the fallback of the reads below, so a section holding just "gems"
    // changes nothing else.
    StartingProfile p;
    p.level = std::clamp(intOr(section, "level", p.level), 1, 99);
    p.exp = std::max(0, intOr(section, "exp", p.exp));
    p.coins = std::max(0, intOr(section, "coins", p.coins));
    p.gems = std::max(0, intOr(section, "gems", p.gems));
    for (const ItemName& row : kItemNames) {
        const rapidjson::Value* group = member(section, row.group);
        if (group && group->IsObject()) {
            // A reference into the profile: the present count is both the fallback and the place
            // written, so a name left out of its group keeps its count.
            int& count = p.items[static_cast<size_t>(row.item - 1)];
            count = std::max(0, intOr(*group, row.name, count));
        }
    }
    if (const rapidjson::Value* cards = member(section, "extra_cards"); cards && cards->IsArray()) {
        for (const auto& e : cards->GetArray()) {
            if (!e.IsObject()) continue;
            // {"rank": 9, "count": 500} becomes rank 5 and count 100, and a negative dragon_id
            // becomes 0, which means drawn by rank. A count of 0 or less ends as 0 and the entry
            // is dropped below.
            ExtraCards extra{std::max(0, intOr(e, "dragon_id", 0)), std::clamp(intOr(e, "rank", 1), 1, 5),
                             std::clamp(intOr(e, "count", 1), 0, 100)};
            if (extra.count > 0) p.extraCards.push_back(extra);
        }
    }
    return p;
}

}  // namespace

bool ServerConfig::parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    ServerConfig c;
    // Static because section returns a reference that must outlive the call. Reads from this empty
    // object give their defaults, so an absent section needs no null checks.
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    auto section = [&](const char* key) -> const rapidjson::Value& {
        const rapidjson::Value* v = member(doc, key);
        return v && v->IsObject() ? *v : kEmpty;
    };

    const rapidjson::Value& maintenanceSection = section("maintenance");
    c.maintenance = boolOr(maintenanceSection, "enabled", false);
    c.maintenanceNotice = stringOr(maintenanceSection, "notice", "");

    const rapidjson::Value& updateSection = section("update");
    c.update = boolOr(updateSection, "enabled", false);
    c.updateVersion = stringOr(updateSection, "version", "");
    c.forceUpdate = boolOr(updateSection, "force", false);
    c.updateNotice = stringOr(updateSection, "notice", "");
    c.updateUrl = stringOr(updateSection, "url", "");

    eachEnabled(doc, "events", [&](const rapidjson::Value& e) {
        EventInfo info;
        info.id = intOr(e, "id", 0);
        info.eventType = stringOr(e, "event_type", "");
        info.eventCount = intOr(e, "event_count", 0);
        info.openProbability = intOr(e, "open_probability", 0);
        info.picture = stringOr(e, "picture", "");
        info.productIds = stringList(e, "product_id");
        info.buttonNames = stringList(e, "button_name");
        if (const rapidjson::Value* positions = member(e, "button_position");
            positions && positions->IsArray()) {
            // A point lacking x or y takes 0.0 for it instead of being left out, so the later
            // points keep their index.
            for (const auto& p : positions->GetArray())
                info.buttonPositions.emplace_back(json::doubleOr(p, "x", 0.0), json::doubleOr(p, "y", 0.0));
        }
        c.events.push_back(std::move(info));
    });
    eachEnabled(doc, "promotions", [&](const rapidjson::Value& e) {
        // The values follow the member order of PromotionInfo; swapping two strings in the struct
        // would still compile and mix them up here.
        c.promotions.push_back({stringOr(e, "picture", ""), intOr(e, "open_probability", 0),
                                stringOr(e, "url", ""), stringOr(e, "promotion_game_id", "")});
    });

    const rapidjson::Value& rewardSection = section("login_reward");
    c.loginReward = boolOr(rewardSection, "enabled", false);
    // The id falls back to "login" even when the whole section is missing, unlike the other texts
    // in parse, which fall back to empty.
    c.loginRewardId = stringOr(rewardSection, "id", "login");
    c.loginRewardDescription = stringOr(rewardSection, "description", "");
    c.loginRewardCoins = intOr(rewardSection, "coins", 0);
    c.loginRewardGems = intOr(rewardSection, "gems", 0);

    const rapidjson::Value& promoReward = section("promotion_reward");
    c.promotionRewardCoins = intOr(promoReward, "coins", 0);
    c.promotionRewardGems = intOr(promoReward, "gems", 0);
    eachEnabled(doc, "promotion_games", [&](const rapidjson::Value& e) {
        c.promotionGames.push_back({stringOr(e, "game_id", ""), stringOr(e, "game_title", ""),
                                    stringOr(e, "icon_url", ""), stringOr(e, "download_url", ""),
                                    stringOr(e, "reward_description", ""), stringOr(e, "url_scheme", "")});
    });

    const rapidjson::Value& reviewSection = section("review");
    c.review = boolOr(reviewSection, "enabled", false);
    c.reviewForOpen = intOr(reviewSection, "for_open", 0);
    c.reviewNotice = stringOr(reviewSection, "notice", "");
    c.reviewUrl = stringOr(reviewSection, "url", "");

    eachEnabled(doc, "notices", [&](const rapidjson::Value& e) {
        c.notices.push_back({stringOr(e, "id", ""), stringOr(e, "comment", "")});
    });

    if (const rapidjson::Value* profile = member(doc, "starting_profile"); profile && profile->IsObject())
        c.startingProfile = readStartingProfile(*profile);
    *this = std::move(c);
    return true;
}

// Path and defaults are set before the file is read, so a failed open leaves the defaults in force
// and the path remembered. Since stamp_ stays -1, current tries the file again once it can be
// examined.
bool ConfigSource::open(const std::string& path, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
    stamp_ = -1;
    config_ = std::make_shared<ServerConfig>();
    if (path.empty()) return true;
    std::string text;
    auto config = std::make_shared<ServerConfig>();
    if (!json::readFile(path, &text) || !config->parse(text)) {
        if (error) *error = "cannot read config " + path;
        return false;
    }
    stamp_ = fileStamp(path);
    config_ = config;
    return true;
}

std::shared_ptr<const ServerConfig> ConfigSource::current() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!path_.empty()) {
        // Taken before the read, so a write that lands during the read leaves an older stamp here
        // and the next call loads again.
        long long stamp = fileStamp(path_);
        // A vanished file gives -1, which differs from a loaded stamp; the read then fails and the
        // last config stays. The stamp moves on only after a successful parse, so a broken file is
        // tried again on the next call.
        if (stamp != stamp_) {
            std::string text;
            auto config = std::make_shared<ServerConfig>();
            // A half-written file keeps the previous switches until it parses again.
            if (json::readFile(path_, &text) && config->parse(text)) {
                config_ = config;
                stamp_ = stamp;
            }
        }
    }
    return config_;
}

}  // namespace server
