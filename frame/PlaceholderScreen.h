#pragma once
// The stand-in of a screen whose part is not built yet: a plain base screen titled after what it
// stands for, keeping the kind and parameters it was opened with.
#include "frame/BaseVC.h"
#include "frame/ScreenRegistry.h"

class PlaceholderScreen : public BaseVC {
public:
    PlaceholderScreen(ScreenKind kind, platform::Value params);

    ScreenKind kind() const { return kind_; }
    const platform::Value& params() const { return params_; }
    void viewDidLoad() override;

private:
    ScreenKind kind_;
    platform::Value params_;
};
