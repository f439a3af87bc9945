#pragma once

#include <memory>
#include <string>

namespace server {

class Database;

// A connection to a PostgreSQL database of game state, by a libpq connection string. Every transaction
// reads one snapshot; one that meets a concurrent change of the same row, a deadlock, or a unique key
// another transaction took meanwhile asks for the whole request to be run again. Null with a message when
// the database cannot be reached.
std::unique_ptr<Database> openPostgresDatabase(const std::string& connection, std::string* error);

// The SQL text with its "?" placeholders numbered as PostgreSQL wants them ($1, $2, ...), quotes skipped;
// count gets how many there are.
std::string numberPlaceholders(const char* sql, int* count = nullptr);

}  // namespace server
