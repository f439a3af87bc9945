/*
 * Makes the popups and the loading indicator and adds them to the layer. The notices and the
 * question differ only in texts and choices and share present. The indicator alone is remembered
 * between calls: it is retained from startLoading until endLoading or the destructor, so its
 * pointer stays valid even if the layer drops it first.
 */
#include "Classes/Common/Popups.h"

#include "Classes/Common/LoadingView.h"
#include "Classes/Common/PopupView.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"

using engine::TextHAlignment;

Popups::~Popups() {
    if (_loadingView) _loadingView->release();
}

PopupView* Popups::present(PopupView* view) {
    if (view) _layer.addChild(static_cast<CommonView*>(view), kZOrder);
    return view;
}

PopupView* Popups::notice(const std::string& title, const std::string& message, TextHAlignment alignment,
                          const Callback& callback) {
    return present(PopupView::create(title, message, alignment, {{texts::kOk, callback}}));
}

PopupView* Popups::question(const std::string& title, const std::string& message, TextHAlignment alignment,
                            const Callback& yes, const Callback& no) {
    // Yes comes first and so stands on the left.
    return present(PopupView::create(title, message, alignment, {{texts::kYes, yes}, {texts::kNo, no}}));
}

PopupView* Popups::networkError(const Callback& callback) {
    return notice(texts::kWarning, texts::kNetworkError, TextHAlignment::CENTER, callback);
}

void Popups::startLoading() {
    endLoading();
    LoadingView* view = LoadingView::create();
    if (!view) return;
    view->retain();
    _loadingView = view;
    _layer.addChild(static_cast<CommonView*>(view), kZOrder);
}

void Popups::endLoading() {
    if (!_loadingView) return;
    CommonView* view = _loadingView;
    // Cleared before the removal, so a nested call to endLoading finds nothing left to do.
    _loadingView = nullptr;
    if (view->getParent()) view->removeFromParentAndCleanup(true);
    view->release();
}
