#pragma once
// The one place where screens open the sharing SDK's share sheet: a picture with a text and a
// link (the comic detail page, the mine tab), or a reader page picture. Both report the outcome
// with an alert. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace platform::ui {
class View;
}

class ShareSDKHelper {
public:
    ShareSDKHelper() = delete;

    static constexpr const char* kShareTitle = "Pellivar-漫画阅读神器";
    // Filled with the comic's name and the share link.
    static constexpr const char* kComicShareFormat = "报告大王！在Pellivar发现神作《%@》，满满全是真(bī)爱(gé)！下载请戳：%@";
    // Filled with the share link.
    static constexpr const char* kAppShareFormat = "报告大王！发现看漫画神器-Pellivar，满满全是真(bī)爱(gé)！下载请戳：%@";

    // Shares the picture with the text and the link. `andShareViewName` is non-zero when the caller
    // is the comic detail page (JPEG at quality 0.5, the success alert of the brand), 0 for the
    // mine tab (PNG).
    static void shareToFriend(const std::shared_ptr<platform::ui::View>& anchorView, const platform::Image& andSharImage,
                              const std::string& andShareTitleStr, int andShareViewName);
    // Shares a reader page picture (JPEG at quality 0) with the comic's share text.
    static void shareToFriend(const std::shared_ptr<platform::ui::View>& anchorView, const platform::Image& andImage,
                              const std::string& andBookName);

    // The platforms offered, by the installed applications.
    static std::vector<int> shareTypeList();
    // The online parameter "shareSDKshareUrl" when set, else the default link of the settings.
    static std::string shareLink();
    // Replaces the "%@" markers of the format in order.
    static std::string format(const std::string& pattern, const std::vector<std::string>& args);
};
