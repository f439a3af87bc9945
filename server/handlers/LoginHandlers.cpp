/*
 * Handles a player's way into the game: maintenance notices, login by device, choosing a name, the
 * first cards, the login reward and the push settings of a device. loginUser finds or creates the
 * player, checkUserName then sets the name and deals cards, and checkNewDragon closes that stage
 * by setting gotFirstDragon, after which the name is fixed. Handlers change a User in memory, save
 * it and then write it to the answer. A failed outcome rolls back the whole request, so steps done
 * before it need no undoing.
 */
#include <algorithm>

#include "server/game/JsonOut.h"
#include "server/game/Rules.h"
#include "server/handlers/Endpoints.h"

namespace server::handlers {

namespace {

// The first cards dealt once a name is accepted: ranks, and the slot of each.
struct FirstCard {
    // Passed to drawKind, which picks a kind for this rank.
    int rank;
    // Slot 0 means the card is owned but not placed in a play slot.
    int slot;
};
// One rank 2 card goes into slot 1, so the new player has a card in play at once; the two rank 1
// cards stay outside the slots.
constexpr FirstCard kFirstCards[] = {{2, 1}, {1, 0}, {1, 0}};

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. An e with an
// acute accent is the bytes C3 A9 and counts as one.
size_t codePoints(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Strips spaces and tabs at both ends and keeps those inside. A blank text gives an empty string,
// which checkUserName refuses.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The profile gives exp as progress within its level, while the user stores a running total. The
// progress is capped one below the level's span so that it cannot reach the next level: with a
// span of 100, a profile exp of 250 adds 99.
void startWithProfile(User& user, const StartingProfile& profile) {
    user.level = profile.level;
    user.exp =
        rules::userLevelStart(profile.level) + std::min(profile.exp, rules::userLevelSpan(profile.level) - 1);
    user.coins = profile.coins;
    user.cash = profile.gems;
    user.items = profile.items;
}

// The first three cards, then the profile's extra cards outside the slots; false when the catalogue has none.
bool dealFirstCards(Context& ctx, User& user) {
    Rng rng = rngFor(ctx, user);
    // Reports a missing kind as false, so the caller can fail the request and have the cards
    // already inserted rolled back.
    auto deal = [&](const CardKind* kind, int slot) {
        if (!kind) return false;
        Card card = rules::newCard(*kind, user.id);
        card.slotNum = slot;
        ctx.store.insertCard(card);
        return true;
    };
    for (const FirstCard& first : kFirstCards)
        if (!deal(drawKind(ctx, rng, first.rank), first.slot)) return false;
    for (const ExtraCards& extra : ctx.config.startingProfile.extraCards) {
        for (int i = 0; i < extra.count; ++i) {
            // A kind the catalogue does not know is drawn by rank instead, so a stale config still deals.
            const CardKind* kind = extra.dragonId > 0 ? ctx.catalogue.kind(extra.dragonId) : nullptr;
            if (!deal(kind ? kind : drawKind(ctx, rng, extra.rank), 0)) return false;
        }
    }
    return true;
}

// The cast matters where char is signed: the bytes of non-ASCII UTF-8 characters would be negative
// there and count as control characters.
bool hasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Runs at every login, for new and known players alike. A notice without an id is skipped.
void deliverNotices(Context& ctx, const User& user) {
    for (const NoticeInfo& notice : ctx.config.notices)
        if (!notice.id.empty()) ctx.store.deliverNotice(user.id, notice.id, notice.comment);
}

// Decides both whether login announces the reward and whether setRewardFromGame pays it, so the
// two cannot disagree on the rule.
bool hasLoginReward(Context& ctx, const User& user) {
    return ctx.config.loginReward && !ctx.store.rewardClaimed(user.id, ctx.config.loginRewardId);
}

}  // namespace

// Succeeds with no packet at all when neither maintenance nor an update is configured.
Outcome checkMaintenance(Context& ctx, const Fields&, JsonOut& out) {
    if (ctx.config.maintenance) packets::maintenance(out, ctx.config.maintenanceNotice);
    if (ctx.config.update) packets::update(out, ctx.config);
    return Outcome::ok();
}

Outcome loginUser(Context& ctx, const Fields& f, JsonOut& out) {
    std::string deviceId = identifier(f.text(0));
    // Tested after the blanks are stripped, since a field of blanks passes the payload check but
    // leaves no identifier to look up.
    if (deviceId.empty()) return Outcome::fail("No device");
    std::optional<User> found = ctx.store.userByDevice(deviceId);
    User user;
    if (found) {
        user = *found;
    } else {
        user.deviceId = deviceId;
        startWithProfile(user, ctx.config.startingProfile);
        // Both timers start at the present moment, so nothing is left to wait for.
        user.energyFullAt = ctx.now;
        user.battleFullAt = ctx.now;
        user.updatedAt = ctx.now;
        // An id of 0 signals that the player was not created; the later steps need the real id.
        user.id = ctx.store.createUser(user);
        if (user.id == 0) return Outcome::fail("Cannot create the player");
    }
    // Refreshed at every login, so a known player's record follows the bundle in use now.
    user.bundleId = f.text(4);
    if (!saveUser(ctx, user)) return Outcome::fail("Cannot save the player");
    deliverNotices(ctx, user);

    writeUser(ctx, out, user);
    writeCards(ctx, out, user.id);
    packets::events(out, ctx.config.events);
    packets::promotions(out, ctx.config.promotions);
    bool reward = hasLoginReward(ctx, user);
    packets::reward(out, reward, reward ? ctx.config.loginRewardDescription : std::string());
    packets::enhanceTable(out, ctx.catalogue.enhanceTable());
    packets::review(out, ctx.config);
    return Outcome::ok();
}

Outcome checkUserName(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    // Until checkNewDragon sets this flag, the name may be sent again and replaced.
    if (user->gotFirstDragon != 0) return Outcome::refuse("Your user name is already set.");
    std::string name = trimmed(f.text(1));
    if (name.empty()) return Outcome::refuse("Please enter a user name.");
    if (codePoints(name) > static_cast<size_t>(rules::kNameMaxCharacters))
        return Outcome::refuse("User name must be 12 characters or less.");
    if (hasControlCharacters(name)) return Outcome::refuse("User name has characters that cannot be used.");
    if (ctx.store.nameTaken(name, user->id)) return Outcome::refuse("This user name is already taken.");

    user->name = name;
    // Cards are dealt only to a player who has none, so sending a second name does not deal a
    // second set.
    if (ctx.store.cardsOf(user->id).empty() && !dealFirstCards(ctx, *user))
        return Outcome::fail("No cards to deal");
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    return Outcome::ok();
}

Outcome setRewardFromGame(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    // The second field must be 1 for a claim to go ahead.
    if (f.number(1) != 1 || !hasLoginReward(ctx, *user)) return Outcome::fail("No reward to claim");
    user->coins += ctx.config.loginRewardCoins;
    user->cash += ctx.config.loginRewardGems;
    // The claim and the credit belong to one transaction: if either fails, neither stays, so the
    // reward is not marked as claimed without being paid.
    if (!ctx.store.claimReward(user->id, ctx.config.loginRewardId) || !saveUser(ctx, *user))
        return Outcome::fail("Cannot credit the reward");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

// Needs cards, which checkUserName deals, so it cannot come first. Repeating the call just sets
// the flag to 1 again.
Outcome checkNewDragon(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (ctx.store.cardsOf(user->id).empty())
        return Outcome::refuse("Please choose your user name first.", "Notice");
    user->gotFirstDragon = 1;
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

Outcome checkEvent(Context& ctx, const Fields&, JsonOut& out) {
    packets::events(out, ctx.config.events);
    return Outcome::ok();
}

Outcome checkPromotion(Context& ctx, const Fields&, JsonOut& out) {
    packets::promotions(out, ctx.config.promotions);
    return Outcome::ok();
}

// The device id is stripped as at login so that both refer to the same device; the other four
// fields are passed on as received.
Outcome setApnsToken(Context& ctx, const Fields& f, JsonOut&) {
    if (!ctx.store.saveDevice(identifier(f.text(0)), f.text(1), f.text(2), f.text(3), f.text(4)))
        return Outcome::fail("Cannot save the device");
    return Outcome::ok();
}

Outcome setBadgeCount(Context& ctx, const Fields& f, JsonOut&) {
    // The payload check accepts any int, so negative counts have to be refused here.
    if (f.number(1) < 0) return Outcome::fail("Bad badge count");
    if (!ctx.store.setBadgeCount(identifier(f.text(0)), f.number(1)))
        return Outcome::fail("Cannot save the device");
    return Outcome::ok();
}

}  // namespace server::handlers
