#pragma once

#include <functional>
#include <string>

#include "engine/scene/Label.h"

class CommonLayer;
class CommonView;
class PopupView;

// The modal messages of a scene layer: the one-button notice, the yes/no question, the "Warning" /
// "Network Error" notice and the loading indicator. Each view is centred in the layer's root above the
// scene; a popup closes itself after its button's callback has run, the indicator stays until
// endLoading().
class Popups {
public:
    static constexpr int kZOrder = 1001;
    using Callback = std::function<void()>;

    explicit Popups(CommonLayer& layer) : _layer(layer) {}
    ~Popups();
    Popups(const Popups&) = delete;
    Popups& operator=(const Popups&) = delete;

    // Each gives the popup it showed, or null when its frame is not loaded; an empty title leaves the
    // message the whole height. A callback may be empty: the popup still closes.
    PopupView* notice(const std::string& title, const std::string& message, engine::TextHAlignment alignment,
                      const Callback& callback);
    PopupView* question(const std::string& title, const std::string& message,
                        engine::TextHAlignment alignment, const Callback& yes, const Callback& no);
    PopupView* networkError(const Callback& callback);

    // Showing the indicator twice leaves one; ending it when none shows does nothing.
    void startLoading();
    void endLoading();
    CommonView* loadingView() const { return _loadingView; }

private:
    PopupView* present(PopupView* view);

    CommonLayer& _layer;
    CommonView* _loadingView = nullptr;  // retained while it shows
};
