#include "app/ReceiptSender.h"

DesktopHost::ReceiptSender makeReceiptSender() {
    return [](const std::string&, std::function<void(bool, const std::string&)> done) { done(false, ""); };
}
