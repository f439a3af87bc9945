/*
 * Unpacks a zip archive entry by entry with minizip, whose archive handle keeps a current entry:
 * the helpers work on whichever one unzipArchive last stepped to. Each name is checked before a
 * path is built from it, and the entry then becomes a folder or a file. The outcome of each entry
 * decides whether the walk goes on.
 */
#include "libs/LxLib/network/LxUnzip.h"

#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"

namespace {

constexpr size_t kCopyBlock = 4096;
constexpr size_t kMaxEntryName = 4096;

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// create_directories also returns false for a folder that already exists, so the check afterwards
// decides the result.
bool makeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

bool makeParentFolders(const std::string& filePath) {
    const std::filesystem::path parent = std::filesystem::path(filePath).parent_path();
    return parent.empty() || makeFolders(parent.string());
}

// Copies the current entry into path; a failed or damaged entry leaves no file behind.
bool extractCurrentEntry(unzFile archive, const std::string& path) {
    if (!makeParentFolders(path) || unzOpenCurrentFile(archive) != UNZ_OK) {
        return false;
    }
    // Opening with "wb" empties a file already there, so a failed entry leaves neither its old nor
    // its new content.
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out != nullptr;
    char block[kCopyBlock];
    while (ok) {
        const int read = unzReadCurrentFile(archive, block, sizeof block);
        if (read < 0) {
            ok = false;
        } else if (read == 0) {
            break;
        } else if (std::fwrite(block, 1, static_cast<size_t>(read), out) != static_cast<size_t>(read)) {
            ok = false;
        }
    }
    // Closing checks the CRC once the whole entry was read.
    if (unzCloseCurrentFile(archive) != UNZ_OK) {
        ok = false;
    }
    // Buffered bytes may reach the disk only here, so a full disk can show up as late as this
    // call.
    if (out != nullptr && std::fclose(out) != 0) {
        ok = false;
    }
    if (!ok && out != nullptr) {
        std::remove(path.c_str());
    }
    return ok;
}

// kRefused makes the final result false but lets the walk continue; kFailed ends it.
enum class EntryOutcome { kUnpacked, kRefused, kFailed };

EntryOutcome unpackCurrentEntry(unzFile archive, const std::string& destination) {
    unz_file_info info;
    char name[kMaxEntryName];
    // minizip adds no terminating zero when a name fills the buffer, so a name of 4096 bytes has
    // to fail here, before it is read as a string.
    if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
        engine::log("unzip : unreadable entry name");
        return EntryOutcome::kFailed;
    }
    engine::log("filename : %s \n", name);
    const std::string entry = name;
    if (!isSafeArchiveEntryName(entry)) {
        engine::log("unzip : refused entry outside the folder : %s", name);
        return EntryOutcome::kRefused;
    }
    const std::string path = joinPath(destination, entry);
    if (entry.back() == '/') {
        return makeFolders(path) ? EntryOutcome::kUnpacked : EntryOutcome::kFailed;
    }
    return extractCurrentEntry(archive, path) ? EntryOutcome::kUnpacked : EntryOutcome::kFailed;
}

}  // namespace

bool isSafeArchiveEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    // Compares whole parts between slashes: "a/../b" is refused at its second part, while "a..b"
    // is a single part and passes.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool unzipArchive(const std::string& archivePath, const std::string& destination) {
    if (!makeFolders(destination)) {
        return false;
    }
    unzFile archive = unzOpen(archivePath.c_str());
    if (archive == nullptr) {
        return false;
    }
    bool ok = true;
    int step = unzGoToFirstFile(archive);
    while (step == UNZ_OK) {
        const EntryOutcome outcome = unpackCurrentEntry(archive, destination);
        if (outcome == EntryOutcome::kFailed) {
            ok = false;
            break;
        }
        ok = ok && outcome == EntryOutcome::kUnpacked;
        step = unzGoToNextFile(archive);
    }
    // A completed walk stops with UNZ_END_OF_LIST_OF_FILE. After the break above, step is still
    // UNZ_OK and ok is already false.
    if (step != UNZ_OK && step != UNZ_END_OF_LIST_OF_FILE) {
        ok = false;
    }
    unzClose(archive);
    return ok;
}
