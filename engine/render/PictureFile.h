#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

// The picture files the engine reads: PNG and JPEG. Their size is read from the header before anything is
// decoded, so a file that claims a huge picture (a damaged or hostile download) is refused instead of
// making the decoder ask for gigabytes.
namespace PictureFile {

constexpr int kMaxSide = 8192;
constexpr long long kMaxPixels = 4096LL * 4096LL;  // 64 MB once decoded

enum class Format { kNone, kPng, kJpeg };

struct Header {
    Format format = Format::kNone;
    int width = 0;
    int height = 0;
    std::string refusal;  // empty when the picture may be decoded
    bool usable() const { return refusal.empty(); }
};

// Format and size from the first bytes, with the reason when the file is not a picture we take.
Header readHeader(const unsigned char* bytes, size_t size);
inline Header readHeader(const std::vector<unsigned char>& bytes) {
    return readHeader(bytes.data(), bytes.size());
}

// The picture as RGBA32, decoded by the reader of its format; null (with the reason) when the data is
// damaged or does not match its header.
SDL_Surface* decode(const std::vector<unsigned char>& bytes, const Header& header, std::string* why);

}  // namespace PictureFile

}  // namespace engine
