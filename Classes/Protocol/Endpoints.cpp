/*
 * Holds a compile-time table with one row per Endpoint value: the path, the server, the form and
 * format of the request body, and the settings that go with the request. A row's position is its
 * key, so endpointInfo() indexes by the enum value without a search, and a static_assert keeps
 * rows and enum in step. A new endpoint needs its enum value before kCount and its row at the same
 * position. The table has static storage, so the pointers and spans given out stay valid while the
 * program runs.
 */
#include "Classes/Protocol/Endpoints.h"

#include <array>

namespace {

// Short names keep the rows narrow. P goes with the rows whose path begins with promotion/, G with
// the rest; kCheckPromotion has its path under check/ and so uses G.
constexpr Server G = Server::kGame;
constexpr Server P = Server::kPromotion;
// In these rows a body of several values is joined with "::". The values supplied must match the
// conversions in number, order and type. Some parts are fixed in the row itself: "%d::10" for
// kUpdateDragonBuild4 takes one value, and "%d::%d::0::%d::%s" for kDoMission takes four, with the
// 0 already in third place.
constexpr BodyForm kCipher = BodyForm::kEnciphered;
// Used by the maintenance, event and promotion checks, whose body is a single string. The key is
// spelled bundleId in the first and bundle_id in the other two, so the prefix can't be shared
// between them.
constexpr BodyForm kPlain = BodyForm::kPlainBundleId;
// kStrip and kKeep name the two values of one flag column, where a bare true or false would be
// hard to read. The flag can be the sole difference between two rows: kUserReload and
// kUserReloadFromWorldMap share path, body and all other settings. A path therefore doesn't
// identify a row; the Endpoint value does.
constexpr bool kStrip = true;
constexpr bool kKeep = false;
// Set for kLoginUser and the three user/reload rows; the other rows write a plain false in this
// column.
constexpr bool kRearm = true;
// The rule for all rows but three, which use the two rules below.
constexpr StateRule kUsual = StateRule::kCurrentBecomesOrigin;
// Chosen by kLoginUser and kSetRewardFromGame.
constexpr StateRule kUserOnly = StateRule::kUserFromAnswerOnly;
// Chosen by kUserReloadInBattle alone, and the one setting in which that row differs from
// kUserReload.
constexpr StateRule kKeepOrigin = StateRule::kCurrentUserOnly;

using E = Endpoint;

// In the order of the Endpoint values.
constexpr std::array<EndpointInfo, static_cast<size_t>(Endpoint::kCount)> kCatalogue = {{
    {E::kCheckMaintenanceData, "%s/check/checkMaintenanceData", G, "bundleId=%s", kPlain, "%s", kKeep, 15,
     0xD, false, kUsual},
    {E::kCheckUserName, "%s/login/checkUserName", G, "user_info=", kCipher, "%d::%s", kKeep, 15, 0x83, false,
     kUsual},
    {E::kLoginUser, "%s/login/loginUser", G, "loginInfo=", kCipher, "%s::%s::%s::%s::%s::%s::%s", kStrip, 15,
     0x4080F3, kRearm, kUserOnly},
    {E::kSetRewardFromGame, "%s/reward/setRewardFromGame", G, "rewardInfo=", kCipher, "%d::%d::%s::%s::%s",
     kKeep, 15, 0x3, false, kUserOnly},
    {E::kUserReload, "%s/user/reload", G, "user_data=", kCipher, "%d", kStrip, 15, 0x83, kRearm, kUsual},
    {E::kUserReloadFromWorldMap, "%s/user/reload", G, "user_data=", kCipher, "%d", kKeep, 15, 0x83, kRearm,
     kUsual},
    {E::kUserReloadInBattle, "%s/user/reload", G, "user_data=", kCipher, "%d", kStrip, 15, 0x83, kRearm,
     kKeepOrigin},
    {E::kGetUserPacket, "%s/user/get_user_packet", G, "user_info=", kCipher, "%d", kStrip, 15, 0x83, false,
     kUsual},
    {E::kSetUserGame, "%s/promotion/setUserGame", P, "userGameInfo=", kCipher, "%s::%s", kStrip, 15, 0, false,
     kUsual},
    {E::kCheckGameReward, "%s/promotion/checkGameReward", P, "promotionGameInfo=", kCipher, "%s::%s", kStrip,
     15, 0x83, false, kUsual},
    {E::kSetPromotionGameFromLobby, "%s/promotion/setPromotionGame", P, "promotionGameInfo=", kCipher,
     "%s::%s::%s", kStrip, 15, 0, false, kUsual},
    {E::kSetPromotionGameFromGameList, "%s/promotion/setPromotionGame", P, "promotionGameInfo=%s", kCipher,
     "%s::%s::%s", kKeep, 30, 0, false, kUsual},
    {E::kGetGameList, "%s/promotion/getGameList", P, "gameListInfo=%s", kCipher, "%s::%s::%s::%s", kKeep, 15,
     0x100003, false, kUsual},
    {E::kSetApnsToken, "%s/social/setApnsToken", G, "apnsInfo=", kCipher, "%s::%s::%s::%s::%s", kKeep, 30, 0,
     false, kUsual},
    {E::kSetBadgeCount, "/social/setBadgeCount", G, "getInfo=", kCipher, "%s::%d", kKeep, 15, 0, false,
     kUsual},
    {E::kBuyItems, "%s/order/buyItems", G, "order_data=", kCipher, "%d::%s", kKeep, 15, 0x3, false, kUsual},
    {E::kCheckEvent, "%s/check/checkEvent", G, "bundle_id=%s", kPlain, "%s", kKeep, 15, 0x11, false, kUsual},
    {E::kCheckPromotion, "%s/check/checkPromotion", G, "bundle_id=%s", kPlain, "%s", kKeep, 15, 0x21, false,
     kUsual},
    {E::kCheckNewDragon, "%s/login/checkNewDragon", G, "user_info=", kCipher, "%d", kKeep, 15, 0x3, false,
     kUsual},
    {E::kGetUserNews, "%s/user/get_user_news", G, "mission_data=", kCipher, "%d", kStrip, 15, 0x200001, false,
     kUsual},
    {E::kDeleteUserNews, "%s/user/delete_user_news", G, "mission_data=", kCipher, "%d::%d", kStrip, 15,
     0x60483, false, kUsual},
    {E::kUpdateUserReview, "%s/user/update_user_review", G, "user_data=", kCipher, "%d", kStrip, 15, 0, false,
     kUsual},
    {E::kCheckMission, "%s/play/check_mission", G, "mission_data=", kCipher, "%d", kStrip, 15, 0x101, false,
     kUsual},
    {E::kUpdateDragonSlotNum, "%s/play/update_dragon_slot_num", G, "user_data=", kCipher, "%d::%d::%d",
     kStrip, 15, 0x81, false, kUsual},
    {E::kGetMission, "%s/play/get_mission", G, "mission_data=", kCipher, "%d", kStrip, 15, 0x201, false,
     kUsual},
    {E::kStartMission, "%s/play/start_mission", G, "mission_data=", kCipher, "%d::%d", kStrip, 15, 0x101,
     false, kUsual},
    {E::kGiveupMission, "%s/play/giveup_mission", G, "mission_data=", kCipher, "%d::%d", kStrip, 15, 0x3,
     false, kUsual},
    {E::kDoMission, "%s/play/do_mission", G, "mission_data=", kCipher, "%d::%d::0::%d::%s", kKeep, 15, 0x583,
     false, kUsual},
    {E::kFinishMission, "%s/play/finish_mission", G, "mission_data=", kCipher, "%d::%d", kStrip, 15, 0x3,
     false, kUsual},
    {E::kNextMission, "%s/play/next_mission", G, "mission_data=", kCipher, "%d::%d", kStrip, 15, 0x103, false,
     kUsual},
    {E::kFillEnergy, "%s/play/fill_energy", G, "mission_data=", kCipher, "%d::%d", kStrip, 15, 0x3, false,
     kUsual},
    {E::kAddUserRevenge, "%s/tournament/add_user_revenge", G, "mission_data=", kCipher, "%d::%d", kStrip, 15,
     0x3, false, kUsual},
    {E::kUpdateDragonCombination, "%s/play/update_dragon_combination", G, "user_data=", kCipher, "%d::%d::%s",
     kStrip, 15, 0x3083, false, kUsual},
    {E::kUpdateDragonEvolution, "%s/play/update_dragon_evolution", G, "user_data=", kCipher, "%d::%d::%d::%d",
     kStrip, 15, 0x3083, false, kUsual},
    {E::kUpdateDragonEnhance, "%s/play/update_dragon_enhance", G, "user_data=", kCipher, "%d::%d::%d", kStrip,
     15, 0x3083, false, kUsual},
    {E::kUpdateDragonRestore, "%s/play/update_dragon_restore", G, "user_data=", kCipher, "%d::%d::%d", kStrip,
     15, 0x3083, false, kUsual},
    {E::kSellDragon, "%s/play/sell_dragon", G, "user_data=", kCipher, "%d::%d::%s", kStrip, 15, 0x83, false,
     kUsual},
    {E::kUpdateDragonBuild1, "%s/play/update_dragon_build1", G, "user_data=", kCipher, "%d::1", kStrip, 15,
     0x4083, false, kUsual},
    {E::kUpdateDragonBuild2, "%s/play/update_dragon_build2", G, "user_data=", kCipher, "%d::1", kStrip, 15,
     0x4083, false, kUsual},
    {E::kUpdateDragonBuild3, "%s/play/update_dragon_build3", G, "user_data=", kCipher, "%d::1", kStrip, 15,
     0x4083, false, kUsual},
    {E::kUpdateDragonBuild4, "%s/play/update_dragon_build4", G, "user_data=", kCipher, "%d::10", kStrip, 15,
     0x4083, false, kUsual},
    {E::kUpdateDragonBuild5, "%s/play/update_dragon_build5", G, "user_data=", kCipher, "%d::5", kStrip, 15,
     0x4083, false, kUsual},
    {E::kUpdateDragonBuild6, "%s/play/update_dragon_build6", G, "user_data=", kCipher, "%d::12", kStrip, 15,
     0x4083, false, kUsual},
    {E::kGetArenaList, "%s/tournament/get_arena_list", G, "user_data=", kCipher, "%d", kStrip, 15, 0xF0083,
     false, kUsual},
    {E::kStartBattle, "%s/tournament/start_battle", G, "mission_data=", kCipher, "%d::%d", kStrip, 15,
     0x60483, false, kUsual},
    {E::kStartRevenge, "%s/tournament/start_revenge", G, "mission_data=", kCipher, "%d::%d", kStrip, 15,
     0x60483, false, kUsual},
    {E::kFillBattle, "%s/play/fill_battle", G, "mission_data=", kCipher, "%d::%d", kStrip, 15, 0x3, false,
     kUsual},
    {E::kVerifyReceipt, "%s/order/verifyReceipt", G, "receipt_data=", kCipher, "%d::%s::%s", kKeep, 30, 0x83,
     false, kUsual},
}};

// Tells whether row i carries the Endpoint whose value is i. If the row for value 5 were left out,
// index 5 would hold id 6 and the result would be false; two swapped rows fail in the same way, at
// the first of them.
constexpr bool isInEndpointOrder() {
    for (size_t i = 0; i < kCatalogue.size(); ++i)
        if (static_cast<size_t>(kCatalogue[i].id) != i) return false;
    return true;
}
// Without this check a misplaced row would still compile, and endpointInfo() would hand out
// another endpoint's path and body format.
static_assert(isInEndpointOrder(), "catalogue rows must follow the Endpoint order");

}  // namespace

// Gives null for kCount and for values beyond it, so a caller with an unchecked id must test the
// result. The row belongs to the table and must not be freed.
const EndpointInfo* endpointInfo(Endpoint id) {
    // The cast turns a negative value such as -1 into a huge index, so the one upper-bound test
    // below covers both ends.
    size_t index = static_cast<size_t>(id);
    return index < kCatalogue.size() ? &kCatalogue[index] : nullptr;
}

// A view of the whole table, not a copy. Rows come in Endpoint order, so element i describes the
// endpoint with value i.
std::span<const EndpointInfo> endpointCatalogue() {
    return kCatalogue;
}
