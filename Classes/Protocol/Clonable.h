#pragma once

// A packet that can hand out a copy of itself; the copy is already autoreleased.
class Clonable {
public:
    virtual ~Clonable() = default;
    virtual Clonable* clone() const = 0;
};

// Copies the field block of a packet into a new, autoreleased packet of the same class.
template <class Packet, class Fields>
Packet* clonePacket(const Packet& source) {
    auto* copy = new Packet();
    static_cast<Fields&>(*copy) = static_cast<const Fields&>(source);
    copy->autorelease();
    return copy;
}

// A new packet with every field at its default, already autoreleased.
template <class Packet>
Packet* createPacket() {
    auto* packet = new Packet();
    packet->autorelease();
    return packet;
}
