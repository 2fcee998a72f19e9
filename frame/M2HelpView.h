#pragma once
// The guide shown on the first launch of each build version: full-screen pictures on a paging
// scroll view, and a transparent last page. Tapping the last picture, or swiping onto the
// transparent page, ends it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ScrollView;
}

class M2HelpView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
public:
    static constexpr const char* kVersionKey = "Global_UserDefaultsKey_VersionNumber_String";
    static constexpr const char* kHasShowHelpKey = "M2HelpView_UserDefaultsKey_HasShowHelp";

    std::function<void()> block;

    // YES once the guide of this build version was seen to its end (the stored version names this
    // build). Only reads.
    static bool hasShowHelp();
    // Stores that the guide of this build version was seen; false when the settings can't keep it.
    [[nodiscard]] static bool markHelpShown();
    // The device's four guide pictures.
    static std::vector<std::string> imageNamesForDevice();
    static std::shared_ptr<M2HelpView> initWithImageNames(const std::vector<std::string>& names);

    void show();
    void onClick();
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scroll_; }
    std::string className() const override { return "M2HelpView"; }

    explicit M2HelpView(const platform::ui::Rect& frame) : View(frame) {}

private:
    void build(const std::vector<std::string>& names);
    std::shared_ptr<platform::ui::ScrollView> scroll_;
    bool ending_ = false;
};
