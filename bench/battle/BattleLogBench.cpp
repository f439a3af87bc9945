// The replay's own work on a long battle against the parse of the answer it arrives in: stepping a
// 300-row log (reading, resolving and grouping its rows, no drawing) should cost at most twice the parse.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/Battle/BattleLog.h"
#include "Classes/Battle/BattleSides.h"
#include "Classes/Battle/ReplayStepper.h"
#include "Classes/CommonUtil.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "engine/base/AutoreleasePool.h"

namespace {

// Both benchmarks parse with these same flags, so the replay is measured against the parse of
// exactly the packets it reads.
constexpr int kDoMissionFlags =
    kParseResult | kParseUser | kParseDragonList | kParseMission | kParseDoMission;
constexpr int kRows = 300;
// Fighters are numbered from their owner's id, 42 to 46 for the player and 0 to 4 for the
// opponent. The two ranges must not overlap, and the opponent's id must match opponent_id in the
// answer.
constexpr int kUser = 42;
constexpr int kOpponent = 0;

std::string card(int i, int slot) {
    return stringf(R"({"id":"%d","dragon_id":"%d","name":"Dragon %d","exp":"0","level":"5","start_rank":"3",)"
                   R"("skill_type":"2","skill1":"306","origin_strength":"400","increase_strength":"3.5",)"
                   R"("enhance_ratio":"1.1","slot_num":"%d"})",
                   100 + i, 1010 + i * 10, i, slot);
}

// Every kind the server writes, in the mix of a long battle: runs of speed attacks, groups of heals and
// fires, stat changes and covered hits.
std::string row(int i) {
    // The sides alternate, and since ten is even each remainder below stays with one side. Row 13
    // belongs to the opponent: owner 0, actor 3, and case 3 writes target 45.
    const bool mine = i % 2 == 0;
    const int owner = mine ? kUser : kOpponent;
    const int other = mine ? kOpponent : kUser;
    const int actor = owner + i % 5;
    // The third number of a row is its kind. Ten rows hold two of kind 2, one each of kinds 4, 5,
    // 3 and 1, and four of kind 0, so 300 rows give 60, 30 each and 120.
    switch (i % 10) {
        case 0:
        case 1:
            return stringf("[%d,%d,2,%d,12.5,%d,0,0,0,0]", owner, actor, other + (i + 1) % 5, 300 - i);
        case 2:
            return stringf("[%d,%d,4,%d,20,%d,0,0,0,0]", owner, actor, owner + (i + 2) % 5, 350);
        case 3:
            return stringf("[%d,%d,5,%d,30,%d,0,0,0,0]", owner, actor, other + i % 5, 200);
        case 4:
            return stringf("[%d,%d,3,-1,5,0,0,0,0,0]", owner, actor);
        case 5:
            return stringf("[%d,%d,1,%d,0,250,1,%d,25,275]", owner, actor, other, other + 1);
        default:
            // The falling value stays positive to the end of the log: the last row, 299, writes
            // 21, and row 291 in the first case writes 9. Raising kRows much further would take it
            // below zero.
            return stringf("[%d,%d,0,%d,17.25,%d,0,0,0,0]", owner, actor, other + (i + 3) % 5, 320 - i);
    }
}

std::string doMissionAnswer() {
    std::string body = R"({"result_packet":{"status":0,"title":"","message":""},)";
    body += stringf(R"("user_packet":{"user_id":"%d","level":"12","coins":"54321"},)", kUser);
    body += R"("dragon_packet":[)";
    for (int i = 0; i < 5; ++i) body.append(i ? "," : "").append(card(i, i + 1));
    body += R"(],"do_mission_packet":{"spot_type":1,"battle_win":1,"opponent_id":0,"coins":120,"dragons":[)";
    // The offset of five gives the opponent's cards the ids 105 to 109, apart from the player's
    // 100 to 104, while the slots run from 1 to 5 on both sides.
    for (int i = 0; i < 5; ++i) body.append(i ? "," : "").append(card(i + 5, i + 1));
    body += R"(],"battle_log":[)";
    for (int i = 0; i < kRows; ++i) body.append(i ? "," : "").append(row(i));
    body += "]}}";
    return body;
}

// The text is built on the first call and then shared, so both benchmarks read the same answer.
const std::string& answer() {
    static const std::string text = doMissionAnswer();
    return text;
}

void BM_ParseDoMissionAnswer(benchmark::State& state) {
    const std::string& text = answer();
    for (auto _ : state) {
        std::unique_ptr<PacketMap> packets(ResponseParser::parse(kDoMissionFlags, text.c_str()));
        benchmark::DoNotOptimize(packets.get());
        // The map is dropped before the pool is cleared, so one pass leaves nothing for the next
        // to carry. Both steps are inside the loop, so freeing counts towards the parse time.
        packets.reset();
        engine::AutoreleasePool::current().clear();
    }
}
BENCHMARK(BM_ParseDoMissionAnswer);

void BM_StepBattleLog(benchmark::State& state) {
    std::unique_ptr<PacketMap> packets(ResponseParser::parse(kDoMissionFlags, answer().c_str()));
    const auto* step = packetAt<DoMissionPacket>(packets.get(), "DO_MISSION_PACKET");
    const auto* deck = packetAt<DragonListPacket>(packets.get(), "DRAGONLIST_PACKET");
    // A short or missing log would make the replay look cheap, so anything but the full 300 rows
    // skips the run.
    if (!step || !deck || step->battle_log.size() != kRows) {
        state.SkipWithError("the answer did not parse");
        return;
    }
    size_t played = 0;
    for (auto _ : state) {
        // The setup and the reading of the log are repeated in every pass, so the time covers them
        // as well as the stepping. A fresh stepper is needed each time because the loop below runs
        // it to its end.
        const battle::BattleSetup setup =
            battle::setupOf(kUser, deck->list, step->opponent_id, step->dragons);
        battle::ReplayStepper stepper(battle::BattleLog::read(step->battle_log, setup));
        while (stepper.step().type != battle::ReplayStep::Type::kFinished) ++played;
        benchmark::DoNotOptimize(played);
    }
    state.counters["rows"] = static_cast<double>(step->battle_log.size());
    // step and deck point into this map, so it can go only after the row counter has been read.
    packets.reset();
    engine::AutoreleasePool::current().clear();
}
BENCHMARK(BM_StepBattleLog);

}  // namespace
