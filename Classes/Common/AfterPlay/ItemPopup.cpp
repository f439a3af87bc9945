/*
 * Builds the popup for one received reward: picture, name and description on the frame, and below
 * them a strip with a bag, the count before, an arrow and the count after. The texts arrive
 * finished in the entry, while the strip's x places come from the table row the entry points to.
 * The view is opened first because the other pieces hang on its frame.
 */
#include "Classes/Common/AfterPlay/ItemPopup.h"

#include <algorithm>

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/AfterPlay/RewardTable.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Centres the text on the holder, 5 below its middle.
Label* writeOn(Sprite* holder, const char* font, const std::string& text) {
    if (!holder) return nullptr;
    const Size& size = holder->getContentSize();
    return PopupArt::addLabel(holder, font, text, Vec2(size.width / 2, size.height / 2 - 5));
}

constexpr float kCountGap = 3;  // between a count and its neighbours

// The widest text centred at x that stays between left and right.
float centredRoom(float x, float left, float right) {
    // The text grows equally to both sides, so the nearer neighbour sets the limit. With x 190
    // between 160 and 210 the smaller side is 20, and 2 * 20 less two gaps of 3 leaves 34.
    return 2 * std::min(x - left, right - x) - 2 * kCountGap;
}

void addCounts(Sprite* frame, const RewardEntry& entry) {
    Sprite* bottom =
        PopupArt::addHolder(frame, "popup_item_bottom.png", Vec2(frame->getContentSize().width / 2, 89));
    // An entry without a row has no places for the counts, so its strip stays an empty plate.
    if (!bottom || !entry.row) return;
    const RewardRow& row = *entry.row;
    const float middle = bottom->getContentSize().height / 2;
    // The coins row holds -1 here and gets the strip's middle; the item rows give 230.
    const float arrowX = row.arrowX < 0 ? bottom->getContentSize().width / 2 : row.arrowX;
    Sprite* bag = PopupArt::addHolder(bottom, "popup_bag.png", Vec2(row.bagX, middle));
    Label* before =
        PopupArt::addLabel(bottom, fonts::kOutline23, entry.before, Vec2(row.beforeX, middle - 5));
    Sprite* arrow = PopupArt::addHolder(bottom, "popup_arrow.png", Vec2(arrowX, middle));
    Label* after = PopupArt::addLabel(bottom, fonts::kOutline23, entry.after, Vec2(row.afterX, middle - 5));
    // A long count is drawn smaller rather than over the bag, the arrow or the plate's edge.
    const float bagRight = bag ? bag->getBoundingBox().getMaxX() : 0;
    // A missing arrow picture counts as a point at arrowX, so the counts still keep clear of each
    // other.
    const float arrowLeft = arrow ? arrow->getBoundingBox().getMinX() : arrowX;
    const float arrowRight = arrow ? arrow->getBoundingBox().getMaxX() : arrowX;
    fitLabelWidth(before, centredRoom(row.beforeX, bagRight, arrowLeft));
    fitLabelWidth(after, centredRoom(row.afterX, arrowRight, bottom->getContentSize().width));
}

}  // namespace

namespace ItemPopup {

LobbyPopupView* show(CommonLayer* layer, const RewardEntry& entry, const std::function<void()>& onOk) {
    LobbyPopupView* view = PopupArt::open(layer, "popup_2.png", 1);
    if (!view) return nullptr;
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    PopupArt::addTitle(frame, kTitle);
    PopupArt::addHolder(frame, "popup_item_image_bg.png", Vec2(91, 173), entry.picture);
    writeOn(PopupArt::addHolder(frame, "popup_item_title.png", Vec2(size.width / 2, 255)), fonts::kOutline25,
            entry.name);
    Sprite* explanation = PopupArt::addHolder(frame, "popup_item_explanation.png", Vec2(297, 173));
    // writeOn gives null for a null holder, so explanation is valid inside this block.
    if (Label* text = writeOn(explanation, fonts::kOutline23, entry.description)) {
        text->setMaxLineWidth(explanation->getContentSize().width);
        text->setAlignment(TextHAlignment::CENTER);
    }
    addCounts(frame, entry);
    PopupArt::addCloseButton(layer, view, frame, "popup_btn.png", Vec2(size.width / 2, 40), fonts::kOutline30,
                             texts::kOk, onOk);
    return view;
}

}  // namespace ItemPopup
