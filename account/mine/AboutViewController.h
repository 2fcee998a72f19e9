#pragma once
// The about-us page "关于Pellivar": the version, how to reach the makers, what the application is
// and what it offers, as a fixed HTML page loaded with the resource folder as its base.
#include <memory>
#include <string>

#include "frame/BaseVC.h"

namespace platform::ui {
class WebView;
}

class AboutViewController : public BaseVC {
public:
    void viewDidLoad() override;
    // The page's HTML for a version text ("v" and the version name).
    static std::string pageHTML(const std::string& versionText);

    std::weak_ptr<platform::ui::WebView> webView;
};
