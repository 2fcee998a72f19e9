/*
 * Assembles the page as one HTML string and hands it to a transparent web view when the screen
 * loads. The string is joined in the order style, version heading, version text, then the contact,
 * introduction and feature lines, so the version text lands directly after its caption.
 */
#include "account/mine/AboutViewController.h"

#include "account/mine/StaticPageWebView.h"
#include "account/mine/SupportContacts.h"
#include "account/mine/V3AboutCommicVC.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/WebView.h"

namespace {

// Runs of ordinary spaces collapse in HTML, so indents are built from entities: nbsp(2) gives two
// in a row, and a count of 0 or less gives an empty string.
std::string nbsp(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "&nbsp;";
    return out;
}

}  // namespace

std::string AboutViewController::pageHTML(const std::string& versionText) {
    // HTML has no qvl element; the rule here gives that name its smaller type, and the Weibo line
    // below relies on it.
    const std::string style =
        "<style>body{margin:8;background-color:transparent;font:15px/24px Heiti SC;color:#787777}"
        "span{font-size:18px;font-weight:bold}qvl{font-size:12px}</style>";
    const std::string head = "&nbsp;&nbsp;<span>版本信息</span><br>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;PellivariOS版本<br>"
                             "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;软件版本：";
    std::string rest = "<br>" + nbsp(2) + "<span>联系我们</span><br>";
    rest += nbsp(6) + "PellivarQQ群：" + kSupportQQGroup + "<br>";
    rest += nbsp(6) + "Pellivar微博：<qvl>" + kSupportWeiboAccount + "</qvl><br>";
    rest += nbsp(6) + "<br>";
    rest += nbsp(2) + "<span>Pellivar简介</span><br>";
    rest += nbsp(8) +
            "Pellivar是一款为漫画爱好者打造的看漫画应用：汇集各类热门漫画，更新及时，阅读流畅，"
            "还可以在漫画圈里和同好一起讨论、分享。<br>";
    rest += nbsp(2) + "软件特色：<br>";
    for (const char* feature : {"海量漫画：热血、恋爱、搞笑、悬疑，应有尽有；", "及时更新：收藏的漫画更新时提醒您；",
                                "多种阅读模式：竖屏翻页、横屏和条漫随心切换；", "离线下载：在Wi-Fi下缓存章节，随时随地阅读；",
                                "弹幕互动：边看边吐槽，和同好分享阅读的乐趣。"}) {
        rest += nbsp(4) + feature + "<br>";
    }
    return style + head + versionText + rest;
}

void AboutViewController::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle("关于Pellivar");
    auto web = addStaticPageWebView(*view());
    webView = web;
    // The trailing slash makes the folder itself the base, so a relative name resolves inside it;
    // without the slash the last path segment would be dropped.
    web->loadHTMLString(pageHTML(V3AboutCommicVC::versionText()),
                        "file://" + platform::Bundle::resourcesDir().string() + "/");
}
