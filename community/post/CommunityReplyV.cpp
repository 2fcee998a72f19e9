/*
 * Builds a bar of four buttons and narrows it to two for viewers without moderator rights.
 * awakeFromNib gives the buttons their pictures, tags and one shared tap action;
 * refreshViewWithUserAdmin hides or shows the hot and delete buttons, and layoutSubviews closes
 * the gaps that hidden ones would leave. The constructor starts with all four at the wider size.
 */
#include "community/post/CommunityReplyV.h"

#include "community/circle/CommunityNib.h"
#include "core/net/UserAdminModel.h"
#include "core/util/UIControlBlock.h"
#include "platform/ui/Button.h"

namespace ui = platform::ui;

namespace {

constexpr double kButtonWidth = 50, kButtonGap = 3;

}  // namespace

CommunityReplyV::CommunityReplyV() : ui::View(ui::Rect{0, 0, kWidthWithRights, kHeight}) {
    addTopBtn = ui::make<ui::Button>(ui::Rect{});
    replyBtn = ui::make<ui::Button>(ui::Rect{});
    reportBtn = ui::make<ui::Button>(ui::Rect{});
    deleteBtn = ui::make<ui::Button>(ui::Rect{});
    for (const auto& button : {addTopBtn, replyBtn, reportBtn, deleteBtn}) addSubview(button);
    setBackgroundColor(platform::Color::rgb(70, 70, 70));
    layer().setCornerRadius(3);
}

std::shared_ptr<CommunityReplyV> CommunityReplyV::createWithXib() {
    return createCommunityViewWithXib<CommunityReplyV>();
}

void CommunityReplyV::awakeFromNib() {
    struct Look {
        std::shared_ptr<ui::Button> button;
        platform::Image image;
        long tag;
    };
    std::weak_ptr<CommunityReplyV> weakSelf = std::static_pointer_cast<CommunityReplyV>(shared_from_this());
    // The tag tells the listener which button was tapped, so it must stay matched to its button;
    // the order of this list has no effect on their places.
    for (const Look& look : {Look{addTopBtn, platform::Image::named("reply_add_top"), 2},
                             Look{replyBtn, platform::Image::named("reply_comment"), 4},
                             Look{reportBtn, platform::Image::named("reply_report"), 0},
                             Look{deleteBtn, platform::Image::named("reply_delete"), 3}}) {
        look.button->setImage(look.image, ui::ControlStates::Normal);
        look.button->setTag(look.tag);
        look.button->layer().setCornerRadius(2);
        handleControlEvent(*look.button, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control& control) {
            auto self = weakSelf.lock();
            if (self && self->clickBtnBlock) self->clickBtnBlock(static_cast<ui::Button&>(control));
        });
    }
}

void CommunityReplyV::refreshViewWithUserAdmin(const std::vector<std::shared_ptr<UserAdminModel>>& rights) {
    const bool moderator = !rights.empty();
    addTopBtn->setHidden(!moderator);
    deleteBtn->setHidden(!moderator);
    setWidth(moderator ? kWidthWithRights : kWidthWithoutRights);
    setHeight(kHeight);
    // The hidden flags are set before this forced layout pass, because layoutSubviews reads them
    // to place the buttons.
    setNeedsLayout();
    layoutIfNeeded();
}

void CommunityReplyV::layoutSubviews() {
    // The shown buttons side by side from the left: hot, reply, report, delete.
    double x = kButtonGap;
    for (const auto& button : {addTopBtn, replyBtn, reportBtn, deleteBtn}) {
        if (button->isHidden()) continue;
        button->setFrame(ui::Rect{x, 0, kButtonWidth, kHeight});
        // Steps of 53 points: four buttons start at 3, 56, 109 and 162 and end at 212 of 222;
        // reply and report alone end at 106 of 110.
        x += kButtonWidth + kButtonGap;
    }
}
