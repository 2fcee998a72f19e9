/*
 * Builds and runs the comic detail page: a header over a scrolling chapter list, and a footer bar.
 * Loading the view creates these parts, wires their taps through weak references and then asks for
 * the comic; the reply fills the header first and goes on to the chapter list. A change of header
 * height goes through one setter, which also passes the list its new top inset, while the offsets
 * the list reports move and fade the header and the navigation bar. The collected and read states
 * are looked up again whenever the page is about to appear.
 */
#include "catalogue/ComicDetailHomeVC.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "catalogue/BookDetailHeaderView.h"
#include "catalogue/CatalogueIds.h"
#include "catalogue/ComicDetailManager.h"
#include "catalogue/ComicDetailNetworkHelper.h"
#include "catalogue/ComicPartsView.h"
#include "catalogue/DetailDeliveryVC.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/RoundCornerImageView.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UINavigationItemMargin.h"
#include "frame/Comic3DTouchHelper.h"
#include "frame/ComicSpotlightHelper.h"
#include "frame/ScreenRegistry.h"
#include "frame/ShareSDKHelper.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Value;

namespace {

// The brief's height until it is opened; setShowWholeBrief enlarges the label only when the text
// needs more than this.
constexpr double kBriefCollapsedHeight = 45;
constexpr double kStripHeight = 47;
constexpr double kFooterHeight = 40;

const Color kTint = Color::rgb(161, 199, 24);
const Color kPressedTint = Color::rgb(120, 150, 18);
const Color kHairline = Color::rgb(225, 225, 225);
const Color kCaptionGrey = Color::rgb(150, 150, 150);
// The tap handlers for download and read repeat these two fills as plain numbers when they restore
// a button, so a new colour has to be changed there too.
const Color kDownloadBackground = Color::rgb(166, 199, 30);
const Color kReadBackground = Color::rgb(161, 199, 30);

// The header's own layout, made for a screen 320 points wide; screens 667 and 736 points high and
// the iPad replace parts of it (applyScreenLayout). The delivery and review buttons sit at the
// right edge, below one another, clear of the subject and author values.
constexpr double kCoverX = 12, kCoverY = 12, kCoverWidth = 105, kCoverHeight = 135;
// This gives 124. On a screen 320 points wide the two action buttons then end at 124 + 88 + 7 + 88
// = 307, and the values end at 124 + 45 + 95 = 264, just left of the small buttons, which start at
// 320 - 12 - 40 = 268.
constexpr double kInfoX = kCoverX + kCoverWidth + 7;
constexpr double kActionButtonWidth = 88, kActionButtonHeight = 31, kActionButtonGap = 7;
constexpr double kCaptionWidth = 45, kValueWidth = 95, kRowHeight = 20;
constexpr double kSmallButtonWidth = 40, kSmallButtonHeight = 24, kSmallButtonGap = 8;
// The fifth star starts at 4 * 19 = 76 and ends at 92, inside the 93 points of the star row.
constexpr double kStarSize = 16, kStarPitch = 19;

double screenWidth() { return platform::Screen::bounds().width; }
double screenHeight() { return platform::Screen::bounds().height; }

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double fontSize) {
    auto l = ui::make<ui::Label>(frame);
    l->setText(text);
    l->setFont(platform::Font::systemFontOfSize(fontSize));
    return l;
}

// A small header button: its title in the tint on white inside a thin tint outline.
std::shared_ptr<ui::Button> outlinedButton(const ui::Rect& frame, const std::string& title) {
    auto button = ui::make<ui::Button>(frame);
    button->setTitle(title, ui::ControlStates::Normal);
    button->setTitleColor(kTint, ui::ControlStates::Normal);
    button->setTitleColor(kPressedTint, ui::ControlStates::Highlighted);
    button->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
    button->setBackgroundColor(Color::white());
    button->layer().setBorderColor(kTint);
    button->layer().setBorderWidth(1);
    button->layer().setCornerRadius(4);
    return button;
}

// The download and read buttons: a white title on a filled background.
std::shared_ptr<ui::Button> filledButton(const ui::Rect& frame, const std::string& title, const Color& background) {
    auto button = ui::make<ui::Button>(frame);
    button->setTitle(title, ui::ControlStates::Normal);
    button->setTitleColor(Color::white(), ui::ControlStates::Normal);
    // Seen while setBusy has the button disabled, against the light grey fill it sets.
    button->setTitleColor(Color::rgb(90, 90, 90), ui::ControlStates::Disabled);
    button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
    button->setBackgroundColor(background);
    return button;
}

// The shortest decimal that reads back as the value in single precision, as a double.
double decimalOfSingle(double value) {
    // The shortest text of a float is well under 32 characters. Should the conversion fail all the
    // same, the value comes back unchanged.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    double decimal = value;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, decimal);
    return decimal;
}

}  // namespace

std::array<std::string, 5> ComicDetailHomeVC::starImageNames(double gradescore) {
    // Scores are read in single precision; the stars go by the decimal the server wrote (1.7, not
    // 1.70000005), whose fraction is then compared in double precision.
    const double score = decimalOfSingle(gradescore);
    const double whole = std::trunc(score);
    const double fraction = score - whole;
    // The count of full stars, held between 0 and 5 before the cast, so a huge or negative score
    // cannot overflow it. A score of 3.5 gives n = 3 and fraction 0.5: stars 1 to 3 are full, star
    // 4 is half and star 5 is empty. With n = 5 no place is left for a half star.
    const long long n = whole >= 5 ? 5 : whole >= 1 ? static_cast<long long>(whole) : 0;
    std::array<std::string, 5> names;
    for (long long k = 1; k <= 5; ++k) {
        if (k <= n) {
            names[static_cast<std::size_t>(k - 1)] = "circle_select_grade";
        } else if (k == n + 1 && fraction >= 0.3 && fraction <= 0.7) {
            names[static_cast<std::size_t>(k - 1)] = "circle_half_grade";
        } else {
            names[static_cast<std::size_t>(k - 1)] = "circle_unselect_grade";
        }
    }
    return names;
}

ComicDetailHomeVC::ComicDetailHomeVC() = default;

ComicDetailHomeVC::~ComicDetailHomeVC() {
    // The parts view can be held elsewhere and outlive the page, so its link back is cut here. It
    // is null when the view was never loaded.
    if (partsView) partsView->directionDelegate.reset();
}

// Works only while a shared_ptr owns the page: shared_from_this throws in the constructor, so
// whatever needs self() waits until viewDidLoad or later.
std::shared_ptr<ComicDetailHomeVC> ComicDetailHomeVC::self() {
    return std::static_pointer_cast<ComicDetailHomeVC>(shared_from_this());
}

// --- building ---

void ComicDetailHomeVC::setRightNavigationBarItem() {
    // The two pictures follow the button's selected state, which setCollected switches. The button
    // has to exist before attachCallbacks runs, because a null button is passed over there and
    // would get no tap action.
    collectButton = ui::make<ui::Button>(ui::Rect{0, 0, 70, 29});
    collectButton->setImage(platform::Image::named("comicDetail_collectBt_nor"), ui::ControlStates::Normal);
    collectButton->setImage(platform::Image::named("comicDetail_collectBt_hl"), ui::ControlStates::Selected);
    ::setRightBarButtonItem(navigationItem(), ui::BarButtonItem::withCustomView(collectButton));
}

// The order matters. The header comes before the parts view, which is given its cover; the
// callbacks come after all the buttons exist; and the request comes last, because its reply writes
// into the header's labels without checking that they are there.
void ComicDetailHomeVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    const double W = screenWidth(), H = screenHeight();
    view()->setTintColor(kTint);

    // The resting place at the bottom of the screen; scrollView() slides the bar out below the
    // edge and back to this same frame.
    footerView = ui::make<ui::View>(ui::Rect{0, H - kFooterHeight, W, kFooterHeight});
    footerView->setBackgroundColor(Color::white());
    auto share = ui::make<ui::Button>(ui::Rect{0, 0, W / 2, kFooterHeight});
    share->setTitle("分享", ui::ControlStates::Normal);
    auto feedback = ui::make<ui::Button>(ui::Rect{W / 2, 0, W / 2, kFooterHeight});
    feedback->setTitle("反馈", ui::ControlStates::Normal);
    for (const auto& button : {share, feedback}) {
        button->setTitleColor(kTint, ui::ControlStates::Normal);
        button->setTitleColor(kPressedTint, ui::ControlStates::Highlighted);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
    }
    // A hairline along the top edge and one between the halves set the bar off the list.
    auto topLine = ui::make<ui::View>(ui::Rect{0, 0, W, 0.5});
    topLine->setBackgroundColor(kHairline);
    auto divider = ui::make<ui::View>(ui::Rect{W / 2, 10, 0.5, kFooterHeight - 20});
    divider->setBackgroundColor(kHairline);
    for (const auto& line : {topLine, divider}) line->setUserInteractionEnabled(false);  // taps go to the buttons
    footerView->addSubview(share);
    footerView->addSubview(feedback);
    footerView->addSubview(topLine);
    footerView->addSubview(divider);
    shareButton = share;
    feedbackButton = feedback;

    buildHeader();

    menuScrollView = ui::make<ui::ScrollView>(ui::Rect{0, 0, W, H});
    // The content is as large as the frame, so the pager holds a single page and has no distance
    // to travel.
    menuScrollView->setContentSize({W, H});
    menuScrollView->setPagingEnabled(true);
    menuScrollView->setBounces(false);
    menuScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    // The recogniser's closure is kept by a view that the page itself holds. A shared pointer in
    // it would form a cycle and the page would never be freed.
    std::weak_ptr<ComicDetailHomeVC> weak = self();
    auto briefTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto s = weak.lock();
        if (!s) return;
        s->pagerTapped(g.locationInView(s->view().get()));
    });
    // Takes a touch only when the touched view is the collection or table itself. A touch on
    // something inside the list, such as a button, is left to that view.
    briefTap->setShouldReceiveTouch([](ui::GestureRecognizer&, const ui::Touch& touch) {
        auto v = touch.view.lock();
        return v && (std::dynamic_pointer_cast<ui::CollectionView>(v) || std::dynamic_pointer_cast<ui::TableView>(v));
    });
    menuScrollView->addGestureRecognizer(briefTap);
    if (auto nav = navigationController()) {
        if (auto pop = nav->interactivePopGestureRecognizer()) {
            // The pager's recognisers wait until the swipe back has failed, so a drag from the
            // screen's edge leaves the page. The loop runs after briefTap was added, so that tap
            // waits as well.
            for (const auto& g : menuScrollView->gestureRecognizers()) g->requireGestureRecognizerToFail(pop);
        }
    }

    partsView = ComicPartsView::createWithXib();
    partsView->homeVC = std::static_pointer_cast<ui::ViewController>(self());
    partsView->coverImageView = std::static_pointer_cast<ui::ImageView>(coverImageView.lock());
    partsView->directionDelegate = std::static_pointer_cast<BookDetailSubviewScrollDelegate>(self());
    partsView->setFrame({0, 0, W, H});
    partsView->setBigBookId(bigBookId_);
    // buildHeader set the header height while partsView was still null, so the list has not had
    // its inset yet and gets it here.
    partsView->resetScrollViewTopInsetHeight(subScrollViewTopInset());
    menuScrollView->addSubview(partsView);

    // Later subviews lie in front: the header has to cover the list, whose top inset leaves room
    // for it, and the footer lies over both.
    view()->addSubview(menuScrollView);
    headerView->setY(64);
    view()->addSubview(headerView);
    view()->addSubview(footerView);

    attachCallbacks();
    loadComic();
}

// Creates the header's views with the layout for the narrow screen and chains their frames: most
// take their position from the cover or from the view before them. The texts that depend on the
// comic start hidden, and fillHeader shows those that have content.
void ComicDetailHomeVC::buildHeader() {
    const double W = screenWidth();
    headerView = ui::make<BookDetailHeaderView>(ui::Rect{0, 64, W, 159});
    headerView->setBackgroundColor(Color::white());

    auto cover = ui::make<RoundCornerImageView>(ui::Rect{kCoverX, kCoverY, kCoverWidth, kCoverHeight});
    cover->setCornerRadius(10);
    headerView->addSubview(cover);
    coverImageView = cover;

    // Five stars, tagged 100 to 500 from left to right, each a square picture fitted in its place.
    auto stars = ui::make<ui::View>(ui::Rect{kInfoX, cover->y() + 11, 93, kStarSize});
    for (int k = 1; k <= 5; ++k) {
        auto star = ui::make<ui::ImageView>(ui::Rect{(k - 1) * kStarPitch, 0, kStarSize, kStarSize});
        star->setContentMode(ui::ContentMode::ScaleAspectFit);
        star->setTag(100 * k);
        stars->addSubview(star);
    }
    headerView->addSubview(stars);
    starView = stars;

    auto subject = label({kInfoX, stars->bottom() + 18, kCaptionWidth, kRowHeight}, "题材:", 14);
    auto subjectName = label({subject->right(), subject->y(), kValueWidth, kRowHeight}, "", 14);
    auto download = filledButton({kInfoX, cover->bottom() - kActionButtonHeight, kActionButtonWidth, kActionButtonHeight},
                                 "下载", kDownloadBackground);
    auto read = filledButton({kInfoX + kActionButtonWidth + kActionButtonGap, download->y(), kActionButtonWidth,
                              kActionButtonHeight},
                             kStartReading, kReadBackground);
    // Placed upwards from the buttons, while the subject row is placed downwards from the stars.
    // The cover ends at 147, so the buttons start at 116 and this row runs from 78 to 98; the
    // subject row runs from 57 to 77, directly above it.
    auto author = label({kInfoX, download->y() - 18 - kRowHeight, kCaptionWidth, kRowHeight}, "作者:", 14);
    auto authorName = label({author->right(), author->y(), kValueWidth, kRowHeight}, "", 14);
    authorName->setTextColor(kTint);
    authorName->setUserInteractionEnabled(true);
    for (const auto& caption : {subject, author}) caption->setTextColor(kCaptionGrey);
    subjectName->setTextColor(Color::rgb(53, 53, 53));
    for (const auto& value : {subjectName, authorName}) value->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    // Only the size counts here; the position is set at the end, once the screen layout is done.
    // The second small button starts at 17 + 24 + 8 = 49, below this one, which will span 17 to
    // 41.
    auto post = outlinedButton({0, 0, kSmallButtonWidth, kSmallButtonHeight}, "投递");
    auto tucao = outlinedButton({W - kSmallButtonWidth - 12, 17 + kSmallButtonHeight + kSmallButtonGap,
                                 kSmallButtonWidth, kSmallButtonHeight},
                                "吐槽");
    // The element type is spelled out because the list mixes labels and buttons, from which no
    // common type can be deduced.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{subject, subjectName, download, read, author,
                                                                          authorName, post, tucao}) {
        headerView->addSubview(v);
    }
    // These members are weak, and the header owns the views. A view has to be added to the header
    // before its local pointer goes, or the member would be empty from then on.
    subjectLabel = subject;
    subjectNameLabel = subjectName;
    downloadComicButton = download;
    readComicButton = read;
    authorLabel = author;
    authorNameLabel = authorName;
    postComicButton = post;
    tucaoButton = tucao;

    auto selection = label({12, cover->bottom() + 12, W - 24, 20}, "", 13);
    selection->setTextColor(Color::rgb(53, 53, 53));
    selection->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    selection->setHidden(true);
    auto brief = label({12, cover->bottom() + 10, W - 24, kBriefCollapsedHeight}, "", 13);
    brief->setTextColor(Color::rgb(100, 100, 100));
    brief->setNumberOfLines(0);
    brief->setHidden(true);
    brief->setUserInteractionEnabled(true);
    // With the cover ending at 147, the brief spans 157 to 202 and the arrow 197 to 205, over the
    // brief's last five points. The strip then starts at 217. fillHeader and placeBriefAndStrip
    // repeat these distances, so they have to change together.
    auto arrow = ui::make<ui::Button>(ui::Rect{W - 23, cover->bottom() + 10 + kBriefCollapsedHeight - 5, 11, 8});
    arrow->setImage(platform::Image::named("vdetail_brief_down"), ui::ControlStates::Normal);
    arrow->setHidden(true);
    auto strip = ui::make<ui::View>(ui::Rect{0, arrow->bottom() + 12, W, kStripHeight});
    strip->setHidden(true);
    const double column = W / 3;
    auto ranking = label({0, 8, column, 20}, "", 14);
    // Centred on the middle of the screen rather than set after the first column; with three equal
    // columns both give the same place.
    auto readers = label({W / 2 - column / 2, 8, column, 20}, "", 14);
    auto updated = label({W - column, 8, column, 20}, "", 14);
    auto rankingCaption = label({0, 28, column, 15}, "排名", 11);
    auto readersCaption = label({W / 2 - column / 2, 28, column, 15}, "阅读人数", 11);
    auto updatedCaption = label({W - column, 28, column, 15}, "更新", 11);
    for (const auto& l : {ranking, readers, updated, rankingCaption, readersCaption, updatedCaption}) {
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
        strip->addSubview(l);
    }
    for (const auto& value : {ranking, readers, updated}) value->setTextColor(kTint);
    for (const auto& caption : {rankingCaption, readersCaption, updatedCaption}) caption->setTextColor(kCaptionGrey);
    auto stripLine = ui::make<ui::View>(ui::Rect{12, 0, W - 24, 0.5});
    stripLine->setBackgroundColor(kHairline);
    strip->addSubview(stripLine);
    headerView->addSubview(selection);
    headerView->addSubview(brief);
    headerView->addSubview(arrow);
    headerView->addSubview(strip);
    selectionTitleLabel = selection;
    comicBriefLabel = brief;
    briefButton = arrow;
    BottomOfHeaderView = strip;
    rankingLabel = ranking;
    readerNumLabel = readers;
    updateTimeLabel = updated;
    rankingDeclareLabel = rankingCaption;
    readerNumDeclareLabel = readersCaption;
    updateTimeDeclareLabel = updatedCaption;

    download->layer().setCornerRadius(5);
    read->layer().setCornerRadius(5);
    applyScreenLayout();
    post->setFrame({W - post->width() - 12, 17, post->width(), post->height()});
    // The cover with 12 points above and below it, 135 + 24 = 159. This is the header's height
    // until fillHeader finds a text to show beneath the cover.
    setHeaderViewHeight(cover->height() + 24);
}

void ComicDetailHomeVC::applyScreenLayout() {
    // The check for the 667 point screen comes first and wins, so a device that also matched
    // another test would still get the middle layout. A device that matches none keeps the frames
    // from buildHeader.
    const bool large = !M2DeviceHelper::isIphone6Screen() &&
                       (M2DeviceHelper::isIphone6PlusScreen() || M2DeviceHelper::isIpadSeries());
    if (!M2DeviceHelper::isIphone6Screen() && !large) return;
    auto cover = coverImageView.lock();
    auto stars = starView.lock();
    auto download = downloadComicButton.lock();
    auto read = readComicButton.lock();
    auto subject = subjectLabel.lock(), subjectName = subjectNameLabel.lock();
    auto author = authorLabel.lock(), authorName = authorNameLabel.lock();
    auto brief = comicBriefLabel.lock();
    brief->setFont(platform::Font::systemFontOfSize(13));
    cover->setFrame({12, 12, 105, 135});
    // The large layout starts at 131 and its buttons end at 131 + 111 + 7 + 111 = 360; the other
    // starts at 124 and they end at 124 + 115 + 7 + 115 = 361.
    const double x0 = large ? 105 + 12 + 14 : cover->width() + 12 + 7;
    const double buttonWidth = large ? 111 : 115;
    const double gap = large ? 16 : 18;
    if (large) {
        for (const auto& l : {subject, subjectName, author, authorName}) l->setFont(platform::Font::systemFontOfSize(16));
    }
    // From here the order counts, because a frame is computed from ones already set: the subject
    // from the stars, the read button and author from the download button, and the values from
    // their captions.
    stars->setFrame({x0, cover->y() + 11, 93, 16});
    download->setFrame({x0, cover->bottom() - 31, buttonWidth, 31});
    read->setFrame({x0 + buttonWidth + 7, download->y(), buttonWidth, 31});
    subject->setFrame({x0, stars->bottom() + gap, 45, 20});
    subjectName->setFrame({subject->right(), subject->y(), 150, 20});
    author->setFrame({x0, download->y() - gap - 20, 45, 20});
    authorName->setFrame({author->right(), author->y(), 150, 20});
}

void ComicDetailHomeVC::attachCallbacks() {
    std::weak_ptr<ComicDetailHomeVC> weak = self();
    // Turns a member function without arguments into a tap action. The weak pointer is locked at
    // the time of the tap, so a tap that arrives after the page is gone does nothing.
    auto bind = [weak](const std::shared_ptr<ui::Button>& button, void (ComicDetailHomeVC::*action)()) {
        if (!button) return;
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto s = weak.lock()) ((*s).*action)();
        });
    };
    bind(shareButton.lock(), &ComicDetailHomeVC::shareButtonTapped);
    bind(feedbackButton.lock(), &ComicDetailHomeVC::feedbackButtonTapped);
    bind(tucaoButton.lock(), &ComicDetailHomeVC::tucaoButtonTapped);
    bind(downloadComicButton.lock(), &ComicDetailHomeVC::downloadButtonTapped);
    bind(readComicButton.lock(), &ComicDetailHomeVC::readButtonTapped);
    bind(postComicButton.lock(), &ComicDetailHomeVC::postButtonTapped);
    bind(collectButton, &ComicDetailHomeVC::collectButtonTapped);
    // The arrow and the brief itself both flip the same flag, so either one opens or closes the
    // text.
    if (auto arrow = briefButton.lock()) {
        handleControlEvent(*arrow, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto s = weak.lock()) s->setShowWholeBrief(!s->isShowWholeBrief());
        });
    }
    if (auto brief = comicBriefLabel.lock()) {
        // The recogniser also makes the label touchable at all: BookDetailHeaderView::hitTest
        // passes over a view that is neither a button nor has a recogniser. The same holds for the
        // author's name below.
        brief->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) s->setShowWholeBrief(!s->isShowWholeBrief());
        }));
    }
    if (auto author = authorNameLabel.lock()) {
        author->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) s->authorTapped();
        }));
    }
}

// --- the comic ---

void ComicDetailHomeVC::loadComic() {
    // The reply can come after the page was closed, hence the weak pointer. Without a book the
    // page stays as it is. With one, the header is filled first, which settles its height and the
    // list's inset, and then the parts view gets the same object.
    std::weak_ptr<ComicDetailHomeVC> weak = self();
    ComicDetailNetworkHelper::getBigBookInfoWithBigBookId(
        bigBookId_, [weak](const std::shared_ptr<BigBook>& book, const ComicDetailNetworkHelper::ErrorText&) {
            auto s = weak.lock();
            if (!s || !book) return;
            s->setBigBookInfo(book);
            if (s->partsView) s->partsView->setBigBookInfo(s->bigBookInfo_);
        });
}

void ComicDetailHomeVC::setBigBookInfo(const std::shared_ptr<BigBook>& bigBookInfo) {
    // Compares the pointers, not the contents: the same object handed in again after a change to
    // its fields does not redraw the header.
    if (bigBookInfo == bigBookInfo_) return;
    bigBookInfo_ = bigBookInfo;
    // fillHeader dereferences both the comic and the header's views, so it may run only when both
    // exist.
    if (bigBookInfo_ && isViewLoaded()) fillHeader();
}

// Fills the header from top to bottom, because the lower blocks are placed by the frames of the
// upper ones: the quoted discussion, the brief, its arrow, then the strip. The height is worked
// out last, from the lowest block that is shown.
void ComicDetailHomeVC::fillHeader() {
    const BigBook& book = *bigBookInfo_;
    const double W = screenWidth();
    setNavigationMarqueeLabel(book.bigbook_name.value_or(""));
    auto cover = coverImageView.lock();
    // The picture may arrive after the header is gone, so the completion holds the cover weakly.
    std::weak_ptr<RoundCornerImageView> weakCover = cover;
    platform::net::setImageWithURL(std::static_pointer_cast<ui::View>(cover), book.coverurl.value_or(""),
                                   platform::Image::named("place_hold_img_v"), [weakCover](const platform::Image& image) {
                                       if (auto c = weakCover.lock()) c->setImage(image);
                                   });
    subjectNameLabel.lock()->setText(book.subject_name.value_or(""));
    ui::TextAttributes underline;
    underline.underlineStyle = 1;
    authorNameLabel.lock()->setAttributedText(ui::AttributedString(book.bigbook_author.value_or(""), underline));
    drawStars();

    auto selection = selectionTitleLabel.lock();
    // A missing text and an empty one count the same. Past this test the optional surely has a
    // value, so it can be dereferenced.
    if (!book.bestdiscuss.value_or("").empty()) {
        selection->setFrame({12, cover->bottom() + 12, W - 24, 20});
        selection->setText("\"" + *book.bestdiscuss + "\"");
        selection->setHidden(false);
    }
    auto brief = comicBriefLabel.lock();
    auto arrow = briefButton.lock();
    if (!book.bigbook_brief.empty()) {
        // Without a quoted discussion the brief starts at 147 + 10 = 157; with one, which ends at
        // 179, it starts at 189.
        brief->setFrame({12, briefAnchorBottom() + 10, W - 24, kBriefCollapsedHeight});
        arrow->setFrame({brief->right() - 11, brief->bottom() - 5, 11, 8});
        ui::TextAttributes attributes;
        attributes.font = brief->font();
        ui::ParagraphStyle paragraph;
        // setShowWholeBrief measures the text with the same spacing of 3. If the two differed, the
        // opened label would not fit its lines.
        paragraph.lineSpacing = 3;
        paragraph.lineBreakMode = ui::LineBreakMode::WordWrapping;
        attributes.paragraphStyle = paragraph;
        brief->setAttributedText(ui::AttributedString(book.bigbook_brief, attributes));
        brief->setHidden(false);
        arrow->setHidden(false);
    }
    auto strip = BottomOfHeaderView.lock();
    // The strip appears only when all three values are there; a single empty one keeps the whole
    // strip hidden.
    if (!book.ranking.value_or("").empty() && !book.readernum.value_or("").empty() &&
        !book.updatedetail.value_or("").empty()) {
        const double column = W / 3;
        const double captionY = readerNumDeclareLabel.lock()->y();
        rankingDeclareLabel.lock()->setFrame({0, captionY, column, 15});
        readerNumDeclareLabel.lock()->setFrame({W / 2 - column / 2, captionY, column, 15});
        updateTimeDeclareLabel.lock()->setFrame({W - column, captionY, column, 15});
        rankingLabel.lock()->setFrame({0, 8, column, 20});
        readerNumLabel.lock()->setFrame({W / 2 - column / 2, 8, column, 20});
        updateTimeLabel.lock()->setFrame({W - column, 8, column, 20});
        // Hangs from the arrow's frame even when there is no brief and the arrow is hidden, since
        // a hidden view keeps its frame.
        strip->setFrame({0, arrow->bottom() + 12, W, kStripHeight});
        rankingLabel.lock()->setText(*book.ranking);
        readerNumLabel.lock()->setText(*book.readernum);
        updateTimeLabel.lock()->setText(*book.updatedetail);
        strip->setHidden(false);
    }
    // With no quoted discussion, a visible strip starts at 217 and the header ends at 217 + 47 =
    // 264. With the brief alone it ends at 202 + 12 = 214, and with the quoted discussion alone at
    // 179 + 12 = 191. With none of them the height is left alone.
    if (strip->isHidden()) {
        if (!brief->isHidden()) {
            setHeaderViewHeight(brief->bottom() + 12);
        } else if (!selection->isHidden()) {
            setHeaderViewHeight(selection->bottom() + 12);
        }
    } else {
        setHeaderViewHeight(strip->bottom());
    }
}

void ComicDetailHomeVC::drawStars() {
    auto stars = starView.lock();
    if (!stars || !bigBookInfo_) return;
    const auto names = starImageNames(bigBookInfo_->gradescore);
    // Keeps the names of the pictures being shown, as the image views hold only the pictures.
    shownStars_ = names;
    for (int k = 1; k <= 5; ++k) {
        auto star = std::dynamic_pointer_cast<ui::ImageView>(stars->viewWithTag(100 * k));
        if (!star) continue;
        const auto& name = names[static_cast<std::size_t>(k - 1)];
        // As a template the picture gives only its shape and is drawn in the tint colour.
        star->setImage(platform::Image::named(name).withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate));
    }
}

// The lower edge of whatever stands above the brief. fillHeader and placeBriefAndStrip both ask
// here, so the brief keeps its top edge when it is opened or closed.
double ComicDetailHomeVC::briefAnchorBottom() const {
    auto selection = selectionTitleLabel.lock();
    if (selection && !selection->isHidden()) return selection->bottom();
    return coverImageView.lock()->bottom();
}

// Lays out the brief at the given height and moves what hangs below it. For a height of 120
// starting at 157, the brief ends at 277, the arrow spans 272 to 280 and the strip 292 to 339. A
// hidden strip is moved too, which does no harm.
void ComicDetailHomeVC::placeBriefAndStrip(double briefHeight) {
    const double W = screenWidth();
    auto brief = comicBriefLabel.lock();
    auto arrow = briefButton.lock();
    brief->setFrame({12, briefAnchorBottom() + 10, W - 24, briefHeight});
    arrow->setFrame({brief->right() - 11, brief->bottom() - 5, 11, 8});
    BottomOfHeaderView.lock()->setFrame({0, arrow->bottom() + 12, W, kStripHeight});
}

// Opens or closes the brief: turns the arrow, gives the label its new height, and then fits the
// header and with it the list's inset. Before the view is loaded only the flag is stored, because
// there are no views to change.
void ComicDetailHomeVC::setShowWholeBrief(bool show) {
    showWholeBrief_ = show;
    if (!isViewLoaded()) return;
    auto brief = comicBriefLabel.lock();
    auto arrow = briefButton.lock();
    const double W = screenWidth();
    if (!show) {
        arrow->setImage(platform::Image::named("vdetail_brief_down"), ui::ControlStates::Normal);
        placeBriefAndStrip(kBriefCollapsedHeight);
    } else {
        arrow->setImage(platform::Image::named("vdetail_brief_up"), ui::ControlStates::Normal);
        platform::TextMeasurer::Options options;
        options.lineSpacing = 3;
        const std::string text = bigBookInfo_ ? bigBookInfo_->bigbook_brief : brief->text();
        // The width is that of the label and the height is practically unlimited, so the result
        // covers the whole text.
        const platform::Size measured =
            platform::TextMeasurer::shared().measure(text, brief->font(), {W - 24, 1e9}, options);
        // Scales the measured height by the share of the width the text took. On a screen 320
        // points wide the label has 296: a text measured 296 by 120 needs 120 and enlarges the
        // label, while one measured 148 by 16 comes to 8 and leaves the frames as they were.
        const double needed = measured.width * measured.height / (W - 24);
        if (needed > kBriefCollapsedHeight) placeBriefAndStrip(needed);
    }
    auto strip = BottomOfHeaderView.lock();
    setHeaderViewHeight(strip->isHidden() ? brief->bottom() + 12 : strip->bottom());
}

// Changes the header's height and tells the list how much room to leave at its top, the height
// plus 73. An unchanged height returns at once, so the list is not reset for nothing.
void ComicDetailHomeVC::setHeaderViewHeight(double height) {
    if (height == headerViewHeight_) return;
    const double W = screenWidth(), H = screenHeight();
    // Read before the member is overwritten: the stored offset was reported under the old inset,
    // so the header's place has to be worked out with it. With an old height of 159 the inset is
    // 232, and a list resting at -232 puts the header at 64 + 232 - 232 = 64.
    const double oldTop = headerViewHeight_ + 73;
    if (headerView) headerView->setFrame({0, 64 - currentSubScrollViewOffsetY_ - oldTop, W, height});
    if (menuScrollView) menuScrollView->setFrame({0, 0, W, H});
    headerViewHeight_ = height;
    if (partsView) partsView->resetScrollViewTopInsetHeight(height + 73);
}

// Keeps the flag and the button's picture together. The flag decides what the next tap on the
// button does, so set it through here.
void ComicDetailHomeVC::setCollected(bool collected) {
    collected_ = collected;
    if (collectButton) collectButton->setSelected(collected);
}

// The title and the flag change together; readButtonTapped later passes the flag to the parts
// view.
void ComicDetailHomeVC::setRead(bool read) {
    read_ = read;
    if (auto button = readComicButton.lock()) button->setTitle(read ? kContinueReading : kStartReading, ui::ControlStates::Normal);
}

// --- appearance ---

void ComicDetailHomeVC::setBarsAlpha(double alpha) {
    if (auto nav = navigationController()) nav->navigationBar().setAlpha(alpha);
}

// Also runs on the return from a screen opened on top, where the comic may have been read
// meanwhile, so both states are looked up afresh.
void ComicDetailHomeVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (partsView) partsView->setFirstInReadVC(true);
    // An id that is not made of 1 to 18 digits is looked up as 0.
    setCollected(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(catalogue::decimalIdOf(bigBookId_).value_or(0)));
    setRead(ComicDetailManager::checkReadHistoryWithBigBookId(bigBookId_));
    if (partsView) partsView->refreshCellReadRecord();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    // Scrolling may have faded the bar before the page was left, so it starts fully visible again.
    setBarsAlpha(1);
}

void ComicDetailHomeVC::viewDidAppear(bool animated) {
    BaseVC::viewDidAppear(animated);
    if (partsView) partsView->setIsSuperVCDidAppear(true);
}

// The navigation bar belongs to the controller and is shared with its other screens. Left faded by
// the scrolling here, it would stay so on the next one.
void ComicDetailHomeVC::viewWillDisappear(bool animated) {
    BaseVC::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    setBarsAlpha(1);
}

// --- scrolling ---

void ComicDetailHomeVC::scrollView(ui::View&, bool scrollDirection) {
    const double W = screenWidth(), H = screenHeight();
    std::weak_ptr<ui::View> footer = footerView;
    // A drag towards the end of the list sends the footer just below the screen, to y = H; a drag
    // back brings it up to H - 40.
    const ui::Rect target = scrollDirection ? ui::Rect{0, H, W, kFooterHeight} : ui::Rect{0, H - kFooterHeight, W, kFooterHeight};
    ui::View::animateWithDuration(0.5, [footer, target] {
        if (auto f = footer.lock()) f->setFrame(target);
    });
}

// Follows the list's offset, which is negative while the list's top inset is in view. The header
// moves up with the content until the offset passes -20. From -64 on it also fades, together with
// the navigation bar.
void ComicDetailHomeVC::subScrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    currentSubScrollViewOffsetY_ = y;
    const double T = subScrollViewTopInset();
    if (y < -64) {
        // At rest y equals -T and the header lies at 64. With T = 232 and the list moved 100
        // points to y = -132, it lies at 64 + 132 - 232 = -36.
        headerView->setY(64 - y - T);
        headerView->setAlpha(1);
        setBarsAlpha(1);
    } else if (y < -20) {
        headerView->setY(64 - y - T);
        // Falls as the list moves on: 0.5 at y = -52, and close to 0 just before -20.
        const double alpha = (-y - 20) / 64;
        headerView->setAlpha(alpha);
        setBarsAlpha(alpha);
    } else {
        // An alpha of 0 also takes the header out of touch handling, since its hitTest gives up at
        // once then and the list receives the touches. Its position no longer matters, so it is
        // not updated.
        headerView->setAlpha(0);
        setBarsAlpha(0);
    }
}

void ComicDetailHomeVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Only the pager's own scrolling counts; another scroll view reporting here is ignored.
    if (&scrollView != menuScrollView.get() || !partsView) return;
    // Passes on the list's offset but never more than -20: -232 stays -232, while 300 becomes -20.
    partsView->resetScrollViewOffsetY(currentSubScrollViewOffsetY_ < -20 ? currentSubScrollViewOffsetY_ : -20);
}

// Handles taps that reached the list although they lie at the height of the brief. Only the
// vertical position is compared, so a tap in the margin beside the text counts too. A hidden brief
// takes none.
void ComicDetailHomeVC::pagerTapped(platform::Point pointInView) {
    auto brief = comicBriefLabel.lock();
    if (!brief || brief->isHidden()) return;
    const platform::Point local = view()->convertPointToView(pointInView, brief.get());
    if (local.y >= 0 && local.y <= brief->height()) setShowWholeBrief(!showWholeBrief_);
}

// --- taps ---

void ComicDetailHomeVC::showMessage(const std::string& text) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, 1.0, view());
}

// Marks a header button as working: disabled, so that a second tap cannot start the task again,
// greyed, and with a spinner over it. Made for the download and read buttons only, as any other
// button would be given the read button's spinner slot. restore() has to follow once the task
// ends.
void ComicDetailHomeVC::setBusy(const std::shared_ptr<ui::Button>& button) {
    button->setEnabled(false);
    button->setBackgroundColor(Color::rgb(211, 211, 211));
    auto indicator = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
    indicator->setFrame({0, 0, 20, 20});
    indicator->setHidesWhenStopped(true);
    // The spinner becomes a sibling of the button in the header, so the button's centre can be
    // used without conversion.
    indicator->setCenter(button->center());
    headerView->addSubview(indicator);
    indicator->startAnimating();
    (button == downloadComicButton.lock() ? downloadIndicator_ : readIndicator_) = indicator;
}

// Undoes setBusy. The caller passes the fill colour because setBusy does not remember the one it
// replaced. Without a spinner only the button is reset.
void ComicDetailHomeVC::restore(const std::shared_ptr<ui::Button>& button, const Color& background) {
    button->setEnabled(true);
    button->setBackgroundColor(background);
    auto& indicator = button == downloadComicButton.lock() ? downloadIndicator_ : readIndicator_;
    if (indicator) {
        indicator->stopAnimating();
        indicator->removeFromSuperview();
        indicator.reset();
    }
}

void ComicDetailHomeVC::shareButtonTapped() {
    if (!bigBookInfo_) return;
    const std::string text = ShareSDKHelper::format(ShareSDKHelper::kComicShareFormat,
                                                    {bigBookInfo_->bigbook_name.value_or(""), ShareSDKHelper::shareLink()});
    // Stays an empty picture when the cover view no longer exists.
    platform::Image cover;
    if (auto c = coverImageView.lock()) cover = c->image();
    ShareSDKHelper::shareToFriend(shareButton.lock(), cover, text, 1);
}

void ComicDetailHomeVC::feedbackButtonTapped() {
    if (auto nav = navigationController()) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Feedback, Value::object()), true);
}

void ComicDetailHomeVC::tucaoButtonTapped() {
    // Stands in until the comic has arrived, so the screen can be opened before then with empty
    // texts. It must live as long as the reference below, which may be bound to it.
    const BigBook empty;
    const BigBook& book = bigBookInfo_ ? *bigBookInfo_ : empty;
    Value params = Value::object();
    params["request"] = {{"communityId", "2"},
                         {"communitysectionid", std::to_string(book.communitysectionid)},
                         {"goToDisscussVC", false}};
    params["bookItem"] = {{"bookId", bigBookId_},
                          {"coverurl", book.coverurl.value_or("")},
                          {"name", book.bigbook_name.value_or("")},
                          {"author", book.bigbook_author.value_or("")},
                          {"bigbookview", std::to_string(book.bigbookview)}};
    if (auto nav = navigationController()) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::PostBookComment, params), true);
}

void ComicDetailHomeVC::downloadButtonTapped() {
    auto button = downloadComicButton.lock();
    // Checked before setBusy, since without the parts view nothing would call back to enable the
    // button again.
    if (!bigBookInfo_ || !button || !partsView) return;
    setBusy(button);
    std::weak_ptr<ComicDetailHomeVC> weak = self();
    // The button is restored whether the download succeeded or not; only a failure shows a message
    // here.
    partsView->downloadComicBook([weak](bool success) {
        auto s = weak.lock();
        if (!s) return;
        if (auto b = s->downloadComicButton.lock()) s->restore(b, Color::rgb(166, 199, 30));
        if (!success) s->showMessage(kDownloadFailed);
    });
}

void ComicDetailHomeVC::readButtonTapped() {
    auto button = readComicButton.lock();
    if (!bigBookInfo_ || !button || !partsView) return;
    setBusy(button);
    std::weak_ptr<ComicDetailHomeVC> weak = self();
    // The flag tells the parts view whether there is a reading history. The outcome is not looked
    // at, and the button is restored in either case.
    partsView->readComicHaveReadHistory(read_, [weak](bool) {
        auto s = weak.lock();
        if (!s) return;
        if (auto b = s->readComicButton.lock()) s->restore(b, Color::rgb(161, 199, 30));
    });
}

void ComicDetailHomeVC::postButtonTapped() {
    auto delivery = std::make_shared<DetailDeliveryVC>();
    // Needs only the id, so this works before the comic has arrived.
    delivery->setBigBookId(bigBookId_);
    if (auto nav = navigationController()) nav->pushViewController(delivery, true);
}

// Adds the comic to the collection or takes it out, depending on the flag last set by
// setCollected. The button and the comic's own flag change only after the manager reports success,
// so a failure leaves both as they were and shows just the message.
void ComicDetailHomeVC::collectButtonTapped() {
    if (!bigBookInfo_) return;
    if (collected_) {
        const bool ok = ComicDetailManager::cancelComicBookCollectionWithBigBookId(*bigBookInfo_);
        if (ok) {
            setCollected(false);
            bigBookInfo_->iscollected = false;
        }
        showMessage(ok ? kUncollected : kUncollectFailed);
        // Removal ends here; what follows applies to a newly collected comic only.
        return;
    }
    const bool ok = ComicDetailManager::addComicBookCollectionWithBigBookInfo(*bigBookInfo_);
    if (ok) {
        setCollected(true);
        bigBookInfo_->iscollected = true;
    }
    showMessage(ok ? kCollected : kCollectFailed);
    // Search and the home screen offer the comic as a collected one only once it is on the shelf.
    if (!ok) return;
    platform::Image cover;
    if (auto c = coverImageView.lock()) cover = c->image();
    ComicSpotlightHelper::addComicInSpotlightWithBigbookId(bigBookId_, bigBookInfo_->bigbook_name.value_or(""), bigBookInfo_->bigbook_brief, cover);
    Comic3DTouchHelper::addShortcutItemWithBigbookId(bigBookId_, bigBookInfo_->bigbook_name.value_or(""),
                                    bigBookInfo_->bigbook_author.value_or(""));
}

void ComicDetailHomeVC::authorTapped() {
    // Empty until the comic has arrived; the list screen is opened all the same.
    const std::string author = bigBookInfo_ ? bigBookInfo_->bigbook_author.value_or("") : "";
    Value params = {{"specialId", ""}, {"titleStr", author}, {"prePage", 1}};
    if (auto nav = navigationController()) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::BooksList, params), true);
}

// --- registration ---

void registerCatalogueScreens() {
    // Has to run before a comic detail screen can be made through the registry. The id must be a
    // non-empty string in an object: a number or a missing entry gives no screen.
    ScreenRegistry::registerScreen(ScreenKind::ComicDetail, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        // The tests run in this order because a constant JSON value may be indexed only with a key
        // it has.
        const std::string id = params.is_object() && params.contains("bigBookId") && params["bigBookId"].is_string()
                                   ? params["bigBookId"].get<std::string>()
                                   : std::string();
        if (id.empty()) return nullptr;
        auto page = std::make_shared<ComicDetailHomeVC>();
        // Set before the page is handed out, because viewDidLoad passes the id to the parts view
        // and to the request.
        page->setBigBookId(id);
        return page;
    });
}
