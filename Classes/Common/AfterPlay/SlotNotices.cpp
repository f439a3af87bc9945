/*
 * Maps a player level to the notice it brings and to the step that follows, by a search through a
 * small fixed table.
 */
#include "Classes/Common/AfterPlay/SlotNotices.h"

namespace {

using Then = SlotNotice::Then;

constexpr SlotNotice kNotices[] = {
    {5, "2nd card slot has been opened.", Then::kCardLevelUps},
    {10, "3rd card slot has been opened.\nYou may now possess more cards now.", Then::kArenaInvitation},
    {30, "4th card slot has been opened.\nYou may now possess more cards now.", Then::kCardLevelUps},
    {60, "You may now possess more cards now.", Then::kCardLevelUps},
    {70, "All card slot has been opened.", Then::kCardLevelUps},
    {90, "You may now possess more cards now.", Then::kCardLevelUps},
};

}  // namespace

namespace SlotNotices {

const SlotNotice* forLevel(int level) {
    for (const SlotNotice& notice : kNotices) {
        // The match is exact: level 10 finds its notice, while level 11 gets null and not the one
        // below it.
        if (notice.level == level) return &notice;
    }
    return nullptr;
}

}  // namespace SlotNotices
