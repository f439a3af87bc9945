#pragma once

namespace assetgen {

class Canvas;
struct PanelBand;
struct Picture;

// What a real pack prints on some panels around the values its scene places: the names of a card's
// stats beside their numbers, the rows and switch tracks of the settings, a title the scene leaves to
// the picture. Panels without prints are left as they are.
void printPanelParts(Canvas& canvas, const Picture& picture, const PanelBand& band);

}  // namespace assetgen
