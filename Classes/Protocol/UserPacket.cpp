/*
 * Supplies the out-of-line creation and copying of the account packet.
 */
#include "Classes/Protocol/UserPacket.h"

UserPacket* UserPacket::create() {
    return createPacket<UserPacket>();
}
UserPacket* UserPacket::clone() const {
    return clonePacket<UserPacket, UserFields>(*this);
}
