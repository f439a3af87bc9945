#pragma once

#include <string>

// Unpacks every entry of the zip archive into destination, which is created when missing.
// Entries whose names are absolute or climb out with ".." are refused and logged; the other entries are
// still unpacked but the result is false. A damaged entry is removed again and ends the unpacking with false.
bool unzipArchive(const std::string& archivePath, const std::string& destination);

// True when the entry name stays inside the folder it is unpacked into.
bool isSafeArchiveEntryName(const std::string& name);
