// Deck slots and the card operations: combine, evolve, enhance with restore, and sell.
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Every test gets its own server and a new player with known potions, cash and one deck card.
// Tests prepare special cases directly in the database, act through the client, and read the
// outcome from the answer or from a snapshot.
class CardTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(server.start());
        userId = client.newPlayer("cards", "Carder");
        // Level 10 opens three slots.
        execSql(server.db(),
                "UPDATE users SET level = 10, exp = 810, item1 = 50, item2 = 50, item3 = 50, "
                "cash = 100 WHERE id = ?",
                {userId});
        // The id and rank of the starting card are not fixed here, so they are read back from the
        // server's own answer.
        Answer reload = client.send(Endpoint::kUserReload, {userId});
        for (size_t i = 0; i < reload.cards()->list.size(); ++i) {
            DragonPacket* card = reload.cards()->list.at(i);
            if (card->slot_num == 1) {
                deckCard = card->id;
                deckRank = card->start_rank;
            }
        }
        // Zero means that no card was found in slot 1, and the tests can't go on without one.
        ASSERT_GT(deckCard, 0);
    }

    // The row goes straight into the table, past the server's slot rules, so a test can place a
    // card where a request could not. Slot 0 is outside the deck. Reading MAX(id) relies on the
    // new row having the highest id, with no other insert in between.
    int addCard(int dragonId, int slot = 0) {
        execSql(server.db(), "INSERT INTO cards (user_id, dragon_id, slot_num) VALUES (?, ?, ?)",
                {userId, dragonId, slot});
        return static_cast<int>(queryInt(server.db(), "SELECT MAX(id) FROM cards"));
    }

    // Null means that the card is not in the answer, which is how the tests see that an ingredient
    // or a sold card is gone. An answer without a card list gives null too, so the tests check the
    // status first.
    DragonPacket* find(const Answer& answer, int cardId) {
        DragonListPacket* cards = answer.cards();
        for (size_t i = 0; cards && i < cards->list.size(); ++i)
            if (cards->list.at(i)->id == cardId) return cards->list.at(i);
        return nullptr;
    }

    // A refusal needs a nonzero status, no resulting card and an identical snapshot. Comparing
    // snapshots also catches a request that spent potions or moved a card before it was turned
    // down.
    void expectRefusedUnchanged(Endpoint endpoint, const Payload& payload, const std::string& what) {
        std::string before = snapshot(server.db());
        Answer answer = client.send(endpoint, payload);
        EXPECT_NE(answer.status(), 0) << what;
        EXPECT_EQ(answer.get<DragonPacket>("CURRENT_DRAGON_PACKET"), nullptr) << what;
        EXPECT_EQ(snapshot(server.db()), before) << what;
    }

    // The client is built from the server, so the server has to be declared first; it is then also
    // destroyed last.
    TestServer server{"cards"};
    Client client{server};
    int userId = 0;
    int deckCard = 0;
    int deckRank = 0;
};

TEST_P(CardTest, cardsMoveIntoOpenSlotsAndTradePlaces) {
    int other = addCard(1010);
    Answer placed = client.send(Endpoint::kUpdateDragonSlotNum, {userId, other, 2});
    ASSERT_EQ(placed.status(), 0) << placed.body;
    EXPECT_EQ(find(placed, other)->slot_num, 2);
    // The slot is taken, so the two cards trade: this one goes from 2 to 1 and the starting card
    // from 1 to 2.
    Answer swapped = client.send(Endpoint::kUpdateDragonSlotNum, {userId, other, 1});
    ASSERT_EQ(swapped.status(), 0);
    EXPECT_EQ(find(swapped, other)->slot_num, 1);
    EXPECT_EQ(find(swapped, deckCard)->slot_num, 2);  // the card that was there takes the other place
    // Slot 0 takes a card out of the deck. That leaves the other card alone in it, which the
    // refusal of the last card below depends on.
    Answer out = client.send(Endpoint::kUpdateDragonSlotNum, {userId, deckCard, 0});
    ASSERT_EQ(out.status(), 0);
    EXPECT_EQ(find(out, deckCard)->slot_num, 0);

    // Level 10 opens three slots, so 4 is the first closed one.
    expectRefusedUnchanged(Endpoint::kUpdateDragonSlotNum, {userId, other, 4}, "a closed slot");
    expectRefusedUnchanged(Endpoint::kUpdateDragonSlotNum, {userId, other, 0}, "the last card in a slot");
    expectRefusedUnchanged(Endpoint::kUpdateDragonSlotNum, {userId, 99999, 1}, "a card of nobody");
    expectRefusedUnchanged(Endpoint::kUpdateDragonSlotNum, {userId, other, -1}, "a negative slot");
}

TEST_P(CardTest, combiningFeedsIngredientsToTheBaseSkill) {
    int rankOne = addCard(1010);
    int rankTwo = addCard(1011);
    // The list has five fields, each ended by "::": the base, then four ingredient places that may
    // be empty. With ids 7, 8 and 9 it reads "7::8::::9::::", so the second ingredient place is
    // empty.
    std::string slots =
        std::to_string(deckCard) + "::" + std::to_string(rankOne) + "::::" + std::to_string(rankTwo) + "::::";
    // The ingredients have ranks 1 and 2 and the accepted count is 3, so 2 is one potion short.
    expectRefusedUnchanged(Endpoint::kUpdateDragonCombination, {userId, 2, slots}, "a wrong potion count");
    // The count equals the rank of the deck card, so the potions are right and the slot is the
    // reason for the refusal.
    expectRefusedUnchanged(
        Endpoint::kUpdateDragonCombination,
        {userId, deckRank, std::to_string(rankOne) + "::" + std::to_string(deckCard) + "::::::::"},
        "a card in a slot as ingredient");
    expectRefusedUnchanged(Endpoint::kUpdateDragonCombination,
                           {userId, 1, "::" + std::to_string(rankOne) + "::::::::"}, "no base");
    expectRefusedUnchanged(Endpoint::kUpdateDragonCombination,
                           {userId, 1, std::to_string(deckCard) + "::99999::::::::"}, "a card of nobody");
    // Two potions are one fewer than the request needs. The stock is put back to 50 afterwards,
    // because the successful combine below expects 47 to be left.
    execSql(server.db(), "UPDATE users SET item1 = 2 WHERE id = ?", {userId});
    expectRefusedUnchanged(Endpoint::kUpdateDragonCombination, {userId, 3, slots}, "too few potions");
    execSql(server.db(), "UPDATE users SET item1 = 50 WHERE id = ?", {userId});

    Answer combined = client.send(Endpoint::kUpdateDragonCombination, {userId, 3, slots});
    ASSERT_EQ(combined.status(), 0) << combined.body;
    auto* before = combined.get<DragonPacket>("ORIGIN_DRAGON_PACKET");
    auto* after = combined.get<DragonPacket>("CURRENT_DRAGON_PACKET");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(before->id, deckCard);
    EXPECT_EQ(after->id, deckCard);
    // Level and experience are folded into one number, so a level gain that lowers the experience
    // still counts as growth: level 1 with 900 gives 1900, and level 2 with 50 gives 2050.
    EXPECT_GT(after->skill_level * 1000 + after->skill_exp, before->skill_level * 1000 + before->skill_exp);
    EXPECT_EQ(combined.user()->item_1, 47);
    EXPECT_EQ(find(combined, rankOne), nullptr);
    EXPECT_EQ(find(combined, rankTwo), nullptr);
    EXPECT_EQ(find(combined, deckCard)->skill_exp, after->skill_exp);
}

TEST_P(CardTest, evolvingAddsAStarFromACardOfTheSameFamily) {
    int base = addCard(1011);  // family 101, rank 2
    int ingredient = addCard(1010);
    int stranger = addCard(1040);  // family 104
    // Two potions are what this base is later accepted with, so the family is the only thing wrong
    // here.
    expectRefusedUnchanged(Endpoint::kUpdateDragonEvolution, {userId, 2, base, stranger}, "another family");
    expectRefusedUnchanged(Endpoint::kUpdateDragonEvolution, {userId, 4, ingredient, base},
                           "a stronger ingredient");
    expectRefusedUnchanged(Endpoint::kUpdateDragonEvolution, {userId, 1, base, ingredient},
                           "a wrong potion count");
    expectRefusedUnchanged(Endpoint::kUpdateDragonEvolution, {userId, 2, base, base}, "the card itself");

    Answer evolved = client.send(Endpoint::kUpdateDragonEvolution, {userId, 2, base, ingredient});
    ASSERT_EQ(evolved.status(), 0) << evolved.body;
    auto* before = evolved.get<DragonPacket>("ORIGIN_DRAGON_PACKET");
    auto* after = evolved.get<DragonPacket>("CURRENT_DRAGON_PACKET");
    EXPECT_EQ(after->star_count, before->star_count + 1);
    EXPECT_EQ(after->total_star_count, 3);
    EXPECT_GT(after->getCurrentATK(), before->getCurrentATK());
    EXPECT_GT(after->max_level, before->max_level);
    EXPECT_EQ(evolved.user()->item_2, 48);
    EXPECT_EQ(find(evolved, ingredient), nullptr);

    // The total is 3 stars, so setting the count to 3 leaves none to earn without playing through
    // the other evolves.
    execSql(server.db(), "UPDATE cards SET star_count = 3 WHERE id = ?", {base});
    int another = addCard(1010);
    expectRefusedUnchanged(Endpoint::kUpdateDragonEvolution, {userId, 2, base, another}, "all stars earned");

    // The game offers deck cards as ingredients too: one leaves its slot with the evolve.
    int deckBase = addCard(1011);
    // A slot request for 4 would be refused at this level, but the direct insert can fill it. The
    // starting card is still in slot 1, so the deck does not run empty when this one is used up.
    int deckIngredient = addCard(1010, 4);
    Answer fromDeck = client.send(Endpoint::kUpdateDragonEvolution, {userId, 2, deckBase, deckIngredient});
    ASSERT_EQ(fromDeck.status(), 0) << fromDeck.body;
    EXPECT_EQ(find(fromDeck, deckIngredient), nullptr);
    // The whole list is searched, since no other card may have moved into the freed slot either.
    for (size_t i = 0; i < fromDeck.cards()->list.size(); ++i)
        EXPECT_NE(fromDeck.cards()->list.at(i)->slot_num, 4);
}

TEST_P(CardTest, anEvolveCannotTakeTheLastCardOfTheDeck) {
    // The player's only deck card is of family 101 here, so a base of its family can eat it.
    execSql(server.db(), "UPDATE cards SET dragon_id = 1010 WHERE id = ?", {deckCard});
    // The base stays outside the deck, so using up the starting card would leave no card in any
    // slot.
    int base = addCard(1011);
    std::string before = snapshot(server.db());
    Answer refused = client.send(Endpoint::kUpdateDragonEvolution, {userId, 2, base, deckCard});
    // This refusal is checked by hand because the exact status and message matter, which
    // expectRefusedUnchanged does not compare.
    EXPECT_EQ(refused.status(), 2) << refused.body;
    EXPECT_EQ(refused.message(), "You must have at least one card!");
    EXPECT_EQ(snapshot(server.db()), before);
    // With a second card in the deck the first may go.
    int second = addCard(1040, 2);
    // The request is the same as the refused one, so the second deck card alone makes the
    // difference.
    Answer evolved = client.send(Endpoint::kUpdateDragonEvolution, {userId, 2, base, deckCard});
    ASSERT_EQ(evolved.status(), 0) << evolved.body;
    EXPECT_EQ(find(evolved, deckCard), nullptr);
    EXPECT_EQ(find(evolved, second)->slot_num, 2);
}

// The outcome of an enhance is random, so the test repeats it until it has seen two successes and
// one break with its restore. Thirty rounds at one potion each stay within the stock of 50.
TEST_P(CardTest, enhancingSucceedsOrBreaksALevelThatARestoreBringsBack) {
    int card = addCard(1010);
    expectRefusedUnchanged(Endpoint::kUpdateDragonRestore, {userId, 5, card}, "nothing to restore");
    expectRefusedUnchanged(Endpoint::kUpdateDragonEnhance, {userId, 0, card}, "no potion");
    expectRefusedUnchanged(Endpoint::kUpdateDragonEnhance, {userId, 11, card},
                           "more potions than the table has");
    int successes = 0;
    int breaks = 0;
    bool restored = false;
    for (int round = 0; round < 30 && !(restored && successes > 1); ++round) {
        Answer enhanced = client.send(Endpoint::kUpdateDragonEnhance, {userId, 1, card});
        ASSERT_EQ(enhanced.status(), 0) << enhanced.body;
        auto* before = enhanced.get<DragonPacket>("ORIGIN_DRAGON_PACKET");
        auto* after = enhanced.get<DragonPacket>("CURRENT_DRAGON_PACKET");
        // A potion is spent whether the enhance succeeds or not: after round 0 there are 49 left.
        EXPECT_EQ(enhanced.user()->item_3, 50 - round - 1);
        if (after->enhance_count > before->enhance_count) {
            ++successes;
            EXPECT_GT(after->enhance_ratio, before->enhance_ratio);
            EXPECT_GT(after->getCurrentATK(), before->getCurrentATK());
            continue;
        }
        // A failure takes one level away but never goes below zero: 3 becomes 2, and 0 stays 0.
        EXPECT_EQ(after->enhance_count, std::max(0, before->enhance_count - 1));
        // A failure at level 0 loses nothing that could be restored. Once a restore has been
        // checked, later breaks are passed over too, which is why the final count of breaks is
        // exactly 1.
        if (before->enhance_count == 0 || restored) continue;
        ++breaks;
        // The card remembers the level it had before the break, and the restore brings it back to
        // that.
        EXPECT_EQ(after->last_enhance_count, before->enhance_count);
        int cash = enhanced.user()->cash;
        Answer restore = client.send(Endpoint::kUpdateDragonRestore, {userId, 5, card});
        ASSERT_EQ(restore.status(), 0) << restore.body;
        EXPECT_EQ(restore.get<DragonPacket>("CURRENT_DRAGON_PACKET")->enhance_count, before->enhance_count);
        EXPECT_DOUBLE_EQ(restore.get<DragonPacket>("CURRENT_DRAGON_PACKET")->enhance_ratio,
                         before->enhance_ratio);
        EXPECT_EQ(restore.user()->cash, cash - 5);
        // The first restore used up the break, so a repeat must be refused without taking another
        // 5 cash.
        expectRefusedUnchanged(Endpoint::kUpdateDragonRestore, {userId, 5, card}, "a second restore");
        restored = true;
    }
    // The loop can also end by running out of rounds, so these checks make sure that both outcomes
    // were really seen.
    EXPECT_GT(successes, 1);
    EXPECT_TRUE(restored);
    EXPECT_EQ(breaks, 1);
}

TEST_P(CardTest, sellingPaysTheValuesOfCardsOutsideTheDeck) {
    int a = addCard(1010);
    int b = addCard(1021);
    Answer reload = client.send(Endpoint::kUserReload, {userId});
    // The client has to send the total itself, so it is added up from the values the server lists.
    int value = find(reload, a)->value + find(reload, b)->value;
    int coins = reload.user()->coins;
    std::string list = "[" + std::to_string(a) + "," + std::to_string(b) + "]";
    expectRefusedUnchanged(Endpoint::kSellDragon, {userId, value + 1, list}, "a wrong total");
    expectRefusedUnchanged(Endpoint::kSellDragon, {userId, value, "[" + std::to_string(deckCard) + "]"},
                           "a deck card");
    // The total is right for two sales of this card, so only the repeated id can cause the
    // refusal.
    expectRefusedUnchanged(
        Endpoint::kSellDragon,
        {userId, 2 * find(reload, a)->value, "[" + std::to_string(a) + "," + std::to_string(a) + "]"},
        "the same card twice");
    expectRefusedUnchanged(Endpoint::kSellDragon, {userId, 0, "12,15"}, "not a list");

    // The refusals above left both cards and the coins untouched, so the amount read at the start
    // still holds.
    Answer sold = client.send(Endpoint::kSellDragon, {userId, value, list});
    ASSERT_EQ(sold.status(), 0) << sold.body;
    EXPECT_EQ(sold.user()->coins, coins + value);
    EXPECT_EQ(find(sold, a), nullptr);
    EXPECT_EQ(find(sold, b), nullptr);
    EXPECT_NE(find(sold, deckCard), nullptr);
}

SERVER_TEST_ON_EVERY_BACKEND(CardTest);

}  // namespace
}  // namespace servertest
