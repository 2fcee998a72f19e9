/*
 * Builds the page of one picture post and loads its content. viewDidLoad creates the table,
 * header, bottom bar and reply input, wires the buttons, then settles the post's id and starts
 * loading. loadDataWithItem fills the header from the post, starts the picture and asks for the
 * likers, whose answer in turn starts the replies. The header's height depends on imageHeight_,
 * likerBlockShown_ and emptyRepliesShown_, and reassignHeader() passes a change in them to the
 * table. Callbacks hold the page weakly and do nothing once it is gone.
 */
#include "diy/detail/WallPaperDIYDetailVC.h"

#include <algorithm>

#include "community/detail/CircleDownloadImageVC.h"
#include "community/circle/TopicReplyBar.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "community/post/SearchBookVC.h"
#include "community/post/VBookDiscussDetailCell.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetServiceHosts.h"
#include "core/net/NetworkService.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIImageButtonBgColor.h"
#include "core/util/ValuePath.h"
#include "diy/detail/WallPaperDIYHeaderView.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/foundation/DecimalText.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Value;

namespace {

// The margin is the gap from the screen's edge to the praise button on the left and to the reply
// button on the right; the save button is centred and uses only the width.
struct ButtonMetrics {
    double width;
    double margin;
};

// The bottom buttons' width and outer margins by device and post kind.
ButtonMetrics buttonMetrics(bool wallpaper) {
    if (M2DeviceHelper::isIpadSeries()) return wallpaper ? ButtonMetrics{175, 80} : ButtonMetrics{175, 160};
    if (M2DeviceHelper::isIphone6PlusScreen()) return wallpaper ? ButtonMetrics{102, 27} : ButtonMetrics{133, 50};
    if (M2DeviceHelper::isIphone6Screen()) return wallpaper ? ButtonMetrics{90, 30} : ButtonMetrics{120, 40};
    return wallpaper ? ButtonMetrics{80, 15} : ButtonMetrics{90, 45};
}

// The picture height at the screen's width for a stated size; a size with a zero (or unusable)
// side gives 1.5 widths.
double pictureHeightFor(double width, double height, double screenWidth) {
    // Written as a negated comparison so that a NaN side also takes the default ratio. On a screen
    // 320 wide, a stated 600 x 800 gives 800 / 600 * 320, about 427, and 0 x 800 gives 480.
    if (!(width > 0) || !(height > 0)) return screenWidth * WallPaperDIYDetailVC::kDefaultRatio;
    return height / width * screenWidth;
}

}  // namespace

WallPaperDIYDetailVC::WallPaperDIYDetailVC() = default;

// The request is cancelled and the table let go of the page as its data source and delegate, since
// either may outlive the page.
WallPaperDIYDetailVC::~WallPaperDIYDetailVC() {
    if (imageRequest_) imageRequest_->cancel();
    if (auto table = tableView_.lock()) {
        table->setDataSource({});
        table->setDelegate({});
    }
}

std::weak_ptr<WallPaperDIYDetailVC> WallPaperDIYDetailVC::weakSelf() {
    // Needs a shared_ptr that already owns the page, so it cannot be called from the constructor
    // or the destructor.
    return std::static_pointer_cast<WallPaperDIYDetailVC>(shared_from_this());
}

std::optional<long long> WallPaperDIYDetailVC::postId() const {
    // A post handed over wins over the id text. An empty result means idValue was not decimal, and
    // the loading methods then send no request for the post.
    if (passItem) return passItem->identifer;
    return platform::decimalValue(idValue);
}

double WallPaperDIYDetailVC::headerViewHeight() const {
    // Takes the same three values as reassignHeader(), so the height reported here matches the
    // header's layout.
    return WallPaperDIYHeaderView::heightFor(imageHeight_, likerBlockShown_, emptyRepliesShown_);
}

void WallPaperDIYDetailVC::showMessage(const std::string& text, double seconds) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, seconds, view());
}

void WallPaperDIYDetailVC::pushLogin() {
    if (auto nav = navigationController()) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Login, Value::object()), true);
}

// ---- building ----

void WallPaperDIYDetailVC::setRightNavigationBarItem() {
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, 34, 34});
    const auto image = platform::Image::named("vdiscuss_report_notice");
    button->setImage(image, ui::ControlStates::Normal);
    button->setImage(image, ui::ControlStates::Highlighted);
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The page's navigation item keeps the button, and the button keeps this handler; a strong
    // reference to the page here would close a cycle.
    auto weak = weakSelf();
    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
        if (auto s = weak.lock()) s->showAdminList(static_cast<ui::Button&>(control));
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
    rightButton_ = button;
}

void WallPaperDIYDetailVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(247, 245, 248));
    // Lets the first list of likers be drawn: loadPraiseDataWithPraie() does nothing while this is
    // false, and clears it after drawing.
    praiseBtnClick_ = true;
    // The order matters: buildTable() creates header_, which the code below uses unchecked, and
    // buildBottomBar() creates the three buttons that adjustButtonsPosition() and the handlers
    // need.
    buildTable();
    buildBottomBar();
    buildReplyInput();
    adjustButtonsPosition();
    setupUserOperationView();
    setupButtonStateWithPraise(false);

    auto weak = weakSelf();
    handleControlEvent(*praiseButton_.lock(), ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->praiseTapped();
    });
    handleControlEvent(*saveButton_.lock(), ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->saveTapped();
    });
    handleControlEvent(*replyButton_.lock(), ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->replyTapped();
    });
    header_->bigPicture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->tapBigImageEvent();
    }));

    // Has to be settled before loadDataInfo(), because the post, liker and reply requests all
    // depend on it.
    setUpPostId_ = postId();
    loadDataInfo();
    // If a load has already found no replies, footerHidden_ remembers it and the new footer starts
    // hidden.
    installRefreshControls();
}

void WallPaperDIYDetailVC::buildTable() {
    const auto screen = platform::Screen::bounds();
    auto table = ui::make<ui::TableView>(
        ui::Rect{0, kTopBand, screen.width, screen.height - kTopBand - kBottomBarHeight}, ui::TableView::Style::Plain);
    table->setBackgroundColor(Color::rgb(247, 245, 248));
    table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    table->setAllowsSelection(false);
    table->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    table->registerMaker(kCellIdentifier, [] {
        auto cell = VBookDiscussDetailCell::createWithXib();
        // The cell must carry the identifier it is registered under, as
        // tableViewCellForRowAtIndexPath() dequeues by the same one.
        cell->setReuseIdentifier(kCellIdentifier);
        return std::static_pointer_cast<ui::TableViewCell>(cell);
    });
    auto self = weakSelf().lock();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    // Held weakly, since the view hierarchy owns the table. It must be set before
    // reassignHeader(), which reaches the table through it.
    tableView_ = table;
    header_ = std::make_shared<WallPaperDIYHeaderView>(screen.width);
    reassignHeader();
}

void WallPaperDIYDetailVC::buildBottomBar() {
    const auto screen = platform::Screen::bounds();
    auto bar = ui::make<ui::View>(ui::Rect{0, screen.height - kBottomBarHeight, screen.width, kBottomBarHeight});
    bar->setBackgroundColor(Color::white());
    auto line = ui::make<ui::View>(ui::Rect{0, 0, screen.width, 0.5});
    line->setBackgroundColor(Color::rgb(228, 228, 228));
    bar->addSubview(line);
    auto make = [&](const char* title, const platform::Image& image) {
        // The x of 0 and the width of 80 are provisional: adjustButtonsPosition() replaces both
        // and keeps the y of 6 and the height of 30.
        auto button = ui::make<ui::Button>(ui::Rect{0, 6, 80, 30});
        button->setTitle(title, ui::ControlStates::Normal);
        button->setTitleColor(Color::white(), ui::ControlStates::Normal);
        button->setTitleColor(Color::rgb(178, 178, 178), ui::ControlStates::Highlighted);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(14));
        button->setImage(image, ui::ControlStates::Normal);
        button->setTitleEdgeInsets({0, 6, 0, 0});
        button->layer().setCornerRadius(5);
        button->setClipsToBounds(true);
        button->setBackgroundImage(buttonImageFromColor(Color::rgb(255, 120, 0)), ui::ControlStates::Normal);
        button->setBackgroundImage(buttonImageFromColor(Color::rgb(177, 84, 0)), ui::ControlStates::Highlighted);
        bar->addSubview(button);
        return button;
    };
    praiseButton_ = make("赞", platform::Image::named("circle_list_praise"));
    saveButton_ = make("保存", platform::Image::named("circle_list_save"));
    replyButton_ = make("回复", platform::Image::named("circle_list_reply"));
    view()->addSubview(bar);
}

void WallPaperDIYDetailVC::adjustButtonsPosition() {
    const double w = platform::Screen::bounds().width;
    // circleWallPaper picks the metrics and shows or hides the save button, so it must be set
    // before the view loads.
    const auto metrics = buttonMetrics(circleWallPaper);
    auto praise = praiseButton_.lock();
    auto save = saveButton_.lock();
    auto reply = replyButton_.lock();
    if (!praise || !save || !reply) return;
    save->setHidden(!circleWallPaper);
    auto place = [&](ui::Button& button, double x) {
        auto frame = button.frame();
        frame.origin.x = x;
        frame.size.width = metrics.width;
        button.setFrame(frame);
    };
    // With a width of 80 and a margin of 15 on a screen 320 wide, praise starts at 15, save at
    // (320 - 80) / 2 = 120 and reply at 320 - 15 - 80 = 225, which leaves gaps of 25 between them.
    place(*praise, metrics.margin);
    place(*save, (w - metrics.width) / 2);
    place(*reply, w - metrics.margin - metrics.width);
}

// Changes only the button's look. Callers keep praised_ and the post's ispraised in step
// themselves.
void WallPaperDIYDetailVC::setupButtonStateWithPraise(bool praise) {
    auto button = praiseButton_.lock();
    if (!button) return;
    button->setSelected(praise);
    const Color normal = praise ? Color::rgb(231, 55, 12) : Color::rgb(255, 120, 0);
    const Color pressed = praise ? Color::rgb(161, 38, 8) : Color::rgb(177, 84, 0);
    // A praised button is in the selected state, so its colour is set for Selected as well as
    // Normal; otherwise the state change could show another background.
    for (auto state : {ui::ControlStates::Normal, ui::ControlStates::Selected})
        button->setBackgroundImage(buttonImageFromColor(normal), state);
    button->setBackgroundImage(buttonImageFromColor(pressed), ui::ControlStates::Highlighted);
}

void WallPaperDIYDetailVC::buildReplyInput() {
    // The reply messages show over the key window; the boards that show the post are told of a
    // reply by the notification.
    // An accepted reply leaves its text in the input.
    replyBar_ = TopicReplyBar::install(view(), {.coverTop = kTopBand,
                                                .keepsTextAfterReply = true,
                                                .messagesOverKeyWindow = true,
                                                .repliedNotification = community::kItemReplyNotification});
    // The page owns the reply bar and the bar owns these callbacks, so they capture the page
    // weakly to avoid a cycle.
    auto weak = weakSelf();
    replyBar_->replied = [weak](const std::string&) {
        if (auto s = weak.lock()) s->replied();
    };
    // A tap on the page above the input, while the keyboard is up, puts it away and redraws the
    // replies.
    replyBar_->coverTapped = [weak] {
        if (auto s = weak.lock(); s && s->tableView()) s->tableView()->reloadData();
    };
}

// Call this after any change to the picture height or to either block's visibility. The layout
// comes first, so that the table receives the header at its new size.
void WallPaperDIYDetailVC::reassignHeader() {
    header_->layout(imageHeight_, likerBlockShown_, emptyRepliesShown_);
    if (auto table = tableView_.lock()) table->setTableHeaderView(header_);
}

// ---- loading ----

void WallPaperDIYDetailVC::loadDataInfo() {
    // A page opened with an id that is not decimal names no post: it asks for nothing.
    if (!setUpPostId_) return;
    // The post and the reader's rights are loaded independently, and neither waits for the other.
    loadDiscussDetail();
    userAdminInfo();
}

void WallPaperDIYDetailVC::loadDiscussDetail() {
    if (passItem) {
        // No request is needed, so the header is filled and item_ is set before this call returns.
        loadDataWithItem(passItem);
        return;
    }
    auto weak = weakSelf();
    NetworkService::getDiscussDetailWithCommentId(*setUpPostId_, [weak](const auto& posts, const auto& error) {
        auto s = weak.lock();
        if (!s) return;
        if (error || !posts) {
            s->showMessage(kPostLoadFailed);
            return;
        }
        // An answer without a post shows no message. item_ stays null, and praise, save and the
        // report action check for that.
        if (posts->empty() || !posts->front()) return;
        s->loadDataWithItem(posts->front());
    });
}

void WallPaperDIYDetailVC::userAdminInfo() {
    auto weak = weakSelf();
    NetworkService::getUserLimitsCompleteBlock([weak](const auto& rights, const auto&) {
        auto s = weak.lock();
        if (!s || !rights || rights->empty()) return;
        s->userAdminArray_ = *rights;
        // Cells copy the rights when they are built, so rows already on show need a reload to
        // offer moderation. With no rights in the answer, the array stays as it was.
        if (auto table = s->tableView_.lock()) table->reloadData();
    });
}

void WallPaperDIYDetailVC::loadDataWithItem(const std::shared_ptr<CommunityItem>& post) {
    // The object is shared, not copied: when the post was handed over, later changes to its praise
    // and download counts are visible to whoever else holds it.
    item_ = post;
    discussUserId_ = std::to_string(post->userid);
    header_->topic->setText(post->content.empty() ? post->title : post->content);
    setNavigationTitle(post->title);
    header_->nickName->setText(post->screenname);
    header_->creatTimeLabel->setText(Tool::commentTime(post->createtime));
    downloadnum_ = post->downloadnum;
    header_->downloadCount->setText("下载量：" + std::to_string(downloadnum_));
    header_->praiseCount->setText(std::to_string(post->praisenum) + "个人喜欢了：");
    platform::net::setImageWithURL(header_->avatarImage, post->profileimageurl,
                                   platform::Image::named("circle_avatar_placeholder"));
    // The page's own flag, which a praise tap flips at once; praiseAnswered() compares against it
    // to tell whether a later tap has overtaken a failed request.
    praised_ = post->ispraised;
    setupButtonStateWithPraise(praised_);

    const double screenWidth = platform::Screen::bounds().width;
    if (post->hasPictures()) {
        const Value& first = post->picurls.front();
        // A missing side reads as 0 and so leads to the default ratio. The stated size reserves
        // room before the picture arrives, and requestFinished() corrects it if the real size
        // differs.
        supplyWidth_ = first.is_object() ? static_cast<float>(realOfValue(first.value("width", Value(0))).value_or(0)) : 0;
        supplyHeight_ = first.is_object() ? static_cast<float>(realOfValue(first.value("height", Value(0))).value_or(0)) : 0;
        imageHeight_ = pictureHeightFor(supplyWidth_, supplyHeight_, screenWidth);
        reassignHeader();
        const std::string url = first.is_object() ? strValue(first, "bigpicture", "") : std::string();
        if (!url.empty()) loadBigPicture(url);
    } else {
        imageHeight_ = 0;
        reassignHeader();
    }
    // Runs with or without a picture, since the replies are requested only from the likers'
    // answer.
    loadPraiseList();
}

void WallPaperDIYDetailVC::loadBigPicture(const std::string& url) {
    // Only a web address is fetched, with a time-out and a cap on its size.
    if (!NetServiceHosts::isHttpAddress(url)) return;
    // One picture request is kept at a time, so an earlier one is dropped before its handle is
    // replaced.
    if (imageRequest_) imageRequest_->cancel();
    platform::net::HttpRequest request(url);
    request.timeoutSeconds = kPictureTimeoutSeconds;
    request.maxResponseBytes = maxPictureBytes;
    auto weak = weakSelf();
    // The picture is decoded off the main loop; what the page then does runs on it, once the page
    // is still there.
    imageRequest_ = platform::net::HttpClient::shared().startReading(
        std::move(request), [weak](platform::net::HttpResult result) -> std::function<void()> {
            if (!result.succeeded()) return {};  // a transport failure shows nothing
            // A status outside 200 to 299, an empty body or data that does not decode ends as a
            // null picture, which requestFinished() reports. So a 404 shows a message, while a
            // transport failure stays silent.
            const bool ok = result.response.status >= 200 && result.response.status < 300;
            auto picture = ok && !result.response.body.empty() ? platform::ImageCodec::decode(result.response.body).image
                                                               : platform::Image();
            // The weak reference is locked only in this returned function, on the main loop, so
            // the decoding thread never holds the page and cannot be the one to destroy it.
            return [weak, picture] {
                if (auto s = weak.lock()) s->requestFinished(picture);
            };
        });
}

void WallPaperDIYDetailVC::requestFinished(const platform::Image& picture) {
    if (picture.isNull()) {
        showMessage(kPictureFailed, 1.2);
        return;
    }
    header_->bigPicture->setImage(picture);
    const auto size = picture.size();
    // Compares sizes, not ratios. A stated 600 x 800 that arrives as 600 x 900 grows from about
    // 427 to 480 on a screen 320 wide; one that arrives as 300 x 400 keeps its height but still
    // takes this branch.
    if (size.width != supplyWidth_ || size.height != supplyHeight_) {
        imageHeight_ = pictureHeightFor(size.width, size.height, platform::Screen::bounds().width);
        header_->bigPicture->setContentMode(ui::ContentMode::ScaleAspectFill);
        reassignHeader();
        // This also reloads the replies from page 1, through the likers' answer.
        loadPraiseList();
    }
}

void WallPaperDIYDetailVC::tapBigImageEvent() {
    // While the keyboard is up, a tap only puts it away, and the next one opens the viewer.
    // keyboardShow() is true only when replyBar_ exists, so the bar needs no check of its own.
    if (keyboardShow()) {
        replyBar_->hideKeyBoard();
        return;
    }
    const auto& picture = header_->bigPicture->image();
    auto nav = navigationController();
    if (picture.isNull() || !nav) return;
    auto viewer = std::make_shared<CircleDownloadImageVC>();
    viewer->downloadImage = picture;
    viewer->communityName = header_->topic->text();
    nav->pushViewController(viewer, true);
}

// ---- likers ----

void WallPaperDIYDetailVC::loadPraiseList() {
    // Passing true makes the replies restart at page 1; praiseAnswered() passes false so that a
    // praise leaves the paging alone.
    if (setUpPostId_) showPraiseListWithCommunityId(*setUpPostId_, true);
}

void WallPaperDIYDetailVC::showPraiseListWithCommunityId(long long id, bool isRefreshDiscussList) {
    auto weak = weakSelf();
    NetworkService::getPraiseInfoListWithCommunityId(id, [weak, isRefreshDiscussList](const Value& list, const auto& error) {
        auto s = weak.lock();
        if (!s) return;
        // A failure counts as nobody liking the post.
        const Value likers = !error && list.is_array() ? list : Value::array();
        s->likerBlockShown_ = !likers.empty();
        s->reassignHeader();
        if (!likers.empty()) {
            s->userLikeArray_ = likers;
            s->loadPraiseDataWithPraie(s->praised_);
        }
        // Requested even when the likers failed or came back empty; otherwise the page would show
        // no replies.
        s->loadDiscussList(isRefreshDiscussList);
    });
}

void WallPaperDIYDetailVC::loadPraiseDataWithPraie(bool praise) {
    // Draws once for each time the flag is raised. praiseAnswered() raises it again before calling
    // here, so that a refused praise is redrawn.
    if (!praiseBtnClick_) return;
    const auto& user = GlobalUserInfo::sharedInstance();
    const auto uid = platform::decimalValue(user.uid());
    const Value me = {{"id", uid ? Value(*uid) : Value(user.uid())},
                      {"profileimageurl", user.avatar()},
                      {"screenname", user.name()}};
    Value likers = Value::array();
    if (praise) likers.push_back(me);
    for (const auto& entry : userLikeArray_) {
        // The reader's own entry is left out, because praise alone decides whether they appear,
        // and then in first place. For reader 7 and likers 3, 7, 5, the result is 7, 3, 5 when
        // praised and 3, 5 when not. If the uid is not decimal, no entry counts as the reader's.
        const bool mine = uid && entry.is_object() && entry.contains("id") && integerOfValue(entry["id"]) == uid;
        if (!mine) likers.push_back(entry);
    }
    header_->refreshPraiseListWithArray(likers);
    praiseBtnClick_ = false;
}

// ---- linked text ----

void WallPaperDIYDetailVC::linkedLabel(TarnLinkedLabel&, const std::string& clickedText) {
    // Reply cells make this page their label's delegate, so a tap on linked text in a reply ends
    // here and the tapped text becomes the book name to search for.
    auto nav = navigationController();
    if (!nav) return;
    auto search = std::make_shared<SearchBookVC>();
    search->type = 2;
    search->bookName = clickedText;
    nav->pushViewController(search, true);
}
