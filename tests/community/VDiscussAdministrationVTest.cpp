// The report and moderation panel: which moderator buttons the rights show, where they sit, how
// tall the button area is, and what its taps hand to the owner.
#include "community/detail/VDiscussAdministrationV.h"

#include <gtest/gtest.h>

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "tests/platform/ui/UITestFixture.h"

namespace {

namespace ui = platform::ui;
using Panel = VDiscussAdministrationV;
using AdminRights = std::vector<std::shared_ptr<UserAdminModel>>;

// Each number becomes its own model, in the order given, so {1, 2, 3} yields three rights and an
// empty list yields the empty vector used for a user without rights.
AdminRights adminRights(const std::vector<long long>& types) {
    AdminRights out;
    for (long long type : types) {
        auto right = std::make_shared<UserAdminModel>();
        right->functiontype = type;
        right->communityid = 3;  // never compared with the post's
        right->communitysectionid = 3;
        out.push_back(right);
    }
    return out;
}

// The two defaults of 0 describe a post that is neither marked good nor pinned, so the layout
// cases need only name the community.
CommunityItem panelPost(long long communityid, long long isgood = 0, long long toptype = 0) {
    CommunityItem item;
    item.communityid = communityid;
    item.isgood = isgood;
    item.toptype = toptype;
    return item;
}

class VDiscussAdministrationVTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The bounds are set before the panel is created because its frame is expected to equal
        // the whole 320 × 568 screen. The base set-up comes earlier still, since the window it
        // provides is used just below.
        platform::Screen::setBounds(320, 568);
        panel = Panel::createWithXib();
        // A fatal check: without a panel, SetUp returns here, and GoogleTest then skips the test
        // body instead of dereferencing null.
        ASSERT_TRUE(panel);
        window->addSubview(panel);
    }
    void TearDown() override {
        panel.reset();
        platform::Screen::reset();
        UITest::TearDown();
    }
    std::shared_ptr<Panel> panel;
};

TEST_F(VDiscussAdministrationVTest, ButtonsCarryTheirTagsAndCoverTheScreen) {
    EXPECT_EQ(panel->frame(), (ui::Rect{0, 0, 320, 568}));
    EXPECT_EQ(panel->reportBtn()->tag(), Panel::kTagReport);
    EXPECT_EQ(panel->addCcreamBtn()->tag(), Panel::kTagBoutique);
    EXPECT_EQ(panel->topBtn()->tag(), Panel::kTagTop);
    EXPECT_EQ(panel->deleteBtn()->tag(), Panel::kTagDelete);
    EXPECT_FALSE(panel->reportBtn()->isHidden());
    // Every button of the panel is one an owner acts on (report or moderation): no collect or share
    // button that would do nothing.
    std::vector<std::shared_ptr<ui::View>> pending{panel};
    // Walks the whole view tree with an explicit stack. Children are pushed before the cast, so a
    // button is found at whatever depth it sits, even inside another button.
    while (!pending.empty()) {
        auto view = pending.back();
        pending.pop_back();
        for (const auto& sub : view->subviews()) pending.push_back(sub);
        if (auto b = std::dynamic_pointer_cast<ui::Button>(view)) {
            // The tags run from 0 for report to 3 for delete, with boutique 1 and pin 2 between
            // them, so two bounds cover the four buttons.
            EXPECT_GE(b->tag(), Panel::kTagReport);
            EXPECT_LE(b->tag(), Panel::kTagDelete);
            EXPECT_NE(b->imageForState(ui::ControlStates::Normal).name(), "vcircle_collect");
            EXPECT_NE(b->imageForState(ui::ControlStates::Normal).name(), "vcircle_share");
        }
    }
}

TEST_F(VDiscussAdministrationVTest, PlacementFollowsTheRights) {
    // The three places are read before the first refresh, while the buttons still sit where the
    // layout file puts them. A refresh may move them, so reading later would compare the panel
    // with itself.
    const ui::Point pinPlace = panel->topBtn()->origin();
    const ui::Point deletePlace = panel->deleteBtn()->origin();
    const ui::Point boutiqueRow = panel->addCcreamBtn()->origin();
    // These are fatal because the table tells the slots apart by position: if two of them
    // coincided, a button in the wrong slot would still match.
    ASSERT_LT(pinPlace.x, deletePlace.x) << "pin first, delete beside it";
    ASSERT_EQ(pinPlace.y, deletePlace.y);
    ASSERT_GT(boutiqueRow.y, pinPlace.y) << "boutique in a second row";

    // An empty optional means the place isn't checked, as for a hidden button. Pin needs no such
    // field: whenever it shows, it is expected at its own place.
    struct Case {
        std::string name;
        std::vector<long long> types;
        CommunityItem item;
        bool boutique, pin, del;
        std::optional<ui::Point> boutiqueAt, deleteAt;
        double height;
    };
    // Right 1 shows boutique, 2 pin and 3 delete. Boutique takes the first free slot: pin's place
    // for {1, 3}, delete's place for {1, 2}, and the second row only for {1, 2, 3}, the one case
    // with the taller area. Delete moves to pin's x when it is alone. Community 5 shows none of
    // the three, even with all the rights.
    const std::vector<Case> cases = {
        {"no rights", {}, panelPost(2), false, false, false, std::nullopt, std::nullopt, Panel::kOneRowHeight},
        {"all three", {1, 2, 3}, panelPost(2), true, true, true, boutiqueRow, deletePlace, Panel::kTwoRowsHeight},
        {"pin and delete", {2, 3}, panelPost(1), false, true, true, std::nullopt, deletePlace, Panel::kOneRowHeight},
        {"boutique and delete", {1, 3}, panelPost(6), true, false, true, pinPlace, deletePlace, Panel::kOneRowHeight},
        {"boutique only", {1}, panelPost(3), true, false, false, pinPlace, std::nullopt, Panel::kOneRowHeight},
        {"boutique and pin", {1, 2}, panelPost(4), true, true, false, deletePlace, std::nullopt, Panel::kOneRowHeight},
        {"delete only", {3}, panelPost(2), false, false, true, std::nullopt, ui::Point{pinPlace.x, deletePlace.y},
         Panel::kOneRowHeight},
        {"community 5", {1, 2, 3}, panelPost(5), false, false, false, std::nullopt, std::nullopt, Panel::kOneRowHeight},
        {"an unknown right", {7}, panelPost(2), false, false, false, std::nullopt, std::nullopt, Panel::kOneRowHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each case keeps the places left by the previous case out of this one, so
        // the second pass below is the only repeated refresh.
        panel = Panel::createWithXib();
        const auto given = adminRights(c.types);
        for (int open = 0; open < 2; ++open) {  // opening twice gives the same layout
            panel->refreshViewWithUserAdmin(given, c.item);
            EXPECT_EQ(!panel->addCcreamBtn()->isHidden(), c.boutique);
            EXPECT_EQ(!panel->topBtn()->isHidden(), c.pin);
            EXPECT_EQ(!panel->deleteBtn()->isHidden(), c.del);
            if (c.boutiqueAt) EXPECT_EQ(panel->addCcreamBtn()->origin(), *c.boutiqueAt);
            if (c.deleteAt) EXPECT_EQ(panel->deleteBtn()->origin(), *c.deleteAt);
            if (c.pin) EXPECT_EQ(panel->topBtn()->origin(), pinPlace);
            EXPECT_EQ(panel->userAdminView()->height(), c.height);
            EXPECT_FALSE(panel->reportBtn()->isHidden());
        }
    }
}

TEST_F(VDiscussAdministrationVTest, AppliedActionsShowSelected) {
    panel->refreshViewWithUserAdmin(adminRights({1, 2, 3}), panelPost(2, 1, 2));
    EXPECT_TRUE(panel->addCcreamBtn()->isSelected());
    EXPECT_TRUE(panel->topBtn()->isSelected());
    EXPECT_FALSE(panel->deleteBtn()->isSelected());
    // The same panel is refreshed again with both marks at 0, which shows that the selected state
    // is cleared and not just set.
    panel->refreshViewWithUserAdmin(adminRights({1, 2, 3}), panelPost(2, 0, 0));
    EXPECT_FALSE(panel->addCcreamBtn()->isSelected());
    EXPECT_FALSE(panel->topBtn()->isSelected());
}

TEST_F(VDiscussAdministrationVTest, APostWithoutACommunityChangesNothing) {
    // The height is set by hand so that a refresh which laid out the button area would overwrite
    // it. The hidden boutique button also shows that the panel starts with it hidden, since this
    // refresh leaves it alone.
    panel->userAdminView()->setHeight(42);
    panel->refreshViewWithUserAdmin(adminRights({1, 2, 3}), panelPost(0));
    EXPECT_TRUE(panel->addCcreamBtn()->isHidden());
    EXPECT_EQ(panel->userAdminView()->height(), 42);
}

TEST_F(VDiscussAdministrationVTest, TapsReachTheBlockWithTheButton) {
    panel->refreshViewWithUserAdmin(adminRights({1, 2, 3}), panelPost(2));
    // Layout has to be settled first, because the tap points below are computed from the buttons'
    // current sizes and positions.
    window->layoutIfNeeded();
    std::vector<long> tapped;
    panel->clickBtnBlock = [&](ui::Button& b) { tapped.push_back(b.tag()); };
    for (const auto& b : {panel->reportBtn(), panel->topBtn(), panel->deleteBtn(), panel->addCcreamBtn()}) {
        // The centre is taken in the button's own coordinates and converted with a null target,
        // which means window coordinates, the ones the window's tap expects.
        const auto centre = b->convertPointToView({b->width() / 2, b->height() / 2}, nullptr);
        window->tap(centre);
    }
    // The order follows the taps and not the tag values: report 0, pin 2, delete 3, boutique 1.
    EXPECT_EQ(tapped, (std::vector<long>{0, 2, 3, 1}));

    panel->clickBtnBlock = nullptr;
    window->tap(panel->reportBtn()->convertPointToView({5, 5}, nullptr));  // no block: nothing happens
    EXPECT_EQ(tapped.size(), 4u);
}

}  // namespace
