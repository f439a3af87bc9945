#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/db/StorageOptions.h"

namespace server {

class Database;

// How a transaction ended.
enum class TransactionEnd {
    kCommitted,
    kRolledBack,  // the work asked for it
    kBusy,        // the database stayed busy, or the work kept meeting other transactions, past every retry
    kFailed,      // a statement or the commit failed
};

// The database of game state, whichever backend holds it: a few connections, and every request one
// transaction on one of them. Work outside a transaction (deciphering, parsing, writing the answer) runs
// side by side; with SQLite one writer at a time holds the file for the length of its transaction, with
// PostgreSQL the transactions of many connections and many server processes run at once and a conflict
// between two of them runs the later one again.
class Storage {
public:
    using Opener = std::function<std::unique_ptr<Database>(std::string* error)>;
    Storage(Opener opener, int connections, bool oneWriterAtATime);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // The work runs in one transaction and says whether to keep what it did. When the database was busy or
    // the transaction met a conflicting one, the whole work runs again from the start on a new transaction,
    // so it must have no effect outside the transaction. failure gets the database's message.
    using Work = std::function<bool(Database&)>;
    TransactionEnd transact(const Work& work, std::string* failure);

    // Creates or migrates the schema; false with a message when the database is newer or broken.
    bool prepareSchema(std::string* error);

private:
    struct Attempt {
        TransactionEnd end;
        bool again;  // the database asks for the work to be run again
    };
    Attempt attempt(Database& db, const Work& work, std::string* failure);
    std::unique_ptr<Database> take(std::string* error);
    void giveBack(std::unique_ptr<Database> db);

    Opener opener_;
    size_t maxConnections_;
    bool oneWriterAtATime_;
    std::mutex writer_;  // held by the SQLite writer for the length of its transaction
    std::mutex poolMutex_;
    std::condition_variable poolFreed_;
    std::vector<std::unique_ptr<Database>> idle_;
    size_t open_ = 0;
};

// The storage the options name; null with a message when its database cannot be opened or migrated.
std::unique_ptr<Storage> openStorage(const StorageOptions& options, std::string* error);

}  // namespace server
