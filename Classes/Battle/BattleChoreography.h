#pragma once

#include <array>
#include <functional>
#include <string>

#include "Classes/Battle/ReplayStepper.h"

namespace engine {
class FiniteTimeAction;
}  // namespace engine
class CardSprite;
class CommonUtil;

namespace battle {

// The two rows of cards an action can reach, by side and place (null or a placeholder where no card
// stands).
using CardRows = std::array<std::array<CardSprite*, kPlaces>, 2>;

// Where the cards rest between actions; an action raises the cards it uses above it and puts them back.
constexpr int kRestZ = 5;

// A card or view shaken by a hit: twice (-15, -10), (+30, +20), (-15, -10), 0.03 s each, back where it was.
engine::FiniteTimeAction* shakeAction();

// The text a stat change shows over each card, from the actor's first skill code; empty for any other.
std::string statLabelText(int skill1, bool raise);

// Plays the short scene of one replay step on its cards: the lunge, the effects and numbers, the bars.
// onEnd runs on the last beat, once the cards are back at rest.
void playChoreography(const ReplayStep& step, const CardRows& rows, const CommonUtil& util,
                      const std::function<void()>& onEnd);

}  // namespace battle
