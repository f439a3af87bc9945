#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// The SQL spoken by a backend, where the store's statements differ.
enum class Dialect { kSqlite, kPostgres };

// One prepared statement of a backend, with its values bound and its rows read in place.
class Query {
public:
    virtual ~Query() = default;
    virtual bool bind(int index, int64_t value) = 0;
    virtual bool bind(int index, double value) = 0;
    virtual bool bind(int index, std::string_view value) = 0;
    // 1 for a row, 0 when done, -1 on failure (the connection is marked failed).
    virtual int step() = 0;
    virtual int64_t int64At(int column) const = 0;
    virtual double doubleAt(int column) const = 0;
    virtual std::string textAt(int column) const = 0;
    virtual bool isNullAt(int column) const = 0;
};

// One connection to the database of game state. Values are only ever bound, never spliced into SQL.
// A failed statement marks the connection as failed, so the request rolls back; the first failure of a
// transaction is kept, with whether running the whole request again may succeed (a busy database, a
// conflict with a transaction of another connection).
class Database {
public:
    virtual ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    virtual Dialect dialect() const = 0;
    // Statements without values: schema, pragmas, transaction control.
    virtual bool exec(const char* sql) = 0;
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // Rows changed by the last statement.
    virtual int changes() const = 0;
    // A connection that was lost is not used again.
    virtual bool broken() const { return false; }

    bool failed() const { return failed_; }
    bool worthRetrying() const { return failed_ && retry_; }
    void clearFailure() {
        failed_ = false;
        retry_ = false;
        lastError_.clear();
    }
    void markFailed(std::string message, bool retry);
    const std::string& lastError() const { return lastError_; }

protected:
    Database() = default;

private:
    friend class Statement;
    // A prepared statement for the SQL text, kept for reuse; null when it cannot be prepared.
    virtual Query* acquire(const char* sql) = 0;
    virtual void giveBack(Query* query) = 0;

    bool failed_ = false;
    bool retry_ = false;
    std::string lastError_;
};

// A statement for the length of one use: bind, step, read. Placeholders are "?" in every dialect.
class Statement {
public:
    Statement(Database& db, const char* sql);
    Statement(Database& db, const std::string& sql) : Statement(db, sql.c_str()) {}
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

    int64_t int64At(int column) const { return query_ ? query_->int64At(column) : 0; }
    int intAt(int column) const { return static_cast<int>(int64At(column)); }
    double doubleAt(int column) const { return query_ ? query_->doubleAt(column) : 0.0; }
    std::string textAt(int column) const { return query_ ? query_->textAt(column) : std::string(); }
    bool isNullAt(int column) const { return !query_ || query_->isNullAt(column); }

private:
    Database& db_;
    Query* query_ = nullptr;
};

}  // namespace server
