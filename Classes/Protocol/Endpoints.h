#pragma once

#include <span>

// Every request the game sends, one row each in the endpoint catalogue.
enum class Endpoint {
    kCheckMaintenanceData,
    kCheckUserName,
    kLoginUser,
    kSetRewardFromGame,
    kUserReload,
    kUserReloadFromWorldMap,  // the world map sends its payload unstripped
    kUserReloadInBattle,      // the battle keeps the card lists and the user from before it
    kGetUserPacket,
    kSetUserGame,
    kCheckGameReward,
    kSetPromotionGameFromLobby,
    kSetPromotionGameFromGameList,
    kGetGameList,
    kSetApnsToken,
    kSetBadgeCount,
    kBuyItems,
    kCheckEvent,
    kCheckPromotion,
    kCheckNewDragon,
    kGetUserNews,
    kDeleteUserNews,
    kUpdateUserReview,
    kCheckMission,
    kUpdateDragonSlotNum,
    kGetMission,
    kStartMission,
    kGiveupMission,
    kDoMission,
    kFinishMission,
    kNextMission,
    kFillEnergy,
    kAddUserRevenge,
    kUpdateDragonCombination,
    kUpdateDragonEvolution,
    kUpdateDragonEnhance,
    kUpdateDragonRestore,
    kSellDragon,
    kUpdateDragonBuild1,
    kUpdateDragonBuild2,
    kUpdateDragonBuild3,
    kUpdateDragonBuild4,
    kUpdateDragonBuild5,
    kUpdateDragonBuild6,
    kGetArenaList,
    kStartBattle,
    kStartRevenge,
    kFillBattle,
    kVerifyReceipt,  // the desktop sandbox store hands its receipts to the game server
    kCount
};

enum class Server { kGame, kPromotion };

// What goes after the form field: the enciphered payload, or the bundle identifier as it stands.
enum class BodyForm { kEnciphered, kPlainBundleId };

// How a successful answer's user packet and card list reach the state store.
enum class StateRule {
    kCurrentBecomesOrigin,  // origin <- the current packet, current <- the answer's; user, then card list
    kUserFromAnswerOnly,  // both user members <- the answer's user packet; the handler applies the card list
    kCurrentUserOnly,  // current user <- the answer's; the origin user and both card lists stay as they are
};

struct EndpointInfo {
    Endpoint id;
    const char* path;  // "%s" is the server base; a path without it is appended to the base
    Server server;
    const char* formField;  // "user_data=", or "bundleId=%s" where the value replaces %s
    BodyForm body;
    const char*
        payloadFormat;  // fields joined by "::": %d an integer, %s a text, anything else sent as it stands
    bool strip;         // remove every space from the payload before enciphering
    int timeout;        // seconds
    int parseFlags;     // what the handler reads; 0 when the answer is not read
    bool rearmsEnergyNotification;  // done by the common response step; handlers need not repeat it
    StateRule state;
};

// The row of an endpoint, or null for a value outside the catalogue.
const EndpointInfo* endpointInfo(Endpoint id);
std::span<const EndpointInfo> endpointCatalogue();
