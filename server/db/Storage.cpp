/*
 * Runs requests as transactions on a small pool of database connections. transact borrows a
 * connection, lets attempt run the work and commit or roll back, returns the connection, and
 * repeats after a pause when the database asks for it. The pool's list and count are guarded by
 * poolMutex_, while writer_ separately lines up SQLite writers. openStorage picks the backend and
 * migrates the schema before handing the storage out.
 */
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

// The ceiling doubles from 100 microseconds and stops at 6400: the first pause is 25 to 100, and
// from the seventh on it is 1600 to 6400.
void pauseBeforeAttempt(int tries) {
    thread_local std::minstd_rand random{std::random_device{}()};
    int ceiling = 100 << std::min(tries - 1, 6);
    std::uniform_int_distribution<int> micros(ceiling / 4, ceiling);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
}

}  // namespace

Storage::Storage(Opener opener, int connections, bool oneWriterAtATime)
    : opener_(std::move(opener)),
      maxConnections_(static_cast<size_t>(std::max(1, connections))),
      oneWriterAtATime_(oneWriterAtATime) {}

Storage::~Storage() = default;

// Waits until a connection is idle or a new one may be opened. Null means that opening failed.
std::unique_ptr<Database> Storage::take(std::string* error) {
    {
        std::unique_lock<std::mutex> lock(poolMutex_);
        poolFreed_.wait(lock, [this] { return !idle_.empty() || open_ < maxConnections_; });
        if (!idle_.empty()) {
            std::unique_ptr<Database> db = std::move(idle_.back());
            idle_.pop_back();
            return db;
        }
        // The place is counted before the lock is released, so threads opening side by side cannot
        // pass the limit. Opening is slow and happens outside the lock; a failure gives the place
        // back.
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
    // A broken connection is not kept: its place is freed, and a later take opens a new one.
    if (db->broken()) {
        --open_;
    } else {
        idle_.push_back(std::move(db));
    }
    poolFreed_.notify_one();
}

Storage::Attempt Storage::attempt(Database& db, const Work& work, std::string* failure) {
    db.clearFailure();
    bool keep = false;
    if (db.begin()) {
        try {
            keep = work(db);
        } catch (...) {
            // An exception becomes a recorded failure, so it takes the rollback path below and
            // does not leave this method.
            db.markFailed("the request failed", false);
        }
    }
    // A recorded failure outranks the work's own answer: work that returns false after a failed
    // statement may still be run again.
    if (!db.failed() && !keep) {
        db.rollback();
        return {TransactionEnd::kRolledBack, false};
    }
    if (!db.failed() && db.commit()) return {TransactionEnd::kCommitted, false};
    db.rollback();
    if (failure) *failure = db.lastError();
    bool again = db.worthRetrying();
    return {again ? TransactionEnd::kBusy : TransactionEnd::kFailed, again};
}

TransactionEnd Storage::transact(const Work& work, std::string* failure) {
    for (int tries = 1;; ++tries) {
        // The SQLite writer holds the file from before it takes a connection, so the others wait in one
        // queue rather than two.
        std::unique_lock<std::mutex> writer(writer_, std::defer_lock);
        if (oneWriterAtATime_) writer.lock();
        std::unique_ptr<Database> db = take(failure);
        if (!db) return TransactionEnd::kFailed;
        Attempt done = attempt(*db, work, failure);
        giveBack(std::move(db));
        if (writer.owns_lock()) writer.unlock();
        // The fortieth attempt is the last, and its kBusy goes to the caller. The pause comes
        // after both the connection and the writer's lock are given up, so others can proceed
        // meanwhile.
        if (!done.again || tries >= kAttempts) return done.end;
        pauseBeforeAttempt(tries);
    }
}

bool Storage::prepareSchema(std::string* error) {
    std::unique_ptr<Database> db = take(error);
    if (!db) return false;
    bool migrated = false;
    {
        std::lock_guard<std::mutex> writer(writer_);
        migrated = migrateSchema(*db);
        // The message is copied while the connection is still ours, since another user may clear
        // it after giveBack.
        if (!migrated && error) *error = db->lastError();
    }
    giveBack(std::move(db));
    return migrated;
}

std::unique_ptr<Storage> openStorage(const StorageOptions& options, std::string* error) {
    std::unique_ptr<Storage> storage;
    if (options.backend == Backend::kSqlite) {
        // The path is copied into the opener, which outlives the options and runs again whenever
        // the pool grows.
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
