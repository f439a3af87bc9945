#pragma once

#include <string>

namespace server {

enum class Backend { kSqlite, kPostgres };

struct StorageOptions {
    Backend backend = Backend::kSqlite;
    std::string sqlitePath = "orvanta.db";
    // A libpq connection string ("host=127.0.0.1 port=5432 dbname=orvanta"); it may hold a password, so
    // it is never logged.
    std::string postgresConnection;
    // Connections kept open at most; a request waits for one when all are in use.
    int connections = 16;
};

}  // namespace server
