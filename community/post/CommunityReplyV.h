#pragma once
// The action bar a reply row opens beside its reply button: make hot, reply, report and delete. The
// hot and delete buttons show only to a viewer with moderator rights (222 points wide, else 110).
// It hands the tapped button to its listener, which acts by the button's tag: 0 report, 2 hot,
// 3 delete, 4 reply; the selected state belongs to the listener. Built from its interface
// description (`createWithXib`). Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

class UserAdminModel;
namespace platform::ui {
class Button;
}

class CommunityReplyV : public platform::ui::View {
public:
    static constexpr const char* kNibName = "CommunityReplyV";
    static constexpr double kHeight = 35;
    static constexpr double kWidthWithRights = 222;
    static constexpr double kWidthWithoutRights = 110;

    CommunityReplyV();
    static std::shared_ptr<CommunityReplyV> createWithXib();

    std::shared_ptr<platform::ui::Button> addTopBtn, replyBtn, reportBtn, deleteBtn;
    std::function<void(platform::ui::Button&)> clickBtnBlock;

    void awakeFromNib();
    // Shows the moderator buttons with any rights and takes the matching width.
    void refreshViewWithUserAdmin(const std::vector<std::shared_ptr<UserAdminModel>>& rights);

    void layoutSubviews() override;
    std::string className() const override { return "CommunityReplyV"; }
};
