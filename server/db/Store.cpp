/*
 * Reads and writes the game's tables through bound SQL statements that work on both SQLite and
 * Postgres. Each method prepares a Statement on the shared db_, binds its values in placeholder
 * order, and then either steps through the rows to build model objects or runs a write. User and
 * card reads share one column list and one reader each, so the list, its reader and the matching
 * save method must change together. Nothing here opens or commits a transaction, so methods that
 * write in two steps rely on the caller's transaction to keep the steps together.
 */
#include "server/db/Store.h"

#include <charconv>
#include <sstream>

#include "server/db/Database.h"

namespace server {

namespace {

// The order here is the order in which readUser() consumes the columns; a column added in one
// place only shifts every later field. A bot's device_id is NULL in the table, and COALESCE turns
// it into the empty string, which is also what createUser() takes as the sign of a bot.
constexpr const char* kUserColumns =
    "id, COALESCE(device_id, ''), name, bundle_id, is_bot, level, exp, coins, cash, item1, item2, item3, "
    "item4, "
    "item5, item6, item7, item8, available_mission, win_count, lose_count, got_first_dragon, review, "
    "energy_full_at, battle_full_at, updated_at, rng_counter";

// Reads by a running index instead of fixed numbers, so fields must stay in the order of
// kUserColumns. The eight item columns take indexes 9 to 16, which puts available_mission at 17;
// u.items must therefore hold exactly eight entries.
User readUser(const Statement& q) {
    User u;
    int c = 0;
    u.id = q.intAt(c++);
    u.deviceId = q.textAt(c++);
    u.name = q.textAt(c++);
    u.bundleId = q.textAt(c++);
    u.bot = q.intAt(c++) != 0;
    u.level = q.intAt(c++);
    u.exp = q.intAt(c++);
    u.coins = q.intAt(c++);
    u.cash = q.intAt(c++);
    for (int& item : u.items) item = q.intAt(c++);
    u.availableMission = q.intAt(c++);
    u.winCount = q.intAt(c++);
    u.loseCount = q.intAt(c++);
    u.gotFirstDragon = q.intAt(c++);
    u.review = q.intAt(c++);
    // From here on the values are read as 64-bit; intAt() would be too narrow for them.
    u.energyFullAt = q.int64At(c++);
    u.battleFullAt = q.int64At(c++);
    u.updatedAt = q.int64At(c++);
    u.rngCounter = q.int64At(c++);
    return u;
}

// readCard() addresses these by fixed position, 0 for id up to 11 for slot_num, so a new column
// belongs at the end unless the reader is renumbered.
constexpr const char* kCardColumns =
    "id, user_id, dragon_id, exp, level, star_count, skill_exp, skill_level, enhance_count, "
    "last_enhance_count, "
    "enhance_ratio, slot_num";

Card readCard(const Statement& q) {
    Card c;
    c.id = q.intAt(0);
    c.userId = q.intAt(1);
    c.dragonId = q.intAt(2);
    c.exp = q.intAt(3);
    c.level = q.intAt(4);
    c.starCount = q.intAt(5);
    c.skillExp = q.intAt(6);
    c.skillLevel = q.intAt(7);
    c.enhanceCount = q.intAt(8);
    c.lastEnhanceCount = q.intAt(9);
    c.enhanceRatio = q.doubleAt(10);
    c.slotNum = q.intAt(11);
    return c;
}

// Stores a path as text that splitPath() can read back: {3, 7, 12} becomes "3,7,12", and an empty
// path becomes an empty string.
std::string joinPath(const std::vector<int>& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(path[i]);
    }
    return out;
}

// A part that is not a number (a damaged file) is left out rather than locking the player out of the
// mission it belongs to.
std::vector<int> splitPath(const std::string& text) {
    // Later spots move up when a part is dropped: "3,x,7a,12" gives {3, 12}. Empty text gives an
    // empty path, because the first getline() already fails.
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        int spot = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), spot);
        // from_chars() stops at the first character that is not a digit and still reports success,
        // so "7a" is caught only by comparing end with the end of the part. Numbers too large for
        // an int are refused through error.
        if (error == std::errc() && end == part.data() + part.size() && !part.empty()) out.push_back(spot);
    }
    return out;
}

// Joins fixed pieces of SQL only; values always go through bind(). Callers keep the result in a
// local declared before the Statement, so the text outlives the statement that was given its
// c_str().
std::string sql(const char* head, const char* columns, const char* tail) {
    return std::string(head) + columns + tail;
}

}  // namespace

// The id finds at most one user, so a single step is enough; no row gives nullopt rather than an
// empty User.
std::optional<User> Store::userById(int id) {
    std::string text = sql("SELECT ", kUserColumns, " FROM users WHERE id = ?");
    Statement q(db_, text.c_str());
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return readUser(q);
}

// Bots cannot be found this way, even with an empty deviceId: their stored device_id is NULL, and
// in SQL a comparison with NULL is not true.
std::optional<User> Store::userByDevice(const std::string& deviceId) {
    std::string text = sql("SELECT ", kUserColumns, " FROM users WHERE device_id = ?");
    Statement q(db_, text.c_str());
    q.bind(1, deviceId);
    if (!q.step()) return std::nullopt;
    return readUser(q);
}

// Works in two steps: a bare row is inserted to obtain the id, then saveUser() fills in the
// remaining columns. The id in the argument is ignored. When the second step fails the bare row
// has already been inserted, so a result of 0 must lead the caller to roll back.
int Store::createUser(const User& user) {
    User stored = user;
    // An empty device id means a bot and is stored as NULL, since NULLs do not collide under a
    // unique constraint while several empty strings would.
    if (user.deviceId.empty()) {
        Statement bot(db_, "INSERT INTO users (device_id, is_bot) VALUES (NULL, 1) RETURNING id");
        stored.id = bot.step() ? bot.intAt(0) : 0;
    } else {
        Statement q(db_, "INSERT INTO users (device_id, is_bot) VALUES (?, 0) RETURNING id");
        q.bind(1, user.deviceId);
        stored.id = q.step() ? q.intAt(0) : 0;
    }
    if (stored.id == 0) return 0;
    return saveUser(stored) ? stored.id : 0;
}

// Writes everything readUser() reads except device_id, which is set only by the insert in
// createUser(); a changed deviceId in the argument is not stored. The update overwrites the whole
// row, so the User passed in should be one loaded in the same transaction, or newer values are
// lost.
bool Store::saveUser(const User& u) {
    Statement q(
        db_,
        "UPDATE users SET name = ?, bundle_id = ?, is_bot = ?, level = ?, exp = ?, coins = ?, cash = ?, "
        "item1 = ?, item2 = ?, item3 = ?, item4 = ?, item5 = ?, item6 = ?, item7 = ?, item8 = ?, "
        "available_mission = ?, win_count = ?, lose_count = ?, got_first_dragon = ?, review = ?, "
        "energy_full_at = ?, battle_full_at = ?, updated_at = ?, rng_counter = ? WHERE id = ?");
    int i = 0;
    // Hands out placeholder numbers starting at 1. The bind calls below must therefore keep the
    // order of the SET list: the items take 8 to 15, the five counters 16 to 20, the 64-bit values
    // 21 to 24, and the id in the WHERE clause takes 25.
    auto next = [&i] { return ++i; };
    q.bind(next(), u.name);
    q.bind(next(), u.bundleId);
    q.bind(next(), u.bot ? 1 : 0);
    q.bind(next(), u.level);
    q.bind(next(), u.exp);
    q.bind(next(), u.coins);
    q.bind(next(), u.cash);
    for (int item : u.items) q.bind(next(), item);
    for (int value : {u.availableMission, u.winCount, u.loseCount, u.gotFirstDragon, u.review})
        q.bind(next(), value);
    for (int64_t value : {u.energyFullAt, u.battleFullAt, u.updatedAt, u.rngCounter}) q.bind(next(), value);
    q.bind(next(), u.id);
    // An UPDATE that matches no row still runs without error, so the change count is what reveals
    // an id that does not exist.
    return q.run() && db_.changes() == 1;
}

bool Store::nameTaken(const std::string& name, int exceptUserId) {
    // Letter case is ignored for ASCII letters, as the unique index of each schema does.
    Statement q(db_, db_.dialect() == Dialect::kSqlite
                         ? "SELECT 1 FROM users WHERE name = ? COLLATE NOCASE AND id <> ?"
                         : "SELECT 1 FROM users WHERE lower(name) = lower(?) AND id <> ?");
    // Leaving out the player's own id lets them keep their name or change only its letter case.
    q.bind(1, name).bind(2, exceptUserId);
    return q.step();
}

// Picks opponents with a level in the inclusive range, a name, and at least one card in a slot
// above 0. Players sort before bots, so bots appear only when there are fewer matching players
// than the limit. Within each group the levels nearest the middle come first, with the id as
// tie-breaker.
std::vector<User> Store::arenaCandidates(int exceptUserId, int minLevel, int maxLevel, int limit) {
    std::string text = sql("SELECT ", kUserColumns,
                           " FROM users WHERE id <> ? AND level BETWEEN ? AND ? AND name <> '' AND EXISTS "
                           "(SELECT 1 FROM cards WHERE cards.user_id = users.id AND slot_num > 0) "
                           "ORDER BY is_bot, ABS(level - ?), id LIMIT ?");
    Statement q(db_, text.c_str());
    q.bind(1, exceptUserId)
        .bind(2, minLevel)
        .bind(3, maxLevel)
        .bind(4, (minLevel + maxLevel) / 2)
        .bind(5, limit);
    std::vector<User> out;
    while (q.step()) out.push_back(readUser(q));
    return out;
}

// Ordering by id keeps the sequence the same from one call to the next; without it the database
// may return rows in any order, for instance after an update.
std::vector<Card> Store::cardsOf(int userId) {
    std::string text = sql("SELECT ", kCardColumns, " FROM cards WHERE user_id = ? ORDER BY id");
    Statement q(db_, text.c_str());
    q.bind(1, userId);
    std::vector<Card> out;
    while (q.step()) out.push_back(readCard(q));
    return out;
}

// Asking for the owner as well as the card means that another player's card id gives nullopt, just
// like an id that does not exist.
std::optional<Card> Store::cardOf(int userId, int cardId) {
    std::string text = sql("SELECT ", kCardColumns, " FROM cards WHERE user_id = ? AND id = ?");
    Statement q(db_, text.c_str());
    q.bind(1, userId).bind(2, cardId);
    if (!q.step()) return std::nullopt;
    return readCard(q);
}

// The id comes from the database, and c.id is ignored; the caller has to store the returned value
// in its own copy before it can use saveCard().
int Store::insertCard(const Card& c) {
    Statement q(db_,
                "INSERT INTO cards (user_id, dragon_id, exp, level, star_count, skill_exp, skill_level, "
                "enhance_count, last_enhance_count, enhance_ratio, slot_num) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?) RETURNING id");
    q.bind(1, c.userId).bind(2, c.dragonId).bind(3, c.exp).bind(4, c.level).bind(5, c.starCount);
    q.bind(6, c.skillExp).bind(7, c.skillLevel).bind(8, c.enhanceCount).bind(9, c.lastEnhanceCount);
    q.bind(10, c.enhanceRatio).bind(11, c.slotNum);
    // The id must be read while the statement stands on its returned row, before run() is called.
    // It is handed out only if run() succeeds too; otherwise the result is 0.
    int id = q.step() ? q.intAt(0) : 0;
    return q.run() ? id : 0;
}

// user_id stands in the WHERE clause and not in the SET list, so this cannot move a card to
// another owner. A card that is missing or belongs to someone else changes no row and gives false.
bool Store::saveCard(const Card& c) {
    Statement q(
        db_,
        "UPDATE cards SET dragon_id = ?, exp = ?, level = ?, star_count = ?, skill_exp = ?, skill_level = ?, "
        "enhance_count = ?, last_enhance_count = ?, enhance_ratio = ?, slot_num = ? "
        "WHERE id = ? AND user_id = ?");
    q.bind(1, c.dragonId).bind(2, c.exp).bind(3, c.level).bind(4, c.starCount).bind(5, c.skillExp);
    q.bind(6, c.skillLevel).bind(7, c.enhanceCount).bind(8, c.lastEnhanceCount).bind(9, c.enhanceRatio);
    q.bind(10, c.slotNum).bind(11, c.id).bind(12, c.userId);
    return q.run() && db_.changes() == 1;
}

// False also covers a card the user does not own, so a caller can rely on true meaning that
// exactly one card is gone.
bool Store::deleteCard(int userId, int cardId) {
    Statement q(db_, "DELETE FROM cards WHERE id = ? AND user_id = ?");
    q.bind(1, cardId).bind(2, userId);
    return q.run() && db_.changes() == 1;
}

// There is at most one running mission per user, because saveMission() treats user_id as the
// unique key. nullopt means that none is in progress.
std::optional<RunningMission> Store::missionOf(int userId) {
    Statement q(db_,
                "SELECT user_id, mission_id, current_step, got_exp, got_coins, got_chest, is_clear, path "
                "FROM running_missions WHERE user_id = ?");
    q.bind(1, userId);
    if (!q.step()) return std::nullopt;
    RunningMission m;
    m.userId = q.intAt(0);
    m.missionId = q.intAt(1);
    m.currentStep = q.intAt(2);
    m.gotExp = q.intAt(3);
    m.gotCoins = q.intAt(4);
    m.gotChest = q.intAt(5);
    m.isClear = q.intAt(6);
    m.path = splitPath(q.textAt(7));
    return m;
}

// Inserts the user's mission or replaces the one already there, in one statement. Every column is
// taken from the new values, so nothing of an earlier mission survives.
bool Store::saveMission(const RunningMission& m) {
    Statement q(
        db_,
        "INSERT INTO running_missions (user_id, mission_id, current_step, got_exp, got_coins, got_chest, "
        "is_clear, path) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
        "mission_id = excluded.mission_id, current_step = excluded.current_step, got_exp = excluded.got_exp, "
        "got_coins = excluded.got_coins, got_chest = excluded.got_chest, is_clear = excluded.is_clear, "
        "path = excluded.path");
    q.bind(1, m.userId).bind(2, m.missionId).bind(3, m.currentStep).bind(4, m.gotExp).bind(5, m.gotCoins);
    q.bind(6, m.gotChest).bind(7, m.isClear).bind(8, joinPath(m.path));
    return q.run();
}

// True means that the statement ran, not that a mission existed; clearing twice is harmless,
// unlike deleteCard(), which checks the count.
bool Store::deleteMission(int userId) {
    Statement q(db_, "DELETE FROM running_missions WHERE user_id = ?");
    q.bind(1, userId);
    return q.run();
}

// The first clear inserts a row with the table's default for times, and each later one adds 1 to
// it. The prefix in cleared_missions.times picks the stored row; Postgres rejects the bare name as
// ambiguous with the excluded row.
bool Store::recordClear(int userId, int missionId) {
    Statement q(db_,
                "INSERT INTO cleared_missions (user_id, mission_id) VALUES (?, ?) "
                "ON CONFLICT (user_id, mission_id) DO UPDATE SET times = cleared_missions.times + 1");
    q.bind(1, userId).bind(2, missionId);
    return q.run();
}

// Newest first, as ids grow with each insert. Reading leaves the seen flag alone; only
// markNewsSeen() changes it, so a caller that needs the unread count must take it before marking.
std::vector<NewsItem> Store::newsOf(int userId) {
    Statement q(db_,
                "SELECT id, user_id, opponent_id, opponent_name, opponent_level, comment FROM news "
                "WHERE user_id = ? ORDER BY id DESC");
    q.bind(1, userId);
    std::vector<NewsItem> out;
    while (q.step()) {
        NewsItem n;
        n.id = q.intAt(0);
        n.userId = q.intAt(1);
        n.opponentId = q.intAt(2);
        n.opponentName = q.textAt(3);
        n.opponentLevel = q.intAt(4);
        n.comment = q.textAt(5);
        out.push_back(n);
    }
    return out;
}

int Store::newsCount(int userId) {
    Statement q(db_, "SELECT COUNT(*) FROM news WHERE user_id = ? AND seen = 0");
    q.bind(1, userId);
    return q.step() ? q.intAt(0) : 0;
}

// Already seen rows are filtered out, so they are not rewritten. With nothing unread the call
// still returns true.
bool Store::markNewsSeen(int userId) {
    Statement q(db_, "UPDATE news SET seen = 1 WHERE user_id = ? AND seen = 0");
    q.bind(1, userId);
    return q.run();
}

bool Store::addNews(const NewsItem& n) {
    Statement q(db_,
                "INSERT INTO news (user_id, opponent_id, opponent_name, opponent_level, comment) "
                "VALUES (?, ?, ?, ?, ?)");
    q.bind(1, n.userId)
        .bind(2, n.opponentId)
        .bind(3, n.opponentName)
        .bind(4, n.opponentLevel)
        .bind(5, n.comment);
    return q.run();
}

// Gives a notice to a user once per key. The marker in delivered_notices is written first and is
// separate from the news row, so it remains after deleteNews(). Both inserts must commit or roll
// back together: a marker kept without its news row would make later calls return true with
// nothing to show.
bool Store::deliverNotice(int userId, const std::string& key, const std::string& comment) {
    Statement seen(
        db_, "INSERT INTO delivered_notices (user_id, notice_key) VALUES (?, ?) ON CONFLICT DO NOTHING");
    seen.bind(1, userId).bind(2, key);
    if (!seen.run()) return false;
    // The count has to be read before the next statement runs, as it refers to the latest write.
    if (db_.changes() == 0) return true;  // delivered before; deleting it must not bring it back
    Statement q(db_, "INSERT INTO news (user_id, comment, notice_key) VALUES (?, ?, ?)");
    q.bind(1, userId).bind(2, comment).bind(3, key);
    return q.run();
}

bool Store::deleteNews(int userId, int newsId) {
    Statement q(db_, "DELETE FROM news WHERE id = ? AND user_id = ?");
    q.bind(1, newsId).bind(2, userId);
    return q.run() && db_.changes() == 1;
}

// Does not insert anything: for a day without a row the caller gets zero counts with userId and
// day filled in, and the id of 0 tells saveDaily() to insert.
ArenaDaily Store::dailyOf(int userId, int day) {
    Statement q(db_, "SELECT id, win, lose, win_streak FROM arena_daily WHERE user_id = ? AND day = ?");
    q.bind(1, userId).bind(2, day);
    ArenaDaily d;
    d.userId = userId;
    d.day = day;
    if (q.step()) {
        d.id = q.intAt(0);
        d.win = q.intAt(1);
        d.lose = q.intAt(2);
        d.winStreak = q.intAt(3);
    }
    return d;
}

// An id of 0 means a record not yet stored. The insert writes the new id back into the caller's
// object, so a second save of the same object updates that row instead of inserting another for
// the day.
bool Store::saveDaily(ArenaDaily& d) {
    if (d.id == 0) {
        Statement q(db_,
                    "INSERT INTO arena_daily (user_id, day, win, lose, win_streak) VALUES (?, ?, ?, ?, ?) "
                    "RETURNING id");
        q.bind(1, d.userId).bind(2, d.day).bind(3, d.win).bind(4, d.lose).bind(5, d.winStreak);
        d.id = q.step() ? q.intAt(0) : 0;
        return q.run() && d.id != 0;
    }
    // Only the counts are written; userId and day stay as they were when the row was inserted.
    Statement q(db_, "UPDATE arena_daily SET win = ?, lose = ?, win_streak = ? WHERE id = ?");
    q.bind(1, d.win).bind(2, d.lose).bind(3, d.winStreak).bind(4, d.id);
    return q.run();
}

// Lists opponents in the order they were added. SQLite supplies rowid for this, while Postgres has
// no such column and uses seq.
std::vector<int> Store::revengeList(int userId) {
    Statement q(db_, db_.dialect() == Dialect::kSqlite
                         ? "SELECT opponent_id FROM revenge_list WHERE user_id = ? ORDER BY rowid"
                         : "SELECT opponent_id FROM revenge_list WHERE user_id = ? ORDER BY seq");
    q.bind(1, userId);
    std::vector<int> out;
    while (q.step()) out.push_back(q.intAt(0));
    return out;
}

bool Store::inRevengeList(int userId, int opponentId) {
    Statement q(db_, "SELECT 1 FROM revenge_list WHERE user_id = ? AND opponent_id = ?");
    q.bind(1, userId).bind(2, opponentId);
    return q.step();
}

// Makes no check for an opponent already listed; inRevengeList() answers that beforehand.
bool Store::addRevenge(int userId, int opponentId) {
    Statement q(db_, "INSERT INTO revenge_list (user_id, opponent_id) VALUES (?, ?)");
    q.bind(1, userId).bind(2, opponentId);
    return q.run();
}

// Returns true even if the opponent was not on the list.
bool Store::removeRevenge(int userId, int opponentId) {
    Statement q(db_, "DELETE FROM revenge_list WHERE user_id = ? AND opponent_id = ?");
    q.bind(1, userId).bind(2, opponentId);
    return q.run();
}

// Adds one row per fight. winnerId has to be one of the two fighters, as lostTo() looks for the
// winner among them.
bool Store::recordArenaBattle(int attackerId, int defenderId, int winnerId, int64_t now) {
    Statement q(
        db_,
        "INSERT INTO arena_battles (attacker_id, defender_id, winner_id, fought_at) VALUES (?, ?, ?, ?)");
    q.bind(1, attackerId).bind(2, defenderId).bind(3, winnerId).bind(4, now);
    return q.run();
}

// Counts any recorded loss, however old and whoever attacked. For user 7 and opponent 9 it looks
// for winner 9 in a fight of 7 against 9 or of 9 against 7, which is why two ids fill five
// placeholders.
bool Store::lostTo(int userId, int opponentId) {
    Statement q(
        db_,
        "SELECT 1 FROM arena_battles WHERE winner_id = ? AND ((attacker_id = ? AND defender_id = ?) OR "
        "(attacker_id = ? AND defender_id = ?))");
    q.bind(1, opponentId).bind(2, userId).bind(3, opponentId).bind(4, opponentId).bind(5, userId);
    return q.step();
}

// Tells whether a receipt was credited before, and to whom, so the caller can tell a repeat by the
// same user from use by another.
std::optional<Store::Receipt> Store::receipt(const std::string& receiptId) {
    Statement q(db_, "SELECT user_id, product_id FROM receipts WHERE receipt_id = ?");
    q.bind(1, receiptId);
    if (!q.step()) return std::nullopt;
    return Receipt{q.intAt(0), q.textAt(1)};
}

// A plain INSERT never alters an existing row, so a receipt already stored keeps its first user
// and product.
bool Store::addReceipt(const std::string& receiptId, int userId, const std::string& productId, int64_t now) {
    Statement q(db_,
                "INSERT INTO receipts (receipt_id, user_id, product_id, credited_at) VALUES (?, ?, ?, ?)");
    q.bind(1, receiptId).bind(2, userId).bind(3, productId).bind(4, now);
    return q.run();
}

bool Store::rewardClaimed(int userId, const std::string& rewardId) {
    Statement q(db_, "SELECT 1 FROM claimed_rewards WHERE user_id = ? AND reward_id = ?");
    q.bind(1, userId).bind(2, rewardId);
    return q.step();
}

// Has no conflict clause, so a claim made before is not quietly turned into success by this
// statement; rewardClaimed() is the query for that.
bool Store::claimReward(int userId, const std::string& rewardId) {
    Statement q(db_, "INSERT INTO claimed_rewards (user_id, reward_id) VALUES (?, ?)");
    q.bind(1, userId).bind(2, rewardId);
    return q.run();
}

// A known device gets all four values replaced, including by empty ones. badge_count is not named,
// so the stored count survives.
bool Store::saveDevice(const std::string& deviceId, const std::string& bundle, const std::string& language,
                       const std::string& version, const std::string& token) {
    Statement q(
        db_,
        "INSERT INTO devices (device_id, bundle_id, language, app_version, push_token) VALUES (?, ?, ?, ?, "
        "?) "
        "ON CONFLICT (device_id) DO UPDATE SET bundle_id = excluded.bundle_id, language = excluded.language, "
        "app_version = excluded.app_version, push_token = excluded.push_token");
    q.bind(1, deviceId).bind(2, bundle).bind(3, language).bind(4, version).bind(5, token);
    return q.run();
}

// The counterpart of saveDevice(): it touches only the count, and creates the row if the device
// has not been saved yet.
bool Store::setBadgeCount(const std::string& deviceId, int count) {
    Statement q(db_,
                "INSERT INTO devices (device_id, badge_count) VALUES (?, ?) "
                "ON CONFLICT (device_id) DO UPDATE SET badge_count = excluded.badge_count");
    q.bind(1, deviceId).bind(2, count);
    return q.run();
}

// Reporting the same install again changes nothing and still returns true.
bool Store::addInstall(const std::string& deviceId, const std::string& gameId) {
    Statement q(db_, "INSERT INTO promo_installs (device_id, game_id) VALUES (?, ?) ON CONFLICT DO NOTHING");
    q.bind(1, deviceId).bind(2, gameId);
    return q.run();
}

bool Store::installed(const std::string& deviceId, const std::string& gameId) {
    Statement q(db_, "SELECT 1 FROM promo_installs WHERE device_id = ? AND game_id = ?");
    q.bind(1, deviceId).bind(2, gameId);
    return q.step();
}

// A click that is already stored is left as it is, including its rewarded flag, so clicking again
// does not make a paid click payable again.
bool Store::addClick(const std::string& deviceId, const std::string& targetGameId,
                     const std::string& sourceGameId) {
    Statement q(db_,
                "INSERT INTO promo_clicks (device_id, target_game_id, source_game_id) VALUES (?, ?, ?) "
                "ON CONFLICT DO NOTHING");
    q.bind(1, deviceId).bind(2, targetGameId).bind(3, sourceGameId);
    return q.run();
}

// The join matches an install to the click's target, not to its source. The sort column is
// appended as fixed text because a column name cannot be bound as a value.
std::vector<std::string> Store::unrewardedInstalls(const std::string& deviceId,
                                                   const std::string& sourceGameId) {
    Statement q(db_, std::string("SELECT c.target_game_id FROM promo_clicks c JOIN promo_installs i "
                                 "ON i.device_id = c.device_id AND i.game_id = c.target_game_id "
                                 "WHERE c.device_id = ? AND c.source_game_id = ? AND c.rewarded = 0 "
                                 "ORDER BY ") +
                         (db_.dialect() == Dialect::kSqlite ? "c.rowid" : "c.seq"));
    q.bind(1, deviceId).bind(2, sourceGameId);
    std::vector<std::string> out;
    while (q.step()) out.push_back(q.textAt(0));
    return out;
}

// The caller must do this in the transaction that pays out, or unrewardedInstalls() will list the
// same target again.
bool Store::markRewarded(const std::string& deviceId, const std::string& targetGameId,
                         const std::string& sourceGameId) {
    Statement q(db_,
                "UPDATE promo_clicks SET rewarded = 1 WHERE device_id = ? AND target_game_id = ? AND "
                "source_game_id = ?");
    q.bind(1, deviceId).bind(2, targetGameId).bind(3, sourceGameId);
    return q.run();
}

// Creates or raises the counter in one statement, so two requests cannot both read the same old
// value. The first call for a name gives 1, the next 2; 0 is never a valid value and signals
// failure.
int64_t Store::nextCounter(const std::string& name) {
    Statement q(db_,
                "INSERT INTO counters (name, value) VALUES (?, 1) "
                "ON CONFLICT (name) DO UPDATE SET value = counters.value + 1 RETURNING value");
    q.bind(1, name);
    int64_t value = q.step() ? q.int64At(0) : 0;
    return q.run() ? value : 0;
}

}  // namespace server
