/*
 * Defines the data of in-game events, promotions and cross-promoted games. The field structs hold
 * the values and their defaults, and the packet classes wrap them with creation and cloning.
 */
#pragma once

#include <string>
#include <vector>

#include "Classes/Protocol/Clonable.h"
#include "engine/base/Geometry.h"

struct EventFields {
    std::string picture;
    // Read from its own array, as are button_position and button_name, and unusable entries are
    // dropped, so equal indexes correspond only when nothing was dropped.
    std::vector<std::string> product_id;
    int id = 0;
    std::string event_type;
    int event_count = 0;
    std::vector<engine::Vec2> button_position;
    std::vector<std::string> button_name;
    int open_probability = 0;  // percent

    bool operator==(const EventFields&) const = default;
};

class EventPacket : public ClonablePacketOf<EventPacket, EventFields> {};

struct PromotionFields {
    std::string picture;
    int open_probability = 0;  // percent
    std::string url;
    std::string promotion_game_id;

    bool operator==(const PromotionFields&) const = default;
};

class PromotionPacket : public ClonablePacketOf<PromotionPacket, PromotionFields> {};

struct GameDataFields {
    std::string game_title;
    std::string icon_url;
    std::string download_url;
    std::string reward_description;
    std::string game_id;
    std::string url_scheme;
    bool isInstalled = false;

    bool operator==(const GameDataFields&) const = default;
};

// One cross-promoted game.
class GameData : public ClonablePacketOf<GameData, GameDataFields> {};
