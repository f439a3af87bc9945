#include "tools/assetgen/ToneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/assetgen/Painter.h"

namespace assetgen {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kFrameSamples = 384;  // one Layer I frame: 12 samples in each of 32 subbands
constexpr int kFrameBytes = 32;     // 32 kbit/s at 48 kHz, no padding

class BitWriter {
public:
    explicit BitWriter(std::string& out, size_t bytes) : _out(out), _start(out.size()) {
        out.append(bytes, '\0');
    }
    void put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i, ++_bit) {
            if ((value >> i) & 1u) _out[_start + _bit / 8] |= static_cast<char>(0x80 >> (_bit % 8));
        }
    }

private:
    std::string& _out;
    size_t _start;
    size_t _bit = 0;
};

// Loudness over the frames: a quick rise and a longer fall, so the tone does not click.
double envelope(int frame, int frames) {
    double rise = std::min(1.0, (frame + 1) / 3.0);
    double fall = std::min(1.0, (frames - frame) / 6.0);
    return std::min(rise, fall);
}

// A mono frame that carries a square-ish wave in one subband: the decoder turns it into a tone at the band's
// centre frequency ((2 * band + 1) * 375 Hz).
void appendLayerOneFrame(std::string& out, int band, int scaleIndex) {
    BitWriter bits(out, kFrameBytes);
    bits.put(0xFFF, 12);  // sync
    bits.put(1, 1);       // MPEG-1
    bits.put(3, 2);       // Layer I
    bits.put(1, 1);       // no CRC
    bits.put(1, 4);       // 32 kbit/s
    bits.put(1, 2);       // 48 kHz
    bits.put(0, 2);       // no padding, private bit
    bits.put(3, 2);       // single channel
    bits.put(0, 6);       // mode extension, copyright, original, emphasis
    for (int sb = 0; sb < 32; ++sb) bits.put(sb == band ? 3 : 0, 4);  // 4 bits for the tone's band only
    bits.put(static_cast<unsigned>(scaleIndex), 6);
    for (int s = 0; s < 12; ++s) bits.put(s % 4 < 2 ? 11 : 3, 4);  // +0.53, +0.53, -0.53, -0.53 ...
}

void appendId3Tag(std::string& out, const std::string& title) {
    std::string frame = std::string("\x03", 1) + title;  // UTF-8 text
    size_t frameSize = frame.size();
    size_t tagSize = 10 + frameSize;
    out += "ID3";
    out += std::string("\x04\x00\x00", 3);
    for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((tagSize >> shift) & 0x7F);
    out += "TIT2";
    for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((frameSize >> shift) & 0x7F);
    out += std::string("\x00\x00", 2);
    out += frame;
}

void appendLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string waveFile(double seconds, double frequency) {
    int samples = static_cast<int>(seconds * 22050);
    std::string out = "RIFF";
    appendLittle(out, 36 + samples * 2, 4);
    out += "WAVEfmt ";
    appendLittle(out, 16, 4);
    appendLittle(out, 1, 2);      // PCM
    appendLittle(out, 1, 2);      // mono
    appendLittle(out, 22050, 4);  // rate
    appendLittle(out, 44100, 4);  // bytes per second
    appendLittle(out, 2, 2);
    appendLittle(out, 16, 2);
    out += "data";
    appendLittle(out, samples * 2, 4);
    for (int i = 0; i < samples; ++i) {
        double fade = std::min({1.0, i / 400.0, (samples - i) / 2000.0});
        double value = std::sin(2 * M_PI * frequency * i / 22050.0) * 9000 * fade;
        appendLittle(out, static_cast<uint32_t>(static_cast<int16_t>(std::lround(value))), 2);
    }
    return out;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string toneFile(const std::string& name, double seconds) {
    int band = static_cast<int>(colourForName(name) % 4);
    if (!endsWith(name, ".mp3")) return waveFile(seconds, (2 * band + 1) * 375.0);
    std::string out;
    appendId3Tag(out, name);
    int frames = std::max(1, static_cast<int>(std::lround(seconds * kSampleRate / kFrameSamples)));
    for (int frame = 0; frame < frames; ++frame) {
        // Each scale index step is 2^(-1/3): 6 is half scale; quieter frames take larger indices.
        double level = envelope(frame, frames);
        int scaleIndex = 6 + static_cast<int>(std::lround(-3.0 * std::log2(std::max(level, 1.0 / 64))));
        appendLayerOneFrame(out, band, std::min(scaleIndex, 62));
    }
    return out;
}

}  // namespace assetgen
