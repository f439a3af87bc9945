#pragma once

#include <string>
#include <vector>

// Sprite sheets that several scenes show, loaded and unloaded by one use count per sheet: the first use
// loads the sheet, the last one unloads its frames and its texture. A scene that leaves while the next one
// already shows the same thumbnails (a scene reopening itself, the arena after the combination) therefore
// never pulls them from under it. A sheet loaded before its first use (the start-up sheets) stays loaded.
namespace SheetUses {

// Loads the sheet unless it is loaded; false when it cannot be read (no use is counted then).
bool use(const std::string& plist);
// Gives a use back; the last one unloads what the first one loaded. A sheet without uses is left alone.
void unuse(const std::string& plist);
int useCount(const std::string& plist);

}  // namespace SheetUses

// The sheets one scene holds for its life: used at construction, given back by release() (the scene's
// way out) or at the latest by the destructor, once.
class SheetHold {
public:
    explicit SheetHold(std::vector<std::string> sheets);
    ~SheetHold();
    SheetHold(const SheetHold&) = delete;
    SheetHold& operator=(const SheetHold&) = delete;

    void release();
    bool allLoaded() const { return _allLoaded; }

private:
    std::vector<std::string> _held;
    bool _allLoaded = true;
};
