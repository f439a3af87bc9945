// Which packets an answer yields for which flags, the list rules, the vectors inside packets, and null
// answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "engine/base/AutoreleasePool.h"

namespace {

// Parses hand-written answers and inspects the returned map: which keys appear for which flags,
// which class sits under each key, and what lists, vectors and text conversions make of odd input.
// The helper takes ownership of the map that the parser returns, so each test frees its packets on
// leaving scope and reads them before that through packetAt. The body with every section and the
// table of flags and map keys belong together: a section added to one needs its counterpart in the
// other, or the count check fails. A null map means the answer was not one JSON object or array,
// whereas an empty map means it was, but held nothing that was asked for.
std::unique_ptr<PacketMap> parse(int flags, const std::string& body) {
    return std::unique_ptr<PacketMap>(ResponseParser::parse(flags, body.c_str()));
}

// A sorted set makes the comparison independent of the order in which the map lists its keys.
std::set<std::string> keysOf(const PacketMap& map) {
    auto keys = map.keys();
    return {keys.begin(), keys.end()};
}

// One body holding every section the parser knows, each as a non-empty value of its usual shape.
const char* kEverySection = R"({
  "result_packet": {"status": 0}, "user_packet": {"user_id": "1"},
  "game_packet": [{}], "news_packet": [{}], "enhance_packet": [{}],
  "origin_dragon": {}, "current_dragon": {}, "dragon_packet": [{}], "build_packet": [{}],
  "base_mission_packet": [{}], "arena_packet": [{}], "revenge_packet": [{}],
  "arena_daily_packet": {}, "arena_reward_packet": {}, "mission_packet": {}, "do_mission_packet": {},
  "maintenance_notice": {"notice": "down"}, "update_notice": {}, "review_packet": {},
  "event_notice": [{}], "reward_packet": {}, "promotion_packet": [{}]
})";

// Pairs a single flag bit with the name its packet gets in the map, which is not always the
// upper-case form of the JSON key: dragon_packet is stored under DRAGONLIST_PACKET.
struct SectionCase {
    int flag;
    const char* mapKey;
};

// Must list each section of the full body once. The bits run from 0x1 to 0x400000 with 0x800 left
// out, which gives 22 rows.
const SectionCase kSectionTable[] = {
    {0x1, "RESULT_PACKET"},
    {0x2, "USER_PACKET"},
    {0x100000, "GAME_LIST"},
    {0x200000, "NEWS_LIST"},
    {0x8000, "ENHANCE_PACKET"},
    {0x1000, "ORIGIN_DRAGON_PACKET"},
    {0x2000, "CURRENT_DRAGON_PACKET"},
    {0x80, "DRAGONLIST_PACKET"},
    {0x4000, "BUILD_PACKET"},
    {0x200, "BASE_MISSION_PACKET"},
    {0x10000, "ARENA_PACKET"},
    {0x80000, "REVENGE_PACKET"},
    {0x20000, "ARENA_DAILY_PACKET"},
    {0x40000, "ARENA_REWARD_PACKET"},
    {0x100, "MISSION_PACKET"},
    {0x400, "DO_MISSION_PACKET"},
    {0x4, "MAINTENANCE"},
    {0x8, "UPDATE_PACKET"},
    {0x400000, "REVIEW_PACKET"},
    {0x10, "EVENT_PACKET"},
    {0x40, "REWARD_PACKET"},
    {0x20, "PROMOTION_PACKET"},
};

// Empties the autorelease pool after each test, so that objects left there do not carry over into
// the next one.
class Parser : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::current().clear(); }
};

// The body is the same for each flag, so a single resulting key shows that the flag, and not the
// content of the answer, decides what is read.
TEST_F(Parser, eachFlagBitSelectsExactlyItsOwnSection) {
    for (const SectionCase& section : kSectionTable) {
        auto map = parse(section.flag, kEverySection);
        ASSERT_TRUE(map);
        EXPECT_EQ(keysOf(*map), std::set<std::string>{section.mapKey}) << std::hex << section.flag;
    }
    auto all = parse(-1, kEverySection);  // every bit, including the unused 0x800
    // Ties the table to the parser: with every bit set, the number of packets must equal the
    // number of rows.
    EXPECT_EQ(all->size(), std::size(kSectionTable));
    // A bit without a section gives an empty map, not a null one.
    auto none = parse(0x800, kEverySection);
    EXPECT_TRUE(none->empty());
}

// packetAt returns null when the stored object is of another class, so each line checks the class
// as well as the key. Code that asks for a packet depends on these pairs; changing the class
// behind a key would make its lookups return null.
TEST_F(Parser, mapKeysHoldTheirPacketClasses) {
    auto map = parse(-1, kEverySection);
    EXPECT_TRUE(packetAt<ResultPacket>(map.get(), "RESULT_PACKET"));
    EXPECT_TRUE(packetAt<UserPacket>(map.get(), "USER_PACKET"));
    EXPECT_TRUE(packetAt<GameList>(map.get(), "GAME_LIST"));
    EXPECT_TRUE(packetAt<NewsList>(map.get(), "NEWS_LIST"));
    EXPECT_TRUE(packetAt<EnhanceListPacket>(map.get(), "ENHANCE_PACKET"));
    EXPECT_TRUE(packetAt<DragonPacket>(map.get(), "ORIGIN_DRAGON_PACKET"));
    EXPECT_TRUE(packetAt<DragonPacket>(map.get(), "CURRENT_DRAGON_PACKET"));
    EXPECT_TRUE(packetAt<DragonListPacket>(map.get(), "DRAGONLIST_PACKET"));
    EXPECT_TRUE(packetAt<DragonListPacket>(map.get(), "BUILD_PACKET"));
    EXPECT_TRUE(packetAt<BaseMissionListPacket>(map.get(), "BASE_MISSION_PACKET"));
    EXPECT_TRUE(packetAt<ArenaListPacket>(map.get(), "ARENA_PACKET"));
    EXPECT_TRUE(packetAt<ArenaListPacket>(map.get(), "REVENGE_PACKET"));
    EXPECT_TRUE(packetAt<ArenaDailyPacket>(map.get(), "ARENA_DAILY_PACKET"));
    EXPECT_TRUE(packetAt<ArenaRewardPacket>(map.get(), "ARENA_REWARD_PACKET"));
    EXPECT_TRUE(packetAt<MissionPacket>(map.get(), "MISSION_PACKET"));
    EXPECT_TRUE(packetAt<DoMissionPacket>(map.get(), "DO_MISSION_PACKET"));
    EXPECT_TRUE(packetAt<MaintenancePacket>(map.get(), "MAINTENANCE"));
    EXPECT_TRUE(packetAt<UpdatePacket>(map.get(), "UPDATE_PACKET"));
    EXPECT_TRUE(packetAt<ReviewPacket>(map.get(), "REVIEW_PACKET"));
    EXPECT_TRUE(packetAt<EventListPacket>(map.get(), "EVENT_PACKET"));
    EXPECT_TRUE(packetAt<RewardPacket>(map.get(), "REWARD_PACKET"));
    EXPECT_TRUE(packetAt<PromotionListPacket>(map.get(), "PROMOTION_PACKET"));
    EXPECT_EQ(packetAt<UserPacket>(map.get(), "RESULT_PACKET"), nullptr);  // wrong class asked for
    // A null map is tolerated, so the result of a failed parse can be passed on without a separate
    // check.
    EXPECT_EQ(packetAt<UserPacket>(nullptr, "USER_PACKET"), nullptr);
}

struct KeysCase {
    const char* name;
    int flags;
    const char* body;
    // The complete set of expected keys; an extra key fails the case just as a missing one does.
    std::set<std::string> keys;
};

// The rules differ by section. An absent or null section leaves no entry. A single packet and the
// card list get an entry even from a value of the wrong type, while the game and news lists insist
// on an array, and maintenance insists on an object with a string notice.
TEST_F(Parser, sectionsPresentAbsentNullOrMisshapen) {
    // In the first case 0x83 is 0x80 + 0x2 + 0x1, so the mission packet in the body is skipped
    // because its bit 0x100 is not set. The top-level array is valid JSON and therefore gives a
    // map, but it has no keys to look up, so that map is empty.
    const KeysCase cases[] = {
        {"reload answer",
         0x83,
         R"({"result_packet":{"status":0},"user_packet":{},"dragon_packet":[],"mission_packet":{}})",
         {"RESULT_PACKET", "USER_PACKET", "DRAGONLIST_PACKET"}},
        {"card list not asked for",
         0x3,
         R"({"result_packet":{},"user_packet":{},"dragon_packet":[]})",
         {"RESULT_PACKET", "USER_PACKET"}},
        {"null section", 0x3, R"({"result_packet":null,"user_packet":{}})", {"USER_PACKET"}},
        {"absent section", 0x83, R"({"result_packet":{}})", {"RESULT_PACKET"}},
        {"object packet given as a number", 0x1, R"({"result_packet":7})", {"RESULT_PACKET"}},
        {"card list as an object", 0x80, R"({"dragon_packet":{}})", {"DRAGONLIST_PACKET"}},
        {"card list as a string", 0x80, R"({"dragon_packet":"x"})", {"DRAGONLIST_PACKET"}},
        {"game list as an object", 0x100000, R"({"game_packet":{}})", {}},
        {"news as a string", 0x200000, R"({"news_packet":"x"})", {}},
        {"empty game list array", 0x100000, R"({"game_packet":[]})", {"GAME_LIST"}},
        {"maintenance without notice", 0x4, R"({"maintenance_notice":{}})", {}},
        {"maintenance notice not a string", 0x4, R"({"maintenance_notice":{"notice":3}})", {}},
        {"maintenance notice null", 0x4, R"({"maintenance_notice":{"notice":null}})", {}},
        {"maintenance as an array", 0x4, R"({"maintenance_notice":["x"]})", {}},
        {"top level array", -1, R"([{"result_packet":{"status":0}}])", {}},
        {"keys are case sensitive", 0x3, R"({"RESULT_PACKET":{},"User_packet":{}})", {}},
    };
    for (const KeysCase& c : cases) {
        auto map = parse(c.flags, c.body);
        // Holds for the cases with no expected keys as well: misshapen sections must not turn the
        // whole answer into null.
        ASSERT_TRUE(map) << c.name;
        EXPECT_EQ(keysOf(*map), c.keys) << c.name;
    }
}

// Callers can tell an unusable answer by the null pointer. Bare numbers, strings, true and null
// are valid JSON values but are refused too, since the top level must be an object or an array.
TEST_F(Parser, answersThatAreNotOneObjectOrArrayGiveNull) {
    // Covers empty and blank input, scalars, truncated text, a missing value, content after the
    // closing brace, an HTML page, single quotes and bytes that are not UTF-8.
    const char* bodies[] = {"",    "   ",      "\n",    "5",   "\"text\"",      "true",    "null",    "{",
                            "[1,", "{\"a\":}", "{} {}", "{}x", "<html></html>", "{'a':1}", "\xff\xfe"};
    // The raw pointer is compared without being stored, since the expected result is null and
    // leaves nothing to free.
    for (const char* body : bodies) EXPECT_EQ(ResponseParser::parse(-1, body), nullptr) << body;
    EXPECT_EQ(ResponseParser::parse(-1, nullptr), nullptr);
    // Blanks around the object are allowed, unlike the second object or the stray x in the bodies
    // above.
    auto blankObject = parse(-1, " \t{}\r\n");
    ASSERT_TRUE(blankObject);
    EXPECT_TRUE(blankObject->empty());
}

// A list keeps one packet per array element, so positions in the list match positions in the
// answer even when an element is a number, null or an array.
TEST_F(Parser, listsKeepServerOrderAndNonObjectElementsGetDefaults) {
    auto map = parse(0x80, R"({"dragon_packet":[{"id":"3"},5,{"id":"1"},null,[]]})");
    auto* cards = packetAt<DragonListPacket>(map.get(), "DRAGONLIST_PACKET");
    ASSERT_TRUE(cards);
    std::vector<int> ids;
    for (DragonPacket* card : cards->list) ids.push_back(card->id);
    // Elements 1, 3 and 4 are not objects and show up as the default id 0 between the real cards;
    // they are not dropped.
    EXPECT_EQ(ids, (std::vector<int>{3, 0, 1, 0, 0}));
    // A default card is not simply zeroed: its level starts at 1 and its enhance_ratio at 1.0.
    EXPECT_EQ(cards->list.at(1)->level, 1);
    EXPECT_DOUBLE_EQ(cards->list.at(3)->enhance_ratio, 1.0);
}

// Mixes strings and numbers in one answer to show that the accepted type belongs to the key: coins
// and skill_per need strings, need_exp needs an integer, and a list card's level takes both.
TEST_F(Parser, reloadAnswerReadsUserAndCardsAsTheGameSendsThem) {
    auto map = parse(0x83, R"({"result_packet":{"status":0,"title":"","message":"ok"},
        "user_packet":{"user_id":"123","coins":100,"cash":"25","user_name":"Rin Ka","need_exp":40},
        "dragon_packet":[{"id":"9","level":5,"exp":"12","skill_per":0.5},
                         {"id":"10","level":"5","skill_per":"0.5","is_levelup":"1"}]})");
    auto* result = packetAt<ResultPacket>(map.get(), "RESULT_PACKET");
    auto* user = packetAt<UserPacket>(map.get(), "USER_PACKET");
    auto* cards = packetAt<DragonListPacket>(map.get(), "DRAGONLIST_PACKET");
    // Stops the test here if one of the three is missing, before the pointers are dereferenced
    // below.
    ASSERT_TRUE(result && user && cards);
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->message, "ok");
    EXPECT_EQ(user->user_id, 123);
    EXPECT_EQ(user->coins, 0);  // a JSON number where a string is expected
    EXPECT_EQ(user->cash, 25);
    EXPECT_EQ(user->user_name, "Rin Ka");
    EXPECT_EQ(user->need_exp, 40);
    ASSERT_EQ(cards->list.size(), 2u);
    // The first card sends level as the number 5 and the second as the string "5"; both must come
    // out as 5.
    EXPECT_EQ(cards->list.at(0)->level, 5);
    EXPECT_EQ(cards->list.at(0)->exp, 12);
    // The bare number 0.5 is ignored for this key and leaves 0.0, whereas the quoted "0.5" of the
    // second card is read.
    EXPECT_DOUBLE_EQ(cards->list.at(0)->skill_per, 0.0);
    EXPECT_EQ(cards->list.at(1)->level, 5);
    EXPECT_DOUBLE_EQ(cards->list.at(1)->skill_per, 0.5);
    EXPECT_EQ(cards->list.at(1)->is_levelup, 1);
}

// Cards inside opponents and mission steps take level from strings alone. Using one card reader
// for both forms would break this test.
TEST_F(Parser, levelAsNumberCountsInFullCardsButNotInShortOnes) {
    const char* body =
        R"({"dragon_packet":[{"level":5}],"build_packet":[{"level":5}],"current_dragon":{"level":5},
        "arena_packet":[{"dragons":[{"level":5},{"level":"5"}]}],
        "do_mission_packet":{"dragons":[{"level":5},{"level":"5"}]}})";
    auto map = parse(-1, body);
    EXPECT_EQ(packetAt<DragonListPacket>(map.get(), "DRAGONLIST_PACKET")->list.at(0)->level, 5);
    EXPECT_EQ(packetAt<DragonListPacket>(map.get(), "BUILD_PACKET")->list.at(0)->level, 5);
    EXPECT_EQ(packetAt<DragonPacket>(map.get(), "CURRENT_DRAGON_PACKET")->level, 5);
    auto* opponent = packetAt<ArenaListPacket>(map.get(), "ARENA_PACKET")->list.at(0);
    // The number 5 was ignored, so the default level 1 remains; the next card sends "5" as a
    // string and is read.
    EXPECT_EQ(opponent->dragons.at(0)->level, 1);
    EXPECT_EQ(opponent->dragons.at(1)->level, 5);
    auto* step = packetAt<DoMissionPacket>(map.get(), "DO_MISSION_PACKET");
    EXPECT_EQ(step->dragons.at(0)->level, 1);
    EXPECT_EQ(step->dragons.at(1)->level, 5);
}

// The same text goes into an int field and a double field, because the two conversions stop at
// different characters.
TEST_F(Parser, textToNumberConversionsFollowTheCLibrary) {
    struct Case {
        // The value as JSON source, with its quotes, so that escapes such as \t are decoded by the
        // parser before the conversion sees them.
        const char* json;
        int asInt;
        double asDouble;
    };
    // "1e3" is 1 as a decimal integer, which stops at the e, but 1000 as a double. "0x10" is 0 in
    // base 10, which stops at the x, while the floating-point conversion understands hex and gives
    // 16. The last entry is the largest 32-bit int.
    const Case cases[] = {
        {"\"\"", 0, 0.0},       {"\"  -42abc\"", -42, -42.0}, {"\"+7\"", 7, 7.0},
        {"\"abc\"", 0, 0.0},    {"\"1e3\"", 1, 1000.0},       {"\"0x10\"", 0, 16.0},
        {"\" 2.75\"", 2, 2.75}, {"\"\\t9\"", 9, 9.0},         {"\"2147483647\"", 2147483647, 2147483647.0},
    };
    for (const Case& c : cases) {
        std::string body = std::string(R"({"user_packet":{"coins":)") + c.json +
                           R"(},"origin_dragon":{"skill_per":)" + c.json + "}}";
        // 0x1002 is 0x1000 for the origin card plus 0x2 for the user.
        auto map = parse(0x1002, body);
        EXPECT_EQ(packetAt<UserPacket>(map.get(), "USER_PACKET")->coins, c.asInt) << c.json;
        EXPECT_DOUBLE_EQ(packetAt<DragonPacket>(map.get(), "ORIGIN_DRAGON_PACKET")->skill_per, c.asDouble)
            << c.json;
    }
}

// Texts of digits, signs, points, exponents, blanks, hex and words, checked against the C library itself.
TEST_F(Parser, textToNumberConversionsAgreeWithTheCLibraryOnGeneratedTexts) {
    // The digits appear four times, 40 of 52 characters, so that most texts contain real numbers,
    // while the letters can still form hex, inf and nan. There is no quote, backslash or control
    // character, so a text can be placed between JSON quotes unescaped.
    const std::string alphabet = "0123456789012345678901234567890123456789.-+eE xXinfa";
    // The fixed seed, used with a plain modulo instead of a library distribution, produces the
    // same texts on each run and platform, so a failure can be repeated.
    std::mt19937 random(20261223);
    // Hand-picked edges that random texts would hardly hit: the smallest subnormal and normal
    // doubles, overflow and underflow, more digits than a double holds, 2^53 + 1, the lower end of
    // int, 2^32 + 1, and points with digits on one side only.
    std::vector<std::string> texts = {"4.9e-324",
                                      "2.2250738585072014e-308",
                                      "1e400",
                                      "-1e400",
                                      "1e-400",
                                      "0.1000000000000000055511151231257827",
                                      "9007199254740993",
                                      "123456789",
                                      "1234567890",
                                      "-123456789",
                                      "-2147483648",
                                      "4294967297",
                                      std::string(400, '9'),
                                      "0." + std::string(30, '0') + "1",
                                      ".5",
                                      "-.5",
                                      "5."};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // Lengths run from 0 to 13, so empty texts are included.
        size_t length = random() % 14;
        for (size_t j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::string body =
            R"({"user_packet":{"coins":")" + text + R"("},"origin_dragon":{"skill_per":")" + text + "\"}}";
        auto map = parse(0x1002, body);
        ASSERT_TRUE(map) << text;
        // The reference is strtol in base 10 cut down to int, not a clamped value. Where long has
        // 64 bits, 4294967297 is 2^32 + 1 and becomes 1.
        EXPECT_EQ(packetAt<UserPacket>(map.get(), "USER_PACKET")->coins,
                  static_cast<int>(std::strtol(text.c_str(), nullptr, 10)))
            << text;
        double expected = std::strtod(text.c_str(), nullptr);
        double actual = packetAt<DragonPacket>(map.get(), "ORIGIN_DRAGON_PACKET")->skill_per;
        // Demands the identical double, with no tolerance, so the last digit of rounding counts.
        // NaN needs its own test because it is unequal even to itself; infinities compare equal
        // directly.
        EXPECT_TRUE(actual == expected || (std::isnan(actual) && std::isnan(expected))) << text;
    }
}

// 0x500 is 0x100 for the mission plus 0x400 for the mission step.
TEST_F(Parser, missionStepsBattleLogAndCardsKeepTheirShape) {
    auto map = parse(0x500, R"({
      "mission_packet":{"mission_data":[1,2,"3",4.5,-7],"step_count":"5"},
      "do_mission_packet":{"battle_log":[[1,2.5,-3],"row",[],[true,4]],"dragons":[{"id":"8"},{"id":"9"}],
                           "spot_type":2}})");
    auto* mission = packetAt<MissionPacket>(map.get(), "MISSION_PACKET");
    ASSERT_TRUE(mission);
    // The string "3" and the fraction 4.5 are not integers and become 0 instead of vanishing, so
    // -7 stays at index 4.
    EXPECT_EQ(mission->mission_data, (std::vector<int>{1, 2, 0, 0, -7}));  // positions kept
    auto* step = packetAt<DoMissionPacket>(map.get(), "DO_MISSION_PACKET");
    ASSERT_TRUE(step);
    // Rows keep their positions too: the text "row" turns into an empty row, and true inside a row
    // turns into 0. Here fractions are kept, as the log holds doubles.
    EXPECT_EQ(step->battle_log, (std::vector<std::vector<double>>{{1, 2.5, -3}, {}, {}, {0, 4}}));
    ASSERT_EQ(step->dragons.size(), 2u);
    EXPECT_EQ(step->dragons.at(1)->id, 9);
    EXPECT_EQ(step->spot_type, 2);

    // A value that is not an array leaves the vector empty, while the surrounding packet is still
    // created.
    auto notArrays = parse(0x500, R"({"mission_packet":{"mission_data":{"0":1}},
        "do_mission_packet":{"battle_log":"x","dragons":{"id":"1"}}})");
    EXPECT_TRUE(packetAt<MissionPacket>(notArrays.get(), "MISSION_PACKET")->mission_data.empty());
    EXPECT_TRUE(packetAt<DoMissionPacket>(notArrays.get(), "DO_MISSION_PACKET")->battle_log.empty());
    EXPECT_TRUE(packetAt<DoMissionPacket>(notArrays.get(), "DO_MISSION_PACKET")->dragons.empty());
}

// In contrast to mission_data, unusable entries are left out here, so later entries move up and an
// index no longer matches the position in the answer.
TEST_F(Parser, eventVectorsSkipEntriesOfOtherTypes) {
    auto map = parse(0x10, R"({"event_notice":[{
        "product_id":["gem_1",2,"gem_2",null],
        "button_position":[{"x":10,"y":20.5},{"x":"1","y":2},{"x":3},7,{"x":-4,"y":0}],
        "button_name":["Buy",false,"Close"]},
      {"product_id":"gem_1","button_position":{"x":1,"y":2},"button_name":null}]})");
    auto* events = packetAt<EventListPacket>(map.get(), "EVENT_PACKET");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->list.size(), 2u);
    const EventPacket* first = events->list.at(0);
    EXPECT_EQ(first->product_id, (std::vector<std::string>{"gem_1", "gem_2"}));
    // A position counts only if x and y are both numbers. Of the five entries the one with a
    // quoted x, the one without y and the bare 7 are dropped, which leaves two.
    EXPECT_EQ(first->button_position, (std::vector<engine::Vec2>{{10.f, 20.5f}, {-4.f, 0.f}}));
    EXPECT_EQ(first->button_name, (std::vector<std::string>{"Buy", "Close"}));
    // A bare string, an object or null in place of an array gives an empty vector; a single value
    // is not wrapped into a list.
    const EventPacket* second = events->list.at(1);
    EXPECT_TRUE(second->product_id.empty() && second->button_position.empty() && second->button_name.empty());
}

// 0x90000 is 0x10000 for the arena plus 0x80000 for revenge. Opponents' cards follow the short
// form, in which value is ignored.
TEST_F(Parser, arenaOpponentsCarryTheirShortFormDecks) {
    auto map = parse(0x90000, R"({"arena_packet":[{"user_id":"4","dragons":[{"id":"1","value":"9","exp":3}]},
        {"user_id":"5","dragons":"none"}],"revenge_packet":{}})");
    auto* arena = packetAt<ArenaListPacket>(map.get(), "ARENA_PACKET");
    ASSERT_EQ(arena->list.size(), 2u);
    const DragonPacket* card = arena->list.at(0)->dragons.at(0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->id, 1);
    EXPECT_EQ(card->value, 0);  // not read for opponents
    EXPECT_EQ(card->exp, 0);    // strings only
    // The text "none" is not an array, so this opponent has no cards but stays in the list.
    EXPECT_TRUE(arena->list.at(1)->dragons.empty());
    // An object in place of the array still produces the list packet, just without elements.
    EXPECT_TRUE(packetAt<ArenaListPacket>(map.get(), "REVENGE_PACKET")->list.empty());
}

// 0x6 is 0x4 for maintenance plus 0x2 for the user. The two texts treat an embedded zero byte
// differently, and the test holds both to their behaviour.
TEST_F(Parser, textsKeepTheirBytesAndMaintenanceStopsAtZero) {
    auto map = parse(0x6, R"({"user_packet":{"user_name":"\u00e9t\u00e9 \"q\"\u0000z"},
        "maintenance_notice":{"notice":"Back at 10\u0000 hidden"}})");
    // The length is given because a constructor without it would stop at the zero byte. It is 11
    // bytes: 2 + 1 + 2 for the accented word, 1 blank, 3 for the quoted q, the zero and the z.
    EXPECT_EQ(packetAt<UserPacket>(map.get(), "USER_PACKET")->user_name,
              std::string("\xc3\xa9t\xc3\xa9 \"q\"\0z", 11));
    // The notice ends at the zero byte, so " hidden" is cut off.
    EXPECT_EQ(packetAt<MaintenancePacket>(map.get(), "MAINTENANCE")->notice, "Back at 10");
}

// With a repeated key the first value, 3, wins. Replacing the JSON reader by one where the last
// wins would change the result to 9.
TEST_F(Parser, duplicateKeysReadTheFirstOccurrence) {
    auto map = parse(0x2, R"({"user_packet":{"level":"3","level":"9"}})");
    EXPECT_EQ(packetAt<UserPacket>(map.get(), "USER_PACKET")->level, 3);
}

// The count has to return to its starting value inside the test, before TearDown clears the pool.
// Packets must therefore be gone together with the map and not wait for the pool to release them.
TEST_F(Parser, deletingTheMapReleasesEveryPacket) {
    long before = engine::Ref::liveCount();
    {
        // The inner block ends the map's life before the second count is taken.
        auto map = parse(-1, kEverySection);
        EXPECT_GT(engine::Ref::liveCount(), before);
    }
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

// 200000 nested arrays would overflow the stack if parsing or freeing the tree used one call per
// level. The section is an array and not an object, yet it still yields a user packet with
// defaults.
TEST_F(Parser, deeplyNestedAnswersDoNotExhaustTheStack) {
    std::string deep = "{\"user_packet\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    auto map = parse(0x2, deep);
    ASSERT_TRUE(map);
    EXPECT_TRUE(packetAt<UserPacket>(map.get(), "USER_PACKET"));
}

}  // namespace
