#pragma once

// Every packet class the server's answers are read into.
#include "Classes/Protocol/ArenaPackets.h"
#include "Classes/Protocol/DragonPacket.h"
#include "Classes/Protocol/EnhancePacket.h"
#include "Classes/Protocol/EventPackets.h"
#include "Classes/Protocol/ListPackets.h"
#include "Classes/Protocol/MissionPackets.h"
#include "Classes/Protocol/NoticePackets.h"
#include "Classes/Protocol/UserPacket.h"
