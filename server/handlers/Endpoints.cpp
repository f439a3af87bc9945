/*
 * Maps request paths to handler functions and checks that a split payload has the shape its
 * handler expects. A table entry ties a site and path to the form field that carries the payload,
 * its body form, its field kinds and its handler. Handlers read fields by position, so the kinds
 * string and the indexes used in the handler must change together. validateFields has to pass
 * before a handler runs, because the handlers shown index the values without checking how many
 * there are.
 */
#include "server/handlers/Endpoints.h"

#include <cstring>

#include "server/http/Envelope.h"

namespace server {

using namespace handlers;

// The table is a function-local static, built on the first call and kept until the program ends,
// so references to its entries stay valid. Two paths may share one handler, as user/reload and
// user/get_user_packet do. An 'r' kind has to be the last letter of its string, since
// validateFields looks for it there and nowhere else.
const std::vector<Endpoint>& endpoints() {
    static const std::vector<Endpoint> table = {
        {Site::kGame, "check/checkMaintenanceData", "bundleId", Body::kPlain, "n", checkMaintenance},
        {Site::kGame, "login/checkUserName", "user_info", Body::kCipher, "ir", checkUserName},
        {Site::kGame, "login/loginUser", "loginInfo", Body::kCipher, "nssssss", loginUser},
        {Site::kGame, "reward/setRewardFromGame", "rewardInfo", Body::kCipher, "iisss", setRewardFromGame},
        {Site::kGame, "user/reload", "user_data", Body::kCipher, "i", reload},
        {Site::kGame, "user/get_user_packet", "user_info", Body::kCipher, "i", reload},
        {Site::kGame, "social/setApnsToken", "apnsInfo", Body::kCipher, "nssss", setApnsToken},
        {Site::kGame, "social/setBadgeCount", "getInfo", Body::kCipher, "ni", setBadgeCount},
        {Site::kGame, "order/buyItems", "order_data", Body::kCipher, "in", buyItems},
        {Site::kGame, "order/verifyReceipt", "receipt_data", Body::kCipher, "inr", verifyReceipt},
        {Site::kGame, "check/checkEvent", "bundle_id", Body::kPlain, "n", checkEvent},
        {Site::kGame, "check/checkPromotion", "bundle_id", Body::kPlain, "n", checkPromotion},
        {Site::kGame, "login/checkNewDragon", "user_info", Body::kCipher, "i", checkNewDragon},
        {Site::kGame, "user/get_user_news", "mission_data", Body::kCipher, "i", getUserNews},
        {Site::kGame, "user/delete_user_news", "mission_data", Body::kCipher, "ii", deleteUserNews},
        {Site::kGame, "user/update_user_review", "user_data", Body::kCipher, "i", updateUserReview},
        {Site::kGame, "play/check_mission", "mission_data", Body::kCipher, "i", checkMission},
        {Site::kGame, "play/update_dragon_slot_num", "user_data", Body::kCipher, "iii", updateDragonSlot},
        {Site::kGame, "play/get_mission", "mission_data", Body::kCipher, "i", getMission},
        {Site::kGame, "play/start_mission", "mission_data", Body::kCipher, "ii", startMission},
        {Site::kGame, "play/giveup_mission", "mission_data", Body::kCipher, "ii", giveupMission},
        {Site::kGame, "play/do_mission", "mission_data", Body::kCipher, "iiiis", doMission},
        {Site::kGame, "play/finish_mission", "mission_data", Body::kCipher, "ii", finishMission},
        {Site::kGame, "play/next_mission", "mission_data", Body::kCipher, "ii", nextMission},
        {Site::kGame, "play/fill_energy", "mission_data", Body::kCipher, "ii", fillEnergy},
        {Site::kGame, "tournament/add_user_revenge", "mission_data", Body::kCipher, "ii", addUserRevenge},
        {Site::kGame, "play/update_dragon_combination", "user_data", Body::kCipher, "iir", combineCards},
        {Site::kGame, "play/update_dragon_evolution", "user_data", Body::kCipher, "iiii", evolveCard},
        {Site::kGame, "play/update_dragon_enhance", "user_data", Body::kCipher, "iii", enhanceCard},
        {Site::kGame, "play/update_dragon_restore", "user_data", Body::kCipher, "iii", restoreCard},
        {Site::kGame, "play/sell_dragon", "user_data", Body::kCipher, "iin", sellCards},
        {Site::kGame, "play/update_dragon_build1", "user_data", Body::kCipher, "ii", summon1},
        {Site::kGame, "play/update_dragon_build2", "user_data", Body::kCipher, "ii", summon2},
        {Site::kGame, "play/update_dragon_build3", "user_data", Body::kCipher, "ii", summon3},
        {Site::kGame, "play/update_dragon_build4", "user_data", Body::kCipher, "ii", summon4},
        {Site::kGame, "play/update_dragon_build5", "user_data", Body::kCipher, "ii", summon5},
        {Site::kGame, "play/update_dragon_build6", "user_data", Body::kCipher, "ii", summon6},
        {Site::kGame, "tournament/get_arena_list", "user_data", Body::kCipher, "i", getArenaList},
        {Site::kGame, "tournament/start_battle", "mission_data", Body::kCipher, "ii", startBattle},
        {Site::kGame, "tournament/start_revenge", "mission_data", Body::kCipher, "ii", startRevenge},
        {Site::kGame, "play/fill_battle", "mission_data", Body::kCipher, "ii", fillBattle},
        {Site::kPromotion, "promotion/setUserGame", "userGameInfo", Body::kCipher, "nn", setUserGame},
        {Site::kPromotion, "promotion/checkGameReward", "promotionGameInfo", Body::kCipher, "nn",
         checkGameReward},
        {Site::kPromotion, "promotion/setPromotionGame", "promotionGameInfo", Body::kCipher, "nnn",
         setPromotionGame},
        {Site::kPromotion, "promotion/getGameList", "gameListInfo", Body::kCipher, "nsss", getGameList},
    };
    return table;
}

// Edits values in place, and the joining comes before the checks on single fields, so a false
// result can still leave the list changed. With "ir", the fields 7, a, b become 7 and a::b, which
// lets a name contain the separator itself.
bool validateFields(const char* shape, std::vector<std::string>& values) {
    size_t kinds = std::strlen(shape);
    // The length test keeps an empty shape from reading before the start of the string; such a
    // shape accepts an empty list and nothing else.
    bool rest = kinds > 0 && shape[kinds - 1] == 'r';
    if (rest) {
        // The rest may be an empty text but not absent: "ir" needs at least two fields.
        if (values.size() < kinds) return false;
        std::string joined = values[kinds - 1];
        // The surplus fields must be read before the resize below drops them.
        for (size_t i = kinds; i < values.size(); ++i) joined += "::" + values[i];
        values.resize(kinds);
        values[kinds - 1] = joined;
    } else if (values.size() != kinds) {
        // Without a trailing rest the count must match exactly, so a surplus separator in a
        // payload is refused.
        return false;
    }
    // Kinds 's' and 'r' pass unchecked, even when empty. An 'n' field made of blanks passes too,
    // so a handler that strips blanks has to test for empty again.
    for (size_t i = 0; i < kinds; ++i) {
        if (shape[i] == 'i' && !parseInt(values[i])) return false;
        if (shape[i] == 'n' && values[i].empty()) return false;
    }
    return true;
}

}  // namespace server
