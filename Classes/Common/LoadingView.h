#pragma once

#include "Classes/CommonView.h"

// The indicator shown while a request runs: the spinning loading picture over an animated "Loading"
// text. It blocks every touch to the scene until it is removed.
class LoadingView : public CommonView {
public:
    static LoadingView* create();

protected:
    LoadingView() = default;

private:
    bool initLoading();
};
