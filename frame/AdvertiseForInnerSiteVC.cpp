/*
 * Builds an in-app page around the web view found in a registered view description and loads the
 * address held in `url_`. Set the address before the view loads, since `viewDidLoad` reads it once
 * and a later `setUrl` starts no new load.
 */
#include "frame/AdvertiseForInnerSiteVC.h"

#include "core/util/CLMsgBox.h"
#include "platform/device/Screen.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

namespace {

constexpr const char* kNibName = "AdvertiseForInnerSiteVC";

void registerNib() {
    // Each page calls this, so a description already registered under the name is kept.
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] {
        auto bounds = platform::Screen::bounds();
        auto root = ui::make<ui::View>(ui::Rect{0, 0, bounds.width, bounds.height});
        root->addSubview(ui::make<ui::WebView>(ui::Rect{0, 0, bounds.width, bounds.height}));
        return root;
    });
}

}  // namespace

void AdvertiseForInnerSiteVC::loadView() {
    registerNib();
    auto root = ui::Nib::instantiate(kNibName);
    if (!root) {
        ui::ViewController::loadView();
        root = view();
    } else {
        setView(root);
    }
    for (const auto& sub : root->subviews()) {
        if (auto web = std::dynamic_pointer_cast<ui::WebView>(sub)) {
            // The view tree owns the web view. With none among the root's direct subviews the
            // pointer stays empty and `viewDidLoad` requests nothing.
            webView_ = web;
            break;
        }
    }
}

void AdvertiseForInnerSiteVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setTitle("Pellivar");
    if (auto web = webView_.lock()) {
        web->setDelegate(std::dynamic_pointer_cast<AdvertiseForInnerSiteVC>(shared_from_this()));
        web->loadRequest(url_);
    }
}

void AdvertiseForInnerSiteVC::webViewDidFailLoadWithError(ui::WebView& webView, const std::string& error) {
    (void)webView;
    (void)error;
    CLMsgBox::sharedInstance().showHUDTextOnly(kLoadFailedText, 1.0, view());
}
