// The storage's transaction of one request: a conflict runs the whole work again on a fresh transaction
// and keeps only the last attempt's writes; a refusal or a plain failure keeps nothing; a conflict that
// never ends gives up after a bounded number of attempts.
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "server/db/Database.h"
#include "server/db/Storage.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

class StorageTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        server::ServerOptions where;
        db.configure(where);
        server::StorageOptions options;
        options.backend = where.backend;
        options.sqlitePath = where.dbPath;
        options.postgresConnection = where.postgresConnection;
        std::string error;
        storage = server::openStorage(options, &error);
        ASSERT_TRUE(storage) << error;
    }

    // Writes one counter row named after the attempt, then ends as the attempt says.
    static bool writeAttempt(server::Database& db, int attempt) {
        server::Statement insert(db, "INSERT INTO counters (name, value) VALUES (?, ?)");
        insert.bind(1, "attempt-" + std::to_string(attempt)).bind(2, attempt);
        return insert.run();
    }

    TempFolder folder{"storage"};
    TestDatabase db{backendUnderTest(), folder.path()};
    std::unique_ptr<server::Storage> storage;
};

TEST_P(StorageTest, aConflictRunsTheWholeWorkAgainAndKeepsOnlyTheLastAttempt) {
    int attempts = 0;
    std::string failure;
    server::TransactionEnd end = storage->transact(
        [&](server::Database& conn) {
            writeAttempt(conn, ++attempts);
            if (attempts < 3) conn.markFailed("met another transaction", true);
            return true;
        },
        &failure);
    EXPECT_EQ(end, server::TransactionEnd::kCommitted) << failure;
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(queryInt(db, "SELECT COUNT(*) FROM counters"), 1);
    EXPECT_EQ(queryInt(db, "SELECT value FROM counters WHERE name = 'attempt-3'"), 3);
}

TEST_P(StorageTest, aRefusalOrAFailureKeepsNothingAndRunsOnce) {
    struct Case {
        const char* what;
        bool keep;
        bool fail;
        server::TransactionEnd end;
    };
    const Case cases[] = {
        {"refused", false, false, server::TransactionEnd::kRolledBack},
        {"failed", true, true, server::TransactionEnd::kFailed},
        {"refused after a failure", false, true, server::TransactionEnd::kFailed},
    };
    for (const Case& c : cases) {
        int attempts = 0;
        std::string failure;
        server::TransactionEnd end = storage->transact(
            [&](server::Database& conn) {
                writeAttempt(conn, ++attempts);
                if (c.fail) conn.markFailed("broken statement", false);
                return c.keep;
            },
            &failure);
        EXPECT_EQ(end, c.end) << c.what;
        EXPECT_EQ(attempts, 1) << c.what;
        if (c.fail) {
            EXPECT_EQ(failure, "broken statement") << c.what;
        }
    }
    EXPECT_EQ(queryInt(db, "SELECT COUNT(*) FROM counters"), 0);
    // A failed statement reports the database's own message and is not retried.
    std::string failure;
    EXPECT_EQ(storage->transact(
                  [](server::Database& conn) {
                      return server::Statement(conn, "SELECT nothing FROM nowhere").step();
                  },
                  &failure),
              server::TransactionEnd::kFailed);
    EXPECT_NE(failure.find("nowhere"), std::string::npos) << failure;
}

TEST_P(StorageTest, aConflictThatNeverEndsGivesUpAsBusy) {
    int attempts = 0;
    std::string failure;
    server::TransactionEnd end = storage->transact(
        [&](server::Database& conn) {
            writeAttempt(conn, ++attempts);
            conn.markFailed("met another transaction", true);
            return true;
        },
        &failure);
    EXPECT_EQ(end, server::TransactionEnd::kBusy);
    EXPECT_GT(attempts, 3);
    EXPECT_LE(attempts, 100);
    EXPECT_EQ(queryInt(db, "SELECT COUNT(*) FROM counters"), 0);
}

// Two requests read a counter and write it back one higher while their transactions overlap. With
// PostgreSQL the later one meets the earlier one's change of the row, so it is run again and counts on
// top of it; with SQLite the later one waits for the writer before it starts. Either way neither update
// is lost.
TEST_P(StorageTest, twoOverlappingReadsAndWritesOfOneRowLoseNoUpdate) {
    std::string failure;
    ASSERT_EQ(storage->transact(
                  [](server::Database& conn) {
                      return server::Statement(conn,
                                               "INSERT INTO counters (name, value) VALUES ('shared', 0)")
                          .run();
                  },
                  &failure),
              server::TransactionEnd::kCommitted)
        << failure;
    auto raise = [](server::Database& conn) {
        server::Statement read(conn, "SELECT value FROM counters WHERE name = 'shared'");
        int64_t value = read.step() ? read.int64At(0) : -100;
        server::Statement write(conn, "UPDATE counters SET value = ? WHERE name = 'shared'");
        write.bind(1, value + 1);
        return write.run();
    };
    std::promise<void> firstWrote;
    std::thread first([&] {
        std::string why;
        storage->transact(
            [&](server::Database& conn) {
                bool ok = raise(conn);
                firstWrote.set_value();
                std::this_thread::sleep_for(std::chrono::seconds(1));  // still open while the second starts
                return ok;
            },
            &why);
    });
    firstWrote.get_future().wait();
    int attempts = 0;
    server::TransactionEnd second = storage->transact(
        [&](server::Database& conn) {
            ++attempts;
            return raise(conn);
        },
        &failure);
    first.join();
    EXPECT_EQ(second, server::TransactionEnd::kCommitted) << failure;
    EXPECT_EQ(queryInt(db, "SELECT value FROM counters WHERE name = 'shared'"), 2);
    EXPECT_EQ(attempts, GetParam() == server::Backend::kPostgres ? 2 : 1);
}

SERVER_TEST_ON_EVERY_BACKEND(StorageTest);

}  // namespace
}  // namespace servertest
