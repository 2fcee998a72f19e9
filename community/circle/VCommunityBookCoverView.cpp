/*
 * Lays out the comic block in code and fills it from a CommunityItem. The constructor places the
 * subviews for a width of 320, awakeFromNib refits them to blockWidth(), and refreshViewWithItem
 * writes the content and lays two transparent buttons over it. Those buttons take their size from
 * bounds(), so awakeFromNib has to run before a refresh.
 */
#include "community/circle/VCommunityBookCoverView.h"

#include "community/circle/CommunityNib.h"
#include "core/net/CommunityItem.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

VCommunityBookCoverView::VCommunityBookCoverView() : ui::View(ui::Rect{0, 0, 320, kHeight}) {
    // The interface description's layout: the cover on the left, the texts and stars beside it and
    // the collect picture in the lower right corner.
    bookCoverImageView = ui::make<ui::ImageView>(ui::Rect{0, 0, 69, 88});
    addSubview(bookCoverImageView);
    bookNameLable = ui::make<ui::Label>(ui::Rect{79, 6, 200, 20});
    bookNameLable->setFont(platform::Font::systemFontOfSize(15));
    bookNameLable->setTextColor(platform::Color::rgb(51, 51, 51));
    addSubview(bookNameLable);
    bookTypeLable = ui::make<ui::Label>(ui::Rect{79, 33, 200, 16});
    bookTypeLable->setFont(platform::Font::systemFontOfSize(13));
    bookTypeLable->setTextColor(platform::Color::rgb(150, 150, 150));
    addSubview(bookTypeLable);
    starView = ui::make<ui::View>(ui::Rect{79, 62, 5 * kStarSide, 12});
    addSubview(starView);
    colloctBookImageView = ui::make<ui::ImageView>(ui::Rect{320 - 64, kHeight - 25, 64, 25});
    colloctBookImageView->setImage(platform::Image::named("vcircle_collect_book"));
    addSubview(colloctBookImageView);
}

std::shared_ptr<VCommunityBookCoverView> VCommunityBookCoverView::createWithXib() {
    return createCommunityViewWithXib<VCommunityBookCoverView>();
}

double VCommunityBookCoverView::blockWidth() {
    if (M2DeviceHelper::isIphone4Screen() || M2DeviceHelper::isIphone5Screen()) return 230;
    if (M2DeviceHelper::isIphone6Screen()) return 280;
    return 320;
}

// Keeps the origin, sets the size and refits the subviews that depend on the width. At 230 points
// the name label becomes 141 wide, ending 10 short of the right edge, and the collect picture
// moves from x 256 to 166.
void VCommunityBookCoverView::awakeFromNib() {
    layer().setCornerRadius(5);
    const double width = blockWidth();
    setFrame(ui::Rect{frame().origin.x, frame().origin.y, width, kHeight});
    bookNameLable->setFrame(ui::Rect{79, 6, width - 89, 20});
    bookTypeLable->setFrame(ui::Rect{79, 33, width - 87, 16});
    colloctBookImageView->setFrame(ui::Rect{width - 64, kHeight - 25, 64, 25});
    bookCoverImageView->layer().setCornerRadius(5);
    bookCoverImageView->setClipsToBounds(true);
    // A filling picture can overhang its frame, so this mode relies on the clipping set above.
    bookCoverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    setBackgroundColor(platform::Color::clear());
}

// For 3.5, stars 0 to 2 are full, star 3 has exactly 0.5 left and is half, and star 4 is empty.
// Any other positive remainder gives a full star, so 3.2 fills star 3 as well.
std::string VCommunityBookCoverView::starImageName(double score, int index) {
    if (index >= score) return "v3_book_star_empty";
    return score - index == 0.5 ? "v3_book_star_half" : "v3_book_star_full";
}

void VCommunityBookCoverView::drawStars(ui::View& row, double score) {
    // Walks a copy, because removing a star changes the row's own list during the loop.
    for (const auto& star : std::vector<std::shared_ptr<ui::View>>(row.subviews())) star->removeFromSuperview();
    for (int i = 0; i < 5; ++i) {
        auto star = ui::make<ui::ImageView>(ui::Rect{kStarSide * i, 0, kStarSide, 12});
        star->setImage(platform::Image::named(starImageName(score, i)));
        row.addSubview(star);
    }
}

void VCommunityBookCoverView::calcRankWithScore(double score) { drawStars(*starView, score); }

void VCommunityBookCoverView::refreshViewWithItem(const std::shared_ptr<CommunityItem>& item) {
    if (!item) return;
    platform::net::setImageWithURL(bookCoverImageView, item->coverurl, platform::Image::named("place_hold_img_v"));
    bookNameLable->setText(item->bookname);
    bookTypeLable->setText(item->keyword);
    calcRankWithScore(item->bigbookscore);

    if (customSkipBtn) customSkipBtn->removeFromSuperview();
    if (collectBtn) collectBtn->removeFromSuperview();
    const auto box = bounds();
    // The view owns the buttons, so their handlers hold it weakly; a strong capture could keep
    // both alive through each other. shared_from_this() needs the view to be owned by a shared_ptr
    // already.
    std::weak_ptr<VCommunityBookCoverView> weakSelf = std::static_pointer_cast<VCommunityBookCoverView>(shared_from_this());
    customSkipBtn = ui::make<ui::Button>(ui::Rect{0, 0, box.size.width, box.size.height});
    customSkipBtn->setBackgroundColor(platform::Color::clear());
    handleControlEvent(*customSkipBtn, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control& control) {
        auto self = weakSelf.lock();
        if (self && self->skipBlock) self->skipBlock(static_cast<ui::Button&>(control));
    });
    addSubview(customSkipBtn);
    collectBtn = ui::make<ui::Button>(ui::Rect{box.size.width - 64, box.size.height - 25, 64, 25});
    collectBtn->setBackgroundColor(platform::Color::clear());
    // Captures the record itself, so a tap still has it after the owner has let go of it.
    handleControlEvent(*collectBtn, ui::ControlEvent::TouchUpInside, [weakSelf, item](ui::Control&) {
        auto self = weakSelf.lock();
        if (self && self->collectBlock) self->collectBlock(item);
    });
    // Added after customSkipBtn and therefore above it; in the opposite order the full-size button
    // would take the taps in this corner.
    addSubview(collectBtn);
}
