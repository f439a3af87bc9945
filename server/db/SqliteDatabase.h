#pragma once

#include <memory>
#include <string>

namespace server {

class Database;

// A connection to the SQLite file of game state: WAL journal, foreign keys, a busy timeout. Null with a
// message when the file cannot be opened.
std::unique_ptr<Database> openSqliteDatabase(const std::string& path, std::string* error);

}  // namespace server
