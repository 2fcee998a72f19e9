#pragma once
// The stand-in of a screen whose part is not built yet: a plain base screen titled after what it
// stands for, keeping the kind and parameters it was opened with and showing them as text under the
// navigation bar, with the base screen's back button to leave it.
#include <memory>
#include <string>

#include "frame/BaseVC.h"
#include "frame/ScreenRegistry.h"

namespace platform::ui {
class Label;
}

class PlaceholderScreen : public BaseVC {
public:
    PlaceholderScreen(ScreenKind kind, platform::Value params);

    ScreenKind kind() const { return kind_; }
    const platform::Value& params() const { return params_; }
    void viewDidLoad() override;

    // What the screen shows: the kind's name, then one line per parameter ("name: value").
    static std::string describe(ScreenKind kind, const platform::Value& params);
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return description_; }

private:
    ScreenKind kind_;
    platform::Value params_;
    std::shared_ptr<platform::ui::Label> description_;
};
