/*
 * Defines the process-wide game state and how its user and dragon packets change. At login the
 * current and the origin member get the same packet; a later response first moves the current one
 * into the origin, so the pair shows the state before and after that response. The members hold
 * clones, so a caller keeps its own packet.
 */
#include "Classes/StaticVars.h"

#include "Classes/Protocol/Packets.h"

int currentUserId() {
    return StaticVars::s_userPacket ? StaticVars::s_userPacket->user_id : 0;
}

bool StaticVars::s_isSoundOn = true;
bool StaticVars::s_isEffectOn = true;
bool StaticVars::s_isNotificationOn = true;
bool StaticVars::s_isFirstTime = true;
bool StaticVars::s_isPlayingSound = true;
std::string StaticVars::s_soundFile;
int StaticVars::s_currentTab = 1;
int StaticVars::s_currentIndex = 0;
bool StaticVars::s_isShowShop = false;

UserPacket* StaticVars::s_userPacket = nullptr;
UserPacket* StaticVars::s_originUserPacket = nullptr;
DragonListPacket* StaticVars::s_dragonPacket = nullptr;
DragonListPacket* StaticVars::s_originDragonPacket = nullptr;
EventListPacket* StaticVars::s_eventPacket = nullptr;
PromotionListPacket* StaticVars::s_promotionPacket = nullptr;
ReviewPacket* StaticVars::s_reviewPacket = nullptr;
EnhanceListPacket* StaticVars::s_enhancePacket = nullptr;
MissionPacket* StaticVars::s_missionPacket = nullptr;
DoMissionPacket* StaticVars::s_domissionPacket = nullptr;
ArenaDailyPacket* StaticVars::s_arenaDailyPacket = nullptr;
ArenaRewardPacket* StaticVars::s_arenaRewardPacket = nullptr;
DragonPacket* StaticVars::s_currentDragon = nullptr;

namespace {

// A response's packet: the current one becomes the origin, then a clone of the new one is current.
template <class Packet>
void replaceKeepingOrigin(Packet*& current, Packet*& origin, const Packet* packet) {
    // Without this return a response lacking the packet would still copy the current one over the
    // origin.
    if (!packet) return;
    // Must run before the current member is overwritten, or both would end up with the new packet.
    // With current A and origin B, packet C leaves clones of A in the origin and C in the current.
    // While the current is still null, replace leaves the origin as it was.
    StaticVars::replace(origin, current);
    StaticVars::replace(current, packet);
}

// The login's packet: the current and the origin member both receive clones of it.
template <class Packet>
void replaceBoth(Packet*& current, Packet*& origin, const Packet* packet) {
    if (!packet) return;
    StaticVars::replace(current, packet);
    StaticVars::replace(origin, packet);
}

}  // namespace

void StaticVars::replaceUserPacket(const UserPacket* packet) {
    replaceKeepingOrigin(s_userPacket, s_originUserPacket, packet);
}

void StaticVars::replaceDragonPacket(const DragonListPacket* packet) {
    replaceKeepingOrigin(s_dragonPacket, s_originDragonPacket, packet);
}

void StaticVars::setLoginUserPacket(const UserPacket* packet) {
    replaceBoth(s_userPacket, s_originUserPacket, packet);
}

void StaticVars::setLoginDragonPacket(const DragonListPacket* packet) {
    replaceBoth(s_dragonPacket, s_originDragonPacket, packet);
}

void StaticVars::reset() {
    // These values repeat the definitions above by hand, so a change to one belongs in both.
    s_isSoundOn = s_isEffectOn = s_isNotificationOn = s_isFirstTime = s_isPlayingSound = true;
    s_soundFile.clear();
    s_currentTab = 1;
    s_currentIndex = 0;
    s_isShowShop = false;
    // clear also nulls the member, so currentUserId gives 0 again and a second reset releases
    // nothing twice.
    clear(s_userPacket);
    clear(s_originUserPacket);
    clear(s_dragonPacket);
    clear(s_originDragonPacket);
    clear(s_eventPacket);
    clear(s_promotionPacket);
    clear(s_reviewPacket);
    clear(s_enhancePacket);
    clear(s_missionPacket);
    clear(s_domissionPacket);
    clear(s_arenaDailyPacket);
    clear(s_arenaRewardPacket);
    clear(s_currentDragon);
}
