// Every packet of every kind of answer carries all of its fields, each with the JSON type the client's
// parser reads it with: a string where it reads S, S->I or S->D, a number where it reads I or N, a boolean
// for B. A field sent with another type would silently leave the client's default.
#include <rapidjson/document.h>

#include <map>
#include <set>

#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Sends real requests to a test server and checks the raw JSON of the answers against tables of
// field names and types. The test configures the server, prepares two players and walks them
// through login, lists, a mission, a battle and card upgrades. The text of each answer checked
// goes to expectAnswer, which looks every top-level packet up in a table of checkers. Those
// checkers build a Shape, a map from field name to Json type, and pass it to expectShape for one
// object or to expectEach for a list. An unknown packet, an unknown field, a missing field and a
// wrong type are all failures.
enum class Json { kString, kNumber, kBool, kArray };

using Shape = std::map<std::string, Json>;

// Starts a shape from its string fields, the most common type here. Callers add the fields of
// other types afterwards, and naming a key again there replaces its type instead of adding a
// second entry.
Shape allStrings(std::initializer_list<const char*> keys) {
    Shape shape;
    for (const char* key : keys) shape[key] = Json::kString;
    return shape;
}

// Picks one of three nested card shapes: 32 fields in the short form, 33 with value, 34 with
// is_levelup as well. The short form wins over the list flag, so listed has no effect when
// shortForm is true. The reference returned points to a function static and stays valid for the
// rest of the run.
const Shape& dragonShape(bool listed, bool shortForm) {
    static const Shape base = allStrings({"id",
                                          "dragon_id",
                                          "name",
                                          "exp",
                                          "level",
                                          "star_count",
                                          "total_star_count",
                                          "start_rank",
                                          "max_level",
                                          "skill_type",
                                          "skill_exp",
                                          "skill_level",
                                          "skill1",
                                          "skill2",
                                          "skill3",
                                          "skill4",
                                          "skill_per",
                                          "origin_strength",
                                          "origin_attack",
                                          "origin_defense",
                                          "origin_intelligence",
                                          "origin_speed",
                                          "increase_strength",
                                          "increase_attack",
                                          "increase_defense",
                                          "increase_intelligence",
                                          "increase_speed",
                                          "speed_value",
                                          "last_enhance_count",
                                          "enhance_count",
                                          "enhance_ratio",
                                          "slot_num"});
    // The statics are initialised in the order they are written, and each copies the one before
    // it, so base, full and withLevelup have to stay in this order.
    static const Shape full = [] {
        Shape s = base;
        s["value"] = Json::kString;
        return s;
    }();
    // is_levelup is a string on a listed card but a number in the mission result, so the two
    // shapes cannot share the entry.
    static const Shape withLevelup = [] {
        Shape s = full;
        s["is_levelup"] = Json::kString;
        return s;
    }();
    return shortForm ? base : listed ? withLevelup : full;
}

// Even countable values such as level, coins and cash travel as strings in the user packet. Only
// the three fields set at the end are numbers.
Shape userShape() {
    Shape s = allStrings({"user_id",
                          "user_code",
                          "user_name",
                          "ally_code",
                          "facebook_id",
                          "facebook_name",
                          "facebook_pic",
                          "bundle_id",
                          "exp",
                          "level",
                          "coins",
                          "cash",
                          "slot_size",
                          "card_limit",
                          "revenge_limit",
                          "energy_point",
                          "battle_point",
                          "item_1",
                          "item_2",
                          "item_3",
                          "item_4",
                          "item_5",
                          "item_6",
                          "item_7",
                          "item_8",
                          "available_mission",
                          "available_mission_type",
                          "available_mission_sub_type",
                          "win_count",
                          "lose_count",
                          "got_first_dragon",
                          "review",
                          "energy_time",
                          "battle_time",
                          "update_date"});
    s["need_exp"] = s["init_exp"] = s["news_count"] = Json::kNumber;
    return s;
}

// The result of a mission step or a battle. Its flags, battle_win, mission_finish and is_levelup,
// are numbers and not booleans, and its items are spelled item1 to item8, without the underscore
// the user packet has.
Shape doMissionShape() {
    Shape s;
    for (const char* key :
         {"spot_type", "battle_win", "opponent_id", "exp", "coins", "item1", "item2", "item3", "item4",
          "item5", "item6", "item7", "item8", "mission_finish", "is_levelup"})
        s[key] = Json::kNumber;
    // A shape says only that these are arrays. Their elements are checked by the do_mission_packet
    // entry in expectAnswer.
    s["dragons"] = s["battle_log"] = Json::kArray;
    return s;
}

bool hasType(const rapidjson::Value& v, Json type) {
    switch (type) {
        case Json::kString:
            return v.IsString();
        case Json::kNumber:
            // IsInt holds only for a whole number that fits 32 signed bits: 3 passes, while 3.5,
            // 3000000000 and the quoted "3" fail.
            return v.IsInt();
        case Json::kBool:
            return v.IsBool();
        case Json::kArray:
            return v.IsArray();
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new Json type is added without a case.
    return false;
}

// Compares in both directions: first each member of the object against the shape, then each key of
// the shape against the members seen. With a shape of a and b, an object holding a and c fails
// twice, once for the extra c and once for the missing b. The field checks do not stop at the
// first failure, so one run reports every mismatch of the object.
void expectShape(const rapidjson::Value& obj, const Shape& shape, const std::string& where) {
    // The fatal check leaves only this function; the caller carries on after it.
    ASSERT_TRUE(obj.IsObject()) << where;
    std::set<std::string> seen;
    for (const auto& member : obj.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        // Noted before the type is checked, so a field of the wrong type is reported once for its
        // type and not a second time as missing.
        seen.insert(key);
        auto rule = shape.find(key);
        if (rule == shape.end()) {
            ADD_FAILURE() << where << " has a field the client does not read: " << key;
            // There is no rule to compare with here; going on would dereference the end iterator.
            continue;
        }
        EXPECT_TRUE(hasType(member.value, rule->second)) << where << "." << key;
    }
    for (const auto& [key, type] : shape) EXPECT_TRUE(seen.count(key)) << where << " lacks " << key;
}

// Applies one shape to every element of a list. The label gets "[]" without an index, so a failure
// names the list and the field but not the position of the element.
void expectEach(const rapidjson::Value& list, const Shape& shape, const std::string& where) {
    ASSERT_TRUE(list.IsArray()) << where;
    // The loop below would pass over an empty list without checking anything, so emptiness is
    // itself a failure. This is why the test has to set up data for every list it asks for.
    EXPECT_GT(list.Size(), 0u) << where << " is empty, so its shape goes unchecked";
    for (const auto& element : list.GetArray()) expectShape(element, shape, where + "[]");
}

// Checks every top-level packet of one answer.
void expectAnswer(const std::string& body, const std::string& where) {
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    // Both fatal checks come before the member loop, because iterating is only valid on a document
    // that parsed to an object.
    ASSERT_FALSE(doc.HasParseError()) << where;
    ASSERT_TRUE(doc.IsObject()) << where;
    // Maps a packet's key to its checker and is built once, on the first call. A new kind of
    // packet needs an entry here, or the loop below reports it as unread. The reverse is not
    // noticed: an entry whose packet no answer sends simply never runs.
    static const std::map<std::string, std::function<void(const rapidjson::Value&, const std::string&)>>
        packets = {
            {"result_packet",
             [](const auto& v, const auto& w) {
                 expectShape(
                     v, {{"status", Json::kNumber}, {"title", Json::kString}, {"message", Json::kString}}, w);
             }},
            {"user_packet", [](const auto& v, const auto& w) { expectShape(v, userShape(), w); }},
            {"dragon_packet",
             [](const auto& v, const auto& w) { expectEach(v, dragonShape(true, false), w); }},
            {"build_packet",
             [](const auto& v, const auto& w) { expectEach(v, dragonShape(true, false), w); }},
            {"origin_dragon",
             [](const auto& v, const auto& w) { expectShape(v, dragonShape(false, false), w); }},
            {"current_dragon",
             [](const auto& v, const auto& w) { expectShape(v, dragonShape(false, false), w); }},
            {"mission_packet",
             [](const auto& v, const auto& w) {
                 Shape s = allStrings({"mission_id", "mission_name", "mission_type", "mission_sub_type",
                                       "step_count", "current_step", "got_exp", "got_coins", "got_chest",
                                       "is_clear", "last_mission"});
                 s["mission_data"] = Json::kArray;
                 expectShape(v, s, w);
                 // The shape stops at the array itself, so the element type is checked here: plain
                 // integers, unlike the string fields around them.
                 for (const auto& spot : v["mission_data"].GetArray()) EXPECT_TRUE(spot.IsInt()) << w;
             }},
            {"base_mission_packet",
             [](const auto& v, const auto& w) {
                 expectEach(
                     v,
                     allStrings({"id", "type", "sub_type", "zone", "mission_name", "step_count",
                                 "battle_count", "dragon_count", "coin_count", "chest_count", "total_exp"}),
                     w);
             }},
            {"do_mission_packet",
             [](const auto& v, const auto& w) {
                 // Covers the scalar fields and the presence of both arrays. The loops below go
                 // into the elements, and either array may be empty without a failure.
                 expectShape(v, doMissionShape(), w);
                 for (const auto& card : v["dragons"].GetArray())
                     expectShape(card, dragonShape(false, true), w + ".dragons");
                 for (const auto& row : v["battle_log"].GetArray()) {
                     // Fatal, since the size and the elements can only be read from an array. It
                     // leaves this checker, so later rows go unchecked.
                     ASSERT_TRUE(row.IsArray()) << w;
                     EXPECT_EQ(row.Size(), 10u) << w;
                     // IsNumber also accepts fractions, which makes it looser than the kNumber
                     // rule of the shapes.
                     for (const auto& n : row.GetArray()) EXPECT_TRUE(n.IsNumber()) << w;
                 }
             }},
            {"arena_packet",
             [](const auto& v, const auto& w) {
                 Shape s = allStrings({"user_id", "ally_code", "user_name", "level"});
                 s["dragons"] = Json::kArray;
                 expectEach(v, s, w);
                 // A second pass over the opponents, because expectEach knows dragons only as an
                 // array. The cards have the short form, without value and is_levelup.
                 for (const auto& o : v.GetArray())
                     for (const auto& card : o["dragons"].GetArray())
                         expectShape(card, dragonShape(false, true), w);
             }},
            {"revenge_packet", [](const auto& v, const auto& w) { EXPECT_TRUE(v.IsArray()) << w; }},
            {"arena_daily_packet",
             [](const auto& v, const auto& w) {
                 expectShape(v, allStrings({"_id", "user_id", "win", "lose", "win_streak"}), w);
             }},
            {"arena_reward_packet",
             [](const auto& v, const auto& w) {
                 expectShape(v,
                             allStrings({"_id", "win_streak", "coins", "gems", "item_1", "item_2", "item_3",
                                         "item_4", "item_5", "item_6", "item_7", "item_8"}),
                             w);
             }},
            {"enhance_packet",
             [](const auto& v, const auto& w) {
                 expectEach(v,
                            allStrings({"id", "rank", "enhance_count", "enhance_item_count",
                                        "enhance_probability", "enhance_scale", "enhance_description"}),
                            w);
             }},
            {"maintenance_notice",
             [](const auto& v, const auto& w) { expectShape(v, allStrings({"notice"}), w); }},
            {"update_notice",
             [](const auto& v, const auto& w) {
                 // force_upgrade is a string here although the config of the test gives force as a
                 // boolean.
                 expectShape(v, allStrings({"notice", "url", "version", "force_upgrade"}), w);
             }},
            {"review_packet",
             [](const auto& v, const auto& w) {
                 expectShape(v,
                             {{"review_status", Json::kNumber},
                              {"review_for_open", Json::kNumber},
                              {"review_noti", Json::kString},
                              {"review_url", Json::kString}},
                             w);
             }},
            {"event_notice",
             [](const auto& v, const auto& w) {
                 Shape s = allStrings({"id", "event_type", "event_count", "open_probability", "picture"});
                 // The three lists are checked only for being arrays; what they contain is not
                 // looked at.
                 s["product_id"] = s["button_position"] = s["button_name"] = Json::kArray;
                 expectEach(v, s, w);
             }},
            {"reward_packet",
             [](const auto& v, const auto& w) {
                 expectShape(v, allStrings({"has_reward", "description"}), w);
             }},
            {"promotion_packet",
             [](const auto& v, const auto& w) {
                 expectEach(v, allStrings({"picture", "open_probability", "url", "promotion_game_id"}), w);
             }},
            {"game_packet",
             [](const auto& v, const auto& w) {
                 Shape s = allStrings({"game_title", "icon_url", "download_url", "reward_description",
                                       "game_id", "url_scheme"});
                 // The only field in all the shapes that must be a JSON boolean.
                 s["isInstalled"] = Json::kBool;
                 expectEach(v, s, w);
             }},
            {"news_packet",
             [](const auto& v, const auto& w) {
                 expectEach(v,
                            allStrings({"id", "user_id", "opponent_id", "opponent_name", "opponent_level",
                                        "comment"}),
                            w);
             }},
        };
    for (const auto& member : doc.GetObject()) {
        std::string key = member.name.GetString();
        auto check = packets.find(key);
        if (check == packets.end()) {
            ADD_FAILURE() << where << " sends a packet the client does not read: " << key;
            continue;
        }
        // The label joins the request and the packet, so a bad level after login is reported as
        // login:user_packet.level.
        check->second(member.value, where + ":" + key);
    }
    // The one packet every answer must carry. The absence of any other packet is not reported,
    // since the loop sees only what was sent.
    EXPECT_TRUE(doc.HasMember("result_packet")) << where;
}

class AnswerShapeTest : public ServerTest {};

// Runs as one long scenario, because later requests need the state earlier ones leave: the mission
// must be started before its steps, and a card must be known before it is enhanced.
TEST_P(AnswerShapeTest, everyPacketOfEveryAnswerHasAllItsFieldsWithTheClientsTypes) {
    TestServer server{"shape"};
    // Every list gets one entry, since expectEach fails on an empty one. Ids and probabilities are
    // written as numbers here, while the shapes demand strings in the answers, so the event's id 1
    // has to arrive as "1". Maintenance and a forced update are switched on, yet the checked
    // requests must still answer with status 0.
    server.writeConfig(R"({
      "maintenance":{"enabled":true,"notice":"n"},
      "update":{"enabled":true,"version":"2.0","force":true,"notice":"u","url":"x"},
      "events":[{"id":1,"event_type":"Summon","event_count":3,"open_probability":0,"picture":"p",
                 "product_id":["a"],"button_position":[{"x":1,"y":2}],"button_name":["b"]}],
      "promotions":[{"picture":"p","open_probability":0,"url":"u","promotion_game_id":"200000002"}],
      "login_reward":{"enabled":true,"id":"r","description":"d","coins":1,"gems":1},
      "promotion_games":[{"game_id":"200000002","game_title":"t","icon_url":"i","download_url":"d",
                          "reward_description":"r","url_scheme":"s://"}],
      "review":{"enabled":true,"for_open":10,"notice":"n","url":"u"},
      "notices":[{"id":"n","comment":"c"}]})");
    ASSERT_TRUE(server.start());
    Client client{server};
    // The second player gives the first one an opponent to fight and later asks for an arena list
    // too, which is why both are raised below.
    int userId = client.newPlayer("shape", "Shape");
    int rival = client.newPlayer("rival", "Rival");
    for (int id : {userId, rival})
        execSql(server.db(), "UPDATE users SET level = 10, exp = 810, item3 = 10 WHERE id = ?", {id});
    // Sends one request, expects status 0 and checks the shape of the body. The status check is
    // not fatal, so the shape is examined even when the request was refused. The answer is
    // returned for callers that need values from it.
    auto all = [&](Endpoint endpoint, const Payload& payload, const std::string& where) {
        Answer answer = client.send(endpoint, payload, 0x7FFFFFFF);
        EXPECT_EQ(answer.status(), 0) << where << " " << answer.body;
        expectAnswer(answer.body, where);
        return answer;
    };
    all(Endpoint::kCheckMaintenanceData, {}, "maintenance");
    all(Endpoint::kLoginUser, {"shape", "m", "o", "en", "com.kestrum.orvanta", "1.0.0", ""}, "login");
    all(Endpoint::kCheckEvent, {}, "events");
    all(Endpoint::kCheckPromotion, {}, "promotions");
    all(Endpoint::kGetUserNews, {userId}, "news");
    all(Endpoint::kGetMission, {1}, "mission list");
    all(Endpoint::kStartMission, {userId, 1}, "start");
    // Each step sends the update_date of the latest user data. The first comes from this reload,
    // the following ones from the answer to the step before.
    std::string date = client.send(Endpoint::kUserReload, {userId}).user()->update_date;
    // Seven is only an upper bound. The walk ends sooner once a step brings no user or mission
    // packet, or once kCheckMission no longer returns a mission.
    for (int step = 1; step <= 7; ++step) {
        Answer walked = all(Endpoint::kDoMission, {userId, 1, step, date}, "step " + std::to_string(step));
        // The conditions are tried from left to right: kCheckMission is sent only if both packets
        // came, and the user is known to be present when its date is read after the loop's exit
        // test.
        if (!walked.user() || !walked.get<MissionPacket>("MISSION_PACKET") ||
            client.send(Endpoint::kCheckMission, {userId}).get<MissionPacket>("MISSION_PACKET") == nullptr)
            break;
        date = walked.user()->update_date;
    }
    all(Endpoint::kGetArenaList, {userId}, "arena list");
    all(Endpoint::kStartBattle, {userId, rival}, "battle");
    // The battle's outcome is not fixed in this test, so the rival's list has to have the right
    // shape whether the rival won or lost.
    all(Endpoint::kGetArenaList, {rival}, "arena list of the loser or winner");
    // Reloaded only to learn the id of a card the player owns; at(0) relies on there being at
    // least one.
    Answer cards = client.send(Endpoint::kUserReload, {userId});
    all(Endpoint::kUpdateDragonEnhance, {userId, 1, cards.cards()->list.at(0)->id}, "enhance");
    all(Endpoint::kUpdateDragonBuild1, {userId}, "summon");
    all(Endpoint::kGetGameList, {"shape", "100000001", "android", "en"}, "game list");
}

SERVER_TEST_ON_EVERY_BACKEND(AnswerShapeTest);

}  // namespace
}  // namespace servertest
