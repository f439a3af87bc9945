/*
 * Holds one row of the enhance table; members start at zero or empty, which is what a key absent
 * from the answer leaves.
 */
#pragma once

#include <string>

#include "Classes/Protocol/Clonable.h"

struct EnhanceFields {
    int id = 0;
    int rank = 0;
    int enhance_count = 0;
    int enhance_item_count = 0;
    double enhance_probability = 0.0;
    double enhance_scale = 0.0;
    std::string enhance_description;

    bool operator==(const EnhanceFields&) const = default;
};

// One row of the enhance table.
class EnhancePacket : public ClonablePacketOf<EnhancePacket, EnhanceFields> {};
