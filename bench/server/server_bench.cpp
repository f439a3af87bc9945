// One "user/reload" answered by the server (form field, decipher, field check, transaction, store reads,
// packet writers) against the raw libraries doing the same: decipher, one transaction with the two prepared
// reads, every column written out with rapidjson. Target: ours at most 2x the raw libraries (1.2x when
// written).
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/server/BenchServer.h"
#include "libs/LxLib/crypto/Base64Encoder.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

namespace {

using Fixture = BenchServer;

// Created on first use and kept until the program exits, so both benchmarks work on the same
// player and the same database file.
Fixture& fixture() {
    static Fixture f("server");
    return f;
}

void BM_ServerReload(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Calls the server object directly, so no socket or HTTP transfer is part of this time.
        std::string answer = f.gameServer.answer("/OrvantaTCG/user/reload", f.body);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ServerReload);

void writeRow(rapidjson::Writer<rapidjson::StringBuffer>& w, sqlite3_stmt* stmt) {
    w.StartObject();
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        w.Key(sqlite3_column_name(stmt, c));
        // SQLite returns a null pointer for an SQL NULL, which is written as an empty string.
        // Numbers come out as text as well. The pointer holds only until the next step or reset,
        // so the value is written to the buffer at once.
        const unsigned char* text = sqlite3_column_text(stmt, c);
        w.String(text ? reinterpret_cast<const char*>(text) : "");
    }
    w.EndObject();
}

void BM_RawSqliteAndRapidjson(benchmark::State& state) {
    Fixture& f = fixture();
    sqlite3* db = nullptr;
    sqlite3_open_v2((f.folder / "bench.db").string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* user = nullptr;
    sqlite3_stmt* cards = nullptr;
    // Both statements are prepared once, outside the loop, so the timed part only binds, steps and
    // resets them.
    sqlite3_prepare_v2(db, "SELECT * FROM users WHERE id = ?", -1, &user, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM cards WHERE user_id = ? ORDER BY id", -1, &cards, nullptr);
    // Cuts "user_data=" off the form body and keeps the enciphered value.
    std::string hex = f.body.substr(f.body.find('=') + 1);
    for (auto _ : state) {
        std::string base64 = EncryptUtil::Decrypt(hex);
        unsigned char bytes[64];
        size_t n = Base64Encoder::base64_decode(base64.c_str(), bytes, sizeof(bytes));
        // The string is built from exactly n bytes, which gives atoi terminated text; the
        // fixture's payload "1" yields id 1.
        int id = std::atoi(std::string(reinterpret_cast<char*>(bytes), n).c_str());
        // IMMEDIATE takes the write lock at the start, although only reads follow, so the cost of
        // that lock is in the measured time.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("user_packet");
        sqlite3_bind_int(user, 1, id);
        if (sqlite3_step(user) == SQLITE_ROW) writeRow(w, user);
        // A statement that has been stepped must be reset before the next turn can bind a new
        // value to it.
        sqlite3_reset(user);
        w.Key("dragon_packet");
        w.StartArray();
        sqlite3_bind_int(cards, 1, id);
        while (sqlite3_step(cards) == SQLITE_ROW) writeRow(w, cards);
        sqlite3_reset(cards);
        w.EndArray();
        w.EndObject();
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        std::string answer(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(answer);
    }
    // Statements are finalized before the connection closes, since open ones would keep it alive.
    sqlite3_finalize(user);
    sqlite3_finalize(cards);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_RawSqliteAndRapidjson);

}  // namespace
