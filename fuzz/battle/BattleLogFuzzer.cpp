// The bytes are a do-mission answer: the parser reads it as the field map's step does, the battle's sides
// come from its user, card list and opponents, and the log is stepped to the result. A replay that stops
// short of the result, or takes more steps than it has rows, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/Battle/BattleLog.h"
#include "Classes/Battle/BattleSides.h"
#include "Classes/Battle/ReplayStepper.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "engine/base/AutoreleasePool.h"

// Visible outside this file, so the reads that feed it are kept.
long fuzzBattleSink = 0;

namespace {

constexpr int kDoMissionFlags =
    kParseResult | kParseUser | kParseDragonList | kParseMission | kParseDoMission;

void replay(const DoMissionPacket& step, const UserPacket* user, const DragonListPacket* deck) {
    static const engine::Vector<DragonPacket*> kNoCards;
    const battle::BattleSetup setup = battle::setupOf(user ? user->user_id : 0, deck ? deck->list : kNoCards,
                                                      step.opponent_id, step.dragons);
    battle::ReplayStepper stepper(battle::BattleLog::read(step.battle_log, setup));
    const size_t rows = stepper.log().actions.size();
    if (rows + stepper.log().skipped != step.battle_log.size()) std::abort();
    for (size_t steps = 0; steps <= rows; ++steps) {
        const battle::ReplayStep next = stepper.step();
        if (next.type == battle::ReplayStep::Type::kFinished) return;
        if (next.action) {
            fuzzBattleSink += next.action->amount + next.action->target + next.speedRun;
            fuzzBattleSink += static_cast<long>(next.action->percent + next.action->coverPercent);
        }
        for (const battle::BattleAction& row : next.group) fuzzBattleSink += row.target;
    }
    std::abort();  // more steps than rows: the replay would never reach its result
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<PacketMap> packets(ResponseParser::parse(kDoMissionFlags, text.c_str()));
    if (auto* step = packetAt<DoMissionPacket>(packets.get(), "DO_MISSION_PACKET"))
        replay(*step, packetAt<UserPacket>(packets.get(), "USER_PACKET"),
               packetAt<DragonListPacket>(packets.get(), "DRAGONLIST_PACKET"));
    packets.reset();
    engine::AutoreleasePool::current().clear();
    return 0;
}
