#pragma once
// The in-app web page of advertisements: titled "Pellivar", it loads its address in a web view and
// shows a message when the load fails; the back button pops it.
#include <memory>
#include <string>

#include "frame/BaseVC.h"
#include "platform/ui/WebView.h"

class AdvertiseForInnerSiteVC : public BaseVC, public platform::ui::WebViewDelegate {
public:
    static constexpr const char* kLoadFailedText = "打开网页失败，请稍后再试";

    const std::string& url() const { return url_; }
    void setUrl(const std::string& url) { url_ = url; }
    std::shared_ptr<platform::ui::WebView> webView() const { return webView_.lock(); }

    // The view of the interface description named after the class: a web view filling the screen.
    void loadView() override;
    void viewDidLoad() override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const std::string& error) override;

private:
    std::string url_;
    std::weak_ptr<platform::ui::WebView> webView_;
};
