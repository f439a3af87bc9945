#pragma once

namespace server {

class Database;

// The schema version this build writes; older files are migrated step by step on open.
constexpr int kSchemaVersion = 2;

// Creates the schema on a new file and applies the missing migrations; false when the file is newer or
// broken.
bool migrateSchema(Database& db);
int schemaVersion(Database& db);

}  // namespace server
