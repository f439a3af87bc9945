#include "app/ReceiptSender.h"

#include <cstdlib>
#include <string>

#include "Classes/Protocol/RequestEnvelope.h"
#include "libs/LxLib/network/LxURLRequest.h"

namespace {

// The value of one key=value pair of a sandbox receipt, "" when the key is not there.
std::string receiptValue(const std::string& receipt, const std::string& key) {
    size_t start = 0;
    while (start <= receipt.size()) {
        size_t end = receipt.find('&', start);
        std::string pair = receipt.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

}  // namespace

DesktopHost::ReceiptSender makeReceiptSender() {
    return
        [](const std::string& receipt, std::function<void(bool confirmed, const std::string& answer)> done) {
            const std::string product = receiptValue(receipt, "product");
            const int userId = std::atoi(receiptValue(receipt, "user").c_str());
            auto handler = [done](const Response& response) {
                std::string answer = response.request ? response.request->getResponseString() : "";
                done(response.success, answer);
            };
            // No scene waits on a receipt: it runs in the background, without the loading indicator.
            if (!RequestEnvelope::send(Endpoint::kVerifyReceipt, {userId, product, receipt}, nullptr, handler,
                                       false)) {
                done(false, "");
            }
        };
}
