// The game list from the promotion server: its rows, the icon cache, and the play and install buttons.
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "Classes/Settings/GameListView.h"
#include "Classes/Settings/SharedDownloads.h"
#include "bridge/VrkLibController.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/shop/ShopStage.h"
#include "tests/support/ScriptedHost.h"

using namespace engine;

namespace {

// The scripted host with a set of installed applications: only those start.
class InstalledAppsHost : public ScriptedHost {
public:
    explicit InstalledAppsHost(std::set<std::string> installed) : _installed(std::move(installed)) {}
    // The base call comes first so that each attempt is recorded in calls(), even a refused one.
    // Its result is dropped: the answer depends on the installed set alone.
    bool runApplication(const std::string& id) override {
        ScriptedHost::runApplication(id);
        return _installed.count(id) != 0;
    }

private:
    std::set<std::string> _installed;
};

// One entry of the server's list. schemes may hold several URL schemes separated by commas, and
// installed decides between the play and the install button.
struct Game {
    std::string title, icon, download, reward, id, schemes;
    bool installed;
};

// The strings are pasted in unescaped, so a value must already be valid inside JSON quotes. "\\n"
// in a test's source reaches the answer as backslash and n, which JSON reads as a line feed.
std::string gameJson(const Game& g) {
    return "{\"game_title\":\"" + g.title + "\",\"icon_url\":\"" + g.icon + "\",\"download_url\":\"" +
           g.download + "\",\"reward_description\":\"" + g.reward + "\",\"game_id\":\"" + g.id +
           "\",\"url_scheme\":\"" + g.schemes + "\",\"isInstalled\":" + (g.installed ? "true" : "false") +
           "}";
}

// The comma goes in front of every game but the first, so an empty vector gives "[]". Status 0 is
// an accepted answer; the refused case below passes 1.
std::string listAnswer(const std::vector<Game>& games, int status = 0) {
    std::string list;
    for (const Game& g : games) list += (list.empty() ? "" : ",") + gameJson(g);
    return "{\"result_packet\":{\"status\":" + std::to_string(status) + "},\"game_packet\":[" + list + "]}";
}

// Opens the popup on the stage's probe layer and reads the result from its node tree, so the tests
// check what is shown rather than the parsed list.
class GameListTest : public ShopStage {
protected:
    // The popup asks for its list while the loading view shows, so the rows can be read once that
    // view is gone. EXPECT is used because ASSERT cannot leave a function that returns a value; on
    // a timeout the view is still returned.
    GameListView* openList() {
        GameListView* view = GameListView::show(layer);
        EXPECT_TRUE(harness.waitFor([&] { return !loadingShows(); }));
        return view;
    }
    // A popup without a list and a list without rows both give an empty vector. The pointers are
    // not retained, so they hold only as long as the view keeps its rows.
    std::vector<Node*> rows(GameListView* view) const {
        if (!view->getList()) return {};
        const auto& nodes = view->getList()->getChildrenNode();
        return {nodes.begin(), nodes.end()};
    }
    // Looks at direct children only and takes the first button; null when the row has none.
    static LxButton* rowButton(Node* row) {
        for (Node* child : row->getChildren()) {
            if (auto* button = dynamic_cast<LxButton*>(child)) return button;
        }
        return nullptr;
    }
    // The icon is recognised by its place in the row, so moving it in the view makes this return
    // null. Buttons are passed over even where they are sprites themselves.
    static Sprite* rowIcon(Node* row) {
        for (Node* child : row->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite && !dynamic_cast<LxButton*>(sprite) && child->getPosition() == Vec2(67, 65.5f))
                return sprite;
        }
        return nullptr;
    }
    std::vector<std::string> hostCalls(const std::string& name) const {
        std::vector<std::string> args;
        for (const auto& call : harness.host()->calls()) {
            if (call.name == name) args.push_back(call.args.empty() ? "" : call.args[0]);
        }
        return args;
    }
    // Icons are served under the game server's base, not the promotion server's.
    std::string iconUrl(const std::string& name) const { return url("/icons/" + name); }
};

}  // namespace

TEST_F(GameListTest, AsksThePromotionServerAndListsEveryGameInOrder) {
    // Goes into the request's payload as its second part. TearDown puts the saved configuration
    // back.
    Config::shared().promotionId = "123456789";
    // The answer has to be in place before the popup opens, because opening it sends the request.
    server.reply(
        "promotion/getGameList",
        listAnswer({{"Sky Forge", "", "http://store/sky", "Get 5 gems\\nand a card", "7", "sky://", true},
                    {"Deep Tide", "", "http://store/tide", "Install for coins", "8", "tide://", false}}));
    GameListView* view = openList();
    ASSERT_NE(nullptr, view);

    auto sent = server.requestsTo("promotion/getGameList");
    ASSERT_EQ(1u, sent.size());
    // Requests are looked up by endpoint alone, while path also holds the prefix that comes from
    // the configured promotion base.
    EXPECT_EQ("/promo/promotion/getGameList", sent[0].path);
    EXPECT_EQ("gameListInfo", sent[0].field);
    // The request went out enciphered, yet payload is compared as plain text, its parts joined by
    // "::".
    EXPECT_TRUE(sent[0].enciphered);
    EXPECT_EQ("test-device-0001::123456789::amazon::en", sent[0].payload);

    auto list = rows(view);
    ASSERT_EQ(2u, list.size());
    EXPECT_NE(nullptr, harness.findLabel("Sky Forge", list[0]));
    EXPECT_NE(nullptr, harness.findLabel("Deep Tide", list[1]));
    // The reward text's "\n" is a line break.
    Label* reward = harness.findLabel("Get 5 gems\nand a card", list[0]);
    ASSERT_NE(nullptr, reward);
    EXPECT_EQ(2, reward->getStringNumLines());
    // The button follows isInstalled: true for the first game gives play, false for the second
    // gives install.
    EXPECT_EQ("btn_play_game.png", rowButton(list[0])->getFileName());
    EXPECT_EQ("btn_install.png", rowButton(list[1])->getFileName());
    EXPECT_EQ(Vec2(807.5f, 65.5f), rowButton(list[1])->getPosition());
    EXPECT_TRUE(harness.popups().empty());
}

TEST_F(GameListTest, AFailedListLeavesThePopupEmptyAndSaysNothing) {
    // In the refused case the HTTP status is 200 and a complete game is in the packet; only the
    // result status of 1 tells the popup to show no row. The other two fail earlier, by HTTP
    // status and by a body that cannot be parsed.
    struct Case {
        const char* name;
        int status;
        std::string body;
    } cases[] = {
        {"refused", 200, listAnswer({{"Sky Forge", "", "", "", "7", "", true}}, 1)},
        {"server error", 500, ""},
        {"not JSON", 200, "oops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.replyStatus("promotion/getGameList", c.status, c.body);
        // Holds a reference across the closing tap; without it the view could be freed before
        // getParent() is read.
        RefPtr<GameListView> view(openList());
        EXPECT_TRUE(rows(view).empty());
        EXPECT_TRUE(harness.popups().empty());
        // The failure does not close the popup: it stays on the layer's root until the player
        // closes it.
        EXPECT_EQ(layer->getRoot(), view->getParent());
        harness.tap(view->getCloseButton());
        EXPECT_EQ(nullptr, view->getParent());
    }
}

TEST_F(GameListTest, IconsAreDownloadedOnceIntoTheIconCache) {
    const std::string picture = packPicture("c_coin.png");
    // packPicture gives an empty string for a file it cannot read, so this stops the test before
    // it serves and compares nothing.
    ASSERT_FALSE(picture.empty());
    server.on("icons/sky.png", [&](const StubRequest&) { return StubReply{200, picture}; });
    // Three kinds of URL: one with a usable file name, an empty one, and one whose last part is
    // ".." and so cannot name a cache file.
    server.reply("promotion/getGameList",
                 listAnswer({{"Sky Forge", iconUrl("sky.png"), "", "", "7", "", true},
                             {"No Icon", "", "", "", "8", "", true},
                             {"Bad Icon", url("/icons/.."), "", "", "9", "", true}}));
    GameListView* view = openList();
    auto list = rows(view);
    ASSERT_EQ(3u, list.size());
    Sprite* icon = rowIcon(list[0]);
    ASSERT_NE(nullptr, icon);
    // The row is there before its picture: the download ends after the list has loaded, so the
    // texture has to be waited for.
    ASSERT_TRUE(harness.waitFor([&] { return icon->getTexture() != nullptr; }));
    EXPECT_EQ(Size(40, 40), icon->getContentSize());
    // The bytes are stored unchanged, under the last part of the URL, in the folder "icon".
    EXPECT_EQ(picture, fileText(writable / "icon" / "sky.png"));
    // An empty URL and one that names no file stay without a picture and ask nothing.
    EXPECT_EQ(nullptr, rowIcon(list[1])->getTexture());
    EXPECT_EQ(nullptr, rowIcon(list[2])->getTexture());
    EXPECT_EQ(1u, server.count("icons/sky.png"));
    EXPECT_EQ(0u, server.count("icons/.."));
    harness.tap(view->getCloseButton());

    // The second opening shows the cached file without asking again.
    GameListView* again = openList();
    Sprite* cached = rowIcon(rows(again).at(0));
    // No wait here, unlike the first time: the texture must already be set when the list has
    // loaded.
    ASSERT_NE(nullptr, cached->getTexture());
    EXPECT_EQ(Size(40, 40), cached->getContentSize());
    EXPECT_EQ(1u, server.count("icons/sky.png"));
}

TEST_F(GameListTest, AFailedIconDownloadLeavesTheIconEmpty) {
    // No handler is set for gone.png, so its download fails while the list itself arrives
    // normally.
    server.reply("promotion/getGameList",
                 listAnswer({{"Sky Forge", iconUrl("gone.png"), "", "", "7", "", true}}));
    GameListView* view = openList();
    // The request must be seen first. Waiting only for settled requests could succeed before the
    // download was sent, and the empty icon would then prove nothing.
    ASSERT_TRUE(waitForRequests("icons/gone.png"));
    ASSERT_TRUE(requestsSettled());
    EXPECT_EQ(nullptr, rowIcon(rows(view).at(0))->getTexture());
    // A file left behind would be taken for a cached picture at the next opening.
    EXPECT_FALSE(std::filesystem::exists(writable / "icon" / "gone.png"));
}

TEST_F(GameListTest, PlayStartsTheFirstInstalledSchemeOrOpensTheStore) {
    struct Case {
        const char* schemes;
        std::set<std::string> installed;
        const char* download;
        std::vector<std::string> tried;
        std::vector<std::string> opened;
    } cases[] = {
        {"first://,second://", {"second://"}, "http://store/x", {"first://", "second://"}, {}},
        {"first://,second://", {"first://", "second://"}, "http://store/x", {"first://"}, {}},
        {"first://,second://", {}, "http://store/x", {"first://", "second://"}, {"http://store/x"}},
        {"", {}, "http://store/x", {}, {"http://store/x"}},
        {"first://", {}, "", {"first://"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.schemes) + " with " + std::to_string(c.installed.size()) + " installed");
        // A new host for each case starts with no recorded calls. setBackend takes over the
        // ownership, so the host is fetched back as a plain pointer to read them.
        VrkLibController::setBackend(std::make_unique<InstalledAppsHost>(c.installed));
        auto* host = static_cast<ScriptedHost*>(VrkLibController::getBackend());
        GameListView::playGame(c.schemes, c.download);
        std::vector<std::string> tried, opened;
        for (const auto& call : host->calls()) {
            if (call.name == "runApplication") tried.push_back(call.args.at(0));
            if (call.name == "openUrl") opened.push_back(call.args.at(0));
        }
        EXPECT_EQ(c.tried, tried);
        EXPECT_EQ(c.opened, opened);
    }
}

TEST_F(GameListTest, ThePlayButtonOfARowStartsItsGame) {
    // Only the second of the row's two schemes is installed, so the button has to get past a
    // failed first attempt.
    VrkLibController::setBackend(std::make_unique<InstalledAppsHost>(std::set<std::string>{"tide://"}));
    auto* host = static_cast<ScriptedHost*>(VrkLibController::getBackend());
    server.reply("promotion/getGameList",
                 listAnswer({{"Deep Tide", "", "http://store/tide", "", "8", "tidehd://,tide://", true}}));
    GameListView* view = openList();
    harness.tap(rowButton(rows(view).at(0)));
    EXPECT_EQ(2u, host->count("runApplication"));
    EXPECT_EQ("tide://", host->last("runApplication")->args.at(0));
    EXPECT_EQ(0u, host->count("openUrl"));
}

TEST_F(GameListTest, InstallReportsTheGameThenOpensTheStoreWhateverTheAnswer) {
    Config::shared().promotionId = "123456789";
    server.reply("promotion/getGameList",
                 listAnswer({{"Deep Tide", "", "http://store/tide", "", "8", "", false},
                             {"No Store", "", "", "", "9", "", false}}));
    struct Case {
        const char* name;
        bool answered;
    } cases[] = {{"answered", true}, {"no handler", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is held until the test has looked: the frame of the tap could otherwise already run it.
        std::promise<void> looked;
        // A shared future can be copied into the handler and waited on by more than one request.
        // Once the promise is set, the second tap's report is answered without delay.
        std::shared_future<void> release = looked.get_future().share();
        const StubReply reply = c.answered ? StubReply{200, "{}"} : StubReply{404, ""};
        server.on("promotion/setPromotionGame", [release, reply](const StubRequest&) {
            // The limit keeps a test that never gets to set_value from holding the handler for
            // ever.
            release.wait_for(std::chrono::seconds(30));
            return reply;
        });
        // The checks below expect exact counts, so what the previous case left in the server and
        // in the host is dropped.
        server.clearRequests();
        harness.host()->clearCalls();
        RefPtr<GameListView> view(openList());
        auto list = rows(view);
        ASSERT_EQ(2u, list.size());

        harness.tap(rowButton(list[0]));
        // Read while the answer is still held back, so 0 shows that the store waits for the answer
        // instead of opening on the tap.
        const size_t opensBeforeTheAnswer = harness.host()->count("openUrl");
        looked.set_value();
        EXPECT_EQ(0u, opensBeforeTheAnswer);
        // Holds for the 404 as well: the end of the request opens the store, not its success.
        ASSERT_TRUE(harness.waitFor([&] { return harness.host()->count("openUrl") == 1; }));
        EXPECT_EQ("http://store/tide", harness.host()->last("openUrl")->args.at(0));
        auto sent = server.requestsTo("promotion/setPromotionGame");
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ("promotionGameInfo", sent[0].field);
        // Device, game id, promotion id: here the promotion id comes last, while the list request
        // has it second.
        EXPECT_EQ("test-device-0001::8::123456789", sent[0].payload);

        // Without a download page nothing opens.
        harness.tap(rowButton(list[1]));
        // Two, because the first button's report still counts. When the requests have settled, a
        // store page would have opened, so the count staying at 1 is conclusive.
        ASSERT_TRUE(waitForRequests("promotion/setPromotionGame", 2));
        ASSERT_TRUE(requestsSettled());
        EXPECT_EQ(1u, harness.host()->count("openUrl"));
        harness.tap(view->getCloseButton());
    }
}
