/*
 * Lays out and fills the user card of a home page. The constructor places the pieces for a
 * 320-point width, awakeFromNib moves them to the real screen width, rounds the avatar and wires
 * the back button, and refreshViewWithItem then writes one author's badge, picture and name into
 * the same views. A back tap goes to backBlock, which is looked up at the tap and so may be set
 * after waking.
 */
#include "community/person/PersonalVCHeaderV.h"

#include "community/circle/CircleUserLevel.h"
#include "community/circle/CommunityNib.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

PersonalVCHeaderV::PersonalVCHeaderV() : ui::View(ui::Rect{0, 0, 320, 256}) {
    setBackgroundColor(platform::Color::rgb(255, 120, 140));
    userLevelImgView = ui::make<ui::ImageView>(ui::Rect{0, 0, 30, 15});
    userIconImgView = ui::make<ui::ImageView>(ui::Rect{0, 60, 81, 81});
    userNameLab = ui::make<ui::Label>(ui::Rect{0, 150, 320, 24});
    userNameLab->setTextAlignment(ui::TextAlignment::Center);
    userNameLab->setTextColor(platform::Color::white());
    userNameLab->setFont(platform::Font::systemFontOfSize(17));
    userBriefLab = ui::make<ui::Label>(ui::Rect{0, 182, 320, 20});
    userBriefLab->setTextAlignment(ui::TextAlignment::Center);
    userBriefLab->setTextColor(platform::Color::white());
    userBriefLab->setFont(platform::Font::systemFontOfSize(13));
    backBtn = ui::make<ui::Button>(ui::Rect{15, 20, 44, 44});
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{userLevelImgView, userIconImgView, userNameLab,
                                                                         userBriefLab, backBtn}) {
        addSubview(v);
    }
}

std::shared_ptr<PersonalVCHeaderV> PersonalVCHeaderV::createWithXib() {
    return createCommunityViewWithXib<PersonalVCHeaderV>();
}

void PersonalVCHeaderV::awakeFromNib() {
    const double width = platform::Screen::bounds().width;
    auto f = frame();
    f.size.width = width;
    setFrame(f);
    // The avatar is centred: half of its 81 points is 40.5, so on a 320-point screen it spans
    // 119.5 to 200.5, and the badge starts at 190, by its lower right edge.
    userIconImgView->setFrame({width / 2 - 40.5, 60, 81, 81});
    userLevelImgView->setFrame({width / 2 + 30, 125, 30, 15});
    userNameLab->setFrame({0, 150, width, 24});
    userBriefLab->setFrame({0, 182, width, 20});
    userIconImgView->layer().setCornerRadius(kAvatarCornerRadius);
    userIconImgView->setClipsToBounds(true);
    // The handler holds the card weakly, so it does not keep the card alive; shared_from_this
    // needs a shared_ptr owner, which rules this step out in the constructor.
    std::weak_ptr<PersonalVCHeaderV> weakSelf = std::static_pointer_cast<PersonalVCHeaderV>(shared_from_this());
    handleControlEvent(*backBtn, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control&) {
        auto self = weakSelf.lock();
        if (self && self->backBlock) self->backBlock();
    });
}

void PersonalVCHeaderV::refreshViewWithItem(const std::shared_ptr<CommunityItem>& item,
                                            const std::shared_ptr<CircleReplyItem>& andReplyItem) {
    // With neither source the card keeps what it shows; past this line andReplyItem is set
    // whenever item is null, which the conditional reads below rely on.
    if (!item && !andReplyItem) return;
    const long long level = item ? item->userlevel : andReplyItem->userLevel;
    levelImageName = circleUserLevelImageName(level);
    userLevelImgView->setImage(circleUserLevelImage(level));
    platform::net::setImageWithURL(userIconImgView, item ? item->profileimageurl : andReplyItem->profileImageUrl,
                                   platform::Image::named("circle_avatar_placeholder"));
    userNameLab->setText(item ? item->screenname : andReplyItem->screenName);
    userBriefLab->setText(kSignatureText);
}
