#pragma once
// The disclaimer "免责声明": three paragraphs of fixed HTML, loaded without a base address.
#include <memory>
#include <string>

#include "frame/BaseVC.h"

namespace platform::ui {
class WebView;
}

class DeclareViewController : public BaseVC {
public:
    void viewDidLoad() override;
    static std::string pageHTML();

    std::weak_ptr<platform::ui::WebView> webView;
};
