/*
 * Plays out a whole battle between two sides and returns a log of rows together with the winner.
 * Fight copies the fighters into Units, then lets the living ones act in order of speed, round
 * after round, until one side has nobody left. Each action changes hit points or modifiers and
 * appends what happened to the log. All chance comes from the caller's Rng, so adding, removing or
 * reordering a draw changes everything that follows it in the battle.
 */
#include "server/game/Battle.h"

#include <algorithm>
#include <cmath>

#include "server/game/Rng.h"

namespace server {

namespace {

// A last stop for the loop; if both sides still stand after it, the player has not won.
constexpr int kMaxRounds = 200;
constexpr int kCalmRounds = 10;  // after these, damage doubles every round so every battle ends
constexpr int kGuardCode = 102;
constexpr int kPowerCode = 101;
// The order matters twice: add() fills Unit::base in it, and statChange() computes an index into
// it from the skill code.
enum Modifier { kModAttack = 0, kModDefense, kModIntelligence, kModSpeed, kModCount };

// One fighter's state during the battle. base stays as it was at the start, while mod collects the
// stat changes, which last until the battle ends. In skill, entry 0 is the code, 1 a percentage, 2
// its growth per level and 3 the number of hits of a speed run.
struct Unit {
    int side = 0;  // 0 the player, 1 the opponent
    int number = 0;
    int hp = 0;
    int maxHp = 0;
    std::array<double, kModCount> base{};
    std::array<double, kModCount> mod{1.0, 1.0, 1.0, 1.0};
    int skillType = 0;
    std::array<int, 4> skill{};
    double chance = 0.0;
    int skillLevel = 1;

    bool alive() const { return hp > 0; }
    double value(Modifier m) const { return base[m] * mod[m]; }
    // Level 1 gives the plain percentage. With skill[1] = 150, skill[2] = 10 and level 3 the
    // factor is 1.5 * 1.2 = 1.8.
    double skillFactor() const { return (skill[1] / 100.0) * (1.0 + skill[2] * (skillLevel - 1) / 100.0); }
};

class Fight {
public:
    Fight(const BattleSide& player, const BattleSide& opponent, Rng& rng) : rng_(rng) {
        owners_ = {player.owner, opponent.owner};
        add(player, 0);
        add(opponent, 1);
    }

    // Can be called once per Fight, since it moves the rows out. If a side has no fighters the
    // loop never starts and the log is empty.
    BattleOutcome run() {
        BattleOutcome out;
        for (round_ = 1; round_ <= kMaxRounds && !over(); ++round_) {
            // The order is fixed when the round starts, so a change of speed counts from the next
            // round. Units killed earlier in the round are still in the list, hence the check
            // before act().
            for (size_t index : turnOrder()) {
                if (over()) break;
                if (units_[index].alive()) act(units_[index]);
            }
        }
        out.rows = std::move(rows_);
        out.playerWon = sideAlive(0) && !sideAlive(1);
        return out;
    }

private:
    void add(const BattleSide& side, int sideIndex) {
        for (const Fighter& f : side.fighters) {
            Unit u;
            u.side = sideIndex;
            u.number = side.owner + f.place;
            // Strength serves as hit points; the minimum of 1 makes every fighter start alive.
            u.maxHp = u.hp = std::max(1, f.stats.current(kStrength));
            u.base = {static_cast<double>(f.stats.current(kAttack)),
                      static_cast<double>(f.stats.current(kDefense)),
                      static_cast<double>(f.stats.current(kIntelligence)),
                      static_cast<double>(f.stats.current(kSpeed))};
            u.skillType = f.kind.skillType;
            u.skill = f.kind.skill;
            u.chance = f.skillChance;
            u.skillLevel = f.skillLevel;
            units_.push_back(u);
        }
    }

    bool sideAlive(int side) const {
        return std::any_of(units_.begin(), units_.end(),
                           [&](const Unit& u) { return u.side == side && u.alive(); });
    }
    bool over() const { return !sideAlive(0) || !sideAlive(1); }

    std::vector<size_t> turnOrder() const {
        std::vector<size_t> order;
        for (size_t i = 0; i < units_.size(); ++i)
            if (units_[i].alive()) order.push_back(i);
        // Equal speeds favour the player's side, and within a side the stable sort keeps the order
        // in which fighters were added.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Unit& x = units_[a];
            const Unit& y = units_[b];
            if (x.value(kModSpeed) != y.value(kModSpeed)) return x.value(kModSpeed) > y.value(kModSpeed);
            return x.side < y.side;
        });
        return order;
    }

    // The pointers stay valid because units_ does not grow after the constructor.
    std::vector<Unit*> living(int side) {
        std::vector<Unit*> out;
        for (Unit& u : units_)
            if (u.side == side && u.alive()) out.push_back(&u);
        return out;
    }

    Unit* randomEnemy(const Unit& actor) {
        std::vector<Unit*> enemies = living(1 - actor.side);
        if (enemies.empty()) return nullptr;
        return enemies[static_cast<size_t>(rng_.range(0, static_cast<int>(enemies.size()) - 1))];
    }

    // Round 10 gives 1, round 11 gives 2 and round 13 gives 8. The exponent stops at 40.
    double escalation() const {
        return round_ <= kCalmRounds ? 1.0 : std::pow(2.0, std::min(round_ - kCalmRounds, 40));
    }

    // With power 100, defense 60 and unit() at 0.5 the result is 100 - 30 = 70. Against defense
    // 300 the raw value of -50 is lifted to a tenth of the power, 10, which round 12 multiplies by
    // 4. Clamping comes before the cast because converting a double beyond the range of int is
    // undefined.
    int damage(double power, double defense) {
        double raw = power * (0.9 + 0.2 * rng_.unit()) - defense * 0.5;
        raw = std::max(raw, power * 0.1) * escalation();
        return static_cast<int>(std::clamp(std::round(raw), 1.0, 1e9));
    }

    // hp and coverHp are the values after the hit, so callers subtract first. Without a cover the
    // last four columns are 0.
    void push(const Unit& actor, int kind, double target, double amount, double hp,
              const Unit* cover = nullptr, double coverAmount = 0, double coverHp = 0) {
        BattleRow row{static_cast<double>(owners_[actor.side]),
                      static_cast<double>(actor.number),
                      static_cast<double>(kind),
                      target,
                      amount,
                      hp,
                      cover ? 1.0 : 0.0,
                      cover ? static_cast<double>(cover->number) : 0.0,
                      coverAmount,
                      coverHp};
        rows_.push_back(row);
    }

    // A guard of the target's side may step in and take half of a single-target hit.
    Unit* guardFor(const Unit& target) {
        // Guards are tried in turn, each with its own draw, and the first success ends the search.
        // A unit cannot guard itself.
        for (Unit* u : living(target.side)) {
            if (u == &target || u->skillType != 1 || u->skill[0] != kGuardCode) continue;
            if (rng_.chance(u->chance)) return u;
        }
        return nullptr;
    }

    // When a guard steps in, the target loses nothing: a hit of 75 costs the guard 37, and the row
    // shows 0 for the target. Damage is still worked out from the target's defense. Losses are
    // capped at the hit points left, so hp never goes below 0.
    void strike(Unit& actor, Unit& target, int kind, double factor) {
        int dmg = damage(actor.value(kModAttack) * factor, target.value(kModDefense));
        if (Unit* guard = guardFor(target)) {
            int taken = std::min(std::max(1, dmg / 2), guard->hp);
            guard->hp -= taken;
            push(actor, kind, target.number, 0, target.hp, guard, taken, guard->hp);
            return;
        }
        int taken = std::min(dmg, target.hp);
        target.hp -= taken;
        push(actor, kind, target.number, taken, target.hp);
    }

    void plainAttack(Unit& actor) {
        if (Unit* target = randomEnemy(actor)) strike(actor, *target, kPlainAttack, 1.0);
    }

    // Every hit picks a new random enemy and can be guarded separately. The run stops early when
    // the last enemy falls.
    void speedRun(Unit& actor) {
        int hits = std::max(2, actor.skill[3]);
        for (int i = 0; i < hits; ++i) {
            Unit* target = randomEnemy(actor);
            if (!target) return;
            strike(actor, *target, kSpeedAttack, actor.skillFactor());
        }
    }

    void statChange(Unit& actor) {
        int code = actor.skill[0];
        // Codes go in pairs, odd to lower and even to raise: 301 and 302 give attack, 303 and 304
        // defense, up to 307 and 308 for speed.
        int stat = std::clamp((code - 301) / 2, 0, 3);
        bool raise = code % 2 == 0;
        double percent = actor.skill[1] + actor.skill[2] * (actor.skillLevel - 1);
        for (Unit* u : living(raise ? actor.side : 1 - actor.side)) {
            // The limit of 0.5 applies to one use, not to the total: two reductions of 50 percent
            // leave a quarter.
            u->mod[stat] *= raise ? 1.0 + percent / 100.0 : std::max(0.5, 1.0 - percent / 100.0);
        }
        push(actor, kStatChange, raise ? kRaiseTarget : kLowerTarget, percent, 0);
    }

    // Heals every wounded ally, the actor included. Intelligence 40, factor 1.5 and maxHp 200 give
    // 60 + 10 = 70, cut to what is missing. If nobody is wounded the turn becomes a plain attack.
    void heal(Unit& actor) {
        bool healed = false;
        for (Unit* ally : living(actor.side)) {
            int missing = ally->maxHp - ally->hp;
            if (missing <= 0) continue;
            double power = actor.value(kModIntelligence) * actor.skillFactor() + ally->maxHp * 0.05;
            int amount = std::min(missing, std::max(1, static_cast<int>(std::round(power))));
            ally->hp += amount;
            push(actor, kHeal, ally->number, amount, ally->hp);
            healed = true;
        }
        if (!healed) plainAttack(actor);
    }

    // Hits each living enemy with its own damage roll, using intelligence and only 40 percent of
    // the defense. It bypasses strike(), so guards do not step in.
    void fire(Unit& actor) {
        for (Unit* enemy : living(1 - actor.side)) {
            int dmg =
                damage(actor.value(kModIntelligence) * actor.skillFactor(), enemy->value(kModDefense) * 0.4);
            int taken = std::min(dmg, enemy->hp);
            enemy->hp -= taken;
            push(actor, kFire, enemy->number, taken, enemy->hp);
        }
    }

    // The chance is drawn first for every actor, whatever its skill type; a failed draw means a
    // plain attack.
    void act(Unit& actor) {
        if (!rng_.chance(actor.chance)) {
            plainAttack(actor);
            return;
        }
        switch (actor.skillType) {
            case 1:
                if (actor.skill[0] == kPowerCode) {
                    if (Unit* target = randomEnemy(actor))
                        strike(actor, *target, kPowerAttack, actor.skillFactor());
                } else {
                    // A guard ends up here, since its skill works only in guardFor(), on the
                    // enemy's turn.
                    plainAttack(actor);
                }
                break;
            case 2:
                speedRun(actor);
                break;
            case 3:
                statChange(actor);
                break;
            case 4:
                heal(actor);
                break;
            case 5:
                fire(actor);
                break;
            default:
                plainAttack(actor);
                break;
        }
    }

    Rng& rng_;
    std::array<int, 2> owners_{};
    std::vector<Unit> units_;
    std::vector<BattleRow> rows_;
    int round_ = 0;
};

}  // namespace

BattleOutcome simulateBattle(const BattleSide& player, const BattleSide& opponent, Rng& rng) {
    return Fight(player, opponent, rng).run();
}

}  // namespace server
