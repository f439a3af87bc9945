// The battle generator over many random decks: every log it writes reads back through the client's parser
// and passes the row checks, and every kind of action shows up.
#include <set>

#include "BuildSettings.h"
#include "Classes/Protocol/ResponseParser.h"
#include "engine/base/AutoreleasePool.h"
#include "server/game/Battle.h"
#include "server/game/Catalogue.h"
#include "server/game/JsonOut.h"
#include "server/game/Packets.h"
#include "server/game/Rng.h"
#include "server/game/Rules.h"
#include "tests/server/BattleCheck.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

using server::Card;
using server::Rng;
namespace packets = server::packets;

// The catalogue is loaded anew for each test, and the deck helpers all draw on it, so the cards,
// fighters and packet references agree on their kinds.
class BattleGeneratorTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be noticed
        // here before any more work is done.
        if (IsSkipped()) return;
        std::string error;
        ASSERT_TRUE(catalogue.load(ORVANTA_SOURCE_DIR "/data", &error)) << error;
    }

    // Every property comes from the generator in a fixed order, so adding or moving a draw changes
    // all decks and battles that follow for a given seed. Slots run from 1 without gaps, which
    // checkBattleLog expects of the opponent.
    std::vector<Card> randomDeck(Rng& rng, int owner) {
        std::vector<Card> deck;
        int size = rng.range(1, 5);
        for (int slot = 1; slot <= size; ++slot) {
            const auto& kinds = catalogue.kinds();
            const server::CardKind& kind =
                kinds[static_cast<size_t>(rng.range(0, static_cast<int>(kinds.size()) - 1))];
            Card card = server::rules::newCard(kind, owner);
            // Slots stay below 10, so ids can't clash between owners: owner 7 with slot 3 gives
            // 73, and owner 0 with slot 3 gives 3.
            card.id = owner * 10 + slot;
            card.level = rng.range(1, kind.maxLevel);
            card.skillLevel = rng.range(1, 20);
            card.starCount = rng.range(0, kind.totalStarCount);
            card.enhanceRatio = catalogue.enhanceScale(kind.startRank, rng.range(0, 10));
            card.slotNum = slot;
            deck.push_back(card);
        }
        return deck;
    }

    // Fighters use zero-based places, so slot 1 becomes place 0. The kind is dereferenced
    // unchecked, so a deck must be built from this fixture's catalogue.
    server::BattleSide side(int owner, const std::vector<Card>& deck) {
        server::BattleSide s;
        s.owner = owner;
        for (const Card& c : deck) {
            const server::CardKind* kind = catalogue.kind(c.dragonId);
            s.fighters.push_back({c.slotNum - 1, *kind, server::rules::cardStats(*kind, c),
                                  server::rules::skillChance(*kind, c), c.skillLevel});
        }
        return s;
    }

    std::vector<packets::CardRef> refs(const std::vector<Card>& deck) {
        std::vector<packets::CardRef> out;
        for (const Card& c : deck) out.push_back({c, catalogue.kind(c.dragonId)});
        return out;
    }

    server::Catalogue catalogue;
};

// Each seed runs the whole path: random decks, simulated battle, JSON, the client's parser, then
// checkBattleLog. The tallies are judged only after the last seed, since one battle need not show
// every action.
TEST_P(BattleGeneratorTest, everyLogReadsBackSoundAndUsesEveryKindOfAction) {
    std::set<int> kinds;
    std::set<int> targets;
    int covers = 0;
    int wins = 0;
    const int battles = 300;
    for (int seed = 1; seed <= battles; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Rng rng(static_cast<uint64_t>(seed));
        // Player ids end at 50 and opponents are 0 or start at 51, so the owner in a row names one
        // side. Unit numbers alone would not: 51 is place 1 for owner 50 and place 0 for owner 51.
        int userId = rng.range(1, 50);
        // Seeds divisible by 3 use opponent 0, which makes 100 of the 300 battles.
        int opponentId = seed % 3 == 0 ? 0 : rng.range(51, 100);  // monsters or a player
        std::vector<Card> mine = randomDeck(rng, userId);
        std::vector<Card> theirs = randomDeck(rng, opponentId);
        server::BattleOutcome outcome =
            server::simulateBattle(side(userId, mine), side(opponentId, theirs), rng);

        packets::DoMission step;
        step.spotType = 1;
        step.dragons = refs(theirs);
        step.battleLog = outcome.rows;
        step.battleWin = outcome.playerWon ? 1 : 0;
        step.opponentId = opponentId;
        server::JsonOut out;
        out.beginObject();
        packets::dragonList(out, "dragon_packet", refs(mine));
        packets::doMission(out, step);
        out.endObject();
        std::unique_ptr<PacketMap> map(ResponseParser::parse(0x480, out.str().c_str()));
        auto* battle = packetAt<DoMissionPacket>(map.get(), "DO_MISSION_PACKET");
        auto* cards = packetAt<DragonListPacket>(map.get(), "DRAGONLIST_PACKET");
        // These two are fatal because both pointers are dereferenced right after.
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(cards, nullptr);
        std::vector<DragonPacket*> player;
        for (size_t i = 0; i < cards->list.size(); ++i) player.push_back(cards->list.at(i));
        EXPECT_GT(checkBattleLog(*battle, userId, player), 0u);
        for (const auto& row : battle->battle_log) {
            kinds.insert(static_cast<int>(row[2]));
            if (row[2] == 3) targets.insert(static_cast<int>(row[3]));
            if (row[6] == 1) ++covers;
        }
        wins += battle->battle_win;
        // The pool is emptied once per battle so that released objects don't pile up over 300
        // rounds. It comes after the last use of the parsed packets.
        engine::AutoreleasePool::current().clear();
    }
    // Comparing whole sets fails on an unknown kind as well as on a missing one.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(targets, (std::set<int>{-1, -2}));  // raises and lowers
    EXPECT_GT(covers, 0);
    EXPECT_GT(wins, 0);
    // Together with the line above, this demands at least one win and one loss.
    EXPECT_LT(wins, battles);
}

TEST_P(BattleGeneratorTest, theSameSeedFightsTheSameBattle) {
    // One generator supplies both decks and then the battle, so the seed alone decides the rows.
    // They are compared as simulated, without the trip through JSON.
    auto fight = [&](uint64_t seed) {
        Rng rng(seed);
        std::vector<Card> mine = randomDeck(rng, 7);
        std::vector<Card> theirs = randomDeck(rng, 0);
        return server::simulateBattle(side(7, mine), side(0, theirs), rng).rows;
    };
    EXPECT_EQ(fight(99), fight(99));
    EXPECT_NE(fight(99), fight(100));
}

SERVER_TEST_ON_EVERY_BACKEND(BattleGeneratorTest);

}  // namespace
}  // namespace servertest
