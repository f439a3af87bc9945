/*
 * Runs SQL on one libpq connection behind the Database and Query interfaces. acquire prepares an
 * SQL text once per connection and hands out a new query object for each use. Bound values gather
 * in that object; the first step sends them together, and later steps walk the result held in
 * memory. Results of exec, prepare and step go through check, which records a failure along with
 * whether it came from a conflict or a lost connection. openPostgresDatabase connects and sets up
 * the session before anyone else uses it.
 */
#include "server/db/PostgresDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "server/db/Database.h"

namespace server {

namespace {

// Conflicts with a concurrent transaction: running the request again sees the other one's result.
constexpr const char* kRetryStates[] = {
    "40001",  // serialization failure: a row this transaction changes was changed since its snapshot
    "40P01",  // deadlock
    "23505",  // a unique key taken by a transaction that committed meanwhile
};

// The connection is looked at first, since losing it may leave no result to read a code from.
// Otherwise only the listed codes count: 40P01 gives true, while 23503, a broken foreign key,
// gives false.
bool conflictsWithAnother(const PGresult* result, const PGconn* conn) {
    if (PQstatus(conn) == CONNECTION_BAD) return true;  // a fresh connection may reach the server
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return false;
    for (const char* retry : kRetryStates)
        if (std::strcmp(state, retry) == 0) return true;
    return false;
}

class PostgresDatabase;

// One execution of a prepared statement. It cannot be rewound: once result_ is set, step only
// walks it, so running the statement again takes a new object from acquire.
class PostgresQuery final : public Query {
public:
    PostgresQuery(PostgresDatabase& db, const std::string& name, const std::string& sql, int params)
        : db_(db),
          name_(name),
          sql_(sql),
          values_(static_cast<size_t>(params)),
          set_(static_cast<size_t>(params), false),
          binary_(static_cast<size_t>(params), 0) {}
    ~PostgresQuery() override { PQclear(result_); }

    bool bind(int index, int64_t value) override { return put(index, std::to_string(value), false); }
    bool bind(int index, double value) override {
        // 17 significant digits bring any finite double back unchanged: 0.1 goes out as
        // 0.10000000000000001. The longest such text has 24 characters, so 32 bytes hold it with
        // its end mark.
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return put(index, text, false);
    }
    // Text goes as its bytes with their length, so the database checks its encoding and no byte is lost.
    bool bind(int index, std::string_view value) override { return put(index, std::string(value), true); }
    int step() override;
    // Results arrive as text, so the number is parsed here. A NULL cell reads as empty text,
    // from_chars then leaves value alone, and the answer is 0; isNullAt tells the two apart.
    int64_t int64At(int column) const override {
        int64_t value = 0;
        const char* text = cell(column);
        std::from_chars(text, text + std::strlen(text), value);
        return value;
    }
    double doubleAt(int column) const override {
        double value = 0;
        const char* text = cell(column);
        std::from_chars(text, text + std::strlen(text), value);
        return value;
    }
    std::string textAt(int column) const override {
        if (!result_ || row_ < 0) return {};
        return std::string(PQgetvalue(result_, row_, column),
                           static_cast<size_t>(PQgetlength(result_, row_, column)));
    }
    bool isNullAt(int column) const override {
        return !result_ || row_ < 0 || PQgetisnull(result_, row_, column);
    }

private:
    bool put(int index, std::string value, bool binary);
    const char* cell(int column) const {
        return result_ && row_ >= 0 && column < PQnfields(result_) ? PQgetvalue(result_, row_, column) : "";
    }

    PostgresDatabase& db_;
    // A reference into prepared_, whose elements stay in place when the map grows and are not
    // erased while the connection lives.
    const std::string& name_;
    const std::string& sql_;  // both kept by the connection's statement list
    std::vector<std::string> values_;
    // Tells a value never bound, which is sent as NULL, from one bound to an empty string.
    std::vector<bool> set_;
    std::vector<int> binary_;
    PGresult* result_ = nullptr;
    int row_ = -1;
};

class PostgresDatabase final : public Database {
public:
    explicit PostgresDatabase(PGconn* conn) : conn_(conn) {}
    ~PostgresDatabase() override { PQfinish(conn_); }

    Dialect dialect() const override { return Dialect::kPostgres; }

    bool exec(const char* sql) override {
        PGresult* result = PQexec(conn_, sql);
        bool ok = check(result, sql);
        PQclear(result);
        return ok;
    }
    bool begin() override {
        changes_ = 0;
        return exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
    }
    // PostgreSQL answers COMMIT in a failed transaction by rolling back, yet reports the command
    // as a success. Callers must therefore look at failed() first, as Storage::attempt does.
    bool commit() override { return exec("COMMIT"); }
    void rollback() override {
        // The result skips check on purpose of order: a failing ROLLBACK must not replace the
        // message of the error that led here.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
    }
    int changes() const override { return changes_; }
    bool broken() const override { return PQstatus(conn_) == CONNECTION_BAD; }

    // Marks the connection failed unless the result is a success; the statement's text is named, never its
    // values.
    bool check(const PGresult* result, const char* what) {
        ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            // libpq gives the row count as text, so "3" becomes 3. Commands without a count, such
            // as BEGIN, give an empty string and leave 0.
            const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
            changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
            return true;
        }
        markFailed(describe(result) + " in " + (what ? what : ""), conflictsWithAnother(result, conn_));
        return false;
    }

    PGconn* conn() const { return conn_; }

private:
    // The error's code and its primary message only: the detail quotes the values of the row, and a
    // data error's message may quote the bytes it refused, which came from a player.
    std::string describe(const PGresult* result) const {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        std::string text;
        if (!state || !primary) {
            text = PQerrorMessage(conn_);  // the connection's own trouble
        } else if (std::strncmp(state, "22", 2) == 0) {
            // Class 22 holds the data exceptions. Bytes invalid in the encoding, for example,
            // yield "data refused (SQLSTATE 22021)" without the server's own wording.
            text = std::string("data refused (SQLSTATE ") + state + ")";
        } else {
            text = std::string(primary) + " (SQLSTATE " + state + ")";
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    struct Prepared {
        std::string name;
        int params = 0;
    };

    // Statements are named s1, s2 and so on from the size of the map. A failed prepare adds
    // nothing, so its name is used for the next one. Prepared statements outlive a rollback, which
    // lets the map stay as it is between transactions. The caller owns the returned query until
    // giveBack deletes it.
    Query* acquire(const char* sql) override {
        auto found = prepared_.find(sql);
        if (found == prepared_.end()) {
            Prepared p{"s" + std::to_string(prepared_.size() + 1), 0};
            std::string text = numberPlaceholders(sql, &p.params);
            // No parameter types are given, so the server infers them from the statement.
            PGresult* result = PQprepare(conn_, p.name.c_str(), text.c_str(), 0, nullptr);
            bool ok = check(result, sql);
            PQclear(result);
            if (!ok) return nullptr;
            found = prepared_.emplace(sql, std::move(p)).first;
        }
        return new PostgresQuery(*this, found->second.name, found->first, found->second.params);
    }
    void giveBack(Query* query) override { delete query; }

    PGconn* conn_;
    int changes_ = 0;
    std::unordered_map<std::string, Prepared> prepared_;
};

// Indexes start at 1: a statement with two placeholders takes 1 and 2, while 0 or 3 marks the
// connection failed and stores nothing.
bool PostgresQuery::put(int index, std::string value, bool binary) {
    if (index < 1 || index > static_cast<int>(values_.size())) {
        db_.markFailed("bind past the statement's values", false);
        return false;
    }
    size_t i = static_cast<size_t>(index - 1);
    values_[i] = std::move(value);
    set_[i] = true;
    binary_[i] = binary ? 1 : 0;
    return true;
}

// Returns 1 with a row ready, 0 when there is none left, and -1 when running the statement fails.
int PostgresQuery::step() {
    if (!result_) {
        std::vector<const char*> values(values_.size());
        std::vector<int> lengths(values_.size());
        for (size_t i = 0; i < values_.size(); ++i) {
            values[i] = set_[i] ? values_[i].c_str() : nullptr;  // an unbound value is NULL
            lengths[i] = static_cast<int>(values_[i].size());
        }
        // The final 0 asks for results in text form, which int64At and doubleAt rely on when they
        // parse a cell.
        result_ = PQexecPrepared(db_.conn(), name_.c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), binary_.data(), 0);
        if (!db_.check(result_, sql_.c_str())) return -1;
    }
    if (PQresultStatus(result_) != PGRES_TUPLES_OK) return 0;
    // With two rows, row_ goes 0, 1 and then 2; from there each further call lands here again and
    // returns 0.
    if (row_ + 1 >= PQntuples(result_)) {
        row_ = PQntuples(result_);
        return 0;
    }
    ++row_;
    return 1;
}

}  // namespace

// Turns "id = ? AND name <> '?'" into "id = $1 AND name <> '?'" with a count of 1.
std::string numberPlaceholders(const char* sql, int* count) {
    std::string out;
    int next = 0;
    char quote = 0;
    for (const char* c = sql; *c; ++c) {
        // A doubled quote inside a literal closes it and opens it again at once, so the text after
        // it still counts as quoted.
        if (quote) {
            if (*c == quote) quote = 0;
            out += *c;
        } else if (*c == '\'' || *c == '"') {
            quote = *c;
            out += *c;
        } else if (*c == '?') {
            out += '$' + std::to_string(++next);
        } else {
            out += *c;
        }
    }
    if (count) *count = next;
    return out;
}

std::unique_ptr<Database> openPostgresDatabase(const std::string& connection, std::string* error) {
    PGconn* conn = PQconnectdb(connection.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        if (error) *error = conn ? PQerrorMessage(conn) : "cannot reach the PostgreSQL server";
        while (error && !error->empty() && error->back() == '\n') error->pop_back();
        // libpq wants a failed connection object released too, after its message has been copied;
        // a null one is ignored.
        PQfinish(conn);
        return nullptr;
    }
    PQsetClientEncoding(conn, "UTF8");
    auto db = std::make_unique<PostgresDatabase>(conn);
    // Notices (an index that exists already, and the like) stay out of the server's output.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // From here db owns the connection, so returning early closes it without a PQfinish of its
    // own.
    if (!db->exec("SET client_min_messages = warning")) {
        if (error) *error = db->lastError();
        return nullptr;
    }
    return db;
}

}  // namespace server
