/*
 * Builds share requests and hands them to ShareSDK's action sheet. Both shareToFriend overloads
 * encode the picture, choose a popover rectangle and pass through makeRequest, which adds the
 * title, link, target list and options they have in common. The outcome comes back in a callback
 * that shows an alert for success or failure. No state is kept here between shares.
 */
#include "frame/ShareSDKHelper.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/ViewUtils.h"
#include "frame/AppDelegate.h"
#include "frame/ServiceKeys.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/View.h"

namespace {

using platform::ShareSDK;

// A picture that can't be encoded becomes empty data, and the share still goes ahead with its text
// and link.
platform::ShareImage jpeg(const platform::Image& image, double quality) {
    return {platform::ShareImage::Kind::JPEG, quality, platform::ImageCodec::encodeJPEG(image, quality).value_or("")};
}

platform::ShareImage png(const platform::Image& image) {
    return {platform::ShareImage::Kind::PNG, 1.0, platform::ImageCodec::encodePNG(image).value_or("")};
}

// The one text serves as content, default content and description. The popover and arrow are used
// only on iPads; elsewhere the container gets just the anchor view.
ShareSDK::ShareRequest makeRequest(const std::shared_ptr<platform::ui::View>& anchorView, const std::string& text,
                                   platform::ShareImage image, int mediaType, platform::Rect popover,
                                   platform::ShareContainer::Arrow arrow) {
    ShareSDK::ShareRequest request;
    auto& content = request.content;
    content.content = text;
    content.defaultContent = text;
    content.image = std::move(image);
    content.title = ShareSDKHelper::kShareTitle;
    content.url = ShareSDKHelper::shareLink();
    content.description = text;
    content.mediaType = mediaType;

    request.shareList = ShareSDKHelper::shareTypeList();

    // Stays null when there is no application delegate; the request is then built with null view
    // delegates.
    std::shared_ptr<AGViewDelegate> look;
    if (auto app = currentAppDelegate()) look = app->viewDelegate();
    auto& auth = request.authOptions;
    auth.autoAuth = true;
    auth.allowCallback = false;
    auth.powerByHidden = true;
    auth.authViewStyle = 2;
    auth.viewDelegate = look;

    auto& options = request.shareOptions;
    options.title = "内容分享";
    options.qqButtonHidden = true;
    options.wxSessionButtonHidden = true;
    options.wxTimelineButtonHidden = true;
    options.showKeyboardOnAppear = false;
    options.shareViewDelegate = look;

    request.container.anchorView = anchorView;
    if (M2DeviceHelper::isIpadSeries()) {
        request.container.x = popover.origin.x;
        request.container.y = popover.origin.y;
        request.container.width = popover.size.width;
        request.container.height = popover.size.height;
        request.container.arrow = arrow;
    }
    request.statusBarTips = true;
    return request;
}

// The error is optional: without one the alert still appears, with nothing after the colon.
void showFailure(const std::optional<ShareSDK::Error>& error) {
    auto alert = platform::ui::AlertView::create(
        "分享失败", ShareSDKHelper::format("失败描述：%@", {error ? error->description : std::string()}), {}, "OK");
    alert->show();
}

}  // namespace

// The targets depend on which of the two applications are installed, checked anew for each
// request. Sina Weibo is in every list, so the sheet is never empty.
std::vector<int> ShareSDKHelper::shareTypeList() {
    bool wx = Tool::isInstallWX();
    bool qq = Tool::isInstallQQ();
    if (wx && qq)
        return {ShareSDK::kTypeQZone, ShareSDK::kTypeWeChatTimeline, ShareSDK::kTypeSinaWeibo, ShareSDK::kTypeQQFriend,
                ShareSDK::kTypeWeChatSession};
    if (qq) return {ShareSDK::kTypeQZone, ShareSDK::kTypeSinaWeibo, ShareSDK::kTypeQQFriend};
    if (wx) return {ShareSDK::kTypeWeChatTimeline, ShareSDK::kTypeSinaWeibo, ShareSDK::kTypeWeChatSession};
    return {ShareSDK::kTypeSinaWeibo};
}

std::string ShareSDKHelper::shareLink() {
    // The online setting wins whenever it is present, even as an empty text; the bundled default
    // serves only when it is absent.
    if (auto online = platform::AnalyticsSDK::getConfigParams("shareSDKshareUrl")) return *online;
    return ServiceKeys::text(ServiceKeys::kShareSDK, "defaultShareLink");
}

// Fills each "%@" with the next argument in order. Markers left over vanish and surplus arguments
// are ignored: "%@-%@" with {"a"} gives "a-". Only the pattern is searched, so a "%@" inside an
// argument, such as a book name, is copied as it stands.
std::string ShareSDKHelper::format(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    std::size_t next = 0, pos = 0;
    while (true) {
        auto marker = pattern.find("%@", pos);
        if (marker == std::string::npos) break;
        out.append(pattern, pos, marker - pos);
        if (next < args.size()) out += args[next++];
        // Steps over the marker's two characters; otherwise the same marker would be found again
        // without end.
        pos = marker + 2;
    }
    out.append(pattern, pos, std::string::npos);
    return out;
}

void ShareSDKHelper::shareToFriend(const std::shared_ptr<platform::ui::View>& anchorView, const platform::Image& andSharImage,
                                   const std::string& andShareTitleStr, int andShareViewName) {
    auto screen = platform::Screen::bounds();
    double w = screen.width, h = screen.height;
    // Zero and nonzero select two whole sets of picture format, popover place and arrow, so the
    // three choices below must change together.
    bool fromDetail = andShareViewName != 0;
    auto image = fromDetail ? jpeg(andSharImage, 0.5) : png(andSharImage);
    // On a 768 by 1024 screen, nonzero gives the origin (518, 974), near the bottom right with the
    // arrow down; zero gives (234, about 221), centred across since 150 is half the width of 300.
    auto popover = fromDetail ? platform::Rect{w - 250, h - 50, 300, 200} : platform::Rect{w / 2 - 150, h / 3 - 120, 300, 200};
    auto arrow = fromDetail ? platform::ShareContainer::Arrow::Down : platform::ShareContainer::Arrow::Up;
    ShareSDK::showShareActionSheet(makeRequest(anchorView, andShareTitleStr, std::move(image), 2, popover, arrow),
                                   [](int, int state, const platform::Value&, const std::optional<ShareSDK::Error>& error, bool) {
                                       // Other states show nothing. The callback captures nothing,
                                       // so it doesn't matter how long the sheet outlives this
                                       // call.
                                       if (state == ShareSDK::kStateFail) showFailure(error);
                                       else if (state == ShareSDK::kStateSuccess) ViewUtils::showAlertWithMsg("分享成功", [] {});
                                   });
}

void ShareSDKHelper::shareToFriend(const std::shared_ptr<platform::ui::View>& anchorView, const platform::Image& andImage,
                                   const std::string& andBookName) {
    auto screen = platform::Screen::bounds();
    // The arguments fill the format in order, book name first, then the link. The link also goes
    // into the request's url field, which makeRequest looks up for itself.
    std::string text = format(kComicShareFormat, {andBookName, shareLink()});
    auto popover = platform::Rect{screen.width / 2 - 150, screen.height / 2 - 120, 300, 200};
    // Quality 0.0 asks for the smallest JPEG at the cost of detail. The popover is centred across
    // the screen and starts 120 points above its middle: (234, 392) on 768 by 1024.
    ShareSDK::showShareActionSheet(
        makeRequest(anchorView, text, jpeg(andImage, 0.0), 1, popover, platform::ShareContainer::Arrow::Up),
        [](int, int state, const platform::Value&, const std::optional<ShareSDK::Error>& error, bool) {
            if (state == ShareSDK::kStateFail) showFailure(error);
            else if (state == ShareSDK::kStateSuccess) platform::ui::AlertView::create("分享成功", "", {}, "OK")->show();
        });
}
