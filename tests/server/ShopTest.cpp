// Potions for coins and gems, store receipts credited once, and the summon offers.
#include <set>

#include "Classes/CommonUtil.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Checks what the shop takes from a player and what it gives, once per storage backend. Every test
// begins with a running server and one player whose coins and gems are set directly in the
// database. Successful purchases are judged by the difference between a reload before and the
// answer after, refusals by a database snapshot that must stay the same. Receipts go out as raw
// requests, while potions and summons use the client's own endpoints.
class ShopTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before a server is started.
        if (IsSkipped()) return;
        ASSERT_TRUE(server.start());
        userId = client.newPlayer("shopper", "Shopper");
        // Enough for every potion pack in one run: together they cost 13500 coins and 30 gems.
        execSql(server.db(), "UPDATE users SET coins = 100000, cash = 1000 WHERE id = ?", {userId});
    }

    // Joins user, product and receipt with "::" and encrypts the whole, so characters such as & or
    // = in a receipt cannot split the form body.
    Answer sendReceipt(int user, const std::string& product, const std::string& receipt) {
        std::string payload = std::to_string(user) + "::" + product + "::" + receipt;
        return client.raw("/OrvantaTCG/order/verifyReceipt",
                          "receipt_data=" + CommonUtil().encryptParams(payload));
    }

    // Declared before the client, which is constructed from it and must not outlive it.
    TestServer server{"shop"};
    Client client{server};
    int userId = 0;
};

TEST_P(ShopTest, everyPotionPackCostsItsPriceAndAddsItsPotions) {
    struct Case {
        const char* product;
        // Pointers to members let one loop check different potions and purses: item names the
        // field that grows, purse the one that pays.
        int UserFields::*item;
        int amount;
        int UserFields::*purse;
        int price;
    };
    const std::string p = "com.kestrum.orvanta.iap.";
    const Case cases[] = {
        {"combine.potion005", &UserFields::item_1, 5, &UserFields::coins, 1000},
        {"combine.potion012", &UserFields::item_1, 12, &UserFields::coins, 2000},
        {"evolution.potion005", &UserFields::item_2, 5, &UserFields::coins, 1000},
        {"evolution.potion012", &UserFields::item_2, 12, &UserFields::coins, 2000},
        {"enhance.potion005", &UserFields::item_3, 5, &UserFields::coins, 2500},
        {"enhance.potion012", &UserFields::item_3, 12, &UserFields::coins, 5000},
        {"energy.potion005", &UserFields::item_7, 5, &UserFields::cash, 5},
        {"energy.potion012", &UserFields::item_7, 12, &UserFields::cash, 10},
        {"battle.potion005", &UserFields::item_8, 5, &UserFields::cash, 5},
        {"battle.potion012", &UserFields::item_8, 12, &UserFields::cash, 10},
    };
    for (const Case& c : cases) {
        // Read again for each pack because packs share fields. The first leaves 100000 - 1000 =
        // 99000 coins, and the second must then leave 97000.
        Answer before = client.send(Endpoint::kUserReload, {userId});
        Answer bought = client.send(Endpoint::kBuyItems, {userId, p + c.product});
        ASSERT_EQ(bought.status(), 0) << c.product << bought.body;
        EXPECT_EQ(bought.user()->*c.item, before.user()->*c.item + c.amount) << c.product;
        EXPECT_EQ(bought.user()->*c.purse, before.user()->*c.purse - c.price) << c.product;
    }
}

TEST_P(ShopTest, aPurchaseThatCannotBePaidOrIsUnknownChangesNothing) {
    // One coin short of the 1000 and one gem short of the 5 that the first two products cost.
    execSql(server.db(), "UPDATE users SET coins = 999, cash = 4 WHERE id = ?", {userId});
    for (const char* product :
         {"com.kestrum.orvanta.iap.combine.potion005", "com.kestrum.orvanta.iap.battle.potion005",
          "com.kestrum.orvanta.iap.coins1", "nothing"}) {
        std::string before = snapshot(server.db());
        Answer answer = client.send(Endpoint::kBuyItems, {userId, product});
        EXPECT_EQ(answer.status(), 1) << product;
        EXPECT_EQ(answer.user(), nullptr) << product;
        EXPECT_EQ(snapshot(server.db()), before) << product;
    }
}

TEST_P(ShopTest, aStoreReceiptIsCreditedOnceHoweverOftenItIsSent) {
    int coins = client.send(Endpoint::kUserReload, {userId}).user()->coins;
    Answer first = sendReceipt(userId, "com.kestrum.orvanta.iap.coins2", "sandbox-0001&token=a b");
    ASSERT_EQ(first.status(), 0) << first.body;
    EXPECT_EQ(first.user()->coins, coins + 5000);
    for (int again = 0; again < 3; ++again) {
        // The repeat must report success but leave the balance at the first credit: 5000 more than
        // at the start, not 10000.
        Answer repeat = sendReceipt(userId, "com.kestrum.orvanta.iap.coins2", "sandbox-0001&token=a b");
        EXPECT_EQ(repeat.status(), 0) << "a repeat is confirmed so the device can forget it";
        EXPECT_EQ(repeat.user()->coins, coins + 5000);
    }
    int other = client.newPlayer("someone", "Someone");
    // Taken after the second player is created, since that writes to the database as well.
    std::string before = snapshot(server.db());
    // A used receipt is bound to its player and its product, so another player or another product
    // is refused. The third request has a fresh receipt but an unknown product.
    EXPECT_EQ(sendReceipt(other, "com.kestrum.orvanta.iap.coins2", "sandbox-0001&token=a b").status(), 1);
    EXPECT_EQ(sendReceipt(userId, "com.kestrum.orvanta.iap.coins6", "sandbox-0001&token=a b").status(), 1);
    EXPECT_EQ(sendReceipt(userId, "com.kestrum.orvanta.iap.unknown", "sandbox-0002").status(), 1);
    EXPECT_EQ(snapshot(server.db()), before);

    Answer gems = sendReceipt(userId, "com.kestrum.orvanta.iap.gems0", "sandbox-0003");
    ASSERT_EQ(gems.status(), 0);
    // The 1000 gems from SetUp plus 5.
    EXPECT_EQ(gems.user()->cash, 1005);
    Answer pack = sendReceipt(userId, "com.kestrum.orvanta.iap.event.summon_pack", "sandbox-0004");
    ASSERT_EQ(pack.status(), 0) << pack.body;
    auto* build = pack.get<DragonListPacket>("BUILD_PACKET");
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->list.size(), 3u);
}

TEST_P(ShopTest, everySummonOfferDealsItsCardsAtItsRanksForItsPrice) {
    // Level 10 gives room for 40 cards.
    execSql(server.db(),
            "UPDATE users SET level = 10, exp = 810, item4 = 10, item5 = 10, item6 = 10 WHERE id = ?",
            {userId});
    struct Case {
        Endpoint endpoint;
        size_t cards;
        int lowestRank;
        int UserFields::*purse;
        int price;
    };
    // One round of all offers deals 1 + 1 + 1 + 2 + 3 + 3 = 11 cards. Three rounds add 33 to the
    // three starting cards, and 36 still fit into 40. The gem offers cost 27 a round, 81 in all.
    const Case cases[] = {
        {Endpoint::kUpdateDragonBuild1, 1, 1, &UserFields::item_4, 1},
        {Endpoint::kUpdateDragonBuild2, 1, 2, &UserFields::item_5, 1},
        {Endpoint::kUpdateDragonBuild3, 1, 2, &UserFields::item_6, 1},
        {Endpoint::kUpdateDragonBuild4, 2, 3, &UserFields::cash, 10},
        {Endpoint::kUpdateDragonBuild5, 3, 1, &UserFields::cash, 5},
        {Endpoint::kUpdateDragonBuild6, 3, 3, &UserFields::cash, 12},
    };
    for (const Case& c : cases) {
        // Ranks are drawn at random, so each offer is repeated to test its lowest rank on more
        // than one deal.
        for (int round = 0; round < 3; ++round) {
            Answer before = client.send(Endpoint::kUserReload, {userId});
            Answer summoned = client.send(c.endpoint, {userId});  // the amount is part of the format
            ASSERT_EQ(summoned.status(), 0) << summoned.body;
            auto* build = summoned.get<DragonListPacket>("BUILD_PACKET");
            ASSERT_NE(build, nullptr);
            ASSERT_EQ(build->list.size(), c.cards);
            // A set drops duplicates, so its size equals the number of cards only if each has an
            // id of its own.
            std::set<int> ids;
            for (size_t i = 0; i < build->list.size(); ++i) {
                DragonPacket* card = build->list.at(i);
                ids.insert(card->id);
                EXPECT_EQ(card->level, 1);
                EXPECT_EQ(card->slot_num, 0);
                // The five-gem offer's first card is rare or above, the others may be of any rank.
                bool firstOfFive = i == 0 && c.endpoint == Endpoint::kUpdateDragonBuild5;
                EXPECT_GE(card->start_rank, firstOfFive ? 3 : c.lowestRank);
            }
            EXPECT_EQ(ids.size(), c.cards);
            EXPECT_EQ(summoned.cards()->list.size(), before.cards()->list.size() + c.cards);
            EXPECT_EQ(summoned.user()->*c.purse, before.user()->*c.purse - c.price);
        }
    }
}

TEST_P(ShopTest, aSummonWithoutChipsOrRoomIsRefusedWithTheClientsMessage) {
    // No bronze chip for the first offer, and one gem short of the 12 for the sixth.
    execSql(server.db(), "UPDATE users SET item4 = 0, cash = 11 WHERE id = ?", {userId});
    struct Case {
        Endpoint endpoint;
        const char* message;
    };
    const Case cases[] = {
        {Endpoint::kUpdateDragonBuild1, "Not Enough of Bronze Chip."},
        {Endpoint::kUpdateDragonBuild6, "Not Enough Gems."},
    };
    for (const Case& c : cases) {
        std::string before = snapshot(server.db());
        Answer answer = client.send(c.endpoint, {userId});
        // These refusals carry status 2 and a text for the player, unlike the potion refusals with
        // status 1.
        EXPECT_EQ(answer.status(), 2);
        EXPECT_EQ(answer.message(), c.message);
        EXPECT_EQ(snapshot(server.db()), before);
    }
    // 28 cards of 30: a chip summon fits, the three-card gem summons do not.
    execSql(server.db(), "UPDATE users SET item4 = 5, cash = 100 WHERE id = ?", {userId});
    // A new player has three cards, so 25 more make 28. Three further cards would make 31, one
    // more makes 29. The gems set above cover the price, which leaves the lack of room as the
    // reason for the refusal.
    for (int i = 0; i < 25; ++i)
        execSql(server.db(), "INSERT INTO cards (user_id, dragon_id) VALUES (?, 1010)", {userId});
    std::string before = snapshot(server.db());
    Answer full = client.send(Endpoint::kUpdateDragonBuild5, {userId});
    EXPECT_EQ(full.status(), 2);
    EXPECT_EQ(full.message(), "Cards exceeded.\nPlease sell your cards.");
    EXPECT_EQ(snapshot(server.db()), before);
    EXPECT_EQ(client.send(Endpoint::kUpdateDragonBuild1, {userId}).status(), 0);
}

SERVER_TEST_ON_EVERY_BACKEND(ShopTest);

}  // namespace
}  // namespace servertest
