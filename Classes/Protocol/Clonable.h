#pragma once

#include "engine/base/Ref.h"

// A packet that can hand out a copy of itself; the copy is already autoreleased. Through this interface
// the copy comes back as a Clonable; each packet class's own clone() gives its own type.
class Clonable {
public:
    virtual ~Clonable() = default;
    Clonable* clone() const { return cloneAny(); }

protected:
    virtual Clonable* cloneAny() const = 0;
};

// A packet: the reference-counted shell around its block of fields. create() gives one with every field
// at its default, already autoreleased.
template <class Packet, class Fields>
class PacketOf : public engine::Ref, public Fields {
public:
    static Packet* create() {
        auto* packet = new Packet();
        packet->autorelease();
        return packet;
    }
};

// A packet whose clone() copies its field block into a new, autoreleased packet of the same class.
// Vectors of packets inside the block are copied shallowly: the copy holds the same elements, each
// retained once more.
template <class Packet, class Fields>
class ClonablePacketOf : public PacketOf<Packet, Fields>, public Clonable {
public:
    Packet* clone() const {
        auto* copy = new Packet();
        static_cast<Fields&>(*copy) = static_cast<const Fields&>(*this);
        copy->autorelease();
        return copy;
    }

protected:
    Clonable* cloneAny() const override { return clone(); }
};
