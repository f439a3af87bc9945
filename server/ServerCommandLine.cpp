/*
 * Reads the server's command line into a CommandLine and prints its usage text, both from the
 * single table kOptions. parseCommandLine looks each argument up there, takes the next argument
 * when the row names a value, and lets the row's function check and store it. Parsing ends at the
 * first error, with the message in error, or at a help switch; options read before that point
 * remain set.
 */
#include "server/ServerCommandLine.h"

#include <cstdint>
#include <cstdlib>

namespace server {

namespace {

// Sets one option from its value; false when the value does not fit.
using ApplyOption = bool (*)(CommandLine& line, const std::string& value);

struct OptionRow {
    const char* name;
    const char* value;  // null for a switch
    const char* help;
    ApplyOption apply;
};

// Accepts a decimal number only when the whole text is used and it lies within min and max, both
// included. On failure out is left untouched.
bool readNumber(const std::string& text, long long min, long long max, long long& out) {
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // For "80x" the end pointer stops at the x, so the text is refused. Empty text needs its own
    // test, because there the pointer already stands on the terminator.
    if (text.empty() || *end || value < min || value > max) return false;
    out = value;
    return true;
}

// The field is a template argument, so each option gets its own plain function that fits the
// ApplyOption pointer, without a captured state.
template <std::string ServerOptions::*field>
bool setText(CommandLine& line, const std::string& value) {
    line.options.*field = value;
    return true;
}

template <int ServerOptions::*field>
bool setPort(CommandLine& line, const std::string& value) {
    long long port = 0;
    // The value -1, which means no second listener, can't be typed; leaving the option out keeps
    // that default.
    if (!readNumber(value, 0, 65535, port)) return false;
    line.options.*field = static_cast<int>(port);
    return true;
}

bool setSeed(CommandLine& line, const std::string& value) {
    long long seed = 0;
    if (!readNumber(value, 0, INT64_MAX, seed)) return false;
    // Even 0 fills the optional, and the server then uses it instead of drawing a random seed.
    line.options.seed = static_cast<uint64_t>(seed);
    return true;
}

bool setBackend(CommandLine& line, const std::string& value) {
    if (value == "sqlite") {
        line.options.backend = Backend::kSqlite;
    } else if (value == "postgresql") {
        line.options.backend = Backend::kPostgres;
    } else {
        return false;
    }
    return true;
}

bool setConnections(CommandLine& line, const std::string& value) {
    long long count = 0;
    if (!readNumber(value, 1, 1024, count)) return false;
    line.options.dbConnections = static_cast<int>(count);
    return true;
}

bool setWorkers(CommandLine& line, const std::string& value) {
    long long count = 0;
    if (!readNumber(value, 1, 4096, count)) return false;
    line.options.workerThreads = static_cast<int>(count);
    return true;
}

bool askForHelp(CommandLine& line, const std::string&) {
    line.help = true;
    return true;
}

// The one place to add an option: the parser and the usage text both walk this table, and the
// usage follows its order. The defaults in brackets are plain text, so they must be changed along
// with those in ServerOptions.
constexpr OptionRow kOptions[] = {
    {"--host", "HOST", "address to listen on (127.0.0.1)", setText<&ServerOptions::host>},
    {"--port", "N", "port of the game server; 0 picks a free one (0)", setPort<&ServerOptions::port>},
    {"--promo-port", "N", "also serve the promotion endpoints at /promotion/ on this port",
     setPort<&ServerOptions::promotionPort>},
    {"--db", "FILE", "SQLite database, created on first start (orvanta.db)", setText<&ServerOptions::dbPath>},
    {"--storage", "KIND", "where game state lives: sqlite (the --db file) or postgresql (sqlite)",
     setBackend},
    {"--postgres", "CONNINFO",
     "libpq connection string of the PostgreSQL database, e.g. \"host=127.0.0.1 dbname=orvanta\"",
     setText<&ServerOptions::postgresConnection>},
    {"--db-connections", "N", "database connections kept open at most (16)", setConnections},
    {"--config", "FILE", "server config: maintenance, update notice, events, promotions, rewards",
     setText<&ServerOptions::configPath>},
    {"--data", "DIR", "folder with cards.json and the other data files", setText<&ServerOptions::dataDir>},
    {"--seed", "N", "makes every random outcome repeatable", setSeed},
    {"--workers", "N", "connections served at once; a kept connection holds its worker (64)", setWorkers},
    {"--help", nullptr, "show this help", askForHelp},
    {"-h", nullptr, "show this help", askForHelp},
};

// Names must match in full, so "--port=80" is unknown and the value has to be a separate argument.
const OptionRow* findOption(const std::string& name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Help ends the loop, so "--help --nonsense" shows the help and never reaches the unknown
    // option.
    for (size_t i = 0; i < args.size() && !line.help; ++i) {
        const OptionRow* row = findOption(args[i]);
        if (!row) {
            line.error = "unknown option " + args[i];
            return line;
        }
        std::string value;
        if (row->value) {
            if (i + 1 >= args.size()) {
                line.error = "missing value for " + args[i];
                return line;
            }
            // Moves past the value so the loop doesn't read it as an option. It is taken as it
            // stands, even when it begins with a dash.
            value = args[++i];
        }
        if (!row->apply(line, value)) {
            // For "--port 70000" the message reads "bad option --port 70000".
            line.error = std::string("bad option ") + row->name + " " + value;
            return line;
        }
    }
    return line;
}

std::string commandLineUsage() {
    std::string text = "usage: orvanta-server [options]\n";
    for (const OptionRow& row : kOptions) {
        std::string left = std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
        // Pads the left part to 20 characters: "  --port N" has 10 and gets 10 spaces. One that
        // already has 20 or more, such as "  --db-connections N", gets a single space so the help
        // text never touches it.
        text += left + std::string(left.size() < 20 ? 20 - left.size() : 1, ' ') + row.help + "\n";
    }
    text +=
        "environment: ORVANTA_CIPHER_KEY and ORVANTA_CIPHER_IV replace the payload cipher settings;\n"
        "  ORVANTA_POSTGRES is the PostgreSQL connection string when --postgres is not given (a password\n"
        "  belongs there, in PGPASSWORD or in ~/.pgpass, never on the command line)\n";
    return text;
}

}  // namespace server
