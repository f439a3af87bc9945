/*
 * Maps a picture's URL to a file in a local folder and fetches it only when that file is missing.
 * The download blocks the caller, and the result tells whether the file can be used.
 */
#include "Classes/Lobby/EventPictures.h"

#include <vector>

#include "Classes/CommonUtil.h"
#include "engine/platform/FileUtils.h"
#include "libs/LxLib/network/LxHttpClient.h"

using namespace engine;

namespace {

constexpr long kHttpOk = 200;

}  // namespace

namespace EventPictures {

std::string cachePath(const std::string& url) {
    std::vector<std::string> parts = split(url, '/');
    // Only the last part counts: "shop/winter/banner.png" becomes "images/banner.png", and two
    // URLs with the same ending share one file.
    const std::string name = parts.empty() ? "" : parts.back();
    if (name.empty() || name == "." || name == "..") return "";
    return FileUtils::getInstance()->getWritablePath() + "images/" + name;
}

bool load(const std::string& url) {
    const std::string path = cachePath(url);
    if (path.empty()) return false;
    FileUtils* files = FileUtils::getInstance();
    if (files->isFileExist(path)) return true;
    LxURLRequest* request = LxHttpClient::getInstance()->startSyncLoad(url, "");
    if (!request) return false;
    bool saved = false;
    // The client ends every successful body with a zero of its own, which is not part of the picture.
    if (request->responseCode == kHttpOk && request->responseData.size() > 1) {
        // The folder must exist before the write. A body of one byte holds just the added zero, so
        // it never gets here.
        files->createDirectory(files->getWritablePath() + "images/");
        std::vector<unsigned char> data(request->responseData.begin(), request->responseData.end() - 1);
        saved = files->writeDataToFile(data, path);
    }
    request->release();
    return saved;
}

}  // namespace EventPictures
