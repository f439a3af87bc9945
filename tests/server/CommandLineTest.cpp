// The orvanta-server command line: every option lands in its field, and a bad or missing value is
// refused with a message naming it.
#include <gtest/gtest.h>

#include "server/ServerCommandLine.h"

namespace {

// The message is compared as a whole, so it has to match the parser's text exactly, including the
// option and the value it quotes.
struct Refusal {
    std::vector<std::string> args;
    const char* message;
};

}  // namespace

// The first part gives every field a value and reads it back, the second checks what an empty
// command line leaves in place, and the last covers help.
TEST(ServerCommandLine, EveryOptionLandsInItsField) {
    std::vector<std::string> args = {"--host",       "0.0.0.0", "--port", "8080",
                                     "--promo-port", "0",       "--db",   "game.db"};
    // The seed is 2^53 + 1, which a double can't hold: a parser going through one would give
    // 9007199254740992 and fail the check below.
    args.insert(args.end(), {"--config", "config.json", "--data", "data", "--seed", "9007199254740993"});
    args.insert(args.end(), {"--storage", "postgresql", "--postgres", "host=127.0.0.1 dbname=orvanta"});
    args.insert(args.end(), {"--db-connections", "4", "--workers", "300"});
    server::CommandLine line = server::parseCommandLine(args);
    ASSERT_EQ(line.error, "");
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.options.host, "0.0.0.0");
    EXPECT_EQ(line.options.port, 8080);
    EXPECT_EQ(line.options.promotionPort, 0);
    EXPECT_EQ(line.options.dbPath, "game.db");
    EXPECT_EQ(line.options.configPath, "config.json");
    EXPECT_EQ(line.options.dataDir, "data");
    EXPECT_EQ(line.options.seed, std::optional<uint64_t>(9007199254740993ull));
    EXPECT_EQ(line.options.backend, server::Backend::kPostgres);
    EXPECT_EQ(line.options.postgresConnection, "host=127.0.0.1 dbname=orvanta");
    EXPECT_EQ(line.options.dbConnections, 4);
    EXPECT_EQ(line.options.workerThreads, 300);

    // Without its option the promotion port is -1, which differs from the 0 accepted above. The
    // seed stays unset rather than becoming 0, so a caller can tell whether one was given.
    server::CommandLine defaults = server::parseCommandLine({});
    EXPECT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.options.host, "127.0.0.1");
    EXPECT_EQ(defaults.options.promotionPort, -1);
    EXPECT_FALSE(defaults.options.seed);
    EXPECT_EQ(defaults.options.backend, server::Backend::kSqlite);
    EXPECT_EQ(server::parseCommandLine({"--storage", "sqlite"}).options.backend, server::Backend::kSqlite);

    EXPECT_TRUE(server::parseCommandLine({"-h"}).help);
    // The unknown option after --help raises no complaint, because reading ends at the help
    // option.
    EXPECT_TRUE(server::parseCommandLine({"--port", "1", "--help", "--bogus"}).help) << "help stops reading";
}

TEST(ServerCommandLine, ABadArgumentIsRefusedByName) {
    // The values sit at the edges of what is accepted: 65536 is one above the highest port, "80x"
    // starts as a number but does not end as one, and a seed of -1 would wrap to a huge value in a
    // plain unsigned conversion.
    const Refusal cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--port"}, "missing value for --port"},
        {{"--port", "65536"}, "bad option --port 65536"},
        {{"--promo-port", "-2"}, "bad option --promo-port -2"},
        {{"--port", "80x"}, "bad option --port 80x"},
        {{"--seed", ""}, "bad option --seed "},
        {{"--seed", "-1"}, "bad option --seed -1"},
        {{"--storage", "mysql"}, "bad option --storage mysql"},
        {{"--db-connections", "0"}, "bad option --db-connections 0"},
        {{"--workers", "0"}, "bad option --workers 0"},
    };
    for (const Refusal& c : cases) {
        // The first argument is printed on failure to show which option the case was about.
        EXPECT_EQ(server::parseCommandLine(c.args).error, c.message) << c.args[0];
    }
}

// Each option is searched for together with its value name, so a change to either one in the usage
// text must be made here as well.
TEST(ServerCommandLine, TheHelpListsEveryOptionAndTheCipherEnvironment) {
    std::string usage = server::commandLineUsage();
    for (const char* name :
         {"--host HOST", "--port N", "--promo-port N", "--db FILE", "--config FILE", "--data DIR", "--seed N",
          "--storage KIND", "--postgres CONNINFO", "--db-connections N", "--workers N", "--help"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
    EXPECT_NE(usage.find("ORVANTA_CIPHER_KEY"), std::string::npos);
    EXPECT_NE(usage.find("ORVANTA_POSTGRES"), std::string::npos);
}
