#pragma once
// The user card at the top of a user's home page: level badge, round avatar, nickname, the fixed
// signature line and a back button. It shows the author of a topic or, without one, of a reply.
// Made from its interface description (`createWithXib`). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class CircleReplyItem;
class CommunityItem;

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class PersonalVCHeaderV : public platform::ui::View {
public:
    static constexpr double kAvatarCornerRadius = 40.5;
    static constexpr const char* kSignatureText = "个性签名：TA比较懒~还没有个性签名 ╮(╯▽╰)╭";

    PersonalVCHeaderV();
    static std::shared_ptr<PersonalVCHeaderV> createWithXib();
    void awakeFromNib();

    // The topic's author when there is a topic, else the reply's; nothing changes without either.
    void refreshViewWithItem(const std::shared_ptr<CommunityItem>& item, const std::shared_ptr<CircleReplyItem>& andReplyItem);

    std::shared_ptr<platform::ui::ImageView> userLevelImgView, userIconImgView;
    std::shared_ptr<platform::ui::Label> userNameLab, userBriefLab;
    std::shared_ptr<platform::ui::Button> backBtn;
    std::function<void()> backBlock;
    // The badge's picture name as last shown (empty for a negative level).
    std::string levelImageName;

    std::string className() const override { return "PersonalVCHeaderV"; }
};
