#pragma once

#include <vector>

#include "libs/GameData/Catalogue.h"

namespace assetgen {

struct Manifest;

// The picture base of a kind: kinds whose ids differ only in the last digit share one picture.
inline int pictureBase(int dragonId) {
    return dragonId / 10 * 10;
}

// Adds "<base><suffix>" frames for every picture base to the sheets of each "cards" line, bases in ascending
// order dealt round-robin over the line's sheets, each drawn as the creature of its family, in the colour and
// with the name of the family's lowest id; the suffixes after the first of a line are the evolved form.
void addCardFrames(Manifest& manifest, const std::vector<gamedata::CardKind>& kinds);

}  // namespace assetgen
