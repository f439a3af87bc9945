#pragma once

// What a new player level opens: the notice shown after the "Level up" popup, and what follows it.
struct SlotNotice {
    enum class Then { kCardLevelUps, kArenaInvitation };
    int level;
    const char* message;
    Then then;
};

namespace SlotNotices {

inline const char* const kTitle = "Notice";

// The notice of the level, or null for a level that opens nothing (the card level-ups follow at once).
const SlotNotice* forLevel(int level);

}  // namespace SlotNotices
