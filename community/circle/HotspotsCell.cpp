/*
 * Shows one post in the hot style and reports taps on it to a delegate. create() builds the views
 * once and then connects their handlers; setBaseFrame() runs for each post and copies its
 * rectangles, texts and pictures into those same views. Handlers go through tell(), which reads
 * the post from the frame bound at that moment, so binding another post needs no new wiring. Since
 * a cell is reused, the binding sets both states of each optional part, shown and hidden.
 */
#include "community/circle/HotspotsCell.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "community/circle/CircleUserLevel.h"
#include "community/circle/HotViewsFrame.h"
#include "community/circle/HotspotsCellDelegate.h"
#include "community/circle/SquareListView.h"
#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/VCommunityBookCoverView.h"
#include "core/net/CommunityItem.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

const platform::Color kInk = platform::Color::rgb(53, 53, 53);
const platform::Color kCountColor = platform::Color::rgb(150, 150, 150);
const platform::Color kPraisedColor = platform::Color::rgb(154, 196, 34, 0.88);
const platform::Color kBlockBorder = platform::Color::rgb(218, 218, 220);

double textFontSize() {
    if (M2DeviceHelper::isIphone6Screen()) return 17;
    if (M2DeviceHelper::isIphone6PlusScreen() || M2DeviceHelper::isIpadSeries()) return 18;
    return 15;
}

// Gives the praise and reply buttons the same look. The title "0" stands until the first post is
// bound, and the left inset of 10 keeps the number clear of the picture.
std::shared_ptr<ui::Button> countButton(const std::string& imageName) {
    auto button = ui::make<ui::Button>(ui::Rect{});
    button->layer().setCornerRadius(5);
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(kBlockBorder);
    button->setBackgroundColor(platform::Color::rgb(248, 250, 249));
    button->setImage(platform::Image::named(imageName), ui::ControlStates::Normal);
    button->setTitle("0", ui::ControlStates::Normal);
    button->setTitleColor(kCountColor, ui::ControlStates::Normal);
    button->titleLabel()->setFont(platform::Font::systemFontOfSize(12));
    button->setTitleEdgeInsets({0, 10, 0, 0});
    return button;
}

}  // namespace

HotspotsCell::HotspotsCell(Style style, std::string reuseIdentifier) : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

// Cells are made here and not by the constructor alone, because the handlers need
// shared_from_this(), which works only once a shared_ptr owns the cell. The views come before the
// handlers, which dereference the buttons.
std::shared_ptr<HotspotsCell> HotspotsCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<HotspotsCell>(Style::Default, std::move(reuseIdentifier));
    cell->contentView()->setBackgroundColor(platform::Color::white());
    auto selected = ui::make<ui::View>(ui::Rect{});
    selected->setBackgroundColor(platform::Color::rgb(237, 237, 237));
    cell->setSelectedBackgroundView(selected);
    cell->createViews();
    cell->createButtonActions();
    return cell;
}

// Replaces each occurrence of one word, whatever its letter case, and keeps the rest of the name
// as written. The search runs on a lowercase copy while the pieces are cut from the original.
// Lowering works byte by byte and keeps the length, so an index found in one is valid in the
// other.
std::string HotspotsCell::shownNickname(const std::string& screenname) {
    static const std::string kFrom = "lumbrel";
    std::string lower = screenname;
    // The cast matters for UTF-8 names: their bytes above 127 can be negative as char, and
    // std::tolower is undefined for such values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string out;
    std::size_t at = 0;
    // The seven-letter word found at index 2 of a twelve-character name copies characters 0 and 1,
    // adds the new word and goes on at 9. The inserted word is never searched, so the loop ends.
    for (std::size_t found = lower.find(kFrom); found != std::string::npos; found = lower.find(kFrom, at)) {
        out += screenname.substr(at, found - at) + "Pellivar";
        at = found + kFrom.size();
    }
    // When the name ends with the word, `at` equals the length, for which substr gives an empty
    // string and does not throw.
    return out + screenname.substr(at);
}

// Builds the view tree with empty frames; setBaseFrame() gives the sizes. Children of the bubble
// and of the comic block are placed in their parent's coordinates, so each must stay under the
// parent that HotViewsFrame measured it for.
void HotspotsCell::createViews() {
    auto box = contentView();
    box->setUserInteractionEnabled(true);
    essenceImage = ui::make<ui::ImageView>(ui::Rect{});
    box->addSubview(essenceImage);
    profileImage = ui::make<ui::ImageView>(ui::Rect{});
    // With the 39-point frame from HotViewsFrame, a radius of 20 together with clipping makes the
    // picture round.
    profileImage->layer().setCornerRadius(20);
    profileImage->setClipsToBounds(true);
    profileImage->setUserInteractionEnabled(true);
    box->addSubview(profileImage);
    screenName = ui::make<ui::Label>(ui::Rect{});
    screenName->setFont(platform::Font::systemFontOfSize(HotViewsFrame::nicknameFontSize()));
    screenName->setTextColor(kInk);
    box->addSubview(screenName);
    userLevel = ui::make<ui::ImageView>(ui::Rect{});
    box->addSubview(userLevel);
    createTime = ui::make<ui::Label>(ui::Rect{});
    createTime->setFont(platform::Font::systemFontOfSize(11));
    createTime->setTextColor(platform::Color::rgb(130, 130, 130));
    box->addSubview(createTime);
    retweeted = ui::make<ui::ImageView>(ui::Rect{});
    // The comic block's buttons lie inside this image view, so it has to let touches through to
    // them.
    retweeted->setUserInteractionEnabled(true);
    const auto bubble = platform::Image::named("v3_circle_bubble");
    const auto bubbleSize = bubble.size();
    // Stretched at one point: 80 % of the width from the left, half the height from the top.
    const double leftCap = std::floor(bubbleSize.width * 0.8), topCap = std::floor(bubbleSize.height * 0.5);
    // A bubble of 50 by 40 gets caps of 40 left, 9 right, 20 top and 19 bottom, which leaves one
    // point each way to stretch. The lower bound of 0 covers an image of zero size, where the
    // subtraction would give -1.
    retweeted->setImage(bubble.resizableWithCapInsets(
        {topCap, leftCap, std::max(0.0, bubbleSize.height - topCap - 1), std::max(0.0, bubbleSize.width - leftCap - 1)}));
    box->addSubview(retweeted);

    content = ui::make<TarnLinkedLabel>(ui::Rect{});
    content->setTextColor(kInk);
    content->setNumberOfLines(3);
    retweeted->addSubview(content);
    picurls = ui::make<SquareListView>(ui::Rect{});
    retweeted->addSubview(picurls);
    bookBg = ui::make<ui::View>(ui::Rect{});
    bookBg->layer().setCornerRadius(5);
    bookBg->layer().setBorderWidth(1);
    bookBg->layer().setBorderColor(kBlockBorder);
    bookBg->setClipsToBounds(true);
    bookBg->setBackgroundColor(platform::Color::white());
    retweeted->addSubview(bookBg);
    bookIcon = ui::make<ui::ImageView>(ui::Rect{});
    bookIcon->setContentMode(ui::ContentMode::ScaleAspectFill);
    bookIcon->setClipsToBounds(true);
    bookBg->addSubview(bookIcon);
    bookName = ui::make<ui::Label>(ui::Rect{});
    bookName->setFont(platform::Font::systemFontOfSize(15));
    bookName->setTextColor(kInk);
    bookBg->addSubview(bookName);
    keyword = ui::make<ui::Label>(ui::Rect{});
    keyword->setFont(platform::Font::systemFontOfSize(13));
    keyword->setTextColor(platform::Color::rgb(110, 110, 110));
    bookBg->addSubview(keyword);
    bookRank = ui::make<ui::View>(ui::Rect{});
    bookBg->addSubview(bookRank);
    // This clear button spans the whole comic block, so a tap on the cover, name or stars opens
    // the comic's details.
    comicDetail = ui::make<ui::Button>(ui::Rect{});
    comicDetail->setBackgroundColor(platform::Color::clear());
    bookBg->addSubview(comicDetail);
    // Added after the clear button so that it lies above it; in the other order its taps would go
    // to the details button.
    collectComic = ui::make<ui::Button>(ui::Rect{});
    bookBg->addSubview(collectComic);

    praiseButton = countButton("circle_praise_cancel");
    box->addSubview(praiseButton);
    discussButton = countButton("vdiscuss_comment_nor");
    box->addSubview(discussButton);
}

// The single way from a tap to the delegate. It does nothing when the delegate is gone or no frame
// was ever bound.
void HotspotsCell::tell(void (HotspotsCellDelegate::*method)(HotspotsCell&, const std::shared_ptr<CommunityItem>&)) {
    auto receiver = delegate.lock();
    if (!receiver || !baseFrame_) return;
    (receiver.get()->*method)(*this, baseFrame_->communityItem());
}

void HotspotsCell::createButtonActions() {
    // The cell owns the buttons and they own the handlers, so a strong capture would keep the cell
    // alive for good.
    std::weak_ptr<HotspotsCell> weakSelf = std::static_pointer_cast<HotspotsCell>(shared_from_this());
    // The outer capture by reference is used only while this method runs; the stored handler
    // copies the weak pointer and the method pointer, so it does not depend on these locals.
    auto wire = [&](ui::Button& button, auto method) {
        handleControlEvent(button, ui::ControlEvent::TouchUpInside, [weakSelf, method](ui::Control&) {
            if (auto self = weakSelf.lock()) self->tell(method);
        });
    };
    wire(*collectComic, &HotspotsCellDelegate::hotspotsCellCollectComic);
    wire(*praiseButton, &HotspotsCellDelegate::hotspotsCellPraiseHotView);
    wire(*discussButton, &HotspotsCellDelegate::hotspotsCellReplyHotView);
    wire(*comicDetail, &HotspotsCellDelegate::hotspotsCellDetailView);
    // One recogniser for the cell's life: it reports the post bound at the moment of the tap.
    addTagEvenBlock(*profileImage, [weakSelf](ui::View&) {
        if (auto self = weakSelf.lock()) self->tell(&HotspotsCellDelegate::hotspotsCellSkipToPesonViewWithItem);
    });
}

void HotspotsCell::calcRankWithScore(double score) { VCommunityBookCoverView::drawStars(*bookRank, score); }

void HotspotsCell::setBaseFrame(std::shared_ptr<HotViewsFrame> frame) {
    baseFrame_ = std::move(frame);
    // Without a post the method stops here and the views keep what they last showed.
    if (!baseFrame_ || !baseFrame_->communityItem()) return;
    const auto& f = *baseFrame_;
    const auto& post = *f.communityItem();

    essenceImage->setFrame(f.essence);
    // Set for both cases, or a reused cell would keep the mark of an earlier post.
    essenceImage->setHidden(post.isgood == 0);
    if (post.isgood != 0) essenceImage->setImage(platform::Image::named("vcircle_title _add_cream"));

    platform::net::setImageWithURL(profileImage, post.profileimageurl, platform::Image::named("circle_avatar_placeholder"));
    profileImage->setFrame(f.profileImage);

    screenName->setText(shownNickname(post.screenname));
    screenName->setFrame(f.screenName);
    userLevel->setImage(circleUserLevelImage(post.userlevel));
    userLevel->setFrame(f.userLevel);

    const std::string time = Tool::commentTime(post.createtime);
    createTime->setText(time);
    // HotViewsFrame has no rectangle for the time, so it is measured here, in the same 11-point
    // font as the label.
    const auto timeSize =
        platform::TextMeasurer::shared().measure(time, platform::Font::systemFontOfSize(11), {0, 0}, {});
    // Takes its left edge from the name label, whose frame must therefore be set first, and stands
    // 5 points below the name.
    createTime->setFrame(ui::Rect{screenName->frame().origin.x, f.screenName.maxY() + 5, timeSize.width, timeSize.height});

    TarnLinkedItem text;
    text.fontSize = textFontSize();
    text.textColor = kInk;
    text.ignoreTapGesture = true;
    text.content = HotViewsFrame::shownText(post);
    // The frame and the item are both in place before drawLabel() is called.
    content->setFrame(text.content.empty() ? ui::Rect{} : f.content);
    content->setItem(text);
    content->drawLabel();

    picurls->setFrame(f.picurls);
    retweeted->setFrame(f.retweeted);

    // Each branch sets the hidden state of both the grid and the comic block, because the cell may
    // have shown the other kind before.
    if (post.discusstype == 1) {
        picurls->setHidden(true);
        bookBg->setHidden(false);
        bookBg->setFrame(f.bookBg);
        comicDetail->setFrame(f.comicDetail);
        bookIcon->setFrame(f.bookIcon);
        bookName->setFrame(f.bookName);
        keyword->setFrame(f.keyword);
        bookRank->setFrame(f.bookRank);
        collectComic->setFrame(f.collectComic);
        platform::net::setImageWithURL(bookIcon, post.coverurl, platform::Image());
        bookName->setText(post.bookname);
        keyword->setText(post.keyword);
        calcRankWithScore(post.bigbookscore);
        collectComic->setImage(platform::Image::named("v3_collect_comic"), ui::ControlStates::Normal);
    } else {
        picurls->setHidden(false);
        // Also runs for a post without pictures, so that the grid is given this post's list, even
        // an empty one, in place of the last post's.
        picurls->setImageUrls(post.picurls);
        bookBg->setHidden(true);
    }

    praiseButton->setFrame(f.praise);
    // A negative count is shown as 0. The number comes from the post alone, so a changed count or
    // praise appears only when the frame is bound again.
    praiseButton->setTitle(std::to_string(std::max(0LL, post.praisenum)), ui::ControlStates::Normal);
    discussButton->setFrame(f.discuss);
    discussButton->setTitle(std::to_string(std::max(0LL, post.replycount)), ui::ControlStates::Normal);
    // Picture and colour follow the same flag and are set for both values, so a praised look does
    // not carry over to the next post.
    praiseButton->setImage(platform::Image::named(post.ispraised ? "vdiscuss_full_heart" : "circle_praise_cancel"),
                           ui::ControlStates::Normal);
    praiseButton->setTitleColor(post.ispraised ? kPraisedColor : kCountColor, ui::ControlStates::Normal);
}
