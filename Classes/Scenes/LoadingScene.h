#pragma once

#include <functional>
#include <string>

#include "Classes/Common/SceneLayer.h"
#include "engine/scene/EditBox.h"

namespace engine {
class Scene;
}  // namespace engine

class CommonView;
struct Response;

// The first scene: loads the shared sheets and sounds behind the loading picture, registers the device
// with the promotion server, checks maintenance and updates, logs in, lets a new player pick a name and
// offers pending rewards, then moves on to the story or the lobby.
class LoadingScene : public SceneLayerOf<LoadingScene>, public engine::EditBoxDelegate {
public:
    static constexpr int kNamePopupTag = 1001;
    static constexpr int kSilentRetries = 4;  // a failure with count above this shows "Network Error"

    void onEnter() override;

    void initMainView();

    void requestSetUserGame();
    void requestCheckMaintenance();
    void requestLogin();
    void requestCheckUserName();
    void requestSetReward();
    void requestReload();

    void onResponseCheckMaintenance(const Response& response);
    void onResponseLogin(const Response& response);
    void onResponseCheckUserName(const Response& response);
    void onResponseSetReward(const Response& response);
    void onResponseReload(const Response& response);

    void showNamePopup();
    // Opens the store page of the update offer; the flag tells the host whether the update is forced.
    void updateAllow();
    // Ends the process at once with status 0.
    static void quit();
    // What quit() runs; tests put their own step here so the process stays.
    static void setQuitHandler(std::function<void()> handler);

    void editBoxEditingDidBegin(engine::EditBox*) override {}
    void editBoxEditingDidEnd(engine::EditBox*) override {}
    void editBoxTextChanged(engine::EditBox*, const std::string&) override {}
    void editBoxReturn(engine::EditBox*) override {}

    const std::string& getUpdateUrl() const { return _updateUrl; }
    int getForceUpdate() const { return _forceUpdate; }
    engine::EditBox* getNameBox() const { return _nameBox; }
    CommonView* getView() const { return _view; }

protected:
    friend class SceneLayerOf<LoadingScene>;
    LoadingScene();
    ~LoadingScene() override;

private:
    static void loadResources();
    // A failed maintenance check or login: a silent retry while the shared count allows, else the notice.
    void retryOrWarn(void (LoadingScene::*request)());
    // After the reward offer (claimed or not): the story on a device that has not seen it, else the reload.
    void continueAfterReward();
    void restartLoading();
    void goToLobby();
    void loadEventPictures();

    int _count = 0;
    std::string _updateUrl;
    int _forceUpdate = 0;
    engine::EditBox* _nameBox = nullptr;
    CommonView* _view = nullptr;
};
