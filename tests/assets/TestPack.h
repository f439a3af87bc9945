#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Manifest.h"

// The manifest and card catalogue of the source tree, as the build's pack was made from them.
std::string sourcePath(const std::string& relative);
std::string readTextFile(const std::string& path);
assetgen::Manifest loadSourceManifest();
// Every picture the manifest names: the single images, then the frames of each sheet.
std::vector<const assetgen::Picture*> everyPicture(const assetgen::Manifest& manifest);

// Runs the generator; returns its exit status and leaves its error output in `errors`.
int runAssetgen(const std::string& manifestPath, const std::string& cardsPath, const std::string& outputDir,
                std::string& errors, const std::string& extraArguments = "");

// A fresh, empty folder under the suite's temporary folder.
std::string freshTempDir(const std::string& name);
