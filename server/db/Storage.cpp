#include "server/db/Storage.h"

#include <chrono>
#include <random>
#include <thread>

#include "server/db/Database.h"
#include "server/db/PostgresDatabase.h"
#include "server/db/Schema.h"
#include "server/db/SqliteDatabase.h"

namespace server {

namespace {

// A busy database or a conflict is met again at once only by bad luck; a short random pause that grows
// with every attempt lets the other transaction finish first.
constexpr int kAttempts = 40;

void pauseBeforeAttempt(int attempt) {
    thread_local std::minstd_rand random{std::random_device{}()};
    int ceiling = 100 << std::min(attempt, 6);
    std::uniform_int_distribution<int> micros(ceiling / 4, ceiling);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
}

enum class Attempt { kDone, kAgain };

}  // namespace

Storage::Storage(Opener opener, int connections, bool oneWriterAtATime)
    : opener_(std::move(opener)),
      maxConnections_(static_cast<size_t>(std::max(1, connections))),
      oneWriterAtATime_(oneWriterAtATime) {}

Storage::~Storage() = default;

std::unique_ptr<Database> Storage::take(std::string* error) {
    {
        std::unique_lock<std::mutex> lock(poolMutex_);
        poolFreed_.wait(lock, [this] { return !idle_.empty() || open_ < maxConnections_; });
        if (!idle_.empty()) {
            std::unique_ptr<Database> db = std::move(idle_.back());
            idle_.pop_back();
            return db;
        }
        ++open_;
    }
    std::unique_ptr<Database> db = opener_(error);
    if (!db) {
        std::lock_guard<std::mutex> lock(poolMutex_);
        --open_;
        poolFreed_.notify_one();
    }
    return db;
}

void Storage::giveBack(std::unique_ptr<Database> db) {
    std::lock_guard<std::mutex> lock(poolMutex_);
    if (db->broken()) {
        --open_;
    } else {
        idle_.push_back(std::move(db));
    }
    poolFreed_.notify_one();
}

TransactionEnd Storage::transact(const Work& work, std::string* failure) {
    for (int attempt = 0;; ++attempt) {
        std::unique_ptr<Database> db = take(failure);
        if (!db) return TransactionEnd::kFailed;
        TransactionEnd end = TransactionEnd::kFailed;
        Attempt next = Attempt::kDone;
        {
            std::unique_lock<std::mutex> writer(writer_, std::defer_lock);
            if (oneWriterAtATime_) writer.lock();
            db->clearFailure();
            bool keep = false;
            if (db->begin()) {
                try {
                    keep = work(*db);
                } catch (...) {
                    db->markFailed("the request failed", false);
                }
            }
            if (!db->failed() && !keep) {
                db->rollback();
                end = TransactionEnd::kRolledBack;
            } else if (!db->failed() && db->commit()) {
                end = TransactionEnd::kCommitted;
            } else {
                db->rollback();
                if (failure) *failure = db->lastError();
                next = db->worthRetrying() ? Attempt::kAgain : Attempt::kDone;
                end = next == Attempt::kAgain ? TransactionEnd::kBusy : TransactionEnd::kFailed;
            }
        }
        giveBack(std::move(db));
        if (next == Attempt::kDone || attempt + 1 >= kAttempts) return end;
        pauseBeforeAttempt(attempt);
    }
}

bool Storage::prepareSchema(std::string* error) {
    std::unique_ptr<Database> db = take(error);
    if (!db) return false;
    bool migrated = false;
    {
        std::lock_guard<std::mutex> writer(writer_);
        migrated = migrateSchema(*db);
        if (!migrated && error) *error = db->lastError();
    }
    giveBack(std::move(db));
    return migrated;
}

std::unique_ptr<Storage> openStorage(const StorageOptions& options, std::string* error) {
    std::unique_ptr<Storage> storage;
    if (options.backend == Backend::kSqlite) {
        std::string path = options.sqlitePath;
        storage = std::make_unique<Storage>(
            [path](std::string* why) { return openSqliteDatabase(path, why); }, options.connections, true);
    } else {
        std::string connection = options.postgresConnection;
        storage = std::make_unique<Storage>(
            [connection](std::string* why) { return openPostgresDatabase(connection, why); },
            options.connections, false);
    }
    std::string why;
    if (!storage->prepareSchema(&why)) {
        // The connection string may hold a password: only a file path is named.
        std::string where = options.backend == Backend::kSqlite ? " of " + options.sqlitePath : "";
        if (error) *error = "cannot open, create or migrate the schema" + where + ": " + why;
        return nullptr;
    }
    return storage;
}

}  // namespace server
