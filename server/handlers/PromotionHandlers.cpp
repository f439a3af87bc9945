#include "server/game/JsonOut.h"
#include "server/handlers/Endpoints.h"

namespace server::handlers {

// The device runs the game with this promotion identifier.
Outcome setUserGame(Context& ctx, const Fields& f, JsonOut&) {
    bool recorded = ctx.store.addInstall(identifier(f.text(0)), identifier(f.text(1)));
    return recorded ? Outcome::ok() : Outcome::fail("Cannot record the game");
}

// The device was sent from a game to install another one.
Outcome setPromotionGame(Context& ctx, const Fields& f, JsonOut&) {
    bool recorded = ctx.store.addClick(identifier(f.text(0)), identifier(f.text(1)), identifier(f.text(2)));
    return recorded ? Outcome::ok() : Outcome::fail("Cannot record");
}

// Pays the promotion reward once for every promoted game the device installed since it was sent there.
Outcome checkGameReward(Context& ctx, const Fields& f, JsonOut& out) {
    std::string deviceId = identifier(f.text(0));
    std::string sourceGame = identifier(f.text(1));
    std::vector<std::string> due = ctx.store.unrewardedInstalls(deviceId, sourceGame);
    std::optional<User> user = ctx.store.userByDevice(deviceId);
    if (due.empty() || !user) return Outcome::fail("No reward");
    for (const std::string& game : due) {
        ctx.store.markRewarded(deviceId, game, sourceGame);
        user->coins += ctx.config.promotionRewardCoins;
        user->cash += ctx.config.promotionRewardGems;
    }
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot credit the reward");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    return Outcome::ok();
}

Outcome getGameList(Context& ctx, const Fields& f, JsonOut& out) {
    std::string deviceId = identifier(f.text(0));
    std::vector<PromotedGame> games;
    std::vector<bool> installed;
    for (const PromotedGame& game : ctx.config.promotionGames) {
        if (game.gameId == identifier(f.text(1))) continue;  // not the game that asks
        games.push_back(game);
        installed.push_back(ctx.store.installed(deviceId, game.gameId));
    }
    packets::games(out, games, installed);
    return Outcome::ok();
}

}  // namespace server::handlers
