/*
 * Identifies a picture by its leading bytes, reads its size from the PNG or JPEG header and checks
 * it against the limits, all without decoding. A rejected picture comes back as a Header with a
 * reason. decode takes that Header together with the same bytes, passes on its refusal, and
 * otherwise lets SDL_image decode and compares the result with the promised size.
 */
#include "engine/render/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine::PictureFile {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads up to 4 bytes, highest first: 0x01 0x02 gives 258. The caller checks that the bytes are
// there.
unsigned bigEndian(const unsigned char* at, int bytes) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    return value;
}

Header refused(Format format, const std::string& why) {
    Header header;
    header.format = format;
    header.refusal = why;
    return header;
}

// The sides are compared while still unsigned, so a value above the int range is refused before
// the casts below.
Header sized(Format format, unsigned width, unsigned height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0) return refused(format, "an empty picture (" + size + ")");
    if (width > static_cast<unsigned>(kMaxSide) || height > static_cast<unsigned>(kMaxSide))
        return refused(format, size + " is more than " + std::to_string(kMaxSide) + " pixels a side");
    // Widened before multiplying so the product cannot wrap. 8192x2048 is exactly the limit and
    // passes; 8192x2049 is refused.
    if (static_cast<long long>(width) * height > kMaxPixels)
        return refused(format, size + " is more than " + std::to_string(kMaxPixels) + " pixels");
    Header header;
    header.format = format;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return header;
}

// The IHDR chunk comes first in every PNG: its length (13), its name, then width and height.
Header pngHeader(const unsigned char* bytes, size_t size) {
    // 24 bytes cover the signature (8), chunk length (4), chunk name (4), width (4) and height
    // (4).
    if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return refused(Format::kPng, "a PNG without its header chunk");
    return sized(Format::kPng, bigEndian(bytes + 16, 4), bigEndian(bytes + 20, 4));
}

// A start-of-frame marker: baseline, extended, progressive or lossless, any coding.
bool isStartOfFrame(unsigned char marker) {
    // The three values left out lie in the same range but do not start a frame; 0xC4, for one,
    // carries Huffman tables.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// These markers have no length field after them, so the walk must not read one.
bool standsAlone(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Walks the marker segments up to the first frame header, whose height and width the decoder will use.
Header jpegHeader(const unsigned char* bytes, size_t size) {
    size_t at = 2;
    while (at + 1 < size) {
        if (bytes[at] != 0xFF) return refused(Format::kJpeg, "a damaged JPEG header");
        unsigned char marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        if (standsAlone(marker)) continue;
        if (marker == 0xD9 || marker == 0xDA) break;  // image end or data before any frame header
        if (at + 2 > size) break;
        const unsigned length = bigEndian(bytes + at, 2);
        if (length < 2) return refused(Format::kJpeg, "a damaged JPEG header");
        if (isStartOfFrame(marker)) {
            // The segment holds its length (2 bytes), the sample precision (1), then height (2)
            // and width (2), so 7 bytes must be present.
            if (length < 7 || at + 7 > size) break;
            return sized(Format::kJpeg, bigEndian(bytes + at + 5, 2), bigEndian(bytes + at + 3, 2));
        }
        // The length counts its own two bytes, so this lands on the next marker. With a first
        // segment at offset 2 and length 16, at goes from 4 to 20.
        at += length;
    }
    return refused(Format::kJpeg, "a JPEG without a frame header");
}

}  // namespace

Header readHeader(const unsigned char* bytes, size_t size) {
    if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
        return pngHeader(bytes, size);
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return jpegHeader(bytes, size);
    return refused(Format::kNone, size == 0 ? "an empty file" : "neither PNG nor JPEG");
}

SDL_Surface* decode(const std::vector<unsigned char>& bytes, const Header& header, std::string* why) {
    auto fail = [why](const std::string& reason) -> SDL_Surface* {
        if (why) *why = reason;
        return nullptr;
    };
    if (!header.usable()) return fail(header.refusal);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The reader of the format the header showed, never a guess at another one.
    SDL_Surface* surface = header.format == Format::kPng ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!surface) return fail(IMG_GetError());
    // The limits were checked against the header, so a picture of another size is dropped.
    if (surface->w != header.width || surface->h != header.height) {
        SDL_FreeSurface(surface);
        return fail("the decoded size differs from the header");
    }
    // The caller owns the returned surface; after a conversion the source is freed here, whether
    // it worked or not.
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted ? converted : fail(SDL_GetError());
}

}  // namespace engine::PictureFile
