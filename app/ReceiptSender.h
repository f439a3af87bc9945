#pragma once

#include "bridge/desktop/DesktopHost.h"

// Delivers sandbox store receipts to the game server's receipt endpoint.
DesktopHost::ReceiptSender makeReceiptSender();
