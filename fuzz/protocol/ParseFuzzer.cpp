// The first four bytes choose the flags, the rest is the answer body. Every packet built is cloned and
// read, so a packet left half-made shows up here rather than in a scene.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "engine/base/AutoreleasePool.h"

// Visible outside this file, so the reads that feed it are kept.
long fuzzParseSink = 0;

namespace {

long& s_sink = fuzzParseSink;

void touchCards(const engine::Vector<DragonPacket*>& cards) {
    for (const DragonPacket* card : cards)
        s_sink += card->getCurrentSTR() + card->getCurrentATK() + card->getCurrentDEF() +
                  card->getCurrentINT() + card->getCurrentSPD() + static_cast<long>(card->name.size());
}

void touch(engine::Ref* packet) {
    if (auto* clonable = dynamic_cast<Clonable*>(packet)) s_sink += clonable->clone() != nullptr;
    if (auto* cards = dynamic_cast<DragonListPacket*>(packet)) touchCards(cards->list);
    if (auto* card = dynamic_cast<DragonPacket*>(packet)) s_sink += card->getCurrentSTR();
    if (auto* step = dynamic_cast<DoMissionPacket*>(packet)) {
        touchCards(step->dragons);
        for (const auto& row : step->battle_log) s_sink += static_cast<long>(row.size());
    }
    if (auto* arena = dynamic_cast<ArenaListPacket*>(packet))
        for (const ArenaPacket* opponent : arena->list) touchCards(opponent->dragons);
    if (auto* events = dynamic_cast<EventListPacket*>(packet))
        for (const EventPacket* event : events->list)
            s_sink += static_cast<long>(event->product_id.size() + event->button_position.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int flags = 0;
    if (size >= 4) {
        std::memcpy(&flags, data, 4);
        data += 4;
        size -= 4;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<PacketMap> packets(ResponseParser::parse(flags, text.c_str()));
    if (packets)
        for (auto& entry : *packets) touch(entry.second);
    packets.reset();
    engine::AutoreleasePool::current().clear();
    return 0;
}
