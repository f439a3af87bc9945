#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

// Plays the game by itself as far as it goes: answers alerts, names a new player, skips the story,
// closes notices, and photographs every scene it reaches. Engine thread, once a frame.
class Autoplay {
public:
    struct Hooks {
        std::function<engine::Node*()> runningScene;
        std::function<bool(const std::string& label)> pressAlert;
        std::function<bool(const std::string& path)> screenshot;
        std::string screenshotsDir;  // empty: no screenshots
    };
    explicit Autoplay(Hooks hooks);

    // False once there is nothing more to do: the hub was reached and photographed, or nothing moved
    // for a long while.
    bool step(float dt);
    const std::string& where() const { return _where; }
    int screenshotsTaken() const { return _shots; }

private:
    bool act(engine::Node* scene);
    void photograph(const std::string& sceneName);

    Hooks _hooks;
    std::string _where;      // class of the scene's layer last seen
    float _sinceChange = 0;  // game seconds on the current scene
    float _sinceAction = 0;  // game seconds since autoplay last did something
    float _idle = 0;         // game seconds since anything changed at all
    bool _photographed = false;
    int _shots = 0;
    int _nameTries = 0;
};
