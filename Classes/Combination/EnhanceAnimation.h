#pragma once

class CommonUtil;
class CommonView;

// The result animation of combine, evolve and enhance on the overlay view: the picture rises and settles
// in the middle, then a burst of light, a circle and a white flash; the picture stays at the bottom of the
// overlay afterwards. It pauses the music; the popup's OK resumes it. 5.8 s in all.
void playEnhanceAnimation(CommonView* overlay, const CommonUtil& util);
