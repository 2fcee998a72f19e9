/*
 * Builds the screen shown when a search finds nothing and fills it with recommended comics. The
 * layout values are worked out first, then the views and a fixed grid of blank buttons, and only
 * then is the request sent. The reply comes back through a callback, is reduced to a flat list of
 * comics, and the list is written into the buttons by index. A failed, empty or too short reply
 * leaves the grid blank but in place, with the feedback button still usable.
 */
#include "discovery/search/FindNoResultVC.h"

#include <nlohmann/json.hpp>

#include "catalogue/PushHelper.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Font;
using platform::Value;

namespace {

constexpr const char* kSorryText = "抱歉，没有找到您要的漫画。换个关键词试试，或者告诉我们您想看的漫画吧~";
constexpr const char* kSuggestTitle = "求书反馈";
constexpr double kNavigationBarBottom = 64;
// The page's own parts above the recommendations: the cartoon, then the apology.
constexpr double kCartoonSize = 80;
// The cartoon ends at 10 + 80 = 90, so the apology starts 4 points below it. It ends at 94 + 38 =
// 132, just above kItemsTop; these values have to be changed together.
constexpr double kSorryTop = 94;
constexpr double kSorryHeight = 38;
constexpr double kItemsTop = 134;
constexpr double kButtonHeight = 36;

// The fixed height of 15 matters to layoutSlots, which places each heading so that it ends above
// its row of buttons.
std::shared_ptr<ui::Label> heading(double y, double width, const std::string& text, const Font& font) {
    auto label = ui::make<ui::Label>(ui::Rect{10, y, width, 15});
    label->setText(text);
    label->setTextColor(Color::black());
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    return label;
}

// The elements of a list that are dictionaries.
std::vector<Value> dictionariesIn(const Value& info, const char* key) {
    std::vector<Value> out;
    const Value* list = valueAtPath(info, key);
    // A missing key or a value of another type reads as an empty list, so a reply lacking one of
    // the two lists still yields the comics of the other.
    if (!list || !list->is_array()) return out;
    for (const auto& element : *list)
        if (element.is_object()) out.push_back(element);
    return out;
}

}  // namespace

FindNoResultVC::Layout FindNoResultVC::layoutForScreen() {
    const double W = platform::Screen::bounds().width;
    Layout l;
    const bool ipad = M2DeviceHelper::isIpadSeries();
    l.btnNum = ipad ? 5 : 3;
    l.btnDistanceX = ipad ? 20 : 12;
    l.btnDistanceY = 30;
    l.titleLableY = 10;
    const double columns = l.btnNum;
    // One gap stands before each column and one after the last, hence columns + 1 gaps. For a
    // width of 375, 3 columns and gaps of 12: (375 - 48) / 3 = 109.
    l.btnFrameW = (W - l.btnDistanceX * (columns + 1)) / columns;
    if (ipad) {
        l.btnDistanceY = 40;
    } else if (M2DeviceHelper::isIphone4Screen()) {
        // The button is narrowed first and the gap is then derived from it, so that the row still
        // fills the width. At 320 the button goes from about 90.7 to 70.7 and the gap from 12 to
        // 27.
        l.btnFrameW -= 20;
        l.btnDistanceX = (W - l.btnFrameW * columns) / (columns + 1);
        l.btnDistanceY = 25;
        l.titleLableY = 0;
    } else if (M2DeviceHelper::isIphone6PlusScreen()) {
        l.btnDistanceY = 35;
    }
    // Computed after the branches so that the height follows a narrowed button: a width of 109
    // gives 141.7.
    l.btnFrameH = l.btnFrameW * 1.3;
    // The second heading is placed after the 480-point screen's vertical gap shrank by 5.
    l.secondHeadingDistanceY = !ipad && M2DeviceHelper::isIphone4Screen() ? l.btnDistanceY - 5 : l.btnDistanceY;
    return l;
}

std::vector<Value> FindNoResultVC::chooseComics(const Value& info, bool hasCollected, int perRow) {
    // Zero or a negative count becomes 0 and both loops stop at once; a negative number cast
    // directly would turn into a huge limit.
    const std::size_t n = perRow > 0 ? static_cast<std::size_t>(perRow) : 0;
    std::vector<Value> chosen;
    if (!info.is_object()) return chosen;
    if (hasCollected) {
        for (auto& comic : dictionariesIn(info, "subjectBigBooks")) {
            if (chosen.size() >= n) break;
            // Moving is fine here because dictionariesIn returned copies; the reply itself stays
            // unchanged.
            chosen.push_back(std::move(comic));
        }
    }
    for (auto& comic : dictionariesIn(info, "topBigBooks")) {
        // The limit counts the comics already chosen, so this list makes up for a short first one:
        // with 3 per row and 1 related comic, up to 5 follow.
        if (chosen.size() >= 2 * n) break;
        chosen.push_back(std::move(comic));
    }
    return chosen;
}

void FindNoResultVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle(kTitle);
    // Must come before the next two calls, which both size their views from layout_. layoutSlots
    // in turn needs the itemsView that buildPage sets.
    layout_ = layoutForScreen();
    buildPage();
    layoutSlots();
    if (auto cartoon = cartoonImageView.lock()) cartoon->setImage(platform::Image::named("find_noResult_cartoon"));
    if (auto button = suggestButon.lock()) {
        std::weak_ptr<FindNoResultVC> weak = std::static_pointer_cast<FindNoResultVC>(shared_from_this());
        // Feedback opens as soon as the finger lands, while the comic buttons wait for the release
        // inside them.
        handleControlEvent(*button, ui::ControlEvent::TouchDown, [weak](ui::Control&) {
            if (auto s = weak.lock()) s->openFeedback();
        });
    }
    loadRecommendations();
}

void FindNoResultVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

// The page's static parts: the scrolling page below the bar with its content view, the cartoon,
// the apology, the recommendation area and the feedback button.
void FindNoResultVC::buildPage() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width;
    // The content is as high as the whole screen although the scroll view is 64 points shorter, so
    // the page can be scrolled. On a 480-point screen 530 points of content move in a 416-point
    // window.
    const double pageHeight = screen.height + (M2DeviceHelper::isIphone4Screen() ? 50 : 0);
    view()->setBackgroundColor(Color::white());

    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, kNavigationBarBottom, W, screen.height - kNavigationBarBottom});
    scroll->setContentSize({W, pageHeight});
    view()->addSubview(scroll);
    auto anchor = ui::make<ui::View>(ui::Rect{0, 0, W, pageHeight});
    scroll->addSubview(anchor);

    auto cartoon = ui::make<ui::ImageView>(ui::Rect{(W - kCartoonSize) / 2, 10, kCartoonSize, kCartoonSize});
    cartoon->setContentMode(ui::ContentMode::ScaleAspectFit);
    anchor->addSubview(cartoon);

    auto sorry = ui::make<ui::TextView>(ui::Rect{20, kSorryTop, W - 40, kSorryHeight});
    sorry->setText(kSorryText);
    sorry->setEditable(false);
    sorry->setFont(Font::systemFontOfSize(12));
    sorry->setTextColor(Color::rgb(110, 110, 110));
    sorry->setTextAlignment(ui::TextAlignment::Center);
    anchor->addSubview(sorry);

    // Each row takes a button and two vertical gaps. With a height of 141.7 and a gap of 30 that
    // is 2 * 201.7 + 10 = 413.4, and the feedback button is placed 4 points below this area.
    const double rowsHeight = 2 * (layout_.btnFrameH + 2 * layout_.btnDistanceY) + 10;
    auto items = ui::make<ui::View>(ui::Rect{0, kItemsTop, W, rowsHeight});
    items->setBackgroundColor(Color::clear());
    anchor->addSubview(items);

    auto button = ui::make<ui::Button>(ui::Rect{(W - 200) / 2, kItemsTop + rowsHeight + 4, 200, kButtonHeight});
    button->setTitle(kSuggestTitle, ui::ControlStates::Normal);
    button->setTitleColor(Color::white(), ui::ControlStates::Normal);
    button->setBackgroundColor(Color::rgb(231, 55, 12));
    button->layer().setCornerRadius(5);
    anchor->addSubview(button);

    // The members are weak, so they are set from locals whose views already have a parent to keep
    // them alive.
    scrollView = scroll;
    anchorView = anchor;
    itemsView = items;
    cartoonImageView = cartoon;
    sorryTextView = sorry;
    suggestButon = button;
}

void FindNoResultVC::layoutSlots() {
    auto items = itemsView.lock();
    if (!items) return;
    const Layout& l = layout_;
    const Font headingFont = Font::systemFontOfSize(M2DeviceHelper::standardFontSystemSize() + 1);
    itemsViewArray.clear();
    for (int i = 0; i < 2 * l.btnNum; ++i) {
        // The remainder gives the column and the integer quotient the row. With 3 columns, slot 4
        // is column 1 of row 1: x = 12 + 121 = 133, and y = 30 + 201.7 = 231.7 for a height of
        // 141.7.
        const double x = l.btnDistanceX + (l.btnDistanceX + l.btnFrameW) * (i % l.btnNum);
        const double y = l.btnDistanceY + (2 * l.btnDistanceY + l.btnFrameH) * (i / l.btnNum);
        auto button = ui::make<ui::Button>(ui::Rect{x, y, l.btnFrameW, l.btnFrameH});
        button->setImageEdgeInsets({4, 4, 5, 4});
        items->addSubview(button);
        itemsViewArray.push_back(button);
    }
    const double width = view()->width();
    items->addSubview(heading(l.titleLableY, width, kFirstHeading, headingFont));
    // With a gap of 30 and a button height of 141.7 this heading starts at 211.7 and ends at
    // 226.7, 5 points above the second row, the same distance the first heading keeps from its
    // row.
    items->addSubview(heading(l.btnFrameH + 2 * l.secondHeadingDistanceY + 10, width, kSecondHeading, headingFont));
}

void FindNoResultVC::loadRecommendations() {
    const auto shelf = DBOperator_bigbook_info::getCollectedBigBooks(false);
    Value params;  // none without collected comics
    if (!shelf.empty()) {
        Value ids = Value::array();
        for (const auto& row : shelf) {
            const Value* id = valueAtPath(row, "bigbook_id");
            // A row whose id is missing or can't be read as text is left out of the request.
            if (auto text = id ? textOfValue(*id) : std::nullopt) ids.push_back(*text);
        }
        params = Value{{"bigbookid", ids}};
    }
    // Taken now and carried with the request, so that the reply is read by the shelf as it was
    // when asked, even if the shelf changes meanwhile.
    const bool hasCollected = !shelf.empty();
    std::weak_ptr<FindNoResultVC> weak = std::static_pointer_cast<FindNoResultVC>(shared_from_this());
    NetHTTPServer::requestWithURLString("gltj_v2", params, "POST", NetHTTPServer::kEncryptOptionPlain,
                                        [weak, hasCollected](const Value& info, const std::optional<std::string>& error) {
                                            if (auto s = weak.lock()) s->onRecommendations(info, error, hasCollected);
                                        });
}

void FindNoResultVC::onRecommendations(const Value& info, const std::optional<std::string>& error, bool hasCollected) {
    if (error) {
        CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kNetworkErrorSeconds, view());
        return;
    }
    if (!info.is_object() || info.empty()) return;
    const auto chosen = chooseComics(info, hasCollected, layout_.btnNum);
    // Six fills both rows of three. With five per row, six comics are also enough and the last
    // four slots stay blank.
    if (chosen.size() < kLeastComicsShown) return;
    fillSlots(chosen);
}

// Meant to run once for a set of slots, since each run adds another caption to the buttons. The
// loop stops at the shorter of the two lists.
void FindNoResultVC::fillSlots(const std::vector<Value>& comics) {
    const Layout& l = layout_;
    const Font captionFont = Font::systemFontOfSize(M2DeviceHelper::standardFontSystemSize());
    std::weak_ptr<FindNoResultVC> weak = std::static_pointer_cast<FindNoResultVC>(shared_from_this());
    for (std::size_t i = 0; i < comics.size() && i < itemsViewArray.size(); ++i) {
        const Value& comic = comics[i];
        const auto& button = itemsViewArray[i];
        std::weak_ptr<ui::Button> weakButton = button;
        platform::net::setImageWithURL(std::static_pointer_cast<ui::View>(button), strValue(comic, "coverurl", ""),
                                       platform::Image(), [weakButton](const platform::Image& image) {
                                           // The cover may arrive after the page has gone; the
                                           // weak pointer then drops it.
                                           if (auto b = weakButton.lock()) b->setImage(image, ui::ControlStates::Normal);
                                       });
        // Only a positive decimal id names a comic; a slot without one shows the comic but opens nothing.
        const Value* id = valueAtPath(comic, "bigbook_id");
        const long long bookId = id ? integerOfValue(*id).value_or(0) : 0;
        button->setTag(static_cast<long>(bookId));
        if (bookId > 0) {
            handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, bookId](ui::Control&) {
                auto s = weak.lock();
                if (s) PushHelper::push2DetailVCWithNav(s->navigationController(), Value(std::to_string(bookId)));
            });
        }
        // Placed in the button's own coordinates but below its bottom edge, in the double gap
        // between rows, so the button must not clip its subviews.
        auto caption = ui::make<ui::Label>(ui::Rect{4, l.btnFrameH + 2, l.btnFrameW - 8, 15});
        caption->setTextAlignment(ui::TextAlignment::Center);
        caption->setTextColor(Color::rgb(76, 76, 76));
        caption->setFont(captionFont);
        caption->setBackgroundColor(Color::clear());
        caption->setText(strValue(comic, "bigbook_name", ""));
        button->addSubview(caption);
    }
}

// Without a navigation controller the tap does nothing.
void FindNoResultVC::openFeedback() {
    auto nav = navigationController();
    if (nav) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Feedback, Value::object()), true);
}
