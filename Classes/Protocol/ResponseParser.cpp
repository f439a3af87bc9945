/*
 * Reads a server answer from JSON into packet objects and collects them by name in a PacketMap.
 * parse goes through kSections in order and, for each requested section found in the document,
 * calls a build function that creates a packet and fills it through a FieldTable, with arrays
 * handled by separate helpers. The tables are function-local statics, built on first use and then
 * only read. A value of an unexpected type leaves a default instead of failing the parse. A
 * builder returns a packet with one reference, which parse releases once the map holds its own.
 */
#include "Classes/Protocol/ResponseParser.h"

#include <rapidjson/document.h>

#include <bitset>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Classes/Protocol/Packets.h"

namespace {

using Value = rapidjson::Value;

// How one JSON member becomes a field; a value of any other JSON type leaves the field at its default.
enum class Rule {
    kS,      // string, copied
    kSI,     // string through atoi
    kSD,     // string through strtod
    kI,      // number that fits a 32-bit int
    kSIorI,  // either of the two above
    kB,      // boolean
    kN,      // any number, as a double
};

// Ties a JSON key to one struct member. The field overloads set one of the four pointers and
// readField acts on the one that is set, so the rule has to suit the member's type: kS with an int
// member would read nothing.
template <class Fields>
struct Field {
    const char* key;
    Rule rule;
    int Fields::*intMember = nullptr;
    double Fields::*doubleMember = nullptr;
    std::string Fields::*stringMember = nullptr;
    bool Fields::*boolMember = nullptr;
};

// The type of the member pointer picks the overload, so a table row needs just the key, the rule
// and the member.
template <class Fields>
constexpr Field<Fields> field(const char* key, Rule rule, int Fields::*member) {
    return {key, rule, member, nullptr, nullptr, nullptr};
}
template <class Fields>
constexpr Field<Fields> field(const char* key, Rule rule, double Fields::*member) {
    return {key, rule, nullptr, member, nullptr, nullptr};
}
template <class Fields>
constexpr Field<Fields> field(const char* key, Rule rule, std::string Fields::*member) {
    return {key, rule, nullptr, nullptr, member, nullptr};
}
template <class Fields>
constexpr Field<Fields> field(const char* key, Rule rule, bool Fields::*member) {
    return {key, rule, nullptr, nullptr, nullptr, member};
}

// C atoi as glibc defines it (strtol, then narrowed), without atoi's undefined behaviour on overflow.
// Up to nine plain digits are read directly, since answers are full of them.
int atoiOf(const char* text) {
    const char* p = text;
    bool negative = *p == '-';
    if (negative) ++p;
    int value = 0;
    int digits = 0;
    // Stopping at nine digits keeps the value at 999999999 or below, which fits an int, so the
    // multiplication cannot overflow.
    for (; digits < 9 && *p >= '0' && *p <= '9'; ++p, ++digits) value = value * 10 + (*p - '0');
    // No digit at the start, or a tenth digit waiting, sends the whole text to strtol. " 7" and
    // "+7" give 7 that way, and "abc" and "" give 0, while "12ab" stays on the direct path and
    // gives 12.
    if (digits == 0 || (*p >= '0' && *p <= '9')) return static_cast<int>(std::strtol(text, nullptr, 10));
    return negative ? -value : value;
}

// C strtod. Plain decimal texts go through from_chars, which rounds the same way and ignores the locale;
// blanks, signs, hexadecimal, infinities and values out of range are left to strtod.
double strtodOf(const char* text, size_t length) {
    // Steps over one minus sign just to look at the first character of the number; the conversions
    // below still receive the text with its sign.
    const char* first = text + (text[0] == '-');
    bool plainDecimal =
        (*first >= '0' && *first <= '9') || (*first == '.' && first[1] >= '0' && first[1] <= '9');
    // from_chars would read "0x10" as 0 and stop at the x, whereas strtod reads it as 16, so
    // hexadecimal texts must not take this path.
    if (plainDecimal && !(first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))) {
        double value = 0;
        auto [end, error] = std::from_chars(text, text + length, value);
        // Unread text after the number is no error, as with strtod: "1.5abc" gives 1.5. A value
        // out of range sets error and falls through to strtod.
        if (error == std::errc() && end != text) return value;
    }
    return std::strtod(text, nullptr);
}

// A member counts as present when the value is an object holding it with a non-null value.
const Value* member(const Value& object, const char* key) {
    // FindMember may be called on objects only. With this test callers can pass whatever an array
    // or section holds, such as a bare number, and get null.
    if (!object.IsObject()) return nullptr;
    // With a repeated key the first occurrence is found; if that one is null the key counts as
    // absent, even when a later one has a value.
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull()) return nullptr;
    return &it->value;
}

// Returns whether out was written. The JSON type must match the rule: under kI the number 12 is
// taken, but "12", 12.0 and 3000000000 leave out unchanged; under kSI "12" is taken and the number
// 12 is not.
bool readInt(const Value& value, Rule rule, int& out) {
    bool fromString = (rule == Rule::kSI || rule == Rule::kSIorI) && value.IsString();
    bool fromNumber = (rule == Rule::kI || rule == Rule::kSIorI) && value.IsInt();
    if (fromString) out = atoiOf(value.GetString());
    if (fromNumber) out = value.GetInt();
    return fromString || fromNumber;
}

// Under kSD the text "0.25" gives 0.25, while the bare number 0.25 leaves out unchanged.
void readDouble(const Value& value, Rule rule, double& out) {
    if (rule == Rule::kSD && value.IsString()) out = strtodOf(value.GetString(), value.GetStringLength());
    if (rule == Rule::kN && value.IsNumber()) out = value.GetDouble();
}

// Writes through whichever member pointer the entry has set. A type mismatch is silent, so the
// caller cannot tell a default from a value that was sent.
template <class Fields>
void readField(const Value& value, const Field<Fields>& entry, Fields& out) {
    if (entry.intMember) readInt(value, entry.rule, out.*entry.intMember);
    if (entry.doubleMember) readDouble(value, entry.rule, out.*entry.doubleMember);
    // Passing the length copies the string whole, even with a zero byte inside.
    if (entry.stringMember && entry.rule == Rule::kS && value.IsString())
        (out.*entry.stringMember).assign(value.GetString(), value.GetStringLength());
    if (entry.boolMember && entry.rule == Rule::kB && value.IsBool()) out.*entry.boolMember = value.GetBool();
}

// The fields of one packet kind, found by key in one pass over an object's members. As with a lookup by
// name, the first occurrence of a key counts, and a null value leaves the field at its default.
template <class Fields>
class FieldTable {
public:
    // Joins the parts in the order given and files each row's index under the length of its key.
    // With "id" and "exp", _byLength grows to four buckets, holding index 0 under 2 and index 1
    // under 3. If two parts had the same key, the earlier row would be found. The key pointers are
    // kept rather than copied, so the keys must outlive the table, as string literals do.
    FieldTable(std::initializer_list<std::initializer_list<Field<Fields>>> parts) {
        for (const auto& part : parts) _fields.insert(_fields.end(), part.begin(), part.end());
        for (size_t i = 0; i < _fields.size(); ++i) {
            size_t length = std::strlen(_fields[i].key);
            if (length >= _byLength.size()) _byLength.resize(length + 1);
            _byLength[length].push_back(i);
        }
    }

    void read(const Value& object, Fields& out) const {
        // A section or array entry that is not an object leaves the packet at its defaults.
        if (!object.IsObject()) return;
        std::bitset<kMaxFields> seen;
        for (const auto& entry : object.GetObject()) {
            size_t index = find(entry.name.GetString(), entry.name.GetStringLength());
            if (index == kNone || seen[index]) continue;
            // Marked before the null test, so a null first occurrence also shuts out later ones,
            // in agreement with member.
            seen[index] = true;
            if (!entry.value.IsNull()) readField(entry.value, _fields[index], out);
        }
    }

private:
    // Upper limit on the rows of one table, because seen is indexed by row position without a
    // range check. The largest table here, the user's, has 38 rows; raise this before a table
    // grows past 64.
    static constexpr size_t kMaxFields = 64;
    // The largest size_t, which cannot be a row index.
    static constexpr size_t kNone = ~size_t{0};

    // Looks only at rows whose key has the same length, so an unknown key usually costs few
    // comparisons or none.
    size_t find(const char* key, size_t length) const {
        // A zero length has to stop here because key[length - 1] below would read before the start
        // of the key; a key longer than the longest in the table has no bucket to look in.
        if (length == 0 || length >= _byLength.size()) return kNone;
        for (size_t index : _byLength[length]) {
            const char* candidate = _fields[index].key;
            // Comparing the outer characters first rejects near matches cheaply: "skill1" and
            // "skill2" already differ in the last one, so memcmp is not called.
            if (candidate[0] == key[0] && candidate[length - 1] == key[length - 1] &&
                std::memcmp(candidate, key, length) == 0)
                return index;
        }
        return kNone;
    }

    std::vector<Field<Fields>> _fields;
    std::vector<std::vector<size_t>> _byLength;  // field indexes by key length
};

using R = Rule;
using D = DragonFields;

// Fields every card form reads.
const std::initializer_list<Field<D>> kDragonCommon = {
    field("id", R::kSI, &D::id),
    field("dragon_id", R::kSI, &D::dragon_id),
    field("name", R::kS, &D::name),
    field("star_count", R::kSI, &D::star_count),
    field("total_star_count", R::kSI, &D::total_star_count),
    field("start_rank", R::kSI, &D::start_rank),
    field("max_level", R::kSI, &D::max_level),
    field("skill_type", R::kSI, &D::skill_type),
    field("skill_exp", R::kSI, &D::skill_exp),
    field("skill_level", R::kSI, &D::skill_level),
    field("skill1", R::kSI, &D::skill1),
    field("skill2", R::kSI, &D::skill2),
    field("skill3", R::kSI, &D::skill3),
    field("skill4", R::kSI, &D::skill4),
    field("skill_per", R::kSD, &D::skill_per),
    field("origin_strength", R::kSI, &D::origin_strength),
    field("origin_attack", R::kSI, &D::origin_attack),
    field("origin_defense", R::kSI, &D::origin_defense),
    field("origin_intelligence", R::kSI, &D::origin_intelligence),
    field("origin_speed", R::kSI, &D::origin_speed),
    field("increase_strength", R::kSD, &D::increase_strength),
    field("increase_attack", R::kSD, &D::increase_attack),
    field("increase_defense", R::kSD, &D::increase_defense),
    field("increase_intelligence", R::kSD, &D::increase_intelligence),
    field("increase_speed", R::kSD, &D::increase_speed),
    field("speed_value", R::kSD, &D::speed_value),
    field("last_enhance_count", R::kSI, &D::last_enhance_count),
    field("enhance_count", R::kSI, &D::enhance_count),
    field("enhance_ratio", R::kSD, &D::enhance_ratio),
    field("slot_num", R::kSI, &D::slot_num),
};

// The forms a card arrives in: the player's list, other full cards, and the short cards of opponents.
enum class CardForm { kListElement, kFull, kShort };

// exp and level are accepted here as a string or as an integer, while the short form below takes
// them as strings only.
const std::initializer_list<Field<D>> kDragonFullExtra = {
    field("exp", R::kSIorI, &D::exp),
    field("level", R::kSIorI, &D::level),
    field("value", R::kSI, &D::value),
};
// Belongs to the player's list alone; in the other forms is_levelup keeps its default.
const std::initializer_list<Field<D>> kDragonListExtra = {field("is_levelup", R::kSI, &D::is_levelup)};
// There is no row for value, so a short card keeps the default there even if the answer sends one.
const std::initializer_list<Field<D>> kDragonShortExtra = {
    field("exp", R::kSI, &D::exp),
    field("level", R::kSI, &D::level),
};

// Builds the three tables together on the first call, whichever form is asked for, from the shared
// rows plus the extras of each form. A packet can stand in for its field struct, so the table
// writes straight into the card.
void readDragon(const Value& object, CardForm form, DragonPacket& card) {
    static const FieldTable<D> listElement = {kDragonCommon, kDragonFullExtra, kDragonListExtra};
    static const FieldTable<D> full = {kDragonCommon, kDragonFullExtra};
    static const FieldTable<D> shortForm = {kDragonCommon, kDragonShortExtra};
    const FieldTable<D>& table = form == CardForm::kListElement ? listElement
                                 : form == CardForm::kFull      ? full
                                                                : shortForm;
    table.read(object, card);
}

// need_exp, init_exp and news_count are read from JSON numbers and the remaining integers from
// strings. Giving a row the other rule would leave its field at the default without any sign.
void readUser(const Value& object, UserPacket& user) {
    using U = UserFields;
    // The outer braces list the parts and the inner ones the rows; this table has a single part.
    static const FieldTable<U> table = {{
        field("user_id", R::kSI, &U::user_id),
        field("user_code", R::kS, &U::user_code),
        field("user_name", R::kS, &U::user_name),
        field("ally_code", R::kS, &U::ally_code),
        field("facebook_id", R::kS, &U::facebook_id),
        field("facebook_name", R::kS, &U::facebook_name),
        field("facebook_pic", R::kS, &U::facebook_pic),
        field("bundle_id", R::kS, &U::bundle_id),
        field("need_exp", R::kI, &U::need_exp),
        field("init_exp", R::kI, &U::init_exp),
        field("exp", R::kSI, &U::exp),
        field("level", R::kSI, &U::level),
        field("coins", R::kSI, &U::coins),
        field("cash", R::kSI, &U::cash),
        field("slot_size", R::kSI, &U::slot_size),
        field("card_limit", R::kSI, &U::card_limit),
        field("revenge_limit", R::kSI, &U::revenge_limit),
        field("energy_point", R::kSI, &U::energy_point),
        field("battle_point", R::kSI, &U::battle_point),
        field("item_1", R::kSI, &U::item_1),
        field("item_2", R::kSI, &U::item_2),
        field("item_3", R::kSI, &U::item_3),
        field("item_4", R::kSI, &U::item_4),
        field("item_5", R::kSI, &U::item_5),
        field("item_6", R::kSI, &U::item_6),
        field("item_7", R::kSI, &U::item_7),
        field("item_8", R::kSI, &U::item_8),
        field("available_mission", R::kSI, &U::available_mission),
        field("available_mission_type", R::kSI, &U::available_mission_type),
        field("available_mission_sub_type", R::kSI, &U::available_mission_sub_type),
        field("win_count", R::kSI, &U::win_count),
        field("lose_count", R::kSI, &U::lose_count),
        field("got_first_dragon", R::kSI, &U::got_first_dragon),
        field("review", R::kSI, &U::review),
        field("energy_time", R::kSI, &U::energy_time),
        field("battle_time", R::kSI, &U::battle_time),
        field("update_date", R::kS, &U::update_date),
        field("news_count", R::kI, &U::news_count),
    }};
    table.read(object, user);
}

// isInstalled must be a JSON true or false; the number 1 or the text "true" leaves it false.
void readGameData(const Value& object, GameData& game) {
    using G = GameDataFields;
    static const FieldTable<G> table = {{
        field("game_title", R::kS, &G::game_title),
        field("reward_description", R::kS, &G::reward_description),
        field("icon_url", R::kS, &G::icon_url),
        field("download_url", R::kS, &G::download_url),
        field("isInstalled", R::kB, &G::isInstalled),
        field("game_id", R::kS, &G::game_id),
        field("url_scheme", R::kS, &G::url_scheme),
    }};
    table.read(object, game);
}

void readNews(const Value& object, NewsPacket& news) {
    using N = NewsFields;
    static const FieldTable<N> table = {{
        field("id", R::kSI, &N::id),
        field("user_id", R::kSI, &N::user_id),
        field("opponent_id", R::kSI, &N::opponent_id),
        field("opponent_name", R::kS, &N::opponent_name),
        field("opponent_level", R::kSI, &N::opponent_level),
        field("comment", R::kS, &N::comment),
    }};
    table.read(object, news);
}

// Probability and scale are also sent as text, so "0.5" gives 0.5 and the bare number is ignored.
void readEnhance(const Value& object, EnhancePacket& row) {
    using E = EnhanceFields;
    static const FieldTable<E> table = {{
        field("id", R::kSI, &E::id),
        field("rank", R::kSI, &E::rank),
        field("enhance_count", R::kSI, &E::enhance_count),
        field("enhance_item_count", R::kSI, &E::enhance_item_count),
        field("enhance_probability", R::kSD, &E::enhance_probability),
        field("enhance_scale", R::kSD, &E::enhance_scale),
        field("enhance_description", R::kS, &E::enhance_description),
    }};
    table.read(object, row);
}

// Numbers are taken from strings here: "5" as step_count gives 5, while the bare number 5 leaves
// 0.
void readBaseMission(const Value& object, BaseMissionPacket& mission) {
    using B = BaseMissionFields;
    static const FieldTable<B> table = {{
        field("id", R::kSI, &B::id),
        field("type", R::kSI, &B::type),
        field("sub_type", R::kSI, &B::sub_type),
        field("zone", R::kSI, &B::zone),
        field("mission_name", R::kS, &B::mission_name),
        field("step_count", R::kSI, &B::step_count),
        field("battle_count", R::kSI, &B::battle_count),
        field("dragon_count", R::kSI, &B::dragon_count),
        field("coin_count", R::kSI, &B::coin_count),
        field("chest_count", R::kSI, &B::chest_count),
        field("total_exp", R::kSI, &B::total_exp),
    }};
    table.read(object, mission);
}

// Fills a vector of cards from an array of short-form cards; anything but an array leaves it empty.
void readShortCards(const Value* array, engine::Vector<DragonPacket*>& cards) {
    // Null stands for an absent key, so callers can pass the result of member directly.
    if (!array || !array->IsArray()) return;
    for (const Value& entry : array->GetArray()) {
        // Created before its content is known: an entry that is not an object still adds a card
        // with defaults, so cards keep the positions of their array entries.
        auto* card = new DragonPacket();
        readDragon(entry, CardForm::kShort, *card);
        cards.pushBack(card);
        // Drops the reference that came with new. The vector took its own in pushBack, so the card
        // now lives as long as the vector holds it.
        card->release();
    }
}

void readArena(const Value& object, ArenaPacket& opponent) {
    using A = ArenaFields;
    static const FieldTable<A> table = {{
        field("user_id", R::kSI, &A::user_id),
        field("ally_code", R::kS, &A::ally_code),
        field("user_name", R::kS, &A::user_name),
        field("level", R::kSI, &A::level),
    }};
    table.read(object, opponent);
    // A table row can describe only a single number, text or boolean, so the cards are read in a
    // separate step.
    readShortCards(member(object, "dragons"), opponent.dragons);
}

// The probability is sent as text, such as "30" for 30 percent, and no range check is applied.
void readPromotion(const Value& object, PromotionPacket& promotion) {
    using P = PromotionFields;
    static const FieldTable<P> table = {{
        field("picture", R::kS, &P::picture),
        field("open_probability", R::kSI, &P::open_probability),
        field("url", R::kS, &P::url),
        field("promotion_game_id", R::kS, &P::promotion_game_id),
    }};
    table.read(object, promotion);
}

// Every string entry of an array, in order; other entries are skipped.
void readStrings(const Value* array, std::vector<std::string>& out) {
    // An absent key arrives as null and leaves the vector empty, as does a value that is not an
    // array.
    if (!array || !array->IsArray()) return;
    for (const Value& entry : array->GetArray())
        if (entry.IsString()) out.emplace_back(entry.GetString(), entry.GetStringLength());
}

// One point per entry whose "x" and "y" are both numbers; other entries are skipped.
void readPoints(const Value* array, std::vector<engine::Vec2>& out) {
    if (!array || !array->IsArray()) return;
    for (const Value& entry : array->GetArray()) {
        // member accepts an entry that is not an object and returns null, so such an entry is
        // dropped by the test below.
        const Value* x = member(entry, "x");
        const Value* y = member(entry, "y");
        if (x && y && x->IsNumber() && y->IsNumber())
            out.emplace_back(static_cast<float>(x->GetDouble()), static_cast<float>(y->GetDouble()));
    }
}

// The table reads the plain fields and the helpers the three arrays. The arrays are read
// independently, and their lengths are not compared.
void readEvent(const Value& object, EventPacket& event) {
    using E = EventFields;
    static const FieldTable<E> table = {{
        field("id", R::kSI, &E::id),
        field("event_type", R::kS, &E::event_type),
        field("event_count", R::kSI, &E::event_count),
        field("open_probability", R::kSI, &E::open_probability),
        field("picture", R::kS, &E::picture),
    }};
    table.read(object, event);
    // Skipped entries leave no gap: ["a", 1, "b"] gives "a" at index 0 and "b" at index 1.
    readStrings(member(object, "product_id"), event.product_id);
    readPoints(member(object, "button_position"), event.button_position);
    readStrings(member(object, "button_name"), event.button_name);
}

// Builds a list packet: created whenever the key is present, filled only from an array.
template <class List, class Reader>
List* buildList(const Value& value, Reader readElement) {
    auto* list = new List();
    if (!value.IsArray()) return list;
    list->list.reserve(value.Size());
    for (const Value& entry : value.GetArray()) {
        // ElementType comes from ListFields, so the list type alone decides what is created, and
        // readElement must accept that type.
        auto* element = new typename List::ElementType();
        readElement(entry, *element);
        // Added even when the entry was not an object, so the list is as long as the array. The
        // release below then leaves the list as the element's owner.
        list->list.pushBack(element);
        element->release();
    }
    return list;
}

// As buildList, but no packet at all unless the value is an array.
template <class List, class Reader>
List* buildListFromArrayOnly(const Value& value, Reader readElement) {
    // An empty array still gives an empty list, so for these sections a missing packet means the
    // value was absent, null or of another type.
    return value.IsArray() ? buildList<List>(value, readElement) : nullptr;
}

// status must be a JSON integer: the text "0" leaves it at -1, which RequestEnvelope treats as a
// failure. A value that is not an object likewise gives a packet with status -1 rather than none.
engine::Ref* buildResult(const Value& value) {
    auto* result = new ResultPacket();
    using F = ResultFields;
    static const FieldTable<F> table = {{
        field("status", R::kI, &F::status),
        field("title", R::kS, &F::title),
        field("message", R::kS, &F::message),
    }};
    table.read(value, *result);
    return result;
}

// Returns a packet even for a value that is not an object, in which case its fields keep their
// defaults.
engine::Ref* buildUser(const Value& value) {
    auto* user = new UserPacket();
    readUser(value, *user);
    return user;
}

// Uses the strict list builder, so a value that is not an array adds nothing to the map.
engine::Ref* buildGameList(const Value& value) {
    return buildListFromArrayOnly<GameList>(value, readGameData);
}

engine::Ref* buildNewsList(const Value& value) {
    return buildListFromArrayOnly<NewsList>(value, readNews);
}

engine::Ref* buildEnhanceList(const Value& value) {
    return buildList<EnhanceListPacket>(value, readEnhance);
}

// Serves both origin_dragon and current_dragon, which are single cards and not lists.
engine::Ref* buildFullCard(const Value& value) {
    auto* card = new DragonPacket();
    readDragon(value, CardForm::kFull, *card);
    return card;
}

// The lambda fixes the card form, since buildList passes its reader just the entry and the new
// element.
engine::Ref* buildDragonList(const Value& value) {
    return buildList<DragonListPacket>(value, [](const Value& entry, DragonPacket& card) {
        readDragon(entry, CardForm::kListElement, card);
    });
}

// Produces the same list type as buildDragonList but reads the cards in the full form, so
// is_levelup is not taken from the answer.
engine::Ref* buildBuildList(const Value& value) {
    return buildList<DragonListPacket>(
        value, [](const Value& entry, DragonPacket& card) { readDragon(entry, CardForm::kFull, card); });
}

engine::Ref* buildBaseMissionList(const Value& value) {
    return buildList<BaseMissionListPacket>(value, readBaseMission);
}

// Shared by the arena and revenge sections, whose entries have the same shape; their map keys tell
// them apart.
engine::Ref* buildArenaList(const Value& value) {
    return buildList<ArenaListPacket>(value, readArena);
}

// The counts are read from strings, so "3" as win_streak gives 3 and a bare number is ignored.
engine::Ref* buildArenaDaily(const Value& value) {
    auto* daily = new ArenaDailyPacket();
    using A = ArenaDailyFields;
    static const FieldTable<A> table = {{
        field("_id", R::kSI, &A::_id),
        field("user_id", R::kSI, &A::user_id),
        field("win", R::kSI, &A::win),
        field("lose", R::kSI, &A::lose),
        field("win_streak", R::kSI, &A::win_streak),
    }};
    table.read(value, *daily);
    return daily;
}

// A reward the answer leaves out keeps its default, as no row is required to be present.
engine::Ref* buildArenaReward(const Value& value) {
    auto* reward = new ArenaRewardPacket();
    using A = ArenaRewardFields;
    static const FieldTable<A> table = {{
        field("_id", R::kSI, &A::_id),
        field("win_streak", R::kSI, &A::win_streak),
        field("coins", R::kSI, &A::coins),
        field("gems", R::kSI, &A::gems),
        field("item_1", R::kSI, &A::item_1),
        field("item_2", R::kSI, &A::item_2),
        field("item_3", R::kSI, &A::item_3),
        field("item_4", R::kSI, &A::item_4),
        field("item_5", R::kSI, &A::item_5),
        field("item_6", R::kSI, &A::item_6),
        field("item_7", R::kSI, &A::item_7),
        field("item_8", R::kSI, &A::item_8),
    }};
    table.read(value, *reward);
    return reward;
}

// The counters are sent as strings but the steps in mission_data as integers: [1, "2", 3] is
// stored as 1, 0, 3.
engine::Ref* buildMission(const Value& value) {
    auto* mission = new MissionPacket();
    using M = MissionFields;
    static const FieldTable<M> table = {{
        field("mission_id", R::kSI, &M::mission_id),
        field("mission_name", R::kS, &M::mission_name),
        field("mission_type", R::kSI, &M::mission_type),
        field("mission_sub_type", R::kSI, &M::mission_sub_type),
        field("step_count", R::kSI, &M::step_count),
        field("current_step", R::kSI, &M::current_step),
        field("got_exp", R::kSI, &M::got_exp),
        field("got_coins", R::kSI, &M::got_coins),
        field("got_chest", R::kSI, &M::got_chest),
        field("is_clear", R::kSI, &M::is_clear),
        field("last_mission", R::kSI, &M::last_mission),
    }};
    table.read(value, *mission);
    // One entry per step: an entry that is not a 32-bit integer keeps its place as 0.
    if (const Value* steps = member(value, "mission_data"); steps && steps->IsArray())
        for (const Value& step : steps->GetArray())
            mission->mission_data.push_back(step.IsInt() ? step.GetInt() : 0);
    return mission;
}

// One row of numbers per battle-log entry; an entry that is not an array gives an empty row.
void readBattleLog(const Value* rows, std::vector<std::vector<double>>& log) {
    if (!rows || !rows->IsArray()) return;
    log.reserve(rows->Size());
    for (const Value& row : rows->GetArray()) {
        // The row is added before its type is tested, so rows keep their positions: [[1, "x"], 5]
        // gives one row with 1 and 0 and one empty row.
        std::vector<double>& numbers = log.emplace_back();
        if (!row.IsArray()) continue;
        numbers.reserve(row.Size());
        for (const Value& number : row.GetArray())
            numbers.push_back(number.IsNumber() ? number.GetDouble() : 0.0);
    }
}

// These rows take JSON integers, so "5" as coins leaves 0. The cards in dragons still follow the
// short form, with their exp and level as strings.
engine::Ref* buildDoMission(const Value& value) {
    auto* step = new DoMissionPacket();
    using M = DoMissionFields;
    static const FieldTable<M> table = {{
        field("spot_type", R::kI, &M::spot_type),
        field("battle_win", R::kI, &M::battle_win),
        field("opponent_id", R::kI, &M::opponent_id),
        field("exp", R::kI, &M::exp),
        field("coins", R::kI, &M::coins),
        field("item1", R::kI, &M::item1),
        field("item2", R::kI, &M::item2),
        field("item3", R::kI, &M::item3),
        field("item4", R::kI, &M::item4),
        field("item5", R::kI, &M::item5),
        field("item6", R::kI, &M::item6),
        field("item7", R::kI, &M::item7),
        field("item8", R::kI, &M::item8),
        field("mission_finish", R::kI, &M::mission_finish),
        field("is_levelup", R::kI, &M::is_levelup),
    }};
    table.read(value, *step);
    readShortCards(member(value, "dragons"), step->dragons);
    readBattleLog(member(value, "battle_log"), step->battle_log);
    return step;
}

// Made only when the notice is a string, cut at its first zero byte like a C string.
engine::Ref* buildMaintenance(const Value& value) {
    // member returns null when the section is not an object, so that case ends at the next test
    // too.
    const Value* notice = member(value, "notice");
    // Returning null adds no map entry, so a notice of the wrong type looks the same to the
    // handler as no maintenance section.
    if (!notice || !notice->IsString()) return nullptr;
    auto* maintenance = new MaintenancePacket();
    maintenance->notice = notice->GetString();
    return maintenance;
}

// force_upgrade is sent as text: "1" gives 1, while the number 1 leaves it at 0.
engine::Ref* buildUpdate(const Value& value) {
    auto* update = new UpdatePacket();
    using U = UpdateFields;
    static const FieldTable<U> table = {{
        field("notice", R::kS, &U::notice),
        field("url", R::kS, &U::url),
        field("version", R::kS, &U::version),
        field("force_upgrade", R::kSI, &U::force_upgrade),
    }};
    table.read(value, *update);
    return update;
}

// Both review numbers must be JSON integers, the opposite of force_upgrade in the update packet.
engine::Ref* buildReview(const Value& value) {
    auto* review = new ReviewPacket();
    using V = ReviewFields;
    static const FieldTable<V> table = {{
        field("review_noti", R::kS, &V::review_noti),
        field("review_url", R::kS, &V::review_url),
        field("review_for_open", R::kI, &V::review_for_open),
        field("review_status", R::kI, &V::review_status),
    }};
    table.read(value, *review);
    return review;
}

// Events that are not objects still appear in the list, with default fields and empty arrays.
engine::Ref* buildEventList(const Value& value) {
    return buildList<EventListPacket>(value, readEvent);
}

// has_reward is read from text, so "1" gives 1; a missing key leaves 0.
engine::Ref* buildReward(const Value& value) {
    auto* reward = new RewardPacket();
    using W = RewardFields;
    static const FieldTable<W> table = {{
        field("has_reward", R::kSI, &W::has_reward),
        field("description", R::kS, &W::description),
    }};
    table.read(value, *reward);
    return reward;
}

// A value that is not an array gives an empty list here, not a missing one.
engine::Ref* buildPromotionList(const Value& value) {
    return buildList<PromotionListPacket>(value, readPromotion);
}

// Links one top-level key of the answer to its builder. flag is the bit a caller sets to ask for
// the section, and mapKey is the name that packetAt is later given, such as "USER_PACKET" in
// RequestEnvelope, so renaming one means changing its lookups as well.
struct Section {
    int flag;
    const char* jsonKey;
    const char* mapKey;
    engine::Ref* (*build)(const Value& value);  // a new packet with one reference, or null for none
};

// In the order the sections are read.
const Section kSections[] = {
    {kParseResult, "result_packet", "RESULT_PACKET", buildResult},
    {kParseUser, "user_packet", "USER_PACKET", buildUser},
    {kParseGameList, "game_packet", "GAME_LIST", buildGameList},
    {kParseNewsList, "news_packet", "NEWS_LIST", buildNewsList},
    {kParseEnhance, "enhance_packet", "ENHANCE_PACKET", buildEnhanceList},
    {kParseOriginDragon, "origin_dragon", "ORIGIN_DRAGON_PACKET", buildFullCard},
    {kParseCurrentDragon, "current_dragon", "CURRENT_DRAGON_PACKET", buildFullCard},
    {kParseDragonList, "dragon_packet", "DRAGONLIST_PACKET", buildDragonList},
    {kParseBuild, "build_packet", "BUILD_PACKET", buildBuildList},
    {kParseBaseMission, "base_mission_packet", "BASE_MISSION_PACKET", buildBaseMissionList},
    {kParseArena, "arena_packet", "ARENA_PACKET", buildArenaList},
    {kParseRevenge, "revenge_packet", "REVENGE_PACKET", buildArenaList},
    {kParseArenaDaily, "arena_daily_packet", "ARENA_DAILY_PACKET", buildArenaDaily},
    {kParseArenaReward, "arena_reward_packet", "ARENA_REWARD_PACKET", buildArenaReward},
    {kParseMission, "mission_packet", "MISSION_PACKET", buildMission},
    {kParseDoMission, "do_mission_packet", "DO_MISSION_PACKET", buildDoMission},
    {kParseMaintenance, "maintenance_notice", "MAINTENANCE", buildMaintenance},
    {kParseUpdate, "update_notice", "UPDATE_PACKET", buildUpdate},
    {kParseReview, "review_packet", "REVIEW_PACKET", buildReview},
    {kParseEvent, "event_notice", "EVENT_PACKET", buildEventList},
    {kParseReward, "reward_packet", "REWARD_PACKET", buildReward},
    {kParsePromotion, "promotion_packet", "PROMOTION_PACKET", buildPromotionList},
};

}  // namespace

// Returns null when the text is missing or is not a JSON object or array; otherwise a map,
// possibly empty, that the caller owns and must delete. handleResponse does so through a
// unique_ptr.
PacketMap* ResponseParser::parse(int flags, const char* text) {
    if (!text) return nullptr;
    // Parsed in place in a copy of the body, so strings are not copied one by one; iterative parsing
    // keeps deeply nested answers off the call stack.
    std::string buffer(text);
    // The document's strings point into buffer, so buffer is declared first and destroyed last.
    // The packets copy their strings and can outlive both.
    rapidjson::Document document;
    document.ParseInsitu<rapidjson::kParseIterativeFlag>(buffer.data());
    // An empty text is a parse error as well. An array passes this test, but member finds no keys
    // in it, so the map comes back empty.
    if (document.HasParseError() || !(document.IsObject() || document.IsArray())) return nullptr;

    auto* packets = new PacketMap();
    for (const Section& section : kSections) {
        // Flags combine as bits; a section that was not asked for is skipped even when the answer
        // contains it.
        if (!(flags & section.flag)) continue;
        const Value* value = member(document, section.jsonKey);
        // An absent or null section is not an error and just leaves its key out of the map.
        if (!value) continue;
        if (engine::Ref* packet = section.build(*value)) {
            packets->insert(section.mapKey, packet);
            // Gives up the builder's reference after the map has taken its own, so deleting the
            // map frees a packet that nobody else has retained.
            packet->release();
        }
    }
    return packets;
}
