#pragma once

#include <string>

class UserPacket;
class DragonListPacket;
class EventListPacket;
class PromotionListPacket;
class ReviewPacket;
class EnhanceListPacket;
class MissionPacket;
class DoMissionPacket;
class ArenaDailyPacket;
class ArenaRewardPacket;
class DragonPacket;

// Process-wide game state; engine thread only. A packet member holds one reference to its packet.
class StaticVars {
public:
    StaticVars() = delete;

    static bool s_isSoundOn;
    static bool s_isEffectOn;
    static bool s_isNotificationOn;
    static bool s_isFirstTime;
    static bool s_isPlayingSound;
    static std::string s_soundFile;
    static int s_currentTab;
    static int s_currentIndex;
    static bool s_isShowShop;

    static UserPacket* s_userPacket;
    static UserPacket* s_originUserPacket;
    static DragonListPacket* s_dragonPacket;
    static DragonListPacket* s_originDragonPacket;
    static EventListPacket* s_eventPacket;
    static PromotionListPacket* s_promotionPacket;
    static ReviewPacket* s_reviewPacket;
    static EnhanceListPacket* s_enhancePacket;
    static MissionPacket* s_missionPacket;
    static DoMissionPacket* s_domissionPacket;
    static ArenaDailyPacket* s_arenaDailyPacket;
    static ArenaRewardPacket* s_arenaRewardPacket;
    static DragonPacket* s_currentDragon;

    // Releases what the member holds and stores a retained clone of the packet. A null packet changes
    // nothing. The clone is taken first, so a member may be replaced by a clone of itself.
    template <class Packet>
    static void replace(Packet*& member, const Packet* packet) {
        if (!packet) return;
        Packet* copy = packet->clone();
        copy->retain();
        if (member && member->getReferenceCount() != 0) member->release();
        member = copy;
    }

    // Releases what the member holds and leaves it empty.
    template <class Packet>
    static void clear(Packet*& member) {
        if (member && member->getReferenceCount() != 0) member->release();
        member = nullptr;
    }

    // A response's user packet: the current one becomes the origin, then a clone of the new one is current.
    static void replaceUserPacket(const UserPacket* packet);
    static void replaceDragonPacket(const DragonListPacket* packet);
    // At login both the current and the origin member receive clones of the response's packet.
    static void setLoginUserPacket(const UserPacket* packet);
    static void setLoginDragonPacket(const DragonListPacket* packet);

    // Back to the values of process start, every packet released; for tests and a fresh login.
    static void reset();
};

// The player's id for request payloads: the current user packet's, 0 before login.
int currentUserId();
