// The application delegate's choice after the frame is built: the guide on the first launch of a
// build version (signed out), otherwise the rating prompt.
#include "core/store/GlobalUserInfo.h"
#include "core/util/M2DeviceHelper.h"
#include "frame/AppDelegate.h"
#include "frame/AppHelper.h"
#include "frame/M2HelpView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

std::optional<std::string> AppDelegate::placeHolderImageName() {
    if (M2DeviceHelper::isIphone4Screen()) return "LaunchImage-700";
    if (M2DeviceHelper::isIphone5Screen()) return "LaunchImage-700-568h";
    if (M2DeviceHelper::isIphone6Screen()) return "LaunchImage-800-667h";
    if (M2DeviceHelper::isIphone6PlusScreen()) return "LaunchImage-800-Portrait-736h";
    if (M2DeviceHelper::isIpadSeries()) return "LaunchImage-700-Portrait@2x~ipad";
    return std::nullopt;
}

void AppDelegate::initHelpView() {
    if (M2HelpView::hasShowHelp()) {
        AppHelper::showAPPScoreAlert();
        return;
    }
    // A sign-out not kept leaves the user signed in, in memory and in the store alike, so the
    // screens show what the next start finds.
    (void)GlobalUserInfo::sharedInstance().logout();
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    auto placeholder = ui::make<ui::ImageView>(window->bounds());
    if (auto name = placeHolderImageName()) placeholder->setImage(platform::Image::named(*name));
    window->addSubview(placeholder);
    ui::Application::shared().setStatusBarHidden(true);

    auto guide = M2HelpView::initWithImageNames(M2HelpView::imageNamesForDevice());
    guide->block = [] { AppHelper::showAPPScoreAlert(); };
    guide->setX(window->width());
    guide->show();
    std::weak_ptr<ui::View> weakGuide = guide;
    std::weak_ptr<ui::View> weakPlaceholder = placeholder;
    ui::View::animateWithDuration(
        0.5,
        [weakGuide] {
            if (auto g = weakGuide.lock()) g->setX(0);
        },
        [weakPlaceholder](bool) {
            if (auto p = weakPlaceholder.lock()) p->removeFromSuperview();
        });
}
