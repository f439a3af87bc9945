#pragma once

// The game's fonts, by the name the asset pack gives them. Scenes take these instead of spelling the
// paths, so a font swap is one line.
namespace fonts {

constexpr const char* kOutline15 = "fonts/ChunkFive_outline_15.fnt";
constexpr const char* kOutline18 = "fonts/ChunkFive_outline_18.fnt";
constexpr const char* kOutline20 = "fonts/ChunkFive_outline_20.fnt";
constexpr const char* kOutline23 = "fonts/ChunkFive_outline_23.fnt";
constexpr const char* kOutline24 = "fonts/ChunkFive_outline_24.fnt";
constexpr const char* kOutline25 = "fonts/ChunkFive_outline_25.fnt";
constexpr const char* kOutline30 = "fonts/ChunkFive_outline_30.fnt";
constexpr const char* kOutline33 = "fonts/ChunkFive_outline_33.fnt";
constexpr const char* kOutline40 = "fonts/ChunkFive_outline_40.fnt";
constexpr const char* kOutline43 = "fonts/ChunkFive_outline_43.fnt";
constexpr const char* kSonsieOutline15 = "fonts/Sonsieone_outline_15.fnt";
constexpr const char* kChunkFive = "fonts/Chunkfive.otf";
constexpr const char* kVerdanaBold = "fonts/Verdana Bold.ttf";
constexpr const char* kDroidSans = "Droid Sans";  // a system font

}  // namespace fonts
