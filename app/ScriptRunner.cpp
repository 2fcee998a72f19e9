#include "app/ScriptRunner.h"

#include <optional>
#include <ostream>
#include <sstream>

#include "app/ScriptCommand.h"
#include "app/ViewTree.h"
#include "platform/device/Device.h"
#include "platform/device/NetworkLink.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;
using Kind = ScriptCommand::Kind;

namespace {

void runFor(double seconds) {
    platform::MainLoop::instance().runUntil([] { return false; }, seconds);
}

std::shared_ptr<ui::NavigationController> findNavigation(const std::shared_ptr<ui::ViewController>& root) {
    return std::dynamic_pointer_cast<ui::NavigationController>(root);
}

// The first bar item of a side that is not a space (spaces set the bar's margins).
std::shared_ptr<ui::BarButtonItem> barItem(ui::ViewController& screen, const std::string& side) {
    const auto& items =
        side == "left" ? screen.navigationItem().leftBarButtonItems() : screen.navigationItem().rightBarButtonItems();
    for (const auto& item : items) {
        const auto system = item->systemItem();
        if (system != ui::BarButtonItem::SystemItem::FixedSpace && system != ui::BarButtonItem::SystemItem::FlexibleSpace)
            return item;
    }
    return nullptr;
}

std::string describeItem(const ui::BarButtonItem& item) {
    if (auto view = item.customView()) {
        const std::string text = visibleTextOf(*view);
        return view->className() + (text.empty() ? "" : " \"" + text + "\"");
    }
    return item.title().empty() ? "picture" : "\"" + item.title() + "\"";
}

// The top screen of the navigation stack as its bar shows it: title and items.
std::string describeTopScreen(const ui::NavigationController& nav) {
    auto top = nav.topViewController();
    if (!top) return {};
    std::string line = "screen " + std::to_string(nav.viewControllers().size()) + " of the navigation stack: \"" +
                       top->navigationItem().title() + "\"";
    for (const char* side : {"left", "right"}) {
        if (auto item = barItem(*top, side)) line += std::string(", item ") + side + ": " + describeItem(*item);
    }
    return line + "\n";
}

std::string pointText(double x, double y) {
    std::ostringstream text;
    text << x << " " << y;
    return text.str();
}

}  // namespace

ScriptRunner::ScriptRunner(std::filesystem::path screenshots, std::function<void()> relaunch, std::ostream& out)
    : screenshots_(std::move(screenshots)), relaunch_(std::move(relaunch)), out_(out) {}

const char* ScriptRunner::defaultScript() {
    return R"(# The launch screen, the guide pages (only on the first launch in a home folder), each tab (the
# mine tab with a sign-in and the screens it opens), a comic opened by a link with its station
# picker, collecting and uncollecting it, its feedback form, one of its chapters, its author's comic
# list with a pull-up, comics read page by page with bullet comments, the reader's portrait panel,
# its chapter grid and a comment (with an emoji) sent from the composer, the panel's modes (strip,
# landscape with a device turn, the hand), in the strip and to the end of the comic, the book city's
# pages and the screens they open, the search screen and its results, two chapters chosen for
# download, the comic collected and read on, the bookshelf's segments, a third chapter seen part-way
# through its download, a second launch and the find tab, the community's circles, topics and an
# author's page, the wallpaper board with a post's page and a new picture post, a picture post made
# in the DIY editor and a reader page shared through it, and a third launch offline reading a
# downloaded chapter.
wait 0.5
shot 01-launch
tree
wait 5
shot 02-guide-or-frame
swipe 300 300 60 300
swipe 300 300 60 300
swipe 300 300 60 300
swipe 300 300 60 300
wait 0.5
shot 02-book-city
tree
tap 书架
wait 0.5
shot 03-shelf
tap 搜索
wait 0.5
shot 04-find
tap 我的
wait 0.5
shot 05-mine
tree
# Signing in with the sample Weibo account from the mine tab's header, then the account page, the
# settings, the about pages and the feedback form from the tab.
tap 点击登录
wait 0.5
shot 05a-login
tree
tap #1003
wait 2
shot 05b-mine-signed-in
tap 读者001
wait 0.5
shot 05c-account
tree
back
wait 0.5
item right
wait 0.5
shot 05d-settings
# The switch of "阅读时下载".
tap 334 325
wait 0.5
shot 05d-settings-switched
back
wait 0.5
tap 关于Pellivar
wait 0.5
shot 05e-about
tap 免责声明
wait 1
shot 05f-disclaimer
back
wait 0.5
tap 关于我们
wait 1
shot 05g-about-us
back
wait 0.5
back
wait 0.5
tap 求书&反馈
wait 0.5
shot 05h-feedback
back
wait 0.5
background
foreground
wait 0.5
# Comic 10002 has three stations.
link lumbrel://?bigBookId=10002&source=lumbrelWidget
wait 1.5
shot 06-comic-from-link
tree
tap 换源
wait 0.5
shot 07-station-picker
tree
tap 腾讯动漫
wait 1
shot 08-other-station
# The collect button is the page's right navigation-bar item; each tap shows a message for a while.
item right
wait 0.3
shot 09-collected
wait 2.5
item right
wait 0.3
shot 10-uncollected
wait 2.5
# The feedback form from the page's bottom bar: a request typed into the text, the return key
# moving on to the QQ field and the phone field, whose return key sends the form; it closes
# itself a second after the thanks.
tap 反馈
wait 0.5
shot 11-feedback-form
tap 150 150
type 求一本热血漫画，谢谢！
key return
type 12345
key return
type 13800000000
wait 0.3
shot 12-feedback-typed
tree
key return
wait 0.5
shot 13-feedback-sent
wait 1.5
# The review composer from the page's "吐槽" (signed in since the mine tab): the third star, a
# text with an emoji, a 《title》 picked through the keyboard bar's book button (the comic picker),
# the two sample photos from the album picker through the bar's picture button, and "发布", which
# returns to the detail page. The bar rides on the 216-point keyboard: its buttons at y 431.
tap 吐槽
wait 1
tap 88 139
type 这部漫画真好看😀推荐
wait 0.5
shot 13-review-composer-keyboard-bar
tap 115 431
wait 1
type C++
wait 1.5
shot 13a-review-comic-picker
tap C++少女
wait 1
tap 25 431
wait 1
tap #1
tap #2
wait 0.5
shot 13b-review-album-picker
tap 完成
wait 2
shot 13c-review-composer
tree
tap 发布
wait 3
shot 13d-review-posted-back-on-detail-page
wait 2
# The first reading in a home folder shows the bullet-comment tip over the page.
tap 开始阅读
wait 1
shot 14-chapter-with-bullet-comment-tip
tree
back
wait 1
# The author's name under the cover opens the list of the author's comics; pulling up past its end
# asks for the next page.
tap 陈晓
wait 1
shot 15-author-list
tree
swipe 160 500 160 100
wait 1.5
shot 16-author-list-pulled-up
back
wait 1
back
wait 1
# The reader: comic 10001 has bullet comments; taps on the right third turn its pages and each
# page's comments walk over it.
link lumbrel://?bigBookId=10001&source=lumbrelWidget
wait 1.5
tap 开始阅读
wait 2
# The tip showed on the first reading: this one opens on the page itself.
shot 16a-reader-first-page
tree
tap 340 333
wait 2.5
shot 16b-reader-page-turned-with-bullet-comments
tap 340 333
wait 2.5
shot 16c-reader-third-page
# A tap on the middle lays the portrait panel over the page; the arrow by the chapter's name opens
# the chapter grid and a tap around it closes it; the bullet-comment button opens the composer,
# whose typed comment walks over the page once sent.
tap 187 333
wait 1
shot 16p1-reader-portrait-panel
tap 187 42
wait 1
shot 16p2-reader-chapter-grid
tap 187 505
wait 0.5
tap 187 300
wait 0.5
tap 334 614
wait 1
type 这一页画得真好看😀
wait 0.3
shot 16p3-reader-comment-typed
key return
wait 2
shot 16p4-reader-comment-walking
# The panel's modes: the strip (its tip goes with a tap) turned down a screen; landscape, turned on
# by a screen and with the device turned to its other side; portrait again, which is the strip
# still; pages again; the left hand with its tip and a page turned the left hand's way; and the
# right hand back for the rest of the walk.
tap 187 333
wait 0.5
tap 262 605
wait 0.5
shot 16m1-reader-strip-with-its-tip
tap 187 333
wait 0.3
tap 187 600
wait 1
shot 16m2-reader-strip-turned-down
tap 187 333
wait 0.5
tap 112 605
wait 1
shot 16m3-reader-landscape
tap 187 600
wait 1
shot 16m4-reader-landscape-turned-on
orientation 4
wait 1
shot 16m5-reader-landscape-device-turned
orientation 3
wait 1
tap 187 333
wait 0.5
shot 16m6-reader-landscape-panel
tap 42 333
wait 1
shot 16m7-reader-portrait-strip-again
tap 187 333
wait 0.5
tap 262 605
wait 0.5
tap 187 333
wait 0.3
tap 187 333
wait 0.5
tap 337 605
wait 0.5
shot 16m8-reader-left-hand-tip
tap 187 333
wait 0.8
tap 340 333
wait 1
shot 16m9-reader-left-hand-page-turned
tap 187 333
wait 0.5
tap 337 605
wait 0.5
tap 187 333
wait 0.8
back
wait 1
# A strip comic (10005) is read in the strip: a tap on the lower third scrolls down a screen.
link lumbrel://?bigBookId=10005&source=lumbrelWidget
wait 1.5
tap 开始阅读
wait 4
shot 16d-strip-comic
tap 187 600
wait 2
shot 16e-strip-scrolled-down
back
wait 1
# The newest chapter of comic 10001 (15 pages) read to its last page; one tap more is the end of the
# comic and opens the end page.
link lumbrel://?bigBookId=10001&source=lumbrelWidget
wait 1.5
tap 第24话
wait 2
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
tap 340 333
wait 0.6
wait 1.5
shot 16f-reader-last-page
tap 340 333
wait 1.5
shot 16g-end-of-comic
tree
# The end page's "回书城" ends the reading and shows the book city.
tap 187 334
wait 1.5
shot 16h-book-city-from-end-page
tree
link lumbrel://objPlace=bookCity&source=qvlDesktop
wait 0.5
shot 17-book-city-from-link
# The book city: a card of jump code 9 opening a special, the waterfall further down, the rankings,
# a ranking's comic list pulled up to its second page, and the book lists with one list and a comic
# collected from its row.
tap 专题推荐
wait 1.5
shot 18-special-from-card
tree
back
wait 1
swipe 187 550 187 250
wait 1
shot 19-waterfall
tap 榜单
wait 1.5
shot 20-rankings
tree
tap 人气榜
wait 1.5
shot 21-ranking-comic-list
swipe 160 550 160 100
wait 1.5
shot 22-ranking-comic-list-second-page
back
wait 1
tap 专题
wait 1.5
shot 23-book-lists
tap 周末追更书单
wait 1.5
shot 24-book-list
tap 341 327
wait 1
shot 25-book-list-comic-collected
tree
back
wait 1
# The search screen from the find tab's search box: the paging word typed (its suggestions on
# screen), searched with the return key (its results, pulled up to the second page), back to the
# search screen, a suggestion of a longer text tapped, and a word without results (the no-result
# page with its recommendations).
tap 搜索
wait 0.5
tap 漫画名 | 作者 ^_^
wait 1
shot 30-search
type 奇谭
wait 1
shot 31-search-suggestions
tree
key return
wait 1.5
shot 32-search-results
swipe 160 500 160 100
wait 1.5
shot 33-search-results-second-page
back
wait 1
shot 34-search-again
type 传说
wait 1
tap 160 86
wait 1.5
shot 35-search-suggestion-results
back
wait 1
type 无此漫画
key return
wait 1.5
shot 36-search-no-result
tree
back
wait 1
back
wait 1
tap 书城
wait 1
tap 推荐
wait 1
# An advertisement of jump code 2 opens the classification results of its subject with the filter
# sheet closed; the filter button opens the sheet, where another subject is chosen; its results are
# pulled to their second page, an area is added and a comic is opened.
tap 分类
wait 1.5
shot 25a-classify-subject-results
tap 350 42
wait 1
tap 热血
wait 1.5
shot 25b-classify-sheet-subject-chosen
tap 40 400
wait 1
swipe 160 550 160 100
wait 1.5
shot 25c-classify-results-second-page
tap 350 42
wait 1
tap 国家
wait 0.5
tap 日本
wait 1.5
tap 40 400
wait 1
shot 25d-classify-area-added
tap 160 300
wait 1.5
shot 25e-classify-comic-opened
back
wait 1
back
wait 1
# The chapter chooser from the sample comic's detail page: two chapters picked and confirmed, their
# downloads left to finish, and the chooser again with both tiles marked as queued.
link lumbrel://?bigBookId=10001&source=lumbrelWidget
wait 1.5
tap 下载
wait 1.5
shot 40-chooser
tree
tap 第1话
tap 第2话
wait 0.3
shot 41-chooser-two-picked
tap 开始下载
wait 0.3
tap 确定
wait 20
shot 42-chooser-after-download
back
wait 1
# The same comic collected on its detail page and read on from there; the shelf then shows it in
# its collection (as list rows and as covers), in its reading history, and its downloads: the
# download list and the comic's download screen.
item right
wait 2.5
shot 50-comic-collected
tap 继续阅读
wait 2
shot 50a-reader-from-detail
back
wait 1
back
wait 1
tap 书架
wait 1
shot 51-shelf-collection
tree
swipe 187 600 187 150
wait 1
shot 51a-shelf-collection-scrolled
item left
wait 0.5
shot 52-shelf-collection-covers
item left
wait 0.5
tap 历史
wait 1
shot 53-shelf-history
tree
tap 下载
wait 1
shot 54-shelf-download
tree
# The download list's edit bar from the right button, then the comic's own download screen from
# its row, with its three tabs (all, finished, unfinished chapters).
item right
wait 0.5
shot 54a-shelf-download-edit-bar
item right
wait 0.5
tap 187 110
wait 1.5
shot 55-download-comic
tree
tap 完成(2)
wait 1
shot 55a-download-comic-finished-tab
tap 下载(0)
wait 1
shot 55b-download-comic-unfinished-tab
back
wait 1
# With the page pictures slowed down, one chapter more of the same comic chosen on its detail page,
# and the comic's download screen while that chapter comes in (its bar part-way); then the pictures
# come at once again and the chapter finishes, which the finished tab's count shows.
server page-delay 1
link lumbrel://?bigBookId=10001&source=lumbrelWidget
wait 1.5
tap 下载
wait 1.5
tap 第3话
wait 0.3
tap 开始下载
wait 0.3
tap 确定
wait 0.5
back
wait 1
back
wait 1
tap 187 110
wait 3
shot 55c-download-comic-in-progress
server page-delay 0
wait 10
tap 完成(3)
wait 1
shot 55d-download-comic-third-chapter-finished
back
wait 1
tap 收藏
wait 0.5
relaunch
wait 0.5
shot 26-second-launch-advertisement
tree
tap 跳过
wait 1
shot 27-second-launch-frame
# The find tab: the grid of entries under the search box and the filter button.
tap 搜索
wait 1.5
shot 28-find-tab
# Its filter button opens the classification with the sheet open, holding the subject and area
# chosen earlier; another subject is chosen there.
tap 28 42
wait 1.5
shot 28a-find-filter-sheet
tap 搞笑
wait 1.5
shot 28b-find-filter-another-subject-chosen
tree
back
wait 1
# The community from the find tab, signed in as the Weibo account (a moderator). The general
# discussion circle with its sort menu open; a topic author's avatar opens the author's page: the
# comics on the author's shelf with one collected onto the reader's, the topics tab by a swipe,
# pulled up to its second page, and a topic opened from it. The circle's post button, the
# picture-and-text choice (by its tag), a title, a text and an album photo, and "发布": the list
# shows the new topic. A topic with replies praised and replied to from the bar over the keyboard,
# one of its pictures in the viewer, and its report panel with the moderator's buttons, closed by
# a tap on its background. The book review circle and its two tabs, with a review's comic collected
# from the list; a comic's circle from the reader's panel. The walk ends back on the find tab's grid.
tap 综合讨论圈
wait 2
tap 187 42
wait 0.5
shot 70-general-circle-sort-menu
tap 187 42
wait 0.5
tap 29 364
wait 2
shot 71-author-page
tap 333 462
wait 1
shot 71a-author-page-comic-collected
swipe 300 500 60 500
wait 1.5
shot 71b-author-page-topics
swipe 187 600 187 100
wait 0.5
swipe 187 600 187 100
wait 0.5
swipe 187 600 187 100
wait 0.5
swipe 187 600 187 100
wait 0.5
swipe 187 600 187 100
wait 1.5
shot 71c-author-page-topics-pulled-up
tap 250 247
wait 2
shot 71d-author-topic-opened
back
wait 1
back
wait 1.5
item right
wait 0.5
shot 72-post-chooser
tap #3101
wait 1.5
type 周末一起追更
tap 187 200
type 新一话太精彩了😀
tap 33 351
wait 1
tap #1
wait 0.3
tap 完成
wait 1.5
shot 72a-topic-composer
tap 发布
wait 3
shot 72b-circle-with-new-topic
tree
# The pinned topic: its praise button, its reply button with the bar over the keyboard, the reply
# sent and shown at the end of the replies, its first picture, and the report panel.
tap 今天的更新太燃了
wait 2
tap 96 643
wait 0.5
shot 73-topic-praised
wait 1.5
tap 279 643
wait 0.5
type 好看！😀
wait 0.3
shot 73a-topic-reply-typed
tap 发送
wait 0.5
shot 73b-topic-replied
wait 2
swipe 187 600 187 100
wait 0.5
swipe 187 600 187 100
wait 1.5
shot 73c-topic-with-new-reply
tree
swipe 187 150 187 650
wait 0.5
swipe 187 150 187 650
wait 1.5
tap 187 330
wait 1.5
shot 73d-topic-picture-viewer
back
wait 1
item right
wait 0.5
shot 73e-topic-report-panel
tree
tap 187 550
wait 0.5
shot 73f-topic-report-panel-closed
back
wait 1
back
wait 1
tap 书评
wait 2
shot 74-book-review-circle
tap 258 253
wait 0.5
shot 74a-book-review-comic-collected-from-list
wait 1
tap 最新
wait 2
shot 74b-book-review-circle-latest
back
wait 1
# The reader's panel opens the comic's own circle from its circle button.
link lumbrel://?bigBookId=10001&source=lumbrelWidget
wait 1.5
tap 继续阅读
wait 2
tap 187 333
wait 1
tap 341 162
wait 2
shot 75-comic-circle-from-reader
back
wait 1
back
wait 1
back
wait 1
shot 75a-find-tab-again
# The wallpaper board from the find tab's "壁纸精选": a post's page with its picture, likers and
# replies, and its picture saved to the album. Then a new picture post from the board: its post
# button, the chooser's doodle button, a photo from the album, a text on the upload page and "发布",
# which brings the board's newest tab with the new post first. Back to the find tab.
tap 壁纸精选
wait 2
shot 80-wallpaper-board
tap 96 350
wait 2
shot 80a-wallpaper-post
swipe 187 500 187 300
wait 1.5
shot 80b-wallpaper-post-likers-and-replies
tree
tap 保存
wait 1
shot 80c-wallpaper-post-saved
back
wait 1
item right
wait 1
shot 80d-wallpaper-post-chooser
tap #3103
wait 1
shot 80e-wallpaper-picture-source
tap 相册
wait 1.5
shot 80f-wallpaper-album
tap 47 110
wait 0.5
tap 完成
wait 1.5
tap 187 100
wait 0.5
type 我的新壁纸
wait 0.5
shot 80g-wallpaper-upload-page
tap 发布
wait 3
shot 80h-wallpaper-board-new-post
tree
back
wait 1
# The DIY editor, from the find tab and back to it: the DIY board's post button and the chooser's
# doodle button, a photo from the camera, the crop step turned a quarter, the editor with a filter,
# a stroke and stickers (the second from a pack downloaded from the stand-in), the upload page and
# the new post on the board's trend tab; then a reader page shared through the editor.
tap 涂鸦精选
wait 2
shot 90-diy-board
item right
wait 1
shot 90a-post-chooser
# The chooser's doodle button, the right one of its three kinds, asks for the picture's source.
tap #3103
wait 1
shot 90b-picture-source
tap 拍照
wait 1
shot 90c-camera
tap 拍照
wait 1.5
shot 90d-crop-step
tap 旋转
wait 0.5
# The turn to the right is the turning bar's button tagged 1.
tap #1
wait 0.5
shot 90e-crop-turned
tap 下一步
wait 1
shot 91-editor
# The filter panel (the editor's left tool): the strip's third filter, confirmed.
tap 62 642
wait 1
tap 227 620
wait 1
shot 91a-filter-chosen
tap 353 22
wait 0.5
shot 91b-filter-confirmed
# The painting panel (the right tool): a stroke across the picture, confirmed.
tap 312 642
wait 1
swipe 60 200 300 380
shot 91c-stroke-painted
tap 353 22
wait 0.5
shot 91d-painting-confirmed
# The sticker panel (the middle tool): the first pack's first sticker placed in the middle of the
# picture, turned and enlarged by the handle on its corner, confirmed.
tap 187 642
wait 1
shot 92-sticker-panel
tap 40 459
wait 0.5
shot 92a-sticker-placed
swipe 237 336 187 392
shot 92b-sticker-turned
tap 353 22
wait 0.5
shot 92c-sticker-confirmed
# The panel's download-more button opens the pack list of the stand-in; the first pack downloaded
# joins the strip, and its first sticker is placed and dragged aside.
tap 187 642
wait 1
tap 350 595
wait 2
shot 93-sticker-pack-list
tap 下载
wait 3
shot 93a-sticker-pack-downloaded
tap 返回
wait 0.5
tap 157 642
wait 0.5
shot 93b-downloaded-pack-chosen
tap 40 459
wait 0.5
swipe 187 286 110 200
shot 93c-downloaded-sticker-placed
tap 353 22
wait 0.5
shot 93d-stickers-confirmed
tap 下一步
wait 1
tap 187 130
wait 0.5
type 贴纸和涂鸦😀
wait 0.5
shot 94-upload-page
tap 发布
wait 3
shot 94a-published-back-on-board
tap 动态
wait 2
shot 94b-board-trend-with-post
back
wait 1
# A page shared from the reader: the portrait panel's share button opens the page in the editor,
# whose "下一步" hands it back watermarked to the share sheet.
link lumbrel://?bigBookId=10001&source=lumbrelWidget
wait 1.5
tap 继续阅读
wait 2
tap 187 333
wait 1
shot 95-reader-panel
tap 345 42
wait 1
shot 95a-shared-page-in-editor
tap 下一步
wait 1
shot 95b-share-sheet
tap 取消
wait 0.5
back
wait 1
back
wait 1
# Offline: the network cut and the application started again without it (a third launch in the
# same home folder); the shelf's download list, the downloaded comic's chapters, and its first
# chapter read from the phone's storage to its second page. Then the network comes back.
network none
relaunch
wait 0.5
tap 跳过
wait 1
shot 60-offline-launch
tap 书架
wait 1
tap 下载
wait 1
shot 61-offline-shelf-download-list
tree
tap 星辰传说
wait 1.5
shot 62-offline-download-comic
# The first chapter's read button (a finished chapter's button opens the reader).
tap 343 139
wait 2
shot 63-offline-reading-first-page
tree
tap 340 333
wait 2
shot 64-offline-reading-second-page
back
wait 1
back
wait 1
network wifi
wait 1
shot 65-online-again
quit
)";
}

void ScriptRunner::fail(const std::string& text) {
    failed_ = true;
    out_ << "  ! " << text << "\n";
}

bool ScriptRunner::onScreen(double x, double y) {
    auto window = ui::Application::shared().keyWindow();
    const ui::Rect b = window ? window->bounds() : ui::Rect{};
    if (x >= b.origin.x && y >= b.origin.y && x < b.origin.x + b.size.width && y < b.origin.y + b.size.height) return true;
    std::ostringstream size;
    size << b.size.width << "x" << b.size.height;
    fail("the point " + pointText(x, y) + " lies outside the screen (" + size.str() + ")");
    return false;
}

void ScriptRunner::tapAt(double x, double y) {
    ui::Application::shared().tap({x, y});
    runFor(0.05);
}

bool ScriptRunner::tapView(const std::shared_ptr<ui::View>& view) {
    const TouchAim aim = aimAt(view);
    if (!aim.problem.empty()) {
        fail(aim.problem + "; not tapped");
        return false;
    }
    tapAt(aim.point.x, aim.point.y);
    return true;
}

void ScriptRunner::tapFound(const ScriptCommand& c) {
    const bool byTag = c.kind == Kind::TapTag;
    const std::string what = byTag ? "the tag " + std::to_string(c.tag) : "\"" + c.text + "\"";
    // An alert in front takes the tap on its button of that title, and every other tap.
    if (auto alert = ui::AlertView::topAlert()) {
        for (int i = 0; !byTag && i < alert->numberOfButtons(); ++i) {
            if (alert->buttonTitleAtIndex(i) != c.text) continue;
            alert->tapButtonAtIndex(i);
            runFor(0.05);
            return;
        }
        return fail("the alert \"" + alert->title() + "\" is in front and has no button " + what + "; not tapped");
    }
    // So does an action sheet.
    if (const auto sheets = ui::ActionSheet::visibleSheets(); !sheets.empty()) {
        const auto& sheet = sheets.back();
        for (int i = 0; !byTag && i < sheet->numberOfButtons(); ++i) {
            if (sheet->buttonTitleAtIndex(i) != c.text) continue;
            sheet->tapButtonAtIndex(i);
            runFor(0.05);
            return;
        }
        return fail("an action sheet is in front and has no button " + what + "; not tapped");
    }
    // Front-most window first: a view found there is in front of any found further back. The first
    // view a finger can reach is tapped; when none can, the front-most one says why.
    const auto windows = ui::Application::shared().windows();
    if (windows.empty()) return fail("no window");
    for (bool onlyVisible : {true, false}) {
        std::optional<TouchAim> first;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            for (const auto& target : byTag ? findViewsByTag(**it, c.tag, onlyVisible)
                                            : findViewsByText(**it, c.text, onlyVisible)) {
                TouchAim aim = aimAt(target);
                if (aim.problem.empty()) {
                    tapAt(aim.point.x, aim.point.y);
                    return;
                }
                if (!first) first = std::move(aim);
            }
        }
        if (first) return fail(first->problem + "; not tapped");
    }
    fail(byTag ? "no view has the tag " + std::to_string(c.tag) : "nothing on the screen shows " + what);
}

void ScriptRunner::tapItem(const std::string& side) {
    auto window = ui::Application::shared().keyWindow();
    auto nav = window ? findNavigation(window->rootViewController()) : nullptr;
    auto top = nav ? nav->topViewController() : nullptr;
    if (!top) return fail("no screen with a navigation bar");
    auto item = barItem(*top, side);
    if (!item) return fail("the screen has no " + side + " navigation-bar item");
    auto view = item->customView();
    if (!view) {
        item->tap();
        runFor(0.05);
        return;
    }
    if (view->window() == window.get()) {
        tapView(view);
        return;
    }
    // An item's view that the navigation bar has not placed in the window can't be reached by a
    // touch at a point; its control gets the events a tap on it sends.
    auto control = std::dynamic_pointer_cast<ui::Control>(view);
    if (!control) return fail("the " + side + " navigation-bar item shows a view that takes no taps");
    if (!control->isEnabled()) return fail("the " + side + " navigation-bar item is disabled");
    control->sendActionsForControlEvents(ui::ControlEvent::TouchDown | ui::ControlEvent::TouchUpInside);
    runFor(0.05);
}

std::shared_ptr<ui::View> ScriptRunner::keyboardInput() {
    auto window = ui::Application::shared().keyWindow();
    auto input = window ? window->firstResponder() : nullptr;
    if (!input || !input->isTextInput()) {
        fail("nothing has the keyboard: tap a text field or text view first");
        return nullptr;
    }
    return input;
}

void ScriptRunner::typeText(const std::string& text) {
    // One character at a time, as the keyboard sends them, each to the input that has the keyboard
    // then (a character may move the focus on), so that the inputs' checks see each one.
    for (char32_t character : platform::decodeUtf8(text)) {
        auto input = keyboardInput();
        if (!input) return;
        const std::string one = platform::encodeUtf8(std::u32string(1, character));
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) field->insertText(one);
        else if (auto view = std::dynamic_pointer_cast<ui::TextView>(input)) view->insertText(one);
    }
    runFor(0.05);
}

void ScriptRunner::pressReturn() {
    auto input = keyboardInput();
    if (!input) return;
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) field->pressReturn();
    else if (auto view = std::dynamic_pointer_cast<ui::TextView>(input)) view->insertText("\n");
    runFor(0.05);
}

void ScriptRunner::run(const ScriptCommand& c) {
    auto window = ui::Application::shared().keyWindow();
    switch (c.kind) {
    case Kind::None:
    case Kind::Quit: return;
    case Kind::Help: out_ << ScriptCommand::helpText(); return;
    case Kind::Wait: runFor(c.numbers[0]); return;
    case Kind::TapPoint:
        if (onScreen(c.numbers[0], c.numbers[1])) tapAt(c.numbers[0], c.numbers[1]);
        return;
    case Kind::TapText:
    case Kind::TapTag: tapFound(c); return;
    case Kind::Item: tapItem(c.text); return;
    case Kind::Type: typeText(c.text); return;
    case Kind::Key: pressReturn(); return;
    case Kind::Swipe:
        if (!onScreen(c.numbers[0], c.numbers[1]) || !onScreen(c.numbers[2], c.numbers[3])) return;
        ui::Application::shared().drag({c.numbers[0], c.numbers[1]}, {c.numbers[2], c.numbers[3]});
        runFor(0.8);
        return;
    case Kind::Back: {
        auto nav = window ? findNavigation(window->rootViewController()) : nullptr;
        if (!nav || nav->viewControllers().size() < 2) return fail("nothing to go back from");
        nav->popViewControllerAnimated(true);
        runFor(0.5);
        return;
    }
    case Kind::Background:
        ui::Application::shared().resignActive();
        ui::Application::shared().enterBackground();
        runFor(0.1);
        return;
    case Kind::Foreground:
        ui::Application::shared().enterForeground();
        ui::Application::shared().becomeActive();
        runFor(0.1);
        return;
    case Kind::Link: {
        // A link the application does not take is no fault of the script.
        const bool handled = ui::ApplicationEvents::openURL(c.text, "com.example.other");
        out_ << "  link " << (handled ? "handled" : "ignored") << "\n";
        runFor(0.1);
        return;
    }
    case Kind::Orientation:
        // The parser admits only the platform's values, so the device takes every one of them.
        platform::Device::setOrientation(static_cast<int>(c.numbers[0]));
        runFor(0.05);
        return;
    case Kind::Network: {
        // The parser admits only the link's names.
        const auto kind = platform::NetworkLink::kindNamed(c.text);
        if (!kind) return fail("unknown network " + c.text);
        platform::NetworkLink::select(*kind);
        out_ << "  network " << platform::NetworkLink::nameOf(*kind) << "\n";
        runFor(0.1);
        return;
    }
    case Kind::ServerPageDelay: {
        std::string error = "no API server of this program to set";
        if (!pageDelay_ || !pageDelay_(c.numbers[0], error)) return fail("server page-delay: " + error);
        out_ << "  server page-delay " << c.numbers[0] << " s\n";
        return;
    }
    case Kind::Shot: {
        std::error_code ec;
        std::filesystem::create_directories(screenshots_, ec);
        const auto path = screenshots_ / (c.text + ".png");
        if (!ui::ViewRenderer::writeScreenPNG(path)) return fail("could not write " + path.string());
        out_ << "  screenshot " << path.string() << "\n";
        return;
    }
    case Kind::Tree: {
        if (!window) return fail("no window");
        if (auto nav = findNavigation(window->rootViewController())) out_ << describeTopScreen(*nav);
        out_ << describeViewTree(*window);
        if (const std::string front = describeFront(); !front.empty()) out_ << "in front:\n" << front;
        return;
    }
    case Kind::Relaunch:
        if (relaunch_) relaunch_();
        return;
    }
}

bool ScriptRunner::runCommand(const std::string& line) {
    std::string error;
    auto command = ScriptCommand::parse(line, error);
    if (!command) {
        fail(error);
    } else {
        run(*command);
    }
    out_.flush();
    return !command || command->kind != Kind::Quit;
}

bool ScriptRunner::runScript(std::istream& in, bool echo) {
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r\n");
        if (echo && first != std::string::npos && line[first] != '#') {
            const auto last = line.find_last_not_of(" \t\r\n");
            out_ << "> " << line.substr(first, last - first + 1) << "\n";
        }
        out_.flush();
        if (!runCommand(line)) break;
    }
    out_.flush();
    return !failed_;
}
