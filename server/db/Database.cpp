#include "server/db/Database.h"

#include <sqlite3.h>

namespace server {

Statement::Statement(Database& db, const char* sql) : db_(db) {
    stmt_ = db.acquire(sql, &entry_);
    if (!stmt_) db_.markFailed(sql);
}

Statement::~Statement() {
    db_.giveBack(stmt_, entry_);
}

Statement& Statement::bind(int index, int64_t value) {
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_.markFailed("bind");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (stmt_ && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) db_.markFailed("bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    if (stmt_ && sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK)
        db_.markFailed("bind");
    return *this;
}

bool Statement::step() {
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) db_.markFailed(sqlite3_sql(stmt_));
    return false;
}

bool Statement::run() {
    if (!stmt_) return false;
    while (true) {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) continue;
        if (rc == SQLITE_DONE) return true;
        db_.markFailed(sqlite3_sql(stmt_));
        return false;
    }
}

int64_t Statement::int64At(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

double Statement::doubleAt(int column) const {
    return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0;
}

std::string Statement::textAt(int column) const {
    if (!stmt_) return {};
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

bool Statement::isNullAt(int column) const {
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::~Database() {
    close();
}

bool Database::open(const std::string& path, std::string* error) {
    close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open database";
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA foreign_keys=ON") ||
        !exec("PRAGMA synchronous=NORMAL")) {
        if (error) *error = lastError_;
        close();
        return false;
    }
    return true;
}

void Database::close() {
    for (auto& [sql, cached] : statements_) sqlite3_finalize(cached.stmt);
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt* Database::acquire(const char* sql, void** entry) {
    *entry = nullptr;
    if (!db_) return nullptr;
    Cached& cached = statements_[sql];
    if (cached.stmt && !cached.inUse) {
        cached.inUse = true;
        *entry = &cached;
        return cached.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        if (!cached.stmt) statements_.erase(sql);
        return nullptr;
    }
    if (!cached.stmt) {
        cached.stmt = stmt;
        cached.inUse = true;
        *entry = &cached;
    }
    return stmt;
}

void Database::giveBack(sqlite3_stmt* stmt, void* entry) {
    if (!stmt) return;
    if (!entry) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    static_cast<Cached*>(entry)->inUse = false;
}

bool Database::exec(const char* sql) {
    if (!db_) return false;
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        markFailed(message ? message : sql);
        sqlite3_free(message);
        return false;
    }
    return true;
}

int64_t Database::lastInsertId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Database::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

void Database::markFailed(const char* what) {
    failed_ = true;
    lastError_ = db_ ? std::string(sqlite3_errmsg(db_)) + " in " + (what ? what : "") : "no database";
}

}  // namespace server
