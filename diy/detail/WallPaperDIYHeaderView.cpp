/*
 * Builds the header's view tree once in the constructor; after that the views are only placed,
 * shown, hidden and filled. `layout` sets the frames and visibility and takes the total from the
 * static `heightFor`, so the height can also be worked out without a view. Filling the liker row
 * is a separate step: it neither shows the block nor changes the height, so the caller must also
 * pass the liker flag to `layout`. Both steps measure against the view's current width.
 */
#include "diy/detail/WallPaperDIYHeaderView.h"

#include "core/util/ValuePath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

// The frame starts empty because `layout` sets it. One line with a cut tail keeps a long nickname
// or text from outgrowing the fixed band above the picture.
std::shared_ptr<ui::Label> label(double size, const Color& colour) {
    auto l = ui::make<ui::Label>(ui::Rect{});
    l->setFont(platform::Font::systemFontOfSize(size));
    l->setTextColor(colour);
    l->setBackgroundColor(Color::clear());
    l->setNumberOfLines(1);
    l->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    return l;
}

}  // namespace

WallPaperDIYHeaderView::WallPaperDIYHeaderView(double width) : ui::View(ui::Rect{0, 0, width, kChromeHeight}) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    avatarImage = ui::make<ui::ImageView>(ui::Rect{10, 8, 40, 40});
    avatarImage->layer().setCornerRadius(20);
    avatarImage->setClipsToBounds(true);
    nickName = label(15, Color::rgb(53, 53, 53));
    creatTimeLabel = label(12, Color::rgb(150, 150, 150));
    downloadCount = label(12, Color::rgb(150, 150, 150));
    downloadCount->setTextAlignment(ui::TextAlignment::Right);
    topic = label(14, Color::rgb(80, 80, 80));
    bigPicture = ui::make<ui::ImageView>(ui::Rect{});
    // The picture is stretched to its frame, so its proportions hold only when the height passed
    // to `layout` matches the picture's shape at this width.
    bigPicture->setContentMode(ui::ContentMode::ScaleToFill);
    bigPicture->setClipsToBounds(true);
    bigPicture->setUserInteractionEnabled(true);
    bigPicture->setBackgroundColor(Color::rgb(240, 240, 240));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatarImage, nickName, creatTimeLabel,
                                                                          downloadCount, topic, bigPicture})
        addSubview(v);

    praiseBgContainer = ui::make<ui::View>(ui::Rect{});
    praiseBgContainer->setBackgroundColor(Color::white());
    praiseBgContainer->setClipsToBounds(true);
    praiseCount = label(13, Color::rgb(120, 120, 120));
    praiseAvatarContainer = ui::make<ui::View>(ui::Rect{});
    praiseBgContainer->addSubview(praiseCount);
    praiseBgContainer->addSubview(praiseAvatarContainer);
    praiseBgContainer->setHidden(true);
    addSubview(praiseBgContainer);

    safaBgContainer = ui::make<ui::View>(ui::Rect{});
    safaBgContainer->setBackgroundColor(Color::rgb(247, 245, 248));
    safaBgContainer->setClipsToBounds(true);
    // Sized once from the constructor's width; `layout` resizes only the block around it, which
    // clips it.
    auto sofa = ui::make<ui::ImageView>(ui::Rect{0, 0, width, kEmptyRepliesHeight});
    sofa->setImage(platform::Image::named("circle_safa"));
    sofa->setContentMode(ui::ContentMode::Center);
    safaBgContainer->addSubview(sofa);
    safaBgContainer->setHidden(true);
    addSubview(safaBgContainer);
    // Until the page passes a real picture height, the header is just the 94 points of chrome with
    // both blocks hidden.
    layout(0, false, false);
}

double WallPaperDIYHeaderView::heightFor(double imageHeight, bool likerBlock, bool emptyReplies) {
    return imageHeight + kChromeHeight + (likerBlock ? kLikerBlockHeight : 0) + (emptyReplies ? kEmptyRepliesHeight : 0);
}

void WallPaperDIYHeaderView::layout(double imageHeight, bool likerBlock, bool emptyReplies) {
    const double w = width();
    nickName->setFrame({58, 10, w - 58 - 10, 20});
    creatTimeLabel->setFrame({58, 32, w / 2 - 58, 16});
    downloadCount->setFrame({w / 2, 32, w / 2 - 10, 16});
    topic->setFrame({10, 56, w - 20, 22});
    bigPicture->setFrame({0, kPictureTop, w, imageHeight});
    // The blocks stack downwards from here. For a 480-point picture with both shown, the picture
    // spans 86 to 566, the likers 574 to 644 and the empty-replies block 644 to 758, which is also
    // what `heightFor` returns. A hidden block gets height 0 and does not move `y`.
    double y = imageHeight + kChromeHeight;
    praiseBgContainer->setHidden(!likerBlock);
    praiseBgContainer->setFrame({0, y, w, likerBlock ? kLikerBlockHeight : 0});
    praiseCount->setFrame({11, 8, w - 22, 18});
    praiseAvatarContainer->setFrame({0, 32, w, kAvatarSide});
    if (likerBlock) y += kLikerBlockHeight;
    safaBgContainer->setHidden(!emptyReplies);
    safaBgContainer->setFrame({0, y, w, emptyReplies ? kEmptyRepliesHeight : 0});
    setFrame({frame().origin.x, frame().origin.y, w, heightFor(imageHeight, likerBlock, emptyReplies)});
}

void WallPaperDIYHeaderView::refreshPraiseListWithArray(const platform::Value& likers) {
    // A copy of the list, since removing the avatars changes the container's own list during the
    // loop.
    const auto shown = praiseAvatarContainer->subviews();
    for (const auto& sub : shown) sub->removeFromSuperview();
    // Tested after the removal, so an answer that is not an array leaves an empty row rather than
    // the old likers.
    if (!likers.is_array()) return;
    const double limit = width();
    double x = kFirstAvatarX;
    for (const auto& liker : likers) {
        // Tests the whole 38-point step, not the 31-point avatar. At 320 points wide, the eighth
        // avatar at x = 277 still fits (315), while a ninth at 315 would need 353.
        if (x + kAvatarStep > limit) break;
        auto avatar = ui::make<ui::ImageView>(ui::Rect{x, 0, kAvatarSide, kAvatarSide});
        avatar->layer().setCornerRadius(15);
        avatar->setClipsToBounds(true);
        praiseAvatarContainer->addSubview(avatar);
        // An entry that is not an object still takes its place in the row, with an empty address
        // and the placeholder.
        platform::net::setImageWithURL(avatar, liker.is_object() ? strValue(liker, "profileimageurl", "") : std::string(),
                                       platform::Image::named("circle_icon_placeholder"));
        x += kAvatarStep;
    }
}

std::size_t WallPaperDIYHeaderView::avatarCount() const { return praiseAvatarContainer->subviews().size(); }
