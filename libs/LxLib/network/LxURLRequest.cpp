/*
 * Reads a response body as text, ending at its first zero byte.
 */
#include "libs/LxLib/network/LxURLRequest.h"

#include <cstring>

LxURLRequest::LxURLRequest() = default;

LxURLRequest::~LxURLRequest() = default;

std::string LxURLRequest::getResponseString() const {
    if (responseData.empty()) {
        return {};
    }
    const char* begin = responseData.data();
    // The search is bounded by the body's size, so a body without a zero is used whole.
    const void* zero = std::memchr(begin, '\0', responseData.size());
    const size_t length = zero != nullptr ? static_cast<const char*>(zero) - begin : responseData.size();
    return std::string(begin, length);
}
