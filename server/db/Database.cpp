/*
 * Lends a backend's prepared query to a Statement for its lifetime and keeps the first failure of
 * a transaction. When no query could be prepared, binding does nothing and step and run return
 * false, so callers can chain calls without null checks.
 */
#include "server/db/Database.h"

namespace server {

void Database::markFailed(std::string message, bool retry) {
    // The first failure is the cause; statements after it fail only because the transaction is spoilt.
    if (failed_) return;
    failed_ = true;
    retry_ = retry;
    lastError_ = std::move(message);
}

Statement::Statement(Database& db, const char* sql) : db_(db) {
    query_ = db.acquire(sql);
}

Statement::~Statement() {
    if (query_) db_.giveBack(query_);
}

Statement& Statement::bind(int index, int64_t value) {
    if (query_) query_->bind(index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (query_) query_->bind(index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    if (query_) query_->bind(index, value);
    return *this;
}

bool Statement::step() {
    return query_ && query_->step() == 1;
}

bool Statement::run() {
    if (!query_) return false;
    int rc = 0;
    // Rows are passed over; only the final code matters, 0 for done and -1 for failure, a
    // difference step can't show.
    while ((rc = query_->step()) == 1) {
    }
    return rc == 0;
}

}  // namespace server
