#pragma once

#include <string>

// The cache of promotion and event pictures: files under the writable folder's "images/", named by the
// last part of the picture's URL.
namespace EventPictures {

// The cache file of a URL, or "" when the URL ends in no usable file name ("", "." or "..").
std::string cachePath(const std::string& url);
// Downloads the picture (30 s, waiting for it) unless it is cached; true when the file is there after.
bool load(const std::string& url);

}  // namespace EventPictures
