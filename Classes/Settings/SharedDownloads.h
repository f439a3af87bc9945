#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Ref;
}
class LxURLRequest;

// Services every scene layer shares: the picture caches in the writable folder ("images/" for event and
// promotion pictures, "icon/" for game-list icons), the badge-count report and the game server's URLs.
class SharedDownloads {
public:
    static constexpr const char* kEventFolder = "images/";
    static constexpr const char* kIconFolder = "icon/";

    // The cached file's name: the last "/"-separated part of the URL; "" when that part is empty, "."
    // or "..", which would not name a file inside the cache folder.
    static std::string cacheFileName(const std::string& url);
    // The full path of the URL's file in the folder under the writable path; "" when the name is refused.
    static std::string cachePath(const std::string& folder, const std::string& url);
    // True when the URL's file is in the folder and holds something.
    static bool isCached(const std::string& folder, const std::string& url);
    // Creates the folder when needed and writes the data as the URL's file; false when nothing was written.
    static bool store(const std::string& folder, const std::string& url, const std::vector<char>& data);
    // Stores the body of a finished picture download; false for a failed one.
    static bool storeAnswer(const std::string& folder, const std::string& url, const LxURLRequest& answer);

    // Makes sure the event picture at the URL is in "images/": nothing happens when it is there, else it
    // is downloaded, waiting for the answer. True when the file is in the cache afterwards.
    static bool loadEventImage(const std::string& url);
    // The same without waiting: the callback runs on the engine thread once the picture is cached or the
    // download failed (at once when it was already there).
    static void loadEventImageAsync(const std::string& url, engine::Ref* target,
                                    std::function<void(bool cached)> done);

    // Reports the unread count to the game server (the answer is not read) and sets the icon badge.
    static void reSetBadgeCount(int count, engine::Ref* target);
    // The game server's base address followed by the path.
    static std::string makeURL(const std::string& path);
};
