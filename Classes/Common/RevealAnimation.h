#pragma once

#include "engine/base/Geometry.h"

class CommonUtil;
class CommonView;

// The reveal the summons and the card operations play on a full-screen view: a tall picture rises from
// the bottom and settles (4 s), then a burst: a sound, particles, a light that grows and a white flash,
// after which the burst goes. One timeline; what each screen shows in it is a row of data.
struct RevealArt {
    const char* picture;      // a loose picture, taller than the view
    float settleAbove;        // where it settles: this far above the view's centre
    const char* innerFrame;   // a frame on the picture's centre, or null
    const char* innerFrames;  // the "%d" frames it runs through at the burst, or null
    int innerFrameCount;
    const char* particle;         // particles at the burst
    engine::Vec2 particleOffset;  // from the view's centre
    const char* circle;           // a ring that rises and fades at the burst, or null
    const char* light;            // the light that grows with the flash
    const char* wooshSound;       // or null
    float wooshAfter;             // seconds after the burst
    float flashAfter;             // the light and the white flash begin this long after the burst
    bool keepPicture;             // the picture stays at the bottom of the view afterwards, else it goes
};

extern const RevealArt kSummonReveal;
extern const RevealArt kEnhanceReveal;

// Plays on the view and pauses the music; whoever ends the show resumes it. It lasts 4 s, then
// flashAfter + 1.5 s.
void playReveal(CommonView* view, const CommonUtil& util, const RevealArt& art);
