/*
 * Builds the likes and replies strip in two steps and then refills it on demand. The constructor
 * places the fixed subviews for a 320-point width; awakeFromNib stretches them to the screen and
 * adds the avatar row, so it must run before refereshViewWithArray, which uses that row. Each
 * refill replaces the avatars, sets the like text and picks one of two heights, while the reply
 * count is set separately and survives refills.
 */
#include "community/post/VDiscussReplyV.h"

#include <algorithm>

#include "community/circle/CommunityNib.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

// A negative count from the server shows 0.
std::string likeText(long long count) { return std::to_string(std::max(0LL, count)) + "个人喜欢了："; }

}  // namespace

VDiscussReplyV::VDiscussReplyV() : ui::View(ui::Rect{0, 0, 320, kHeight}) {
    // The interface description: the like text on the left, the reply caption and count on the
    // right, a hairline under the avatars.
    supportView = ui::make<ui::View>(ui::Rect{0, 0, 320, kHeight});
    // The backing view goes in first, so the labels and lines added later draw over it.
    supportView->setBackgroundColor(platform::Color::white());
    addSubview(supportView);
    userLikeLabel = ui::make<ui::Label>(ui::Rect{11, 4, 200, 18});
    userLikeLabel->setFont(platform::Font::systemFontOfSize(13));
    userLikeLabel->setTextColor(platform::Color::rgb(110, 110, 110));
    addSubview(userLikeLabel);
    replyView = ui::make<ui::View>(ui::Rect{0, kHeight - 1, 320, 1});
    addSubview(replyView);
    replyLabel = ui::make<ui::Label>(ui::Rect{320 - 90, 4, 40, 18});
    replyLabel->setFont(platform::Font::systemFontOfSize(13));
    replyLabel->setTextColor(platform::Color::rgb(110, 110, 110));
    addSubview(replyLabel);
    replyCountLabel = ui::make<ui::Label>(ui::Rect{320 - 50, 4, 45, 18});
    replyCountLabel->setFont(platform::Font::systemFontOfSize(13));
    replyCountLabel->setTextColor(platform::Color::rgb(110, 110, 110));
    addSubview(replyCountLabel);
    userLikeLineView = ui::make<ui::View>(ui::Rect{0, kHeight - 0.5, 320, 0.5});
    userLikeLineView->setBackgroundColor(platform::Color::rgb(230, 230, 230));
    addSubview(userLikeLineView);
}

std::shared_ptr<VDiscussReplyV> VDiscussReplyV::createWithXib() {
    return createCommunityViewWithXib<VDiscussReplyV>();
}

void VDiscussReplyV::awakeFromNib() {
    const double width = platform::Screen::bounds().width;
    setFrame(ui::Rect{0, 0, width, kHeight});
    supportView->setFrame(ui::Rect{0, 0, width, kHeight});
    replyView->setFrame(ui::Rect{0, kHeight - 1, width, 1});
    replyLabel->setFrame(ui::Rect{width - 90, 4, 40, 18});
    replyCountLabel->setFrame(ui::Rect{width - 50, 4, 45, 18});
    userLikeLineView->setFrame(ui::Rect{0, kHeight - 0.5, width, 0.5});
    // The avatar row exists only from here on. It starts at y 26, right below the top text row, so
    // cutting the strip to 26 removes none of the reply caption or count.
    userIconView = ui::make<ui::View>(ui::Rect{0, 26, width, 30});
    userIconView->setBackgroundColor(platform::Color::white());
    addSubview(userIconView);
    replyLabel->setText("回复:");
    // Clipping matters at the 26-point height: the hairline at 63.5 and the lower part of the
    // 64-point backing keep their frames and would otherwise show below the strip.
    setClipsToBounds(true);
}

double VDiscussReplyV::refereshViewWithArray(const platform::Value& likers, long long likeCount) {
    // Walks a copy of the subview list, because removing an avatar changes the list of its parent.
    for (const auto& avatar : std::vector<std::shared_ptr<ui::View>>(userIconView->subviews())) avatar->removeFromSuperview();
    const double width = platform::Screen::bounds().width;
    const auto placeholder = platform::Image::named("circle_icon_placeholder");
    double x = 11;
    const std::size_t count = likers.is_array() ? likers.size() : 0;
    // An avatar is placed only if its whole 38-point step fits. At width 320, x runs 11, 49 and so
    // on to 277 (277 + 38 = 315), giving eight avatars; a ninth at 315 would need 353.
    for (std::size_t i = 0; i < count && x + kAvatarStep <= width; ++i, x += kAvatarStep) {
        auto avatar = ui::make<ui::ImageView>(ui::Rect{x, 0, 30, 30});
        avatar->layer().setCornerRadius(15);
        avatar->setClipsToBounds(true);
        platform::net::setImageWithURL(avatar, strValue(likers[i], "profileimageurl", ""), placeholder);
        userIconView->addSubview(avatar);
    }
    refreshLikeLabelWithCount(likeCount);
    // The list of likers decides what shows, not likeCount: a count of 5 with an empty or
    // non-array list still hides the like text and gives height 26.
    const bool any = count > 0;
    userLikeLabel->setHidden(!any);
    userIconView->setHidden(!any);
    const double height = any ? kHeight : kReplyRowHeight;
    setHeight(height);
    return height;
}

void VDiscussReplyV::refreshLikeLabelWithCount(long long count) { userLikeLabel->setText(likeText(count)); }

void VDiscussReplyV::refreshReplyLabelWithCount(long long count) {
    replyCountLabel->setText("(" + std::to_string(std::max(0LL, count)) + ")");
}
