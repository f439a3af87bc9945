/*
 * Fetches pictures over HTTP and keeps them as files below the writable path, named after the last
 * part of their URL. Every cache operation gets its location from cachePath, so a URL that yields
 * no usable name is refused everywhere in the same way. Finished downloads pass through
 * storeAnswer, which checks and trims the body before store writes it. Event pictures can be
 * fetched with or without blocking; callers with other folders use the cache functions directly.
 */
#include "Classes/Settings/SharedDownloads.h"

#include "Classes/Config.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "bridge/VrkLibController.h"
#include "engine/platform/FileUtils.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "libs/LxLib/network/LxURLRequest.h"

using engine::FileUtils;

namespace {

constexpr int kEventImageTimeout = 180;

// A picture's bytes: the client closes every text body with a zero that is not part of the file.
std::vector<char> pictureBytes(const LxURLRequest& request) {
    // Any status but 200 gives an empty vector, which store refuses, so a failed download leaves
    // no file behind.
    if (request.responseCode != 200 || request.responseData.empty()) return {};
    std::vector<char> data = request.responseData;
    // At most one closing zero is removed: a text body of three bytes and a zero gives three
    // bytes. A body that is only the zero becomes empty and is then refused by store.
    if (!request.isDownload && data.back() == '\0') data.pop_back();
    return data;
}

}  // namespace

std::string SharedDownloads::cacheFileName(const std::string& url) {
    const size_t slash = url.rfind('/');
    // "a/b/pic.png" and "pic.png" both give "pic.png", while "a/b/" gives an empty name. The
    // directories of the URL are not part of the name, so pictures sharing a cache folder need
    // different last parts.
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "";
    return name;
}

std::string SharedDownloads::cachePath(const std::string& folder, const std::string& url) {
    std::string name = cacheFileName(url);
    if (name.empty()) return "";
    // The parts are joined without separators, so folder must end in a slash, as kEventFolder and
    // kIconFolder do.
    return FileUtils::getInstance()->getWritablePath() + folder + name;
}

bool SharedDownloads::isCached(const std::string& folder, const std::string& url) {
    std::string path = cachePath(folder, url);
    // Reads the whole file to see whether it has content, so a file of zero length counts as not
    // cached.
    return !path.empty() && !FileUtils::getInstance()->getDataFromFile(path).empty();
}

bool SharedDownloads::store(const std::string& folder, const std::string& url,
                            const std::vector<char>& data) {
    std::string path = cachePath(folder, url);
    // Checked before the folder is touched, so refused data does not create a directory either.
    if (path.empty() || data.empty()) return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string directory = files->getWritablePath() + folder;
    if (!files->isDirectoryExist(directory) && !files->createDirectory(directory)) return false;
    return files->writeDataToFile(std::vector<unsigned char>(data.begin(), data.end()), path);
}

bool SharedDownloads::storeAnswer(const std::string& folder, const std::string& url,
                                  const LxURLRequest& answer) {
    return store(folder, url, pictureBytes(answer));
}

bool SharedDownloads::loadEventImage(const std::string& url) {
    std::string path = cachePath(kEventFolder, url);
    if (path.empty()) return false;
    if (FileUtils::getInstance()->isFileExist(path)) return true;
    // Blocks the calling thread until the answer is there or the timeout ends it.
    LxURLRequest* request = LxHttpClient::getInstance()->startSyncLoad(url, "", kEventImageTimeout);
    if (!request) return false;
    const bool stored = storeAnswer(kEventFolder, url, *request);
    // The synchronous load leaves the request to this method, which releases it only after
    // storeAnswer has read the body.
    request->release();
    return stored;
}

void SharedDownloads::loadEventImageAsync(const std::string& url, engine::Ref* target,
                                          std::function<void(bool cached)> done) {
    std::string path = cachePath(kEventFolder, url);
    if (path.empty() || FileUtils::getInstance()->isFileExist(path)) {
        // Here the callback runs before this method returns, with true for a picture already there
        // and false for a URL without a usable name. A caller must have its state ready before
        // calling.
        if (done) done(!path.empty());
        return;
    }
    // The URL and the callback are captured by value because the answer arrives after this call
    // has ended.
    auto arrived = [url, done](LxURLRequest* request) {
        const bool stored = storeAnswer(kEventFolder, url, *request);
        if (done) done(stored);
    };
    LxHttpClient::getInstance()->startAsyncLoad(arrived, url, "", target, kEventImageTimeout);
}

void SharedDownloads::reSetBadgeCount(int count, engine::Ref* target) {
    RequestEnvelope::send(Endpoint::kSetBadgeCount, {VrkLibController::getDeviceID(), count}, target, nullptr,
                          false);
    VrkLibController::setBadgeCount(count);
}

std::string SharedDownloads::makeURL(const std::string& path) {
    // Nothing is put between the two parts, so any slash needed there must come from one of them.
    return Config::shared().gameServerUrl() + path;
}
