#pragma once
// The action panel that drops down under a post page's navigation bar: report for every reader, and
// the boutique, pin and delete buttons that the signed-in user's moderator rights grant (no button
// that no owner acts on: there is no collect or share button). The panel decides which moderator buttons show, where they sit and how tall the
// button area is, marks actions already applied as selected, and hands every tap to its owner
// through `clickBtnBlock`; the owner sends the request. Built from its interface description.
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "core/net/CommunityItem.h"
#include "core/net/UserAdminModel.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
}  // namespace platform::ui

class VDiscussAdministrationV : public platform::ui::View {
public:
    // The owners read 0 as report and 1 to 3 as moderation.
    static constexpr long kTagReport = 0;
    static constexpr long kTagBoutique = 1;
    static constexpr long kTagTop = 2;
    static constexpr long kTagDelete = 3;
    // The button area: one row, or two when boutique, pin and delete all show.
    static constexpr double kOneRowHeight = 100;
    static constexpr double kTwoRowsHeight = 185;

    static std::shared_ptr<VDiscussAdministrationV> createWithXib();
    // A panel added hidden to `host` with its top at `top` (under the navigation bar), its buttons'
    // taps going to `clickBtnBlock` and a tap on its background (outside the buttons) to
    // `backgroundTapped`.
    static std::shared_ptr<VDiscussAdministrationV> installHidden(platform::ui::View& host, double top,
                                                                  std::function<void(platform::ui::Button&)> clickBtnBlock,
                                                                  std::function<void()> backgroundTapped);

    // Called with the tapped button; may be empty.
    std::function<void(platform::ui::Button&)> clickBtnBlock;
    void clickBtn(platform::ui::Button& button);

    // Shows the moderator buttons the rights grant for the post, places them without gaps and sets
    // the button area's height. Owners call it each time they open the panel.
    void refreshViewWithUserAdmin(const std::vector<std::shared_ptr<UserAdminModel>>& rights,
                                  const CommunityItem& andCommuityItem);
    // Applies one right: shows its button, selected when its action is already applied.
    void buttonShowOrHiddenWithItem(const UserAdminModel& right, const CommunityItem& andCommunityItem);

    std::shared_ptr<platform::ui::Button> reportBtn() const { return reportBtn_.lock(); }
    std::shared_ptr<platform::ui::Button> addCcreamBtn() const { return addCcreamBtn_.lock(); }
    std::shared_ptr<platform::ui::Button> topBtn() const { return topBtn_.lock(); }
    std::shared_ptr<platform::ui::Button> deleteBtn() const { return deleteBtn_.lock(); }
    std::shared_ptr<platform::ui::View> userAdminView() const { return userAdminView_.lock(); }

    std::string className() const override { return "VDiscussAdministrationV"; }

private:
    static void registerNib();
    void awakeFromNib();

    std::weak_ptr<platform::ui::Button> reportBtn_, addCcreamBtn_, topBtn_, deleteBtn_;
    std::weak_ptr<platform::ui::View> userAdminView_;
};
