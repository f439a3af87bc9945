#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/CommonView.h"

namespace engine {
class Sprite;
}

class CommonLayer;
class GameData;
class LxButton;
class LxScrollView;
struct Response;

// The maker's other games from the promotion server: one bar per game with its icon, title, reward text
// and a play button (installed) or an install button (not yet).
class GameListView : public CommonView {
public:
    static GameListView* show(CommonLayer* layer);

    void requestGameList();
    void onResponseGameList(const Response& response);

    // The application URL schemes of a game, in order, empty pieces left out.
    static std::vector<std::string> urlSchemes(const std::string& schemes);
    // Starts the first scheme that starts; when none does, opens the download page (if there is one).
    static void playGame(const std::string& schemes, const std::string& downloadUrl);
    // Reports the install to the promotion server, then opens the download page once that answer is in.
    void installGame(const std::string& gameId, const std::string& downloadUrl);
    // A reward text's two-character "\n" sequences turned into line breaks.
    static std::string rewardText(const std::string& description);

    LxScrollView* getList() const { return _list; }
    LxButton* getCloseButton() const { return _closeButton; }

protected:
    GameListView() = default;

private:
    bool initGameList(CommonLayer* layer);
    void addRow(const GameData& game);
    void addIcon(engine::Sprite* bar, const std::string& iconUrl);

    CommonLayer* _layer = nullptr;  // the scene layer the popup lies on; it outlives the view
    engine::Sprite* _background = nullptr;
    LxScrollView* _list = nullptr;
    LxButton* _closeButton = nullptr;
};
