#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class Database;

// One prepared statement. Values are only ever bound, never spliced into the SQL text.
// A failed prepare, bind or step marks the owning database as failed, so the request rolls back.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }

    // True while a row is available; false when done or failed.
    bool step();
    // Runs the statement to its end; false on failure.
    bool run();

    int64_t int64At(int column) const;
    int intAt(int column) const { return static_cast<int>(int64At(column)); }
    double doubleAt(int column) const;
    std::string textAt(int column) const;
    bool isNullAt(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    void* entry_ = nullptr;  // the database's cache entry, or null for a statement of its own
};

// The server's one SQLite file: WAL journal, foreign keys, a busy timeout.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const std::string& path, std::string* error);
    void close();

    bool exec(const char* sql);
    bool begin() { return exec("BEGIN IMMEDIATE"); }
    bool commit() { return exec("COMMIT"); }
    void rollback() { exec("ROLLBACK"); }

    int64_t lastInsertId() const;
    int changes() const;

    // Set by any failed statement since the last clearFailure().
    bool failed() const { return failed_; }
    void clearFailure() { failed_ = false; }
    void markFailed(const char* what);
    const std::string& lastError() const { return lastError_; }

    sqlite3* handle() const { return db_; }

private:
    friend class Statement;
    // Prepared statements are kept for reuse; one that is in use is prepared afresh for a nested use.
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    sqlite3_stmt* acquire(const char* sql, void** entry);
    void giveBack(sqlite3_stmt* stmt, void* entry);

    std::unordered_map<std::string, Cached> statements_;
    sqlite3* db_ = nullptr;
    bool failed_ = false;
    std::string lastError_;
};

}  // namespace server
