#pragma once

#include <string>

namespace assetgen {

// A short tone, different for every name, fading in and out. ".mp3" names get MPEG-1 Layer I audio behind an
// ID3v2 tag (SDL_mixer takes it as music by its extension and as an effect by its content); other names get
// WAV.
std::string toneFile(const std::string& name, double seconds);

}  // namespace assetgen
