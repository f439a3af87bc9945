// Packet defaults, clone semantics, current card stats and the state store's replacement rule.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <type_traits>

#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "Classes/StaticVars.h"
#include "engine/base/AutoreleasePool.h"

namespace {

// Drops the references held by the autorelease pool. What survives is owned by the store, a parsed
// map or the test itself.
void drain() {
    engine::AutoreleasePool::current().clear();
}

// Counts live objects around each test. The store is reset and the pool emptied before both
// counts, so a difference can come only from a reference that was never given back.
class PacketState : public ::testing::Test {
protected:
    void SetUp() override {
        StaticVars::reset();
        drain();
        live = engine::Ref::liveCount();
    }
    void TearDown() override {
        StaticVars::reset();
        drain();
        EXPECT_EQ(engine::Ref::liveCount(), live) << "packets leaked";
    }
    long live = 0;
};

// A user with every field away from its default, read the way the game reads it.
UserPacket* parsedUser(PacketMap& map) {
    // No reference is taken here, so the caller has to keep the map alive while using the packet.
    return packetAt<UserPacket>(&map, "USER_PACKET");
}

// The numbers run from 3 to 31 without repeating, so two fields swapped by a copy cannot go
// unnoticed. Most of them are written as text and a few as JSON numbers, and both forms are read
// into the same kind of field.
const char* kFullUser = R"({"user_packet":{"user_id":"7","user_code":"UC","user_name":"Ann","ally_code":"AL",
  "facebook_id":"f1","facebook_name":"fn","facebook_pic":"fp","bundle_id":"b","need_exp":3,"init_exp":4,"exp":"5",
  "level":"6","coins":"7","cash":"8","slot_size":"9","card_limit":"10","revenge_limit":"11","energy_point":"12",
  "battle_point":"13","item_1":"14","item_2":"15","item_3":"16","item_4":"17","item_5":"18","item_6":"19",
  "item_7":"20","item_8":"21","available_mission":"22","available_mission_type":"23",
  "available_mission_sub_type":"24","win_count":"25","lose_count":"26","got_first_dragon":"27","review":"28",
  "energy_time":"29","battle_time":"30","update_date":"2026-01-01 10:00:00","news_count":31}})";

// These fields do not all start at zero, so code that creates a packet without parsing one relies
// on the values below.
TEST_F(PacketState, defaultsOfTheCountedFields) {
    EXPECT_EQ(DragonPacket::create()->level, 1);
    EXPECT_EQ(DragonPacket::create()->skill_level, 1);
    // The ratio multiplies the stats, so 1.0 leaves a card without enhancement unchanged, where 0
    // would wipe them out.
    EXPECT_DOUBLE_EQ(DragonPacket::create()->enhance_ratio, 1.0);
    auto* user = UserPacket::create();
    EXPECT_EQ(user->available_mission, 1);
    EXPECT_EQ(user->available_mission_type, 1);
    EXPECT_EQ(user->available_mission_sub_type, 1);
    EXPECT_EQ(user->level, 0);
    // Zero means success, so the default has to be something else: an answer that lacks a result
    // then counts as failed.
    EXPECT_EQ(ResultPacket::create()->status, -1);
    EXPECT_EQ(ArenaPacket::create()->level, 1);
    EXPECT_FALSE(GameData::create()->isInstalled);
}

// Checks that a clone has equal values but is a separate object that belongs to the pool.
TEST_F(PacketState, clonedUserEqualsItsSourceInEveryFieldAndIsIndependent) {
    std::unique_ptr<PacketMap> map(ResponseParser::parse(0x2, kFullUser));
    UserPacket* source = parsedUser(*map);
    // Makes sure that the source was really filled; two packets full of defaults would be equal
    // even if clone copied nothing.
    ASSERT_NE(static_cast<const UserFields&>(*source), UserFields{});
    UserPacket* copy = source->clone();
    EXPECT_NE(copy, source);
    // The cast limits the comparison to the data fields, leaving out the reference count of each
    // object.
    EXPECT_EQ(static_cast<const UserFields&>(*copy), static_cast<const UserFields&>(*source));
    copy->coins = 999;
    copy->user_name = "Bo";
    EXPECT_EQ(source->coins, 7);
    EXPECT_EQ(source->user_name, "Ann");
    // The single reference is the pool's, so a caller that wants to keep the clone past the next
    // drain has to retain it.
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(copy));
}

// Follows the reference counts by hand: the card is held once by each list and must live until the
// second list is gone.
TEST_F(PacketState, cardListClonesShareTheirCardsUntilBothAreGone) {
    auto* list = new DragonListPacket();
    auto* card = new DragonPacket();
    list->list.pushBack(card);
    // The count goes from 1 at creation to 2 with pushBack and back to 1 here, leaving the list as
    // the only owner.
    card->release();
    DragonListPacket* copy = list->clone();
    // The clone belongs to the pool, so without this retain the drain on the next line would
    // destroy it.
    copy->retain();
    drain();
    ASSERT_EQ(copy->list.size(), 1u);
    EXPECT_EQ(copy->list.at(0), card);
    EXPECT_EQ(card->getReferenceCount(), 2u);
    copy->list.at(0)->level = 9;  // a change through one list is seen through the other
    EXPECT_EQ(list->list.at(0)->level, 9);
    copy->list.pushBack(DragonPacket::create());  // the lists themselves are separate
    EXPECT_EQ(list->list.size(), 1u);
    // Destroys the first list. The card drops from 2 references to 1 and stays readable through
    // the copy.
    list->release();
    EXPECT_EQ(card->getReferenceCount(), 1u);
    EXPECT_EQ(card->level, 9);
    copy->release();
}

// Runs the same check on each list class, since every one of them has its own clone.
TEST_F(PacketState, everyListKindClonesShallowly) {
    // True when the clone is a new list that holds the same element pointer, which means that the
    // list was copied and the element was shared.
    auto shares = [](auto* list, auto* element) {
        list->list.pushBack(element);
        auto* copy = list->clone();
        return copy != list && copy->list.size() == 1 && copy->list.at(0) == element;
    };
    EXPECT_TRUE(shares(PromotionListPacket::create(), PromotionPacket::create()));
    EXPECT_TRUE(shares(EnhanceListPacket::create(), EnhancePacket::create()));
    EXPECT_TRUE(shares(DragonListPacket::create(), DragonPacket::create()));
    EXPECT_TRUE(shares(BaseMissionListPacket::create(), BaseMissionPacket::create()));
    EXPECT_TRUE(shares(ArenaListPacket::create(), ArenaPacket::create()));
    EXPECT_TRUE(shares(EventListPacket::create(), EventPacket::create()));
    EXPECT_TRUE(shares(GameList::create(), GameData::create()));
    EXPECT_TRUE(shares(NewsList::create(), NewsPacket::create()));
}

// Inside one packet, clone treats two kinds of member differently: plain values, nested vectors
// included, are copied, while cards are shared by pointer.
TEST_F(PacketState, packetClonesCopyValuesAndShareInnerCards) {
    // The mask 0x10510 has four bits set, and the text holds four packets, each of which is read
    // back below.
    std::unique_ptr<PacketMap> map(ResponseParser::parse(0x10510, R"({
      "do_mission_packet":{"spot_type":3,"battle_log":[[1,2],[3]],"dragons":[{"id":"5"}],"item8":2},
      "arena_packet":[{"user_name":"Zed","dragons":[{"id":"6"}]}],
      "mission_packet":{"mission_data":[4,5],"mission_name":"Cave"},
      "event_notice":[{"product_id":["a"],"button_position":[{"x":1,"y":2}],"button_name":["n"]}]})"));
    auto* step = packetAt<DoMissionPacket>(map.get(), "DO_MISSION_PACKET");
    DoMissionPacket* stepCopy = step->clone();
    EXPECT_EQ(stepCopy->spot_type, 3);
    EXPECT_EQ(stepCopy->item8, 2);
    EXPECT_EQ(stepCopy->battle_log, step->battle_log);
    // Changes a number two levels down; the source still has its 1, so the inner vectors were
    // copied too.
    stepCopy->battle_log[0][0] = 42;  // plain values are copied
    EXPECT_EQ(step->battle_log[0][0], 1);
    EXPECT_EQ(stepCopy->dragons.at(0), step->dragons.at(0));  // cards are shared

    auto* opponent = packetAt<ArenaListPacket>(map.get(), "ARENA_PACKET")->list.at(0);
    ArenaPacket* opponentCopy = opponent->clone();
    EXPECT_EQ(opponentCopy->user_name, "Zed");
    EXPECT_EQ(opponentCopy->dragons.at(0), opponent->dragons.at(0));

    auto* mission = packetAt<MissionPacket>(map.get(), "MISSION_PACKET");
    EXPECT_EQ(static_cast<const MissionFields&>(*mission->clone()),
              static_cast<const MissionFields&>(*mission));
    auto* event = packetAt<EventListPacket>(map.get(), "EVENT_PACKET")->list.at(0);
    EXPECT_EQ(static_cast<const EventFields&>(*event->clone()), static_cast<const EventFields&>(*event));
}

// Code that holds packets only as the interface (the fuzzer, any generic store) still gets a copy of the
// packet's own class with its fields.
TEST_F(PacketState, aCloneThroughTheInterfaceKeepsTheClassAndTheFields) {
    auto keeps = [](auto* packet) {
        using Packet = std::remove_pointer_t<decltype(packet)>;
        // Calls clone through the base pointer. If the override were missing or returned a base
        // object, the dynamic_cast would give null.
        const Clonable* asInterface = packet;
        auto* copy = dynamic_cast<Packet*>(asInterface->clone());
        return copy && copy != packet;
    };
    UserPacket* user = UserPacket::create();
    user->user_name = "Ann";
    EXPECT_TRUE(keeps(user));
    EXPECT_EQ("Ann", dynamic_cast<UserPacket*>(static_cast<const Clonable*>(user)->clone())->user_name);
    EXPECT_TRUE(keeps(DragonPacket::create()));
    EXPECT_TRUE(keeps(DoMissionPacket::create()));
    EXPECT_TRUE(keeps(ReviewPacket::create()));
    EXPECT_TRUE(keeps(NewsList::create()));
    // ResultPacket is not clonable. Going through Ref leaves the question to the run-time cast,
    // which has to give null.
    EXPECT_EQ(nullptr, dynamic_cast<Clonable*>(static_cast<engine::Ref*>(ResultPacket::create())));
}

// The rule is (origin + increase) * ratio, cut towards zero and limited to the range of int.
TEST_F(PacketState, currentStatsAddTheIncreaseThenScaleAndTruncate) {
    struct Case {
        int origin;
        double increase;
        double ratio;
        int expected;
    };
    // 100 + 20.9 gives 120, so nothing is rounded up; (10 + 0.5) * 1.1 = 11.55 gives 11. The sum
    // -10.5 gives -10, which tells truncation from rounding down, as that would give -11. Sums
    // beyond INT_MAX or INT_MIN stay at the limit and do not wrap.
    const Case cases[] = {
        {100, 0.0, 1.0, 100}, {100, 20.9, 1.0, 120},         {100, 20.0, 1.5, 180},
        {10, 0.5, 1.1, 11},   {-10, -0.5, 1.0, -10},         {0, 0.0, 0.0, 0},
        {7, 0.0, 0.99, 6},    {INT_MAX, 10.0, 1.0, INT_MAX}, {INT_MIN, -10.0, 1.0, INT_MIN},
    };
    for (const Case& c : cases) {
        auto* card = DragonPacket::create();
        card->enhance_ratio = c.ratio;
        // All five stats get the same input, so one expected value serves for each getter.
        card->origin_strength = card->origin_attack = card->origin_defense = card->origin_intelligence =
            card->origin_speed = c.origin;
        card->increase_strength = card->increase_attack = card->increase_defense =
            card->increase_intelligence = card->increase_speed = c.increase;
        SCOPED_TRACE(std::to_string(c.origin) + " + " + std::to_string(c.increase) + " x " +
                     std::to_string(c.ratio));
        EXPECT_EQ(card->getCurrentSTR(), c.expected);
        EXPECT_EQ(card->getCurrentATK(), c.expected);
        EXPECT_EQ(card->getCurrentDEF(), c.expected);
        EXPECT_EQ(card->getCurrentINT(), c.expected);
        EXPECT_EQ(card->getCurrentSPD(), c.expected);
    }
    auto* mixed = DragonPacket::create();  // each stat reads its own pair of fields
    mixed->origin_strength = 1, mixed->origin_attack = 2, mixed->origin_defense = 3;
    mixed->origin_intelligence = 4, mixed->origin_speed = 5;
    mixed->increase_speed = 10;
    // Packs four stats into one number, a decimal digit each: 1, 2, 3 and 4 give 12340. A getter
    // that read another stat's field would change its digit.
    EXPECT_EQ(mixed->getCurrentSTR() * 10000 + mixed->getCurrentATK() * 1000 + mixed->getCurrentDEF() * 100 +
                  mixed->getCurrentINT() * 10,
              12340);
    // 5 + 10; only speed was given an increase, and the digits above show that it did not reach
    // the other stats.
    EXPECT_EQ(mixed->getCurrentSPD(), 15);
}

// Checks the values after the reset in SetUp, so reset has to restore every one of them.
TEST_F(PacketState, storeStartsWithItsInitialValues) {
    EXPECT_TRUE(StaticVars::s_isSoundOn && StaticVars::s_isEffectOn && StaticVars::s_isNotificationOn);
    EXPECT_TRUE(StaticVars::s_isFirstTime && StaticVars::s_isPlayingSound);
    EXPECT_EQ(StaticVars::s_soundFile, "");
    EXPECT_EQ(StaticVars::s_currentTab, 1);
    EXPECT_EQ(StaticVars::s_currentIndex, 0);
    EXPECT_FALSE(StaticVars::s_isShowShop);
    EXPECT_EQ(StaticVars::s_userPacket, nullptr);
    EXPECT_EQ(StaticVars::s_dragonPacket, nullptr);
    EXPECT_EQ(StaticVars::s_currentDragon, nullptr);
}

// Shows how a packet moves through the store: a login fills both members, and a later replacement
// pushes the current packet into the origin.
TEST_F(PacketState, aNewUserPacketMakesTheCurrentOneTheOrigin) {
    auto* first = UserPacket::create();
    first->coins = 10;
    StaticVars::setLoginUserPacket(first);
    // Releases the packet passed in. The checks that follow hold only because the store kept
    // clones of its own.
    drain();
    ASSERT_TRUE(StaticVars::s_userPacket && StaticVars::s_originUserPacket);
    EXPECT_NE(StaticVars::s_userPacket, StaticVars::s_originUserPacket);  // two clones of the login answer
    EXPECT_EQ(StaticVars::s_originUserPacket->coins, 10);
    EXPECT_EQ(StaticVars::s_userPacket->getReferenceCount(), 1u);

    StaticVars::s_userPacket->coins = 11;  // a status-bar timer changes the current packet in place
    auto* second = UserPacket::create();
    second->coins = 50;
    // The current packet, with its 11 coins, becomes the origin, and a clone of the new one takes
    // its place; the origin with 10 coins is released.
    StaticVars::replaceUserPacket(second);
    drain();
    EXPECT_EQ(StaticVars::s_originUserPacket->coins, 11);
    EXPECT_EQ(StaticVars::s_userPacket->coins, 50);
    // Just the address is compared. After the drain this pointer must not be followed any more.
    EXPECT_NE(StaticVars::s_userPacket, second);
    EXPECT_EQ(StaticVars::s_userPacket->getReferenceCount(), 1u);
    EXPECT_EQ(StaticVars::s_originUserPacket->getReferenceCount(), 1u);
}

// Replacing repeatedly must not pile up objects: after five rounds the count equals that after the
// first.
TEST_F(PacketState, replacingReleasesWhatWasHeld) {
    StaticVars::replace(StaticVars::s_missionPacket, MissionPacket::create());
    drain();
    long held = engine::Ref::liveCount();
    for (int i = 0; i < 5; ++i) StaticVars::replace(StaticVars::s_missionPacket, MissionPacket::create());
    drain();
    EXPECT_EQ(engine::Ref::liveCount(), held);
    // The clone has to be made before the held packet is released; in the other order the source
    // would already be gone while being copied.
    StaticVars::replace(StaticVars::s_missionPacket, StaticVars::s_missionPacket);  // a clone of itself
    drain();
    ASSERT_TRUE(StaticVars::s_missionPacket);
    EXPECT_EQ(StaticVars::s_missionPacket->getReferenceCount(), 1u);
    EXPECT_EQ(engine::Ref::liveCount(), held);
}

// Null means that the answer had no such packet. The store then keeps what it has, down to the
// same pointers, and the origin does not move either.
TEST_F(PacketState, aMissingPacketChangesNothing) {
    StaticVars::setLoginUserPacket(UserPacket::create());
    UserPacket* current = StaticVars::s_userPacket;
    UserPacket* origin = StaticVars::s_originUserPacket;
    StaticVars::replaceUserPacket(nullptr);
    StaticVars::replaceDragonPacket(nullptr);
    // A bare nullptr has no packet type, so the cast supplies one for the template.
    StaticVars::replace(StaticVars::s_reviewPacket, static_cast<ReviewPacket*>(nullptr));
    EXPECT_EQ(StaticVars::s_userPacket, current);
    EXPECT_EQ(StaticVars::s_originUserPacket, origin);
    EXPECT_EQ(StaticVars::s_dragonPacket, nullptr);
    EXPECT_EQ(StaticVars::s_reviewPacket, nullptr);
}

// The store's two card lists are separate objects that share their cards, so a change to a card
// after login is visible in both.
TEST_F(PacketState, cardListsInTheStoreShareCardsWithTheOrigin) {
    auto* answer = DragonListPacket::create();
    answer->list.pushBack(DragonPacket::create());
    StaticVars::setLoginDragonPacket(answer);
    drain();
    ASSERT_TRUE(StaticVars::s_dragonPacket && StaticVars::s_originDragonPacket);
    EXPECT_EQ(StaticVars::s_dragonPacket->list.at(0), StaticVars::s_originDragonPacket->list.at(0));

    // An empty list is a valid replacement, unlike null: the current list becomes empty and the
    // previous one moves to the origin.
    auto* next = DragonListPacket::create();
    StaticVars::replaceDragonPacket(next);
    drain();
    EXPECT_TRUE(StaticVars::s_dragonPacket->list.empty());
    ASSERT_EQ(StaticVars::s_originDragonPacket->list.size(), 1u);  // the previous list, card still alive
    EXPECT_EQ(StaticVars::s_originDragonPacket->list.at(0)->level, 1);

    // Releases the held list and sets the pointer to null. This was the last list with the card,
    // so the leak check in TearDown also covers the card.
    StaticVars::clear(StaticVars::s_originDragonPacket);
    EXPECT_EQ(StaticVars::s_originDragonPacket, nullptr);
}

}  // namespace
