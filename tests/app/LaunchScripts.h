#pragma once
// Script lines that bring the program to its book city, for the tests that run the program itself.
#include <algorithm>
#include <initializer_list>
#include <string>

namespace apptest {

// The launch advertisement passed over with its 跳过, as a person does who has seen it before: its
// picture and its own end (after a fade-in and three seconds) are the default walk's and the
// advertisement's tests' to await; a test about what comes after would only wait them out.
inline const std::string kSkipAdvertisement = R"(await 跳过
tap 跳过
)";

// The first launch in a home folder: the launch advertisement skipped, then the guide pages.
inline const std::string kFirstLaunch = "timeout 60\n" + kSkipAdvertisement + R"(await @M2HelpView
swipe 300 300 60 300
settle
swipe 300 300 60 300
settle
swipe 300 300 60 300
settle
swipe 300 300 60 300
settle
await-gone @M2HelpView
await 专题推荐
timeout 20
)";

// A later launch: the launch advertisement skipped, then the book city.
inline const std::string kLaterLaunch = "timeout 60\n" + kSkipAdvertisement + R"(await 专题推荐
timeout 20
)";

// The leading set-up lines of `lines` (`server ...`, `network ...`), each ending in a line break,
// which the program puts in place before it starts.
inline std::string setUpLines(const std::string& lines) {
    std::size_t rest = 0;
    while (rest < lines.size() && (lines.compare(rest, 7, "server ") == 0 || lines.compare(rest, 8, "network ") == 0)) {
        const auto end = lines.find('\n', rest);
        rest = end == std::string::npos ? lines.size() : end + 1;
    }
    std::string setUp = lines.substr(0, rest);
    if (!setUp.empty() && setUp.back() != '\n') setUp += '\n';
    return setUp;
}

// A run's script: `launch`, then `lines`, whose leading set-up lines go first instead: what a run
// needs of the server and the network holds from the program's first transfer (a download that
// the launch takes up again meets it), however long the launch takes.
inline std::string launchThen(const std::string& launch, const std::string& lines) {
    const std::string setUp = setUpLines(lines);
    const std::size_t rest = std::min(setUp.size(), lines.size());
    return setUp + launch + lines.substr(rest);
}

// The sample Weibo account asked for from the mine tab's login screen.
inline const std::string kAskToSignIn = R"(tap 我的
settle
await 点击登录
tap 点击登录
settle
await 可以用以下方式登录
tap #1003
)";

// The sample Weibo account signed in from the mine tab, which then shows its name.
inline const std::string kSignIn = kAskToSignIn + "settle\nawait 读者001\n";

// The DIY board's editor with a photo from the camera, then its sticker panel's pack list.
inline const std::string kDiyEditor = R"(tap 搜索
settle
tap 涂鸦精选
settle
await 作者大大加油（DIY）
item right
settle
await 图文
tap #3103
settle
tap 拍照
settle
await-gone 相册
tap 拍照
settle
await 裁切
tap 下一步
settle
await 涂鸦
)";
inline const std::string kStickerPackList = kDiyEditor + "tap 187 642\nsettle\nawait 表情\ntap 350 595\nsettle\nawait 治愈贴纸8\n";

// The sample comic's chapters asked for from its chooser (its 下载 button on the detail page), the
// queued message confirmed, then back on the screen the link was opened from.
inline std::string askForChapters(std::initializer_list<const char*> chapters) {
    std::string script = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\ntap 下载\nsettle\nawait 来源：漫画岛\n";
    for (const char* chapter : chapters) script += std::string("tap ") + chapter + "\n";
    return script + "wait 0.3\ntap 开始下载\nwait 0.3\ntap 确定\nsettle\nback\nsettle\nback\nsettle\n";
}

// The sample comic's first chapter read once, its first-reading tip put away: later runs open it
// with 继续阅读.
inline const std::string kFirstChapterRead = R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
tap 开始阅读
settle
await ~第1话 1/13
await @danmu_tip_iphone6
tap @danmu_tip_iphone6
await-gone @danmu_tip_iphone6
settle
back
settle
)";

}  // namespace apptest
