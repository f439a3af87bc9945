// Each pair runs the same input through our code and through the raw library doing the same job.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "Classes/CommonUtil.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "bench/CardJson.h"
#include "engine/base/AutoreleasePool.h"

namespace {

constexpr int kLoginFlags = 0x4080F3;

// Card i gets i % 168 + 1 as its second argument and a third argument that is non-zero for the
// first five cards only: card(4) passes 5 and 5, card(5) passes 6 and 0.
std::string card(int i) {
    return benchCardJson(i, i % 168 + 1, i < 5 ? i + 1 : 0, 0);
}

// A login answer with 100 cards, 10 events and the enhance table.
std::string loginAnswer() {
    std::string body = R"({"result_packet":{"status":0,"title":"","message":""},)";
    body +=
        R"("user_packet":{"user_id":"123","user_code":"ABCD1234","user_name":"Rin","ally_code":"AL1",)"
        R"("facebook_id":"","facebook_name":"","facebook_pic":"","bundle_id":"com.kestrum.orvanta",)"
        R"("need_exp":400,"init_exp":100,"exp":"250","level":"12","coins":"54321","cash":"75",)"
        R"("slot_size":"4","card_limit":"120","revenge_limit":"5","energy_point":"20","battle_point":"3",)"
        R"("item_1":"1","item_2":"2","item_3":"3","item_4":"4","item_5":"5","item_6":"6","item_7":"7",)"
        R"("item_8":"8","available_mission":"14","available_mission_type":"2","available_mission_sub_type":"3",)"
        R"("win_count":"10","lose_count":"4","got_first_dragon":"1","review":"0","energy_time":"600",)"
        R"("battle_time":"120","update_date":"2026-01-01 10:00:00","news_count":3},)";
    body += R"("dragon_packet":[)";
    // The comma goes before each card but the first, which keeps the array free of a trailing
    // comma that a strict JSON parser would reject.
    for (int i = 0; i < 100; ++i) body += (i ? "," : "") + card(i);
    body += R"(],"event_notice":[)";
    for (int i = 0; i < 10; ++i) {
        body +=
            stringf(R"(%s{"id":"%d","event_type":"shop","event_count":"%d","open_probability":"50",)"
                    R"("picture":"event_%d.png","product_id":["gem_1","gem_2"],)"
                    R"("button_position":[{"x":120,"y":80},{"x":320,"y":80}],"button_name":["Buy","Close"]})",
                    i ? "," : "", i + 1, i, i);
    }
    body += R"(],"enhance_packet":[)";
    for (int i = 0; i < 50; ++i) {
        // Fifty rows make five ranks of ten levels. Row i = 23 becomes id 24, rank 3,
        // enhance_count 4, probability "0.65" (9 - 3 = 6, then the fixed 5), scale "1.3" and
        // "Level 4".
        body += stringf(
            R"(%s{"id":"%d","rank":"%d","enhance_count":"%d","enhance_item_count":"%d",)"
            R"("enhance_probability":"0.%d5","enhance_scale":"1.%d","enhance_description":"Level %d"})",
            i ? "," : "", i + 1, i / 10 + 1, i % 10 + 1, i % 10 + 1, 9 - i % 10, i % 10, i % 10 + 1);
    }
    body += R"(],"promotion_packet":[],"review_packet":{"review_status":0,"review_for_open":5,)"
            R"("review_noti":"Enjoying the game?","review_url":"https://example.org"},)"
            R"("reward_packet":{"has_reward":"0","description":""}})";
    return body;
}

// Built on the first call and kept, so both parse benchmarks read the same text, and since each
// asks for it before its loop, building it is not timed.
const std::string& body() {
    static const std::string text = loginAnswer();
    return text;
}

void BM_ParseLoginAnswer(benchmark::State& state) {
    const std::string& text = body();
    for (auto _ : state) {
        // The unique_ptr frees the map at the end of each turn, so the measured time covers
        // tearing the packets down as well as parsing.
        std::unique_ptr<PacketMap> packets(ResponseParser::parse(kLoginFlags, text.c_str()));
        benchmark::DoNotOptimize(packets.get());
    }
    // The loop itself never empties the pool; whatever the parses left in it is released here,
    // after timing has ended.
    engine::AutoreleasePool::current().clear();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLoginAnswer);

// The baseline builds and destroys a generic document tree each turn and makes no packet objects,
// so the gap to BM_ParseLoginAnswer is what typed packets cost on top.
void BM_RapidjsonDomParseLoginAnswer(benchmark::State& state) {
    const std::string& text = body();
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidjsonDomParseLoginAnswer);

// Appends pieces such as "0::field 0::" and "1::field 31::" until at least 1024 bytes are there,
// then cuts to exactly 1024, so the last field may end in the middle.
std::string payload1K() {
    std::string text;
    for (int i = 0; text.size() < 1024; ++i) text += stringf("%d::field %d::", i, i * 31);
    text.resize(1024);
    return text;
}

void BM_EncryptParams1K(benchmark::State& state) {
    const std::string payload = payload1K();
    CommonUtil util;
    for (auto _ : state) benchmark::DoNotOptimize(util.encryptParams(payload));
    // Throughput counts the plain 1024 bytes per turn, not the longer encoded output; the OpenSSL
    // baseline counts the same way, which makes the two rates comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_EncryptParams1K);

// One Base64 pass, zero padding to whole blocks, and AES-128-CBC without padding, all straight on OpenSSL.
void BM_OpensslBase64AndCbc1K(benchmark::State& state) {
    const std::string payload = payload1K();
    // AES-128-CBC reads 16 bytes from each of these pointers, so both settings must hold at least
    // that many.
    const auto* key = reinterpret_cast<const unsigned char*>(ORVANTA_CIPHER_KEY);
    const auto* iv = reinterpret_cast<const unsigned char*>(ORVANTA_CIPHER_IV);
    // For 1024 bytes this gives 341 * 4 + 24 = 1388. Base64 needs 1368 characters and a
    // terminating zero, and the padded length is 1376, so both fit.
    std::vector<unsigned char> encoded(payload.size() / 3 * 4 + 8 + 16);
    std::vector<unsigned char> cipher(encoded.size() + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int length = EVP_EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(payload.data()),
                                     static_cast<int>(payload.size()));
        // Counts one zero byte after the text, then rounds up to whole blocks: 1368 becomes 1376,
        // while a length of exactly 1376 would become 1392.
        int padded = (length + 1 + 15) / 16 * 16;
        std::fill(encoded.begin() + length, encoded.begin() + padded, 0);
        int out = 0;
        EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key, iv);
        // Must follow the init call, which sets the cipher up. With padding off the input has to
        // be whole blocks, and the update call writes all of them, so no final call is needed.
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_EncryptUpdate(context, cipher.data(), &out, encoded.data(), padded);
        benchmark::DoNotOptimize(cipher.data());
        benchmark::DoNotOptimize(out);
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_OpensslBase64AndCbc1K);

}  // namespace
