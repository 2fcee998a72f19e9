/*
 * Loads a fixed page of three indented paragraphs into the shared kind of static web view when the
 * screen loads. The controller keeps only a weak reference to that view, which is added to the
 * page's view.
 */
#include "account/mine/DeclareViewController.h"

#include <optional>

#include "account/mine/StaticPageWebView.h"
#include "platform/ui/WebView.h"

std::string DeclareViewController::pageHTML() {
    const std::string indent = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    // Neighbouring literals join before any + is applied, so each + has the std::string indent or
    // a std::string result on its left or right.
    return "<style>body{margin:8;background-color:transparent;font:15px/20px Heiti SC;color:#787777}</style>"
           "<p>" + indent +
           "Pellivar是一款供漫画爱好者分享和交流漫画的移动客户端，其中的漫画内容来自用户的分享和上传。"
           "Pellivar无法对全部内容是否侵犯他人权利进行全面监控，对此不承担法律责任，相关责任由上传内容的用户"
           "或所链接的网站承担。</p>"
           "<p>" + indent +
           "用户使用本软件时应遵守著作权相关的法律法规，尊重作者的权利。权利人如认为本软件中的内容侵犯了其"
           "合法权益，请出具权利证明并与我们联系，要求删除；我们核实后将及时答复并作出调整。</p>"
           "<p>" + indent +
           "Pellivar尊重并保护著作权，致力于推广优秀的漫画作品，欢迎漫画作者和版权方与我们联系合作。</p>";
}

void DeclareViewController::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle("免责声明");
    auto web = addStaticPageWebView(*view());
    webView = web;
    web->loadHTMLString(pageHTML(), std::nullopt);
}
