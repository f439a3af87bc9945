// Every field of every packet kind, read through the answer section it arrives in. Each row names the JSON
// key, its reading rule and how to find the field; the test derives a value of the accepted JSON type (which
// must be read) and one of another type (which must leave the default) from the rule.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "engine/base/AutoreleasePool.h"

namespace {

// Table-driven checks that send one JSON object through ResponseParser and compare the resulting
// packet field by field. sections() supplies the table: for each place a packet can sit, the flag
// bit, the surrounding answer text, a way to find the packet in the parsed map, a way to make a
// default one, and a row per field. Each test builds an object with objectOf, choosing its values
// by Rule through accepted() or rejected(), and hands it to checkFields, which wraps, parses,
// locates and compares. The field index links the steps: the value written for row i and the
// expectation for row i must come from the same seed. Packets found in the map are borrowed, so
// they are read while the map is still alive.
enum class Rule { kS, kSI, kSD, kI, kSIorI, kB, kN, kNotRead };

using Number = std::function<double(const engine::Ref*)>;
using Text = std::function<std::string(const engine::Ref*)>;

// A row carries one reader, either number or text, and leaves the other empty; checkFields tests
// which one is set and skips the empty one.
struct FieldRow {
    // Points at a string literal, so the row can be copied freely without owning the text. The key
    // goes into the JSON unescaped and must not contain quotes or backslashes.
    const char* key;
    Rule rule;
    Number number;  // set for numeric and boolean fields
    Text text;      // set for string fields
};

// P is the packet class the Ref is cast to, while C is deduced from the member pointer and may be
// a base class of P if the field is inherited. The cast to P is unchecked, so the section's locate
// function has to deliver exactly that kind of packet. Converting to double lets int, bool and
// double fields share one comparison; a 32-bit int survives the conversion without loss.
template <class P, class C, class T>
FieldRow num(const char* key, Rule rule, T C::*member) {
    return {key, rule,
            [member](const engine::Ref* p) { return static_cast<double>(static_cast<const P*>(p)->*member); },
            nullptr};
}
// The string twin of num. The member type is fixed to std::string, so a numeric field passed here
// does not compile, and the rule needs no parameter because text fields are read from JSON strings
// alone.
template <class P, class C>
FieldRow str(const char* key, std::string C::*member) {
    return {key, Rule::kS, nullptr,
            [member](const engine::Ref* p) { return static_cast<const P*>(p)->*member; }};
}

// Where the packet object sits in an answer and how to reach the element under test.
struct Section {
    // Used in the failure trace, to tell apart sections that share a packet class, such as the
    // several card forms.
    const char* name;
    // Just the bit of the section under test, so the parser is asked for nothing else in the
    // answer.
    int flags;
    const char* wrapper;  // answer text with %OBJ% where the object goes
    // Returns a pointer into the map without taking ownership. The lambdas that look inside a list
    // give null when the list is missing, which checkFields reports as a failure.
    std::function<const engine::Ref*(const PacketMap&)> locate;
    // A factory rather than a ready packet: the defaults are taken from a newly created object at
    // the moment of comparison, so the expected values need not be repeated in the table.
    std::function<engine::Ref*()> makeDefault;
    // The order matters within one run only: position i selects both the value that is written and
    // the value that is expected.
    std::vector<FieldRow> fields;
};

// The wrapper must contain the marker. Without it find returns npos and replace throws
// std::out_of_range, so a mistyped table row fails loudly instead of testing the wrong text.
std::string wrap(const char* wrapper, const std::string& object) {
    std::string text = wrapper;
    // The 5 is the length of %OBJ%. For example {"news_packet":[%OBJ%]} with the object
    // {"id":null} becomes {"news_packet":[{"id":null}]}. Only the first marker is replaced.
    text.replace(text.find("%OBJ%"), 5, object);
    return text;
}

// List is a packet class that holds its elements in a member called list. packetAt yields null
// when the entry is absent or of another class, and that null is passed on.
template <class List>
const engine::Ref* firstOf(const PacketMap& map, const char* key) {
    auto* list = packetAt<List>(&map, key);
    // at(0) needs at least one element, which the array wrappers in the table guarantee by placing
    // exactly one object between the brackets.
    return list ? list->list.at(0) : nullptr;
}

// Returns a callable, not a packet. Nobody deletes the object it makes; the fixture empties the
// autorelease pool after each test.
template <class P>
std::function<engine::Ref*()> fresh() {
    return [] { return static_cast<engine::Ref*>(P::create()); };
}

using U = UserPacket;
using Dr = DragonPacket;

// The rows that read the same way wherever a card appears: numbers arrive as JSON strings, whole
// ones under kSI and fractional ones under kSD. Keys whose reading depends on the place are added
// by card(), so a key belongs here only if the three forms agree on it.
std::vector<FieldRow> cardCommon() {
    return {
        num<Dr>("id", Rule::kSI, &Dr::id),
        num<Dr>("dragon_id", Rule::kSI, &Dr::dragon_id),
        str<Dr>("name", &Dr::name),
        num<Dr>("star_count", Rule::kSI, &Dr::star_count),
        num<Dr>("total_star_count", Rule::kSI, &Dr::total_star_count),
        num<Dr>("start_rank", Rule::kSI, &Dr::start_rank),
        num<Dr>("max_level", Rule::kSI, &Dr::max_level),
        num<Dr>("skill_type", Rule::kSI, &Dr::skill_type),
        num<Dr>("skill_exp", Rule::kSI, &Dr::skill_exp),
        num<Dr>("skill_level", Rule::kSI, &Dr::skill_level),
        num<Dr>("skill1", Rule::kSI, &Dr::skill1),
        num<Dr>("skill2", Rule::kSI, &Dr::skill2),
        num<Dr>("skill3", Rule::kSI, &Dr::skill3),
        num<Dr>("skill4", Rule::kSI, &Dr::skill4),
        num<Dr>("skill_per", Rule::kSD, &Dr::skill_per),
        num<Dr>("origin_strength", Rule::kSI, &Dr::origin_strength),
        num<Dr>("origin_attack", Rule::kSI, &Dr::origin_attack),
        num<Dr>("origin_defense", Rule::kSI, &Dr::origin_defense),
        num<Dr>("origin_intelligence", Rule::kSI, &Dr::origin_intelligence),
        num<Dr>("origin_speed", Rule::kSI, &Dr::origin_speed),
        num<Dr>("increase_strength", Rule::kSD, &Dr::increase_strength),
        num<Dr>("increase_attack", Rule::kSD, &Dr::increase_attack),
        num<Dr>("increase_defense", Rule::kSD, &Dr::increase_defense),
        num<Dr>("increase_intelligence", Rule::kSD, &Dr::increase_intelligence),
        num<Dr>("increase_speed", Rule::kSD, &Dr::increase_speed),
        num<Dr>("speed_value", Rule::kSD, &Dr::speed_value),
        num<Dr>("last_enhance_count", Rule::kSI, &Dr::last_enhance_count),
        num<Dr>("enhance_count", Rule::kSI, &Dr::enhance_count),
        num<Dr>("enhance_ratio", Rule::kSD, &Dr::enhance_ratio),
        num<Dr>("slot_num", Rule::kSI, &Dr::slot_num),
    };
}

// The three ways a card is read. kListElement is an entry of dragon_packet, kFull is the origin
// card, the current card or an entry of build_packet, and kShort is a card inside an opponent or a
// mission step.
enum class CardForm { kListElement, kFull, kShort };

// Starts from the common rows and appends the four keys on which the forms differ. A new
// difference between forms belongs here, expressed as another rule for the same key, so that the
// key is still sent in each form and a wrongly read value shows up.
std::vector<FieldRow> card(CardForm form) {
    std::vector<FieldRow> rows = cardCommon();
    bool shortForm = form == CardForm::kShort;
    // exp and level are accepted as a string or as an integer, except in the short form, where an
    // integer is ignored. {"level":5} therefore sets the level of a list card but leaves an
    // opponent's card at its default.
    rows.push_back(num<Dr>("exp", shortForm ? Rule::kSI : Rule::kSIorI, &Dr::exp));
    rows.push_back(num<Dr>("level", shortForm ? Rule::kSI : Rule::kSIorI, &Dr::level));
    // For the short form the key is still sent, but the field has to keep its default.
    rows.push_back(num<Dr>("value", shortForm ? Rule::kNotRead : Rule::kSI, &Dr::value));
    // Read for entries of dragon_packet alone. Origin, current and build cards share the other
    // rules with them but ignore this key.
    rows.push_back(
        num<Dr>("is_levelup", form == CardForm::kListElement ? Rule::kSI : Rule::kNotRead, &Dr::is_levelup));
    return rows;
}

// Builds the whole table anew on each call, so callers must keep the returned vector alive while
// they hold references to its sections. The short aliases keep the member pointers readable.
// Vector members such as mission_data and battle_log have no rows, because a row can hold just a
// number or a text.
std::vector<Section> sections() {
    using Res = ResultPacket;
    using G = GameData;
    using N = NewsPacket;
    using E = EnhancePacket;
    using B = BaseMissionPacket;
    using A = ArenaPacket;
    using AD = ArenaDailyPacket;
    using AR = ArenaRewardPacket;
    using M = MissionPacket;
    using DM = DoMissionPacket;
    using Up = UpdatePacket;
    using Rv = ReviewPacket;
    using Ev = EventPacket;
    using Rw = RewardPacket;
    using Pr = PromotionPacket;
    // For packets stored directly under a map key. The key is captured as a pointer, which is fine
    // for the string literals passed here but would dangle for a temporary string's buffer.
    auto at = [](const char* key) { return [key](const PacketMap& m) { return m.at(key); }; };
    // Goes two levels down: the first opponent of the list, then that opponent's first card.
    // firstOf returns a plain Ref, so the opponent has to be cast back before its dragons can be
    // reached.
    auto arenaCard = [](const char* key) {
        return [key](const PacketMap& m) -> const engine::Ref* {
            auto* opponent = static_cast<const ArenaPacket*>(firstOf<ArenaListPacket>(m, key));
            return opponent ? opponent->dragons.at(0) : nullptr;
        };
    };
    // Each entry follows the member order of Section: name, flag, wrapper, locate, makeDefault,
    // fields. Map keys differ from JSON keys, for example dragon_packet is found under
    // DRAGONLIST_PACKET, so both have to be given. A wrapper for a list needs the square brackets,
    // and its locate function must then take the first element.
    return {
        {"result",
         0x1,
         R"({"result_packet":%OBJ%})",
         at("RESULT_PACKET"),
         fresh<Res>(),
         {num<Res>("status", Rule::kI, &Res::status), str<Res>("title", &Res::title),
          str<Res>("message", &Res::message)}},
        {"user",
         0x2,
         R"({"user_packet":%OBJ%})",
         at("USER_PACKET"),
         fresh<U>(),
         {num<U>("user_id", Rule::kSI, &U::user_id),
          str<U>("user_code", &U::user_code),
          str<U>("user_name", &U::user_name),
          str<U>("ally_code", &U::ally_code),
          str<U>("facebook_id", &U::facebook_id),
          str<U>("facebook_name", &U::facebook_name),
          str<U>("facebook_pic", &U::facebook_pic),
          str<U>("bundle_id", &U::bundle_id),
          num<U>("need_exp", Rule::kI, &U::need_exp),
          num<U>("init_exp", Rule::kI, &U::init_exp),
          num<U>("exp", Rule::kSI, &U::exp),
          num<U>("level", Rule::kSI, &U::level),
          num<U>("coins", Rule::kSI, &U::coins),
          num<U>("cash", Rule::kSI, &U::cash),
          num<U>("slot_size", Rule::kSI, &U::slot_size),
          num<U>("card_limit", Rule::kSI, &U::card_limit),
          num<U>("revenge_limit", Rule::kSI, &U::revenge_limit),
          num<U>("energy_point", Rule::kSI, &U::energy_point),
          num<U>("battle_point", Rule::kSI, &U::battle_point),
          num<U>("item_1", Rule::kSI, &U::item_1),
          num<U>("item_2", Rule::kSI, &U::item_2),
          num<U>("item_3", Rule::kSI, &U::item_3),
          num<U>("item_4", Rule::kSI, &U::item_4),
          num<U>("item_5", Rule::kSI, &U::item_5),
          num<U>("item_6", Rule::kSI, &U::item_6),
          num<U>("item_7", Rule::kSI, &U::item_7),
          num<U>("item_8", Rule::kSI, &U::item_8),
          num<U>("available_mission", Rule::kSI, &U::available_mission),
          num<U>("available_mission_type", Rule::kSI, &U::available_mission_type),
          num<U>("available_mission_sub_type", Rule::kSI, &U::available_mission_sub_type),
          num<U>("win_count", Rule::kSI, &U::win_count),
          num<U>("lose_count", Rule::kSI, &U::lose_count),
          num<U>("got_first_dragon", Rule::kSI, &U::got_first_dragon),
          num<U>("review", Rule::kSI, &U::review),
          num<U>("energy_time", Rule::kSI, &U::energy_time),
          num<U>("battle_time", Rule::kSI, &U::battle_time),
          str<U>("update_date", &U::update_date),
          num<U>("news_count", Rule::kI, &U::news_count)}},
        {"game list element",
         0x100000,
         R"({"game_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<GameList>(m, "GAME_LIST"); },
         fresh<G>(),
         {str<G>("game_title", &G::game_title), str<G>("reward_description", &G::reward_description),
          str<G>("icon_url", &G::icon_url), str<G>("download_url", &G::download_url),
          num<G>("isInstalled", Rule::kB, &G::isInstalled), str<G>("game_id", &G::game_id),
          str<G>("url_scheme", &G::url_scheme)}},
        {"news element",
         0x200000,
         R"({"news_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<NewsList>(m, "NEWS_LIST"); },
         fresh<N>(),
         {num<N>("id", Rule::kSI, &N::id), num<N>("user_id", Rule::kSI, &N::user_id),
          num<N>("opponent_id", Rule::kSI, &N::opponent_id), str<N>("opponent_name", &N::opponent_name),
          num<N>("opponent_level", Rule::kSI, &N::opponent_level), str<N>("comment", &N::comment)}},
        {"enhance row",
         0x8000,
         R"({"enhance_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<EnhanceListPacket>(m, "ENHANCE_PACKET"); },
         fresh<E>(),
         {num<E>("id", Rule::kSI, &E::id), num<E>("rank", Rule::kSI, &E::rank),
          num<E>("enhance_count", Rule::kSI, &E::enhance_count),
          num<E>("enhance_item_count", Rule::kSI, &E::enhance_item_count),
          num<E>("enhance_probability", Rule::kSD, &E::enhance_probability),
          num<E>("enhance_scale", Rule::kSD, &E::enhance_scale),
          str<E>("enhance_description", &E::enhance_description)}},
        {"origin dragon", 0x1000, R"({"origin_dragon":%OBJ%})", at("ORIGIN_DRAGON_PACKET"), fresh<Dr>(),
         card(CardForm::kFull)},
        {"current dragon", 0x2000, R"({"current_dragon":%OBJ%})", at("CURRENT_DRAGON_PACKET"), fresh<Dr>(),
         card(CardForm::kFull)},
        {"card list element", 0x80, R"({"dragon_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<DragonListPacket>(m, "DRAGONLIST_PACKET"); }, fresh<Dr>(),
         card(CardForm::kListElement)},
        {"build element", 0x4000, R"({"build_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<DragonListPacket>(m, "BUILD_PACKET"); }, fresh<Dr>(),
         card(CardForm::kFull)},
        {"base mission element",
         0x200,
         R"({"base_mission_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<BaseMissionListPacket>(m, "BASE_MISSION_PACKET"); },
         fresh<B>(),
         {num<B>("id", Rule::kSI, &B::id), num<B>("type", Rule::kSI, &B::type),
          num<B>("sub_type", Rule::kSI, &B::sub_type), num<B>("zone", Rule::kSI, &B::zone),
          str<B>("mission_name", &B::mission_name), num<B>("step_count", Rule::kSI, &B::step_count),
          num<B>("battle_count", Rule::kSI, &B::battle_count),
          num<B>("dragon_count", Rule::kSI, &B::dragon_count),
          num<B>("coin_count", Rule::kSI, &B::coin_count), num<B>("chest_count", Rule::kSI, &B::chest_count),
          num<B>("total_exp", Rule::kSI, &B::total_exp)}},
        {"arena opponent",
         0x10000,
         R"({"arena_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<ArenaListPacket>(m, "ARENA_PACKET"); },
         fresh<A>(),
         {num<A>("user_id", Rule::kSI, &A::user_id), str<A>("ally_code", &A::ally_code),
          str<A>("user_name", &A::user_name), num<A>("level", Rule::kSI, &A::level)}},
        {"revenge opponent",
         0x80000,
         R"({"revenge_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<ArenaListPacket>(m, "REVENGE_PACKET"); },
         fresh<A>(),
         {num<A>("user_id", Rule::kSI, &A::user_id), str<A>("user_name", &A::user_name),
          num<A>("level", Rule::kSI, &A::level)}},
        {"arena opponent's card", 0x10000, R"({"arena_packet":[{"dragons":[%OBJ%]}]})",
         arenaCard("ARENA_PACKET"), fresh<Dr>(), card(CardForm::kShort)},
        {"revenge opponent's card", 0x80000, R"({"revenge_packet":[{"dragons":[%OBJ%]}]})",
         arenaCard("REVENGE_PACKET"), fresh<Dr>(), card(CardForm::kShort)},
        {"arena daily",
         0x20000,
         R"({"arena_daily_packet":%OBJ%})",
         at("ARENA_DAILY_PACKET"),
         fresh<AD>(),
         {num<AD>("_id", Rule::kSI, &AD::_id), num<AD>("user_id", Rule::kSI, &AD::user_id),
          num<AD>("win", Rule::kSI, &AD::win), num<AD>("lose", Rule::kSI, &AD::lose),
          num<AD>("win_streak", Rule::kSI, &AD::win_streak)}},
        {"arena reward",
         0x40000,
         R"({"arena_reward_packet":%OBJ%})",
         at("ARENA_REWARD_PACKET"),
         fresh<AR>(),
         {num<AR>("_id", Rule::kSI, &AR::_id), num<AR>("win_streak", Rule::kSI, &AR::win_streak),
          num<AR>("coins", Rule::kSI, &AR::coins), num<AR>("gems", Rule::kSI, &AR::gems),
          num<AR>("item_1", Rule::kSI, &AR::item_1), num<AR>("item_2", Rule::kSI, &AR::item_2),
          num<AR>("item_3", Rule::kSI, &AR::item_3), num<AR>("item_4", Rule::kSI, &AR::item_4),
          num<AR>("item_5", Rule::kSI, &AR::item_5), num<AR>("item_6", Rule::kSI, &AR::item_6),
          num<AR>("item_7", Rule::kSI, &AR::item_7), num<AR>("item_8", Rule::kSI, &AR::item_8)}},
        {"mission",
         0x100,
         R"({"mission_packet":%OBJ%})",
         at("MISSION_PACKET"),
         fresh<M>(),
         {num<M>("mission_id", Rule::kSI, &M::mission_id), str<M>("mission_name", &M::mission_name),
          num<M>("mission_type", Rule::kSI, &M::mission_type),
          num<M>("mission_sub_type", Rule::kSI, &M::mission_sub_type),
          num<M>("step_count", Rule::kSI, &M::step_count),
          num<M>("current_step", Rule::kSI, &M::current_step), num<M>("got_exp", Rule::kSI, &M::got_exp),
          num<M>("got_coins", Rule::kSI, &M::got_coins), num<M>("got_chest", Rule::kSI, &M::got_chest),
          num<M>("is_clear", Rule::kSI, &M::is_clear), num<M>("last_mission", Rule::kSI, &M::last_mission)}},
        {"mission step",
         0x400,
         R"({"do_mission_packet":%OBJ%})",
         at("DO_MISSION_PACKET"),
         fresh<DM>(),
         {num<DM>("spot_type", Rule::kI, &DM::spot_type), num<DM>("battle_win", Rule::kI, &DM::battle_win),
          num<DM>("opponent_id", Rule::kI, &DM::opponent_id), num<DM>("exp", Rule::kI, &DM::exp),
          num<DM>("coins", Rule::kI, &DM::coins), num<DM>("item1", Rule::kI, &DM::item1),
          num<DM>("item2", Rule::kI, &DM::item2), num<DM>("item3", Rule::kI, &DM::item3),
          num<DM>("item4", Rule::kI, &DM::item4), num<DM>("item5", Rule::kI, &DM::item5),
          num<DM>("item6", Rule::kI, &DM::item6), num<DM>("item7", Rule::kI, &DM::item7),
          num<DM>("item8", Rule::kI, &DM::item8), num<DM>("mission_finish", Rule::kI, &DM::mission_finish),
          num<DM>("is_levelup", Rule::kI, &DM::is_levelup)}},
        {"mission step card", 0x400, R"({"do_mission_packet":{"dragons":[%OBJ%]}})",
         [](const PacketMap& m) -> const engine::Ref* {
             // Here the cards hang directly on the step packet, so the packet is fetched by class
             // and its dragons vector is read without a list packet in between.
             auto* step = packetAt<DoMissionPacket>(&m, "DO_MISSION_PACKET");
             return step ? step->dragons.at(0) : nullptr;
         },
         fresh<Dr>(), card(CardForm::kShort)},
        {"update notice",
         0x8,
         R"({"update_notice":%OBJ%})",
         at("UPDATE_PACKET"),
         fresh<Up>(),
         {str<Up>("notice", &Up::notice), str<Up>("url", &Up::url), str<Up>("version", &Up::version),
          num<Up>("force_upgrade", Rule::kSI, &Up::force_upgrade)}},
        {"review",
         0x400000,
         R"({"review_packet":%OBJ%})",
         at("REVIEW_PACKET"),
         fresh<Rv>(),
         {str<Rv>("review_noti", &Rv::review_noti), str<Rv>("review_url", &Rv::review_url),
          num<Rv>("review_for_open", Rule::kI, &Rv::review_for_open),
          num<Rv>("review_status", Rule::kI, &Rv::review_status)}},
        {"event element",
         0x10,
         R"({"event_notice":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<EventListPacket>(m, "EVENT_PACKET"); },
         fresh<Ev>(),
         {num<Ev>("id", Rule::kSI, &Ev::id), str<Ev>("event_type", &Ev::event_type),
          num<Ev>("event_count", Rule::kSI, &Ev::event_count),
          num<Ev>("open_probability", Rule::kSI, &Ev::open_probability), str<Ev>("picture", &Ev::picture)}},
        {"reward",
         0x40,
         R"({"reward_packet":%OBJ%})",
         at("REWARD_PACKET"),
         fresh<Rw>(),
         {num<Rw>("has_reward", Rule::kSI, &Rw::has_reward), str<Rw>("description", &Rw::description)}},
        {"promotion element",
         0x20,
         R"({"promotion_packet":[%OBJ%]})",
         [](const PacketMap& m) { return firstOf<PromotionListPacket>(m, "PROMOTION_PACKET"); },
         fresh<Pr>(),
         {str<Pr>("picture", &Pr::picture), num<Pr>("open_probability", Rule::kSI, &Pr::open_probability),
          str<Pr>("url", &Pr::url), str<Pr>("promotion_game_id", &Pr::promotion_game_id)}},
    };
}

// A JSON value of the type the rule accepts, and what the field must then hold.
struct Sample {
    // Raw JSON, including the quotes when the value is a string, because objectOf inserts it
    // unchanged.
    std::string json;
    // Stays 0 for text rules, just as text stays empty for numeric ones; checkFields reads
    // whichever member matches the row's reader.
    double number = 0;
    std::string text;
};

// The seed makes each value recognisable, so a parser that stored one key in another key's field
// would be noticed. numberForm matters for kSIorI alone and picks which of its two accepted
// spellings is sent.
Sample accepted(Rule rule, int seed, bool numberForm) {
    std::string n = std::to_string(seed);
    switch (rule) {
        case Rule::kS:
            return {"\"text " + n + "\"", 0, "text " + n};
        case Rule::kSI:
            // Seed 108 gives the JSON string "  108x9", which has to be read as 108: leading
            // blanks are skipped and the digit after the x must not be joined on.
            return {"\"  " + n + "x9\"", static_cast<double>(seed), ""};  // blanks, then junk stops it
        case Rule::kSD:
            // Seed 101 gives "101.25e0" and expects 101.25. The fraction shows that the text is
            // not cut to an integer, the exponent that it is read as a floating-point text, and a
            // quarter is exact in binary.
            return {"\"" + n + ".25e0\"", seed + 0.25, ""};
        case Rule::kI:
            return {n, static_cast<double>(seed), ""};
        case Rule::kSIorI:
            // The expected number is the same in both forms, so the two rounds of the test must
            // give equal results.
            return {numberForm ? n : "\"" + n + "\"", static_cast<double>(seed), ""};
        case Rule::kB:
            // The reader converts the bool field to double, so true is expected as 1.
            return {"true", 1, ""};
        case Rule::kN:
            return {n + ".5", seed + 0.5, ""};
        case Rule::kNotRead:
            // A string that the kSI rule would have read. If the parser did read the key, the
            // field would hold the seed instead of its default. The 0 is not compared, since the
            // caller reports this rule as not read.
            return {"\"" + n + "\"", 0, ""};
    }
    // Each enumerator returns inside the switch, so this line is reached only by a value outside
    // the enum.
    return {};
}

// JSON values of types the rule does not accept.
std::vector<std::string> rejected(Rule rule, int seed) {
    std::string n = std::to_string(seed);
    switch (rule) {
        case Rule::kS:
            // A number is not turned into text, and a string inside an array is not unwrapped.
            return {n, "true", "[\"x\"]", "{}"};
        case Rule::kSI:
        case Rule::kSD:
            // The plain number comes first because it is the tempting case: 55 has the right value
            // but the wrong JSON type, and the field must still keep its default.
            return {n, n + ".5", "true", "[\"" + n + "\"]"};
        case Rule::kI:
            // 3000000000 is a whole number but lies above 2147483647, the largest 32-bit int; it
            // has to be refused rather than wrapped or clamped. The fraction 55.5 must not be cut
            // down to 55.
            return {"\"" + n + "\"", n + ".5", "3000000000", "false"};
        case Rule::kSIorI:
            // Both a quoted integer and a bare one are accepted here, so neither may appear in
            // this list; a fraction is still refused.
            return {"true", n + ".5", "{\"v\":1}"};
        case Rule::kB:
            // Truthiness does not count: neither the number 1 nor the quoted word is taken for a
            // JSON true.
            return {"1", "\"true\"", "0"};
        case Rule::kN:
            return {"\"" + n + "\"", "true"};
        case Rule::kNotRead:
            // One value in each spelling that the other card forms would accept, to show that the
            // key is ignored and not merely refused for its type.
            return {n, "\"" + n + "\""};
    }
    return {};
}

// valueOf returns ready JSON for row i and is called once per row, in order. With two rows and the
// values 101 and "text 108", the result section starts as {"status":101,"title":"text 108"}. No
// rows give {}.
std::string objectOf(const std::vector<FieldRow>& fields, const std::function<std::string(size_t)>& valueOf) {
    std::string object = "{";
    for (size_t i = 0; i < fields.size(); ++i) {
        // The comma goes in front of each field but the first, so there is no trailing comma,
        // which JSON does not allow.
        if (i) object += ",";
        object += std::string("\"") + fields[i].key + "\":" + valueOf(i);
    }
    return object + "}";
}

// Shared by the three tests of this file; its one task is to empty the autorelease pool, so that
// default packets made for comparison do not pile up from test to test.
class ParserFields : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::current().clear(); }
};

// Parses the answer and checks every field against the expected value or the packet default.
void checkFields(const Section& section, const std::string& object,
                 const std::function<bool(size_t, Sample&)>& expectedOf) {
    std::string body = wrap(section.wrapper, object);
    // parse hands over a raw pointer that the caller owns, so it goes straight into a unique_ptr
    // and is freed on the early returns of the assertions as well.
    std::unique_ptr<PacketMap> map(ResponseParser::parse(section.flags, body.c_str()));
    // An ASSERT leaves just this function. The loops in the tests carry on with the next section,
    // so one broken section does not hide the others.
    ASSERT_TRUE(map) << body;
    // Borrowed from the map, which stays in scope until the last field has been compared.
    const engine::Ref* packet = section.locate(*map);
    ASSERT_NE(packet, nullptr) << body;
    const engine::Ref* defaults = section.makeDefault();
    for (size_t i = 0; i < section.fields.size(); ++i) {
        const FieldRow& row = section.fields[i];
        Sample expected;
        // The callback answers whether the field should have been read and, if so, fills in the
        // sample. On false the sample is ignored and the default packet supplies the expected
        // value.
        bool read = expectedOf(i, expected);
        // Adds section, key and the full body to a failure, since the line number alone is the
        // same for every row.
        SCOPED_TRACE(std::string(section.name) + " ." + row.key + " in " + body);
        if (row.text) {
            EXPECT_EQ(row.text(packet), read ? expected.text : row.text(defaults));
        }
        if (row.number) {
            // Compares within a few units in the last place. For whole numbers of this size that
            // amounts to equality.
            EXPECT_DOUBLE_EQ(row.number(packet), read ? expected.number : row.number(defaults));
        }
    }
}

// Sends a value of the accepted type for every row of a section in a single object, so that fields
// could also disturb each other and be caught.
TEST_F(ParserFields, acceptedTypesAreReadIntoEveryField) {
    // The two rounds differ just in rows with kSIorI, which get a bare integer in the first and a
    // quoted one in the second.
    for (bool numberForm : {true, false}) {
        // The range-based for keeps the temporary vector alive for the whole loop, so the lambdas
        // below may hold references to section.
        for (const Section& section : sections()) {
            // Gives 101, 108, 115 and so on, a different number for each row of a section.
            auto seedOf = [](size_t i) { return static_cast<int>(101 + 7 * i); };
            std::string object = objectOf(section.fields, [&](size_t i) {
                return accepted(section.fields[i].rule, seedOf(i), numberForm).json;
            });
            checkFields(section, object, [&](size_t i, Sample& expected) {
                expected = accepted(section.fields[i].rule, seedOf(i), numberForm);
                // A row with kNotRead was sent a readable value but is compared with the default.
                return section.fields[i].rule != Rule::kNotRead;
            });
        }
    }
}

// The packet itself must still be created from an object whose values are unusable; checkFields
// asserts that before it looks at the fields.
TEST_F(ParserFields, otherTypesAndNullLeaveEveryFieldAtItsDefault) {
    for (const Section& section : sections()) {
        // Variants 0 to 3 walk through the rejected values and variant 4 sends null for each key.
        // A fifth rejected value in a list would never be reached, because the bound and the null
        // variant are fixed numbers.
        for (size_t variant = 0; variant < 5; ++variant) {
            std::string object = objectOf(section.fields, [&](size_t i) {
                if (variant == 4) return std::string("null");
                auto values = rejected(section.fields[i].rule, 55);
                // Shorter lists start over: kSIorI has three values, so variant 3 picks index 0
                // again, while a rule with four values uses each of them once.
                return values[variant % values.size()];
            });
            checkFields(section, object, [](size_t, Sample&) { return false; });
        }
    }
}

// An object with no known key still has to produce a packet, with each tested field at its default
// and the unknown key ignored.
TEST_F(ParserFields, missingKeysLeaveEveryFieldAtItsDefault) {
    for (const Section& section : sections()) {
        checkFields(section, "{\"unrelated\":\"1\"}", [](size_t, Sample&) { return false; });
    }
}

}  // namespace
