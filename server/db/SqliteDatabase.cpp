/*
 * Runs SQL on one SQLite connection behind the Database and Query interfaces. acquire looks up a
 * compiled statement by its SQL text, marks it in use and lends it out; giveBack rewinds it for
 * the next use. A text asked for again while its statement is lent out gets a temporary statement
 * instead. Failures from statements and exec end in markFailed, with isBusy telling lock trouble
 * from other errors.
 */
#include "server/db/SqliteDatabase.h"

#include <sqlite3.h>

#include <unordered_map>

#include "server/db/Database.h"

namespace server {

namespace {

// Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, which is SQLITE_BUSY.
bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

class SqliteDatabase;

class SqliteQuery final : public Query {
public:
    SqliteQuery(SqliteDatabase& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteQuery() override { sqlite3_finalize(stmt_); }

    bool bind(int index, int64_t value) override { return check(sqlite3_bind_int64(stmt_, index, value)); }
    bool bind(int index, double value) override { return check(sqlite3_bind_double(stmt_, index, value)); }
    bool bind(int index, std::string_view value) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's view may end
        // before step runs.
        return check(
            sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    }
    int step() override;
    int64_t int64At(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double doubleAt(int column) const override { return sqlite3_column_double(stmt_, column); }
    std::string textAt(int column) const override {
        // The text is fetched before its size because fetching may convert the value, and the size
        // must be that of the converted text.
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                    : std::string();
    }
    bool isNullAt(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

    // sqlite3_reset alone keeps the bound values, so they are cleared too; otherwise a value left
    // unbound next time would silently be the previous one. Resetting also ends a read that was
    // left before its last row.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    bool inUse = false;
    bool cached = false;  // kept by the connection, or a nested use's own

private:
    bool check(int rc);
    SqliteDatabase& db_;
    sqlite3_stmt* stmt_;
};

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    // Statements are finalized before the connection closes, since sqlite3_close_v2 keeps a
    // connection alive while statements remain on it.
    ~SqliteDatabase() override {
        statements_.clear();
        sqlite3_close_v2(db_);
    }

    Dialect dialect() const override { return Dialect::kSqlite; }

    bool exec(const char* sql) override {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            markFailed(std::string(message ? message : sqlite3_errstr(rc)) + " in " + sql, isBusy(rc));
            // SQLite allocates the message, so it is released here after markFailed was given a
            // copy; null is accepted.
            sqlite3_free(message);
            return false;
        }
        return true;
    }
    // The writer takes the file's lock at once, so a transaction never fails half-way for another writer.
    bool begin() override { return exec("BEGIN IMMEDIATE"); }
    bool commit() override { return exec("COMMIT"); }
    void rollback() override {
        // Autocommit is off only inside a transaction. Some errors make SQLite roll back by
        // itself, and then there is nothing left to undo.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    int changes() const override { return sqlite3_changes(db_); }

    void fail(int rc, const char* what) {
        markFailed(std::string(sqlite3_errmsg(db_)) + " in " + (what ? what : ""), isBusy(rc));
    }

private:
    // A statement in use is prepared afresh for a nested use and finalized after it.
    Query* acquire(const char* sql) override {
        // Creates an empty entry on first use, which is erased below if preparing fails. The
        // reference stays valid because map elements do not move.
        std::unique_ptr<SqliteQuery>& cached = statements_[sql];
        if (cached && !cached->inUse) {
            cached->inUse = true;
            return cached.get();
        }
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(rc, sql);
            if (!cached) statements_.erase(sql);
            return nullptr;
        }
        auto query = std::make_unique<SqliteQuery>(*this, stmt);
        query->inUse = true;
        // The entry is already lent out, so this statement belongs to the caller alone until
        // giveBack deletes it.
        if (cached) return query.release();
        query->cached = true;
        cached = std::move(query);
        return cached.get();
    }

    void giveBack(Query* query) override {
        auto* sqlite = static_cast<SqliteQuery*>(query);
        if (!sqlite->cached) {
            delete sqlite;
            return;
        }
        sqlite->reset();
        sqlite->inUse = false;
    }

    sqlite3* db_;
    std::unordered_map<std::string, std::unique_ptr<SqliteQuery>> statements_;
};

int SqliteQuery::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return 1;
    if (rc == SQLITE_DONE) return 0;
    db_.fail(rc, sqlite3_sql(stmt_));
    return -1;
}

bool SqliteQuery::check(int rc) {
    if (rc == SQLITE_OK) return true;
    db_.fail(rc, "bind");
    return false;
}

}  // namespace

// The NOMUTEX flag leaves out SQLite's own locking, so a connection may serve only one thread at a
// time; Storage lends each to one transaction at a time.
std::unique_ptr<Database> openSqliteDatabase(const std::string& path, std::string* error) {
    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        if (error) *error = handle ? sqlite3_errmsg(handle) : "cannot open database";
        // A failed open usually still yields a handle, which holds the message and must be closed.
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 5000);
    auto db = std::make_unique<SqliteDatabase>(handle);
    // Foreign keys are a setting of the connection and not of the file, so every new connection
    // turns them on.
    if (!db->exec("PRAGMA journal_mode=WAL") || !db->exec("PRAGMA foreign_keys=ON") ||
        !db->exec("PRAGMA synchronous=NORMAL")) {
        if (error) *error = db->lastError();
        return nullptr;
    }
    return db;
}

}  // namespace server
