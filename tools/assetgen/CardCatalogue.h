#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Manifest;

// What the pack needs of one card kind of data/cards.json.
struct CardKind {
    int dragonId = 0;
    std::string name;
    std::string colour;  // "#rrggbb" or empty
    int skillType = 0;
    int startRank = 0;
};

// Reads the kinds in file order. Every object with a "dragon_id" is a kind; its "name", "color", "skill_type"
// and "start_rank" are taken when present. False with a message on malformed JSON or a kind without an id.
bool parseCardCatalogue(const std::string& json, std::vector<CardKind>& kinds, std::string& error);

// The picture base of a kind: kinds whose ids differ only in the last digit share one picture.
inline int pictureBase(int dragonId) {
    return dragonId / 10 * 10;
}

// Adds "<base><suffix>" frames for every picture base to the sheets of each "cards" line, bases in ascending
// order dealt round-robin over the line's sheets, each drawn in the colour and with the name of the family's
// lowest id.
void addCardFrames(Manifest& manifest, const std::vector<CardKind>& kinds);

}  // namespace assetgen
