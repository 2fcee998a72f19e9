/*
 * Registers a presenter with the sharing SDK that turns a share request into an action sheet and
 * hands the choice back through answerShare. Button titles are built from the share list in its
 * order, so the handler takes a button's index as the position of its platform type in that list.
 */
#include "app/ShareSheet.h"

#include <memory>
#include <vector>

#include "platform/sdk/ShareSDK.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;
using platform::ShareSDK;

std::string sharePlatformName(int platformType) {
    switch (platformType) {
    case ShareSDK::kTypeSinaWeibo: return "新浪微博";
    case ShareSDK::kTypeQZone: return "QQ空间";
    case ShareSDK::kTypeWeChatSession: return "微信好友";
    case ShareSDK::kTypeWeChatTimeline: return "微信朋友圈";
    case ShareSDK::kTypeQQFriend: return "QQ好友";
    // A type without a case here still gets a button, titled with its number.
    default: return "平台" + std::to_string(platformType);
    }
}

namespace {

// The view the sheet shows in: the anchor's window, else the key window.
std::shared_ptr<ui::View> hostView(const ShareSDK::ShareRequest& request) {
    // The anchor is held weakly: once it is gone, or while it is in no window, the key window is
    // used instead.
    if (auto anchor = request.container.anchorView.lock())
        if (auto* window = anchor->window()) return window->shared_from_this();
    return ui::Application::shared().keyWindow();
}

}  // namespace

void installShareSheet() {
    ShareSDK::setSharePresenter([](const ShareSDK::ShareRequest& request) {
        auto host = hostView(request);
        if (!host) return;
        std::vector<std::string> names;
        for (int type : request.shareList) names.push_back(sharePlatformName(type));
        auto sheet = std::make_shared<ui::ActionSheet>(request.shareOptions.title, std::weak_ptr<ui::ActionSheetDelegate>(),
                                                       std::string("取消"), std::nullopt, names);
        // The handler runs after this presenter has returned, so it keeps its own copy of the list
        // and not a reference into the request.
        const std::vector<int> types = request.shareList;
        const int cancel = sheet->cancelButtonIndex();
        sheet->setHandler([types, cancel](int index) {
            // With three platforms, indexes 0 to 2 pick a type; the cancel index or one out of
            // range answers type 0 as cancelled.
            if (index == cancel || index < 0 || index >= static_cast<int>(types.size()))
                ShareSDK::answerShare(0, ShareSDK::kStateCancel);
            else
                ShareSDK::answerShare(types[static_cast<std::size_t>(index)], ShareSDK::kStateSuccess);
        });
        sheet->showInView(host);
    });
}
