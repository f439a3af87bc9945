/*
 * Brings a database's tables up to the version this build expects. migrateSchema opens one
 * transaction, reads the stored version, runs the missing migrations in order and stores the new
 * version before it commits, so a failure on the way leaves the database at its old version. The
 * migrations are kept as one text with words in braces, which inDialect replaces just before the
 * SQL is run. The stored version is kept differently by the two backends, and schemaVersion and
 * writeVersion must agree on where it is.
 */
#include "server/db/Schema.h"

#include <cstring>
#include <string>

#include "server/db/Database.h"

namespace server {

namespace {

// Migration i brings a database from version i to version i + 1, written once for both dialects: the words
// in braces are filled in with the dialect's own (see kDialectWords).
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE users (
  id {id},
  device_id TEXT UNIQUE,
  name TEXT NOT NULL DEFAULT '',
  bundle_id TEXT NOT NULL DEFAULT '',
  is_bot INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 1,
  exp INTEGER NOT NULL DEFAULT 0,
  coins INTEGER NOT NULL DEFAULT 0,
  cash INTEGER NOT NULL DEFAULT 0,
  item1 INTEGER NOT NULL DEFAULT 0, item2 INTEGER NOT NULL DEFAULT 0,
  item3 INTEGER NOT NULL DEFAULT 0, item4 INTEGER NOT NULL DEFAULT 0,
  item5 INTEGER NOT NULL DEFAULT 0, item6 INTEGER NOT NULL DEFAULT 0,
  item7 INTEGER NOT NULL DEFAULT 0, item8 INTEGER NOT NULL DEFAULT 0,
  available_mission INTEGER NOT NULL DEFAULT 1,
  win_count INTEGER NOT NULL DEFAULT 0,
  lose_count INTEGER NOT NULL DEFAULT 0,
  got_first_dragon INTEGER NOT NULL DEFAULT 0,
  review INTEGER NOT NULL DEFAULT 0,
  energy_full_at {big} NOT NULL DEFAULT 0,
  battle_full_at {big} NOT NULL DEFAULT 0,
  updated_at {big} NOT NULL DEFAULT 0,
  rng_counter {big} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX users_name ON {folded_name} WHERE name <> '';
CREATE TABLE cards (
  id {id},
  user_id INTEGER NOT NULL REFERENCES users(id),
  dragon_id INTEGER NOT NULL,
  exp INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 1,
  star_count INTEGER NOT NULL DEFAULT 0,
  skill_exp INTEGER NOT NULL DEFAULT 0,
  skill_level INTEGER NOT NULL DEFAULT 1,
  enhance_count INTEGER NOT NULL DEFAULT 0,
  last_enhance_count INTEGER NOT NULL DEFAULT 0,
  enhance_ratio {real} NOT NULL DEFAULT 1.0,
  slot_num INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX cards_user ON cards(user_id);
CREATE TABLE running_missions (
  user_id INTEGER PRIMARY KEY REFERENCES users(id),
  mission_id INTEGER NOT NULL,
  current_step INTEGER NOT NULL DEFAULT 0,
  got_exp INTEGER NOT NULL DEFAULT 0,
  got_coins INTEGER NOT NULL DEFAULT 0,
  got_chest INTEGER NOT NULL DEFAULT 0,
  is_clear INTEGER NOT NULL DEFAULT 0,
  path TEXT NOT NULL DEFAULT ''
);
CREATE TABLE cleared_missions (
  user_id INTEGER NOT NULL REFERENCES users(id),
  mission_id INTEGER NOT NULL,
  times INTEGER NOT NULL DEFAULT 1,
  PRIMARY KEY (user_id, mission_id)
);
CREATE TABLE news (
  id {id},
  user_id INTEGER NOT NULL REFERENCES users(id),
  opponent_id INTEGER NOT NULL DEFAULT 0,
  opponent_name TEXT NOT NULL DEFAULT '',
  opponent_level INTEGER NOT NULL DEFAULT 0,
  comment TEXT NOT NULL DEFAULT '',
  notice_key TEXT
);
CREATE INDEX news_user ON news(user_id);
CREATE UNIQUE INDEX news_notice ON news(user_id, notice_key) WHERE notice_key IS NOT NULL;
CREATE TABLE delivered_notices (
  user_id INTEGER NOT NULL REFERENCES users(id),
  notice_key TEXT NOT NULL,
  PRIMARY KEY (user_id, notice_key)
);
CREATE TABLE arena_daily (
  id {id},
  user_id INTEGER NOT NULL REFERENCES users(id),
  day INTEGER NOT NULL,
  win INTEGER NOT NULL DEFAULT 0,
  lose INTEGER NOT NULL DEFAULT 0,
  win_streak INTEGER NOT NULL DEFAULT 0,
  UNIQUE (user_id, day)
);
CREATE TABLE revenge_list (
{seq}  user_id INTEGER NOT NULL REFERENCES users(id),
  opponent_id INTEGER NOT NULL REFERENCES users(id),
  PRIMARY KEY (user_id, opponent_id)
);
CREATE TABLE arena_battles (
  id {id},
  attacker_id INTEGER NOT NULL,
  defender_id INTEGER NOT NULL,
  winner_id INTEGER NOT NULL,
  fought_at {big} NOT NULL
);
CREATE INDEX arena_battles_pair ON arena_battles(attacker_id, defender_id);
CREATE TABLE receipts (
  receipt_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL,
  product_id TEXT NOT NULL,
  credited_at {big} NOT NULL
);
CREATE TABLE claimed_rewards (
  user_id INTEGER NOT NULL,
  reward_id TEXT NOT NULL,
  PRIMARY KEY (user_id, reward_id)
);
CREATE TABLE devices (
  device_id TEXT PRIMARY KEY,
  bundle_id TEXT NOT NULL DEFAULT '',
  language TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '',
  push_token TEXT NOT NULL DEFAULT '',
  badge_count INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE promo_installs (
  device_id TEXT NOT NULL,
  game_id TEXT NOT NULL,
  PRIMARY KEY (device_id, game_id)
);
CREATE TABLE promo_clicks (
{seq}  device_id TEXT NOT NULL,
  target_game_id TEXT NOT NULL,
  source_game_id TEXT NOT NULL,
  rewarded INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (device_id, target_game_id, source_game_id)
);
CREATE TABLE counters (
  name TEXT PRIMARY KEY,
  value {big} NOT NULL DEFAULT 0
);
)sql",
    // News the player has opened is no longer counted in news_count.
    R"sql(
ALTER TABLE news ADD COLUMN seen INTEGER NOT NULL DEFAULT 0;
)sql",
};

// The words the two dialects spell differently: SQLite's, then PostgreSQL's. PostgreSQL keeps the order rows
// were added in a sequence column of its own where SQLite reads its row ids.
struct DialectWord {
    // The word with its braces, exactly as it stands in the migrations.
    const char* key;
    const char* sqlite;
    const char* postgres;
};
// No replacement contains a brace, so the order of the rows here does not matter. The word for seq
// carries its own comma and line break because it stands for a whole column line: PostgreSQL gets
// an extra column before the next one, and SQLite gets nothing but that next column. Both forms of
// folded_name make the unique index ignore case, though NOCASE folds only ASCII letters, while
// lower follows the database's locale.
constexpr DialectWord kDialectWords[] = {
    {"{id}", "INTEGER PRIMARY KEY AUTOINCREMENT", "SERIAL PRIMARY KEY"},
    {"{big}", "INTEGER", "BIGINT"},
    {"{real}", "REAL", "DOUBLE PRECISION"},
    {"{folded_name}", "users(name COLLATE NOCASE)", "users (lower(name))"},
    {"{seq}", "", "  seq BIGSERIAL,\n"},
};

// Replaces each occurrence of each word. In "  id {id}," the word is found at 5, its 4 characters
// give way to the 18 of "SERIAL PRIMARY KEY", and the search goes on at 23, behind the inserted
// text. An empty replacement leaves the position where it was, and the loop still ends because the
// word itself is gone.
std::string inDialect(std::string text, Dialect dialect) {
    for (const DialectWord& word : kDialectWords) {
        const std::string key = word.key;
        const char* said = dialect == Dialect::kSqlite ? word.sqlite : word.postgres;
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + std::strlen(said)))
            text.replace(at, key.size(), said);
    }
    return text;
}

// Taking the array by reference keeps its length as N, so the check below can be made at compile
// time.
template <size_t N>
constexpr int count(const char* const (&)[N]) {
    return static_cast<int>(N);
}
// A new migration goes at the end of the list together with a higher kSchemaVersion. Changing an
// earlier entry reaches only databases that have not passed it yet, because the others start
// behind it.
static_assert(count(kMigrations) == kSchemaVersion, "one migration per schema version");

std::string migration(Dialect dialect, int step) {
    return inDialect(kMigrations[step], dialect);
}

// SQLite keeps the version in the file header; PostgreSQL in a table of one row beside the others.
bool writeVersion(Database& db, int version) {
    if (db.dialect() == Dialect::kSqlite) {
        std::string pragma = "PRAGMA user_version = " + std::to_string(version);  // a number of ours
        return db.exec(pragma.c_str());
    }
    // Changes the existing row rather than adding one, so applyMigrations must have created the
    // table and its row before this runs.
    Statement update(db, "UPDATE schema_version SET version = ?");
    update.bind(1, version);
    return update.run();
}

// Brings the database from its version to ours inside the open transaction.
bool applyMigrations(Database& db) {
    // -1 means the version could not be read, and a number above ours means a newer build wrote
    // the database; both are refused before anything is changed.
    int version = schemaVersion(db);
    if (version < 0 || version > kSchemaVersion) return false;
    if (version == kSchemaVersion) return true;
    // Version 0 on PostgreSQL means that the version table does not exist yet. It starts with a
    // row holding 0, which writeVersion later updates.
    if (db.dialect() == Dialect::kPostgres && version == 0 &&
        !db.exec("CREATE TABLE schema_version (version INTEGER NOT NULL); "
                 "INSERT INTO schema_version VALUES (0)"))
        return false;
    // A database at version 1 runs only the entry with index 1, while a new one at 0 runs indexes
    // 0 and 1.
    for (int step = version; step < kSchemaVersion; ++step)
        if (!db.exec(migration(db.dialect(), step).c_str())) return false;
    // Written once after the last step, in the same transaction as the tables, so the number and
    // the tables change together.
    return writeVersion(db, kSchemaVersion);
}

}  // namespace

// Gives 0 for a database without a schema and -1 when the version cannot be read. A new SQLite
// file has user_version 0 by itself, so it needs no special case.
int schemaVersion(Database& db) {
    if (db.dialect() == Dialect::kSqlite) {
        Statement query(db, "PRAGMA user_version");
        return query.step() ? query.intAt(0) : -1;
    }
    // to_regclass gives NULL for a missing table instead of an error. Selecting from the missing
    // table directly would fail the whole PostgreSQL transaction, and the migrations could not go
    // on in it.
    Statement table(db, "SELECT to_regclass('schema_version') IS NOT NULL");
    if (!table.step()) return -1;
    // PostgreSQL writes a true boolean as the text "t".
    if (table.textAt(0) != "t") return 0;
    Statement query(db, "SELECT version FROM schema_version");
    return query.step() ? query.intAt(0) : -1;
}

// Must be called outside a transaction, since it begins and ends its own. On false after a
// successful begin, the work has been rolled back.
bool migrateSchema(Database& db) {
    db.clearFailure();
    if (!db.begin()) return false;
    // Servers starting side by side on one PostgreSQL database migrate one after the other.
    if (db.dialect() == Dialect::kPostgres &&
        !db.exec("SELECT pg_advisory_xact_lock(hashtext(current_schema()))")) {
        db.rollback();
        return false;
    }
    // The order matters: commit is reached only when the migrations returned true and no failure
    // is recorded on the connection.
    if (!applyMigrations(db) || db.failed() || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

}  // namespace server
