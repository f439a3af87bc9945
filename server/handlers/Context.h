#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/db/Store.h"
#include "server/game/Battle.h"
#include "server/game/Catalogue.h"
#include "server/game/Packets.h"
#include "server/game/Rng.h"
#include "server/game/ServerConfig.h"

namespace server {

class JsonOut;

// Everything one request may use; it lives for one request inside one transaction.
struct Context {
    Store& store;
    const Catalogue& catalogue;
    const ServerConfig& config;
    int64_t now = 0;
    uint64_t seed = 0;
    std::string promotionId;  // the game's own promotion identifier
};

// How a request ended. Any status but 0 rolls the transaction back; keepPackets sends what was written
// anyway.
struct Outcome {
    int status = 0;
    std::string title;
    std::string message;
    bool keepPackets = false;

    static Outcome ok() { return {}; }
    static Outcome fail(std::string message) { return {1, "Warning", std::move(message), false}; }
    // A refusal the client shows to the player.
    static Outcome refuse(std::string message, std::string title = "Warning") {
        return {2, std::move(title), std::move(message), false};
    }
};

// The validated fields of a payload.
struct Fields {
    std::vector<std::string> values;
    const std::string& text(size_t i) const { return values[i]; }
    int number(size_t i) const;
};

// Helpers shared by the handlers.
std::optional<User> playerById(Context& ctx, int userId);
void touch(Context& ctx, User& user);
bool saveUser(Context& ctx, User& user);
Rng rngFor(Context& ctx, User& user);

packets::UserExtras userExtras(Context& ctx, const User& user);
void writeUser(Context& ctx, JsonOut& out, const User& user);
std::vector<packets::CardRef> cardRefs(Context& ctx, const std::vector<Card>& cards);
packets::CardRef cardRef(Context& ctx, const Card& card);
// "dragon_packet" of the user's cards; cards whose id is in levelled carry is_levelup 1.
void writeCards(Context& ctx, JsonOut& out, int userId, const std::set<int>& levelled = {});

std::vector<Card> deckOf(Context& ctx, int userId);
BattleSide battleSide(Context& ctx, int owner, const std::vector<Card>& deck);
Card dealCard(Context& ctx, int userId, const CardKind& kind);  // stored, with its new id
// A device or game identifier as the login sees it: some requests strip blanks from their payload, others
// do not, so every identifier is kept without blanks.
std::string identifier(const std::string& text);
const CardKind* drawKind(Context& ctx, Rng& rng, int rank);

}  // namespace server
