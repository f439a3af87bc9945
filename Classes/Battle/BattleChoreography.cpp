/*
 * Turns one replayed battle action into timed animation on the cards. playChoreography creates a
 * Performance, which picks a Script, turns its Steps into engine actions and runs them as one
 * sequence on the acting card; the last action resets depths and calls onEnd. Effects such as
 * shakes, lights and numbers run as separate actions beside that sequence, so the waits in the
 * tables have to leave them time. The callbacks inside the sequence keep the Performance alive
 * until they are released.
 */
#include "Classes/Battle/BattleChoreography.h"

#include <memory>
#include <span>

#include "Classes/Common/Fonts.h"
#include "Classes/CommonUtil.h"
#include "Classes/DCardSprite.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace battle {

namespace {

constexpr float kLunge = 50;
constexpr float kMove = 0.1f;
constexpr int kEffectZ = 6;
// Above kEffectZ, so the stat name stays in front of the veil on the same card.
constexpr int kStatLabelZ = 7;
constexpr float kHitLabelDy = 75;
constexpr float kLowHitLabelDy = 65;  // the opponent's plain attack and group effects

// What one beat of a choreography does. Waits and moves take their time; every other beat starts an
// effect and goes on at once.
enum class Beat {
    kToward,
    kBack,
    kWait,
    kSpeedWait,  // 0.9 s before the first of a speed run, none otherwise
    kMagicWait,  // 0.8 s when the player casts, 0.9 s when the opponent does
    kHit,
    kSpeedHit,
    kCoverIn,
    kCoverHit,
    kCoverOut,
    kPowerStart,
    kPowerBurst,
    kSpeedFlash,
    kMagicLight,
    kRaiseStart,
    kLowerStart,
    kSkillStart,
    kRaiseSpread,
    kLowerSpread,
    kGroupHeal,
    kGroupFire,
};

// The seconds are read only by kToward, kBack and kWait; other beats ignore them or choose their
// own time.
struct Step {
    Beat beat;
    float seconds = 0;
};

// The whole exchange takes 0.4 s. The 0.2 s after the hit outlasts the target's shake of 0.18 s.
constexpr Step kPlain[] = {{Beat::kToward, kMove}, {Beat::kHit}, {Beat::kWait, 0.2f}, {Beat::kBack, kMove}};
// The two waits before the lunge add up to 0.7 s, exactly what powerStart needs to swell the card
// and shrink it back.
constexpr Step kPower[] = {{Beat::kPowerStart}, {Beat::kWait, 0.4f},    {Beat::kPowerBurst},
                           {Beat::kWait, 0.3f}, {Beat::kToward, kMove}, {Beat::kHit},
                           {Beat::kWait, 0.2f}, {Beat::kBack, kMove}};
// The first attack of a run takes 0.9 + 0.3 = 1.2 s; later ones skip the flash and its wait and
// take 0.3 s.
constexpr Step kSpeed[] = {{Beat::kSpeedFlash}, {Beat::kSpeedWait},  {Beat::kToward, kMove},
                           {Beat::kSpeedHit},   {Beat::kWait, 0.1f}, {Beat::kBack, kMove}};
constexpr Step kRaise[] = {
    {Beat::kRaiseStart}, {Beat::kWait, 0.7f}, {Beat::kRaiseSpread}, {Beat::kWait, 1.4f}};
constexpr Step kLower[] = {
    {Beat::kLowerStart}, {Beat::kWait, 0.7f}, {Beat::kLowerSpread}, {Beat::kWait, 1.4f}};
// The final 0.6 s matches the life of the rising number: 0.5 s moving and 0.1 s fading.
constexpr Step kHeal[] = {{Beat::kSkillStart}, {Beat::kWait, 0.3f}, {Beat::kGroupHeal}, {Beat::kWait, 0.6f}};
constexpr Step kFire[] = {{Beat::kMagicLight}, {Beat::kMagicWait}, {Beat::kGroupFire}, {Beat::kWait, 0.3f}};
// The cover's 0.1 s move runs beside the first wait, so it stands in place before the attacker
// lunges. The last wait likewise covers its way home.
constexpr Step kCovered[] = {{Beat::kCoverIn},  {Beat::kWait, 0.1f}, {Beat::kToward, kMove},
                             {Beat::kCoverHit}, {Beat::kWait, 0.2f}, {Beat::kBack, kMove},
                             {Beat::kCoverOut}, {Beat::kWait, 0.2f}};

// A choreography and how high it lifts its cards while it runs (0 leaves a card where it is).
struct Script {
    // Views the constexpr tables above without copying them.
    std::span<const Step> steps;
    int actorZ, targetZ, coverZ;
};

enum ScriptId {
    kPlainScript,
    kPowerScript,
    kSpeedScript,
    kRaiseScript,
    kLowerScript,
    kHealScript,
    kFireScript,
    kCoveredScript
};
// Indexed by ScriptId, so the rows must keep that enum's order. In the covered row the attacker
// (7) is drawn over the cover (6), and the cover over the target (5).
const Script kScripts[] = {
    {kPlain, 6, 5, 0}, {kPower, 6, 5, 0}, {kSpeed, 6, 5, 0}, {kRaise, 0, 0, 0},
    {kLower, 0, 0, 0}, {kHeal, 0, 0, 0},  {kFire, 6, 0, 0},  {kCovered, 7, 5, 6},
};

struct StatLabel {
    int skill1;
    bool raise;
    const char* text;
};
// The same stat has a different id for raising and lowering, such as 306 and 305 for ATK, and a
// row matches only when both id and direction agree.
constexpr StatLabel kStatLabels[] = {
    {302, true, "SPD"},  {304, true, "DEF"},  {306, true, "ATK"},  {308, true, "INT"},
    {301, false, "SPD"}, {303, false, "DEF"}, {305, false, "ATK"}, {307, false, "INT"},
};

// In the card's own unscaled coordinates, which is what its children are positioned in.
Vec2 centreOf(const Node* card) {
    const Size& size = card->getContentSize();
    return Vec2(size.width / 2, size.height / 2);
}

void addParticle(Node* card, const char* file, const Vec2& at) {
    ParticleSystemQuad* particle = ParticleSystemQuad::create(file);
    if (!particle) return;
    // Nobody keeps a pointer to the particle; it takes itself off the card when it has finished.
    particle->setAutoRemoveOnFinish(true);
    particle->setPosition(at);
    card->addChild(particle, kEffectZ);
}

}  // namespace

// The three moves add up to zero, -15 + 30 - 15 and -10 + 20 - 10, so the node ends where it
// began. Two rounds of 0.09 s take 0.18 s.
FiniteTimeAction* shakeAction() {
    return Repeat::create(
        Sequence::create(MoveBy::create(0.03f, Vec2(-15, -10)), MoveBy::create(0.03f, Vec2(30, 20)),
                         MoveBy::create(0.03f, Vec2(-15, -10))),
        2);
}

namespace {

// The number that rises off a card: "-12" for damage, "+40" for a heal.
void addNumber(CardSprite* card, const std::string& text, float dy) {
    Label* label = Label::createWithBMFont(fonts::kOutline43, text);
    if (!label) return;
    label->setPosition(card->getContentSize().width / 2, card->getContentSize().height / 2 + dy);
    card->addChild(label, kEffectZ);
    label->runAction(
        Sequence::create(MoveBy::create(0.5f, Vec2(0, 30)), FadeOut::create(0.1f), RemoveSelf::create()));
}

// A card hit or healed: its bar moves, it shakes, its number rises.
void strike(CardSprite* card, float percent, const std::string& number, float labelDy) {
    if (!card) return;
    card->setHpData(percent);
    card->runAction(shakeAction());
    addNumber(card, number, labelDy);
}

// The light that flashes over a caster: it fades in and out, turns and grows, then goes.
void addLight(CardSprite* actor, const char* frame, float grownScale, float fadeOut) {
    Sprite* light = Sprite::createWithSpriteFrameName(frame);
    if (!light) return;
    light->setPosition(centreOf(actor));
    light->setScale(0.4f);
    light->setOpacity(0);
    actor->addChild(light, kEffectZ);
    // Three actions run side by side on the light. This one lasts 0.8 s with a fade-out of 0.2 and
    // 0.9 s with 0.3, the same as the magic wait for each side.
    light->runAction(
        Sequence::create(FadeIn::create(0.2f), DelayTime::create(0.4f), FadeOut::create(fadeOut)));
    // The removal at 0.9 s cuts the turn short: 0.4 s of it is seen, about 24 of the 60 degrees.
    light->runAction(Sequence::create(DelayTime::create(0.5f), RotateBy::create(1.0f, 60)));
    light->runAction(
        Sequence::create(ScaleTo::create(0.5f, grownScale), DelayTime::create(0.4f), RemoveSelf::create()));
}

// The veil and the stat name shown on every card a stat change reaches.
void addStatChange(CardSprite* card, const std::string& text, bool raise) {
    const Vec2 centre = centreOf(card);
    addParticle(card, raise ? "up_buff.plist" : "down_buff.plist", Vec2(centre.x, 0));
    if (Label* label = Label::createWithBMFont(fonts::kOutline43, text)) {
        label->setPosition(centre.x, centre.y - 5);
        label->setOpacity(0);
        card->addChild(label, kStatLabelZ);
        // The 0.7 s delay lets the particles play first. Label and veil share the same timing, 1.7
        // s in all, and both remove themselves.
        label->runAction(Sequence::create(DelayTime::create(0.7f), FadeIn::create(0.3f),
                                          MoveBy::create(0.5f, Vec2(0, raise ? 30 : -30)),
                                          FadeOut::create(0.2f), RemoveSelf::create()));
    }
    if (Sprite* veil = Sprite::createWithSpriteFrameName(raise ? "up_stats.png" : "down_stats.png")) {
        veil->setPosition(centre);
        veil->setOpacity(0);
        card->addChild(veil, kEffectZ);
        veil->runAction(Sequence::create(DelayTime::create(0.7f), FadeIn::create(0.3f),
                                         DelayTime::create(0.5f), FadeOut::create(0.2f),
                                         RemoveSelf::create()));
    }
}

// A place may hold a card sprite without a dragon; an id of 0 marks it as empty, and it takes no
// part in any effect.
bool isReal(const CardSprite* card) {
    return card && card->getPacket() && card->getPacket()->dragon_id != 0;
}

// One action on its cards, with everything its beats need.
class Performance : public std::enable_shared_from_this<Performance> {
public:
    // step.action is dereferenced here, so it must be set; playChoreography checks that before
    // constructing.
    Performance(const ReplayStep& step, const CardRows& rows, const CommonUtil& util)
        : _action(*step.action), _speedRun(step.speedRun), _group(step.group), _rows(rows), _util(util) {
        // The lookups read _rows, which the initialiser list has already filled. Any of the three
        // can come back null, and the effects on target and cover check for it.
        _actor = card(_action.actorSide, _action.actor);
        _target = _action.target >= 0 ? card(_action.targetSide, _action.target) : nullptr;
        _cover = _action.covered ? card(_action.targetSide, _action.cover) : nullptr;
        _playerActs = _action.actorSide == Side::kPlayer;
    }

    void play(const std::function<void()>& onEnd) {
        // Without an actor there is no card to run the sequence on, so the replay is moved on at
        // once.
        if (!_actor) {
            if (onEnd) onEnd();
            return;
        }
        const Script& script = scriptFor();
        lift(_actor, script.actorZ);
        lift(_target, script.targetZ);
        lift(_cover, script.coverZ);
        // All beats are built before the first one runs. Durations are fixed at this point, while
        // effect callbacks read the members only when their turn comes.
        Vector<FiniteTimeAction*> beats;
        for (const Step& step : script.steps)
            if (FiniteTimeAction* beat = beatFor(step)) beats.pushBack(beat);
        // An uncovered heal leaves its cards at the depth they had. Every other script ends with
        // its cards at kRestZ, including the stat changes, which lift none.
        const bool keepsDepth = _action.kind == ActionKind::kHeal && !_action.covered;
        CardSprite* cards[] = {_actor, _target, _cover};
        // Captures the card pointers by value rather than the Performance. onEnd comes last, so
        // the next action starts with the depths already reset.
        beats.pushBack(CallFunc::create([cards, keepsDepth, onEnd] {
            if (!keepsDepth)
                for (CardSprite* card : cards)
                    if (card) card->setLocalZOrder(kRestZ);
            if (onEnd) onEnd();
        }));
        _actor->runAction(Sequence::create(beats));
    }

private:
    // Turns side and place into a card, giving null for a place out of range or empty, so callers
    // need a single check.
    CardSprite* card(Side side, int place) const {
        if (place < 0 || place >= kPlaces) return nullptr;
        CardSprite* card = _rows[static_cast<size_t>(side)][static_cast<size_t>(place)];
        return isReal(card) ? card : nullptr;
    }

    // A covered hit plays the cover's scene whatever the kind.
    const Script& scriptFor() const {
        // Indexed by the numeric value of ActionKind, so the entries must follow that enum's
        // order. Lowering a stat has no kind of its own and is sorted out before the lookup.
        static constexpr ScriptId kByKind[] = {kPlainScript, kPowerScript, kSpeedScript,
                                               kRaiseScript, kHealScript,  kFireScript};
        if (_action.covered) return kScripts[kCoveredScript];
        if (_action.kind == ActionKind::kStatChange && !_action.raise) return kScripts[kLowerScript];
        return kScripts[kByKind[static_cast<int>(_action.kind)]];
    }

    static void lift(CardSprite* card, int z) {
        if (card && z > 0) card->setLocalZOrder(z);
    }

    // The player's cards lunge up and the opponent's down. kBack uses the exact negative, so the
    // actor ends where it started.
    Vec2 toward() const { return Vec2(0, _playerActs ? kLunge : -kLunge); }

    FiniteTimeAction* call(std::function<void()> effect) const { return CallFunc::create(std::move(effect)); }

    // Returns null for a beat that does not apply, and play leaves it out of the sequence.
    FiniteTimeAction* beatFor(const Step& step) {
        // Each callback holds this shared pointer, since nothing else owns the object once
        // playChoreography has returned. It works only for objects made by make_shared.
        auto self = shared_from_this();
        switch (step.beat) {
            case Beat::kToward:
                return MoveBy::create(step.seconds, toward());
            case Beat::kBack:
                return MoveBy::create(step.seconds, -toward());
            case Beat::kWait:
                return DelayTime::create(step.seconds);
            case Beat::kSpeedWait:
                // Only the first attack of a run has the light flash, and this wait lasts as long
                // as that light stays on the card.
                return _speedRun == 1 ? DelayTime::create(0.9f) : nullptr;
            case Beat::kMagicWait:
                return DelayTime::create(_playerActs ? 0.8f : 0.9f);
            case Beat::kHit:
                return call([self] { self->hit(self->_target, "sound/attack.mp3", self->plainLabelDy()); });
            case Beat::kSpeedHit:
                return call([self] { self->speedHit(); });
            case Beat::kCoverIn:
                return call([self] { self->coverIn(); });
            case Beat::kCoverHit:
                return call([self] { self->coverHit(); });
            case Beat::kCoverOut:
                return call([self] { self->coverOut(); });
            case Beat::kPowerStart:
                return call([self] { self->powerStart(); });
            case Beat::kPowerBurst:
                return call([self] { addParticle(self->_actor, "power.plist", centreOf(self->_actor)); });
            case Beat::kSpeedFlash:
                return _speedRun == 1 ? call([self] { self->speedFlash(); }) : nullptr;
            case Beat::kMagicLight:
                return call([self] { self->magicLight(); });
            case Beat::kRaiseStart:
            case Beat::kLowerStart:
                return call([self, raise = step.beat == Beat::kRaiseStart] { self->statStart(raise); });
            case Beat::kSkillStart:
                return call([self] {
                    self->_util.playEffect("sound/use_magic.mp3");
                    addParticle(self->_actor, "using_skill.plist", centreOf(self->_actor));
                });
            case Beat::kRaiseSpread:
            case Beat::kLowerSpread:
                return call([self, raise = step.beat == Beat::kRaiseSpread] { self->statSpread(raise); });
            case Beat::kGroupHeal:
                return call([self] { self->group(true); });
            case Beat::kGroupFire:
                return call([self] { self->group(false); });
        }
        return nullptr;
    }

    float plainLabelDy() const {
        // Only the opponent's plain attack uses the lower label; its power attack, for example,
        // still uses 75.
        return _action.kind == ActionKind::kPlain && !_playerActs ? kLowHitLabelDy : kHitLabelDy;
    }

    void hit(CardSprite* card, const char* sound, float labelDy, int amount, float percent) {
        // A missing card also skips the sound, so an attack without a target is silent.
        if (!card) return;
        strike(card, percent, stringf("-%d", amount), labelDy);
        _util.playEffect(sound);
        addParticle(card, "attack.plist", centreOf(card));
    }
    void hit(CardSprite* card, const char* sound, float labelDy) {
        hit(card, sound, labelDy, _action.amount, _action.percent);
    }

    void speedHit() {
        hit(_target, "sound/speed_attack.mp3", kHitLabelDy);
        if (_target) addParticle(_target, "attack2.plist", centreOf(_target));
    }

    void coverIn() {
        if (!_cover || !_target) return;
        // Remembered before the move starts, because coverOut has to bring the card back to this
        // spot.
        _coverHome = _cover->getPosition();
        _cover->runAction(MoveTo::create(kMove, _target->getPosition()));
    }
    void coverHit() {
        // The cover takes its own amount and percentage from the action, not those meant for the
        // target.
        hit(_cover, "sound/attack.mp3", kHitLabelDy, _action.coverAmount, _action.coverPercent);
    }
    void coverOut() {
        if (_cover) _cover->runAction(MoveTo::create(kMove, _coverHome));
    }

    void powerStart() {
        _util.playEffect("sound/use_power.mp3");
        // The scale is read first and restored at the end, so a card that is not at scale 1 keeps
        // its size.
        const float scale = _actor->getScale();
        _actor->runAction(Sequence::create(ScaleTo::create(0.1f, scale * 1.3f), DelayTime::create(0.5f),
                                           ScaleTo::create(0.1f, scale)));
        addParticle(_actor, "use_power.plist", centreOf(_actor));
    }

    void speedFlash() {
        _util.playEffect("sound/use_magic.mp3");
        addLight(_actor, "speed_light.png", 1.5f, 0.2f);
    }
    void magicLight() {
        _util.playEffect("sound/use_magic.mp3");
        addLight(_actor, "magic_light.png", 1.0f, _playerActs ? 0.2f : 0.3f);
    }

    void statStart(bool raise) {
        _util.playEffect("sound/use_magic.mp3");
        addParticle(_actor, raise ? "up_buff.plist" : "down_buff.plist", Vec2(centreOf(_actor).x, 0));
    }

    void statSpread(bool raise) {
        _util.playEffect(raise ? "sound/up_buff.mp3" : "sound/down_buff.mp3");
        // A raise reaches the actor's own side and a lowering the other side, on every place that
        // holds a real card.
        const Side reached = raise ? _action.actorSide : otherSide(_action.actorSide);
        // The stat comes from the actor's first skill: skill1 305 with a lowering gives \"ATK\" on
        // the opposing cards.
        const std::string text = statLabelText(_actor->getPacket()->skill1, raise);
        for (int place = 0; place < kPlaces; ++place) {
            CardSprite* each = card(reached, place);
            if (!each) continue;
            addStatChange(each, text, raise);
            if (raise && reached == Side::kPlayer) _util.playEffect("sound/use_magic.mp3");
        }
    }

    // Every row of the collected group at once: heals on the caster's side, fire on the other.
    void group(bool heal) {
        _util.playEffect(heal ? "sound/use_heal.mp3" : "sound/fire.mp3");
        const float labelDy = _playerActs ? kHitLabelDy : kLowHitLabelDy;
        // The sound has played once for the whole group; each row then brings its own card, amount
        // and percentage, and rows without a real card are skipped.
        for (const BattleAction& row : _group) {
            CardSprite* each = card(row.targetSide, row.target);
            if (!each) continue;
            strike(each, row.percent, stringf(heal ? "+%d" : "-%d", row.amount), labelDy);
            addParticle(each, heal ? "heal.plist" : "attack.plist", centreOf(each));
        }
    }

    // The action, group and rows are copies, so the running callbacks do not depend on the
    // ReplayStep the caller passed in. The cards themselves are plain pointers and must outlive
    // the sequence.
    BattleAction _action;
    int _speedRun = 0;
    std::vector<BattleAction> _group;
    CardRows _rows;
    CommonUtil _util;
    CardSprite* _actor = nullptr;
    CardSprite* _target = nullptr;
    CardSprite* _cover = nullptr;
    bool _playerActs = true;
    // Set by coverIn and read by coverOut, so those two beats must stay in that order.
    Vec2 _coverHome;
};

}  // namespace

std::string statLabelText(int skill1, bool raise) {
    for (const StatLabel& row : kStatLabels)
        if (row.skill1 == skill1 && row.raise == raise) return row.text;
    // Reached when no row has this id in this direction, as with 306 and a lowering.
    return "";
}

void playChoreography(const ReplayStep& step, const CardRows& rows, const CommonUtil& util,
                      const std::function<void()>& onEnd) {
    // Steps that are not played, or carry no action, still report their end so that the caller's
    // chain goes on.
    if (step.type != ReplayStep::Type::kPlay || !step.action) {
        if (onEnd) onEnd();
        return;
    }
    // The local pointer is gone after this line; from here on the callbacks in the running
    // sequence own the object.
    std::make_shared<Performance>(step, rows, util)->play(onEnd);
}

}  // namespace battle
