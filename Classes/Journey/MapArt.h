#pragma once

#include <functional>
#include <initializer_list>

namespace engine {
class Node;
class Ref;
class Sprite;
}  // namespace engine
class CommonUtil;
class LxButton;

// What the world, mission and field maps draw alike, and the sheets they hold while they stand.
namespace MapArt {

// "c_blur.png" at the view's centre, stretched over the whole window.
engine::Sprite* addBlurCover(engine::Node* view, const CommonUtil& util, int z);
// "c_btn_back2.png" in the view's top-right corner, 480 right of the centre.
LxButton* addBackButton(engine::Ref* target, engine::Node* view, int z, int tag,
                        const std::function<void()>& onTap);

void loadSheets(std::initializer_list<const char*> plists);
// Drops the sheets' frames and then the named atlas textures from the caches.
void unloadSheets(std::initializer_list<const char*> plists, std::initializer_list<const char*> textures);

}  // namespace MapArt
