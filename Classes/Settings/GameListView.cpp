/*
 * Shows a modal list of games and lets the player start or install each one. The factory builds
 * the frame and close button, hands the view to the layer, and only then sends the request; the
 * scroll view is created when a successful answer arrives, with one bar per entry. Icons are read
 * from the shared icon cache or downloaded into it, independently of the rows' texts and buttons.
 * Callbacks that can arrive after the popup was closed hold a reference to the node they touch.
 */
#include "Classes/Settings/GameListView.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonLayer.h"
#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Settings/SharedDownloads.h"
#include "Classes/Settings/ViewParts.h"
#include "bridge/VrkLibController.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "libs/LxLib/network/LxURLRequest.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;
using viewparts::place;

namespace {

const char* const kTitleFont = fonts::kChunkFive;
constexpr int kIconTimeout = 30;
const Vec2 kButtonPosition(807.5f, 65.5f);

// The anchor is the middle of the left edge, so titles of different lengths all start at the same
// x. A null result is passed on, because place() skips a null child and the rest of the bar is
// still built.
Label* rowText(const std::string& text, float size, const Color3B& colour) {
    Label* label = Label::createWithTTF(text, kTitleFont, size);
    if (!label) return nullptr;
    label->setTextColor(Color4B(colour.r, colour.g, colour.b, 255));
    label->setAnchorPoint(Vec2(0, 0.5f));
    return label;
}

bool showPicture(Sprite* icon, const std::string& path) {
    return icon && icon->setTexture(path);
}

}  // namespace

GameListView* GameListView::show(CommonLayer* layer) {
    if (!layer) return nullptr;
    auto* view = new GameListView();
    // initGameList runs first, as the argument; when it fails showOver has already disposed of the
    // view, so the pointer must not be used afterwards. The request waits until the view is on the
    // layer, since requestGameList takes a counted reference to it.
    if (!viewparts::showOver(layer, view, view->initGameList(layer))) return nullptr;
    view->requestGameList();
    return view;
}

bool GameListView::initGameList(CommonLayer* layer) {
    if (!CommonView::init()) return false;
    _layer = layer;
    _background = Sprite::create("gamelist_bg.png");
    if (!addVeiledFrame(this, _background)) return false;
    _closeButton = LxButton::create(
        this, "btn_gamelist_close.png", [this](LxButton*) { removeFromParentAndCleanup(true); },
        kButtonTypeTint);
    // The close button is optional to the build, but topRightCorner dereferences its arguments, so
    // the null check has to come before that call.
    if (_closeButton)
        place(_background, _closeButton, 2, viewparts::topRightCorner(_background, _closeButton));
    return true;
}

void GameListView::requestGameList() {
    _layer->startLoading();
    // The reference lets the answer run on a live view even when the player has closed the popup
    // in the meantime.
    RefPtr<GameListView> self(this);
    LxURLRequest* sent = RequestEnvelope::send(
        Endpoint::kGetGameList,
        {VrkLibController::getDeviceID(), Config::shared().promotionId, VrkLibController::getPlatform(),
         VrkLibController::getDeviceLanguage()},
        _layer, [self](const Response& response) { self->onResponseGameList(response); }, false);
    // A null request is taken as nothing sent, so the loading state begun above is ended here
    // instead of in onResponseGameList.
    if (!sent) _layer->endLoading();
}

void GameListView::onResponseGameList(const Response& response) {
    // Ending the loading state comes before every early return, so a failed answer releases the
    // layer too. The _list check below keeps a repeated call of requestGameList from building a
    // second list over the first.
    _layer->endLoading();
    // Without a list the popup stays empty; there is nothing to tell the player.
    if (!response.success || _list) return;
    _list = LxScrollView::create(_layer->getCommonUtil().scale, Size(920, 515));
    if (!_list) return;
    _list->setScrollEase(true);
    place(_background, _list, 1, Vec2(475, 290));
    if (auto* games = response.packet<GameList>("GAME_LIST")) {
        for (GameData* game : games->list) {
            if (game) addRow(*game);
        }
    }
}

// Builds the bar completely and adds it to the list last. Parts that could not be created are
// skipped one by one; only a missing bar picture drops the whole row.
void GameListView::addRow(const GameData& game) {
    Sprite* bar = Sprite::create("gamelist_bar.png");
    if (!bar) return;
    addIcon(bar, game.icon_url);
    place(bar, rowText(game.game_title, 36, Color3B(50, 50, 50)), 1, Vec2(140, 93));
    place(bar, rowText(rewardText(game.reward_description), 24, Color3B(90, 90, 90)), 1, Vec2(140, 46));

    LxButton* button = nullptr;
    if (game.isInstalled) {
        // The strings are copied into the callback because a press comes long after this call,
        // when the reference to the game may no longer be valid. The view is not captured, as
        // playGame is static.
        auto play = [schemes = game.url_scheme, url = game.download_url](LxButton*) {
            playGame(schemes, url);
        };
        button = LxButton::create(this, "btn_play_game.png", play, kButtonTypeScale);
    } else {
        // The button lives inside the view, so the view is there whenever it fires.
        auto install = [this, id = game.game_id, url = game.download_url](LxButton*) {
            installGame(id, url);
        };
        button = LxButton::create(this, "btn_install.png", install, kButtonTypeScale);
    }
    if (button) {
        button->setScrollView(_list);
        place(bar, button, 1, kButtonPosition);
    }
    _list->addChildNode(bar);
}

// The sprite is placed before its picture is known, so a slow or failed download leaves an empty
// spot and the rest of the row is unaffected.
void GameListView::addIcon(Sprite* bar, const std::string& iconUrl) {
    Sprite* icon = Sprite::create();
    if (!icon) return;
    place(bar, icon, 1, Vec2(67, 65.5f));
    if (iconUrl.empty()) return;
    const std::string path = SharedDownloads::cachePath(SharedDownloads::kIconFolder, iconUrl);
    // A URL whose last part names no file cannot be cached; its icon stays empty.
    if (path.empty()) return;
    // isCached also refuses a file without content, so such a file leads to a new download instead
    // of being shown.
    if (SharedDownloads::isCached(SharedDownloads::kIconFolder, iconUrl)) {
        showPicture(icon, path);
        return;
    }
    // The sprite is kept alive until the download ends; if the popup is gone by then, the file is
    // still stored for the next opening and the texture goes to a detached sprite.
    RefPtr<Sprite> node(icon);
    auto arrived = [node, iconUrl, path](LxURLRequest* request) {
        // The picture is read from path, which matches the place storeAnswer writes to because
        // both come from cachePath with the same folder and URL. Changing one without the other
        // would leave the icon empty.
        if (SharedDownloads::storeAnswer(SharedDownloads::kIconFolder, iconUrl, *request))
            showPicture(node, path);
    };
    LxHttpClient::getInstance()->startAsyncLoad(arrived, iconUrl, "", _layer, kIconTimeout);
}

// A text such as "abc,,def" gives "abc" and "def"; an empty text gives an empty vector, which
// sends playGame straight to the download page.
std::vector<std::string> GameListView::urlSchemes(const std::string& schemes) {
    std::vector<std::string> pieces;
    for (const std::string& piece : split(schemes, ',')) {
        if (!piece.empty()) pieces.push_back(piece);
    }
    return pieces;
}

void GameListView::playGame(const std::string& schemes, const std::string& downloadUrl) {
    // Order matters: with "abc,def", "def" is tried only after "abc" failed to start, and the
    // first success ends the method before the download page is considered.
    for (const std::string& scheme : urlSchemes(schemes)) {
        if (VrkLibController::runApplication(scheme)) return;
    }
    if (!downloadUrl.empty()) VrkLibController::openURL(downloadUrl, false);
}

void GameListView::installGame(const std::string& gameId, const std::string& downloadUrl) {
    // The response is ignored on purpose of flow: a failed report opens the page just as a
    // successful one does. Only the URL is captured, so the callback does not depend on the view
    // still existing.
    auto opened = [downloadUrl](const Response&) {
        if (!downloadUrl.empty()) VrkLibController::openURL(downloadUrl, false);
    };
    LxURLRequest* sent = RequestEnvelope::send(
        Endpoint::kSetPromotionGameFromGameList,
        {VrkLibController::getDeviceID(), gameId, Config::shared().promotionId}, _layer, opened, false);
    // When nothing was sent no answer will come, so the callback is run by hand with a blank
    // response and the player still reaches the download page.
    if (!sent) opened(Response{});
}

std::string GameListView::rewardText(const std::string& description) {
    std::string text = description;
    // The searched text is a backslash followed by the letter n, the replacement one real line
    // break: a 12-character "5 Gems\nFree" comes out as two lines, 11 characters in all.
    replaceString(text, "\\n", "\n");
    return text;
}
