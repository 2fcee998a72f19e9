/*
 * Builds the moderation panel in code, registers that recipe under a nib name and decides which
 * buttons a post's moderator rights bring up. A panel starts with just the report button visible;
 * awakeFromNib gives the buttons their tags, pictures and tap handlers, and
 * refreshViewWithUserAdmin later shows the granted ones and closes the gaps. Taps climb from
 * button to button area to panel and leave through clickBtnBlock. The panel holds its area and
 * buttons by weak pointers, since the view tree owns them, so each use locks the pointer and
 * checks it.
 */
#include "community/detail/VDiscussAdministrationV.h"

#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

constexpr int kPanelSlots = 3;  // report, pin, delete in the first row
constexpr double kPanelButtonWidth = 50, kPanelButtonHeight = 64;
// A button is 64 high, so the rows end at 82 and 167, which leaves 18 points below the last row in
// both area heights, 100 and 185.
constexpr double kFirstRowTop = 18, kSecondRowTop = 103;
const Color kPanelVeil{0, 0, 0, 0.3};
const Color kAreaLine = Color::rgb(228, 228, 228);

// The button area: white, with a hairline along its bottom edge.
class AdminButtonsView : public ui::View {
public:
    using ui::View::View;
    void drawRect(platform::GraphicsContext& context, const ui::Rect& rect) override {
        (void)rect;
        context.fillRect({0, 0, width(), height()}, Color::white());
        context.fillRect({0, height() - 0.5, width(), 0.5}, kAreaLine);
    }
    std::string className() const override { return "AdminButtonsView"; }
};

// Centres a button in one of three equal columns. On a screen 375 wide a column is 125, so slot 1
// starts at 125 + (125 - 50) / 2 = 162.5; slots 0 and 2 start at 37.5 and 287.5.
ui::Rect slotFrame(double screenWidth, int slot, double top) {
    const double slotWidth = screenWidth / kPanelSlots;
    return {slot * slotWidth + (slotWidth - kPanelButtonWidth) / 2, top, kPanelButtonWidth, kPanelButtonHeight};
}

// A moderator right takes effect on posts of these communities only (5 has no moderation).
bool isModeratedCommunity(long long communityid) {
    return communityid >= 1 && communityid <= 6 && communityid != 5;
}

}  // namespace

void VDiscussAdministrationV::registerNib() {
    // Every creation comes through here, so the layout is registered the first time and found on
    // later calls.
    if (ui::Nib::exists("VDiscussAdministrationV")) return;
    // The layout: the button area along the top, the first row with report, pin and delete, the
    // second row with the boutique button under the report button.
    ui::Nib::registerNib("VDiscussAdministrationV", [] {
        auto view = std::make_shared<VDiscussAdministrationV>();
        const double w = platform::Screen::bounds().width;
        auto area = ui::make<AdminButtonsView>(ui::Rect{0, 0, w, kOneRowHeight});
        view->addSubview(area);
        view->userAdminView_ = area;
        auto button = [&](int slot, double top, std::weak_ptr<ui::Button>& outlet) {
            auto b = ui::make<ui::Button>(slotFrame(w, slot, top));
            area->addSubview(b);
            // The outlet is weak; addSubview above has already given the button its owner, the
            // area.
            outlet = b;
            return b;
        };
        button(0, kFirstRowTop, view->reportBtn_);
        button(1, kFirstRowTop, view->topBtn_)->setHidden(true);
        button(2, kFirstRowTop, view->deleteBtn_)->setHidden(true);
        button(0, kSecondRowTop, view->addCcreamBtn_)->setHidden(true);
        // Must come after the outlets are filled: awakeFromNib skips a button whose outlet is
        // empty, and that button would have no tag, picture or handler.
        view->awakeFromNib();
        return std::static_pointer_cast<ui::View>(view);
    });
}

std::shared_ptr<VDiscussAdministrationV> VDiscussAdministrationV::createWithXib() {
    registerNib();
    // The leading :: picks the global template; without it the name would find this class's own
    // static method, which is not a template.
    return ::createWithXib<VDiscussAdministrationV>();
}

// The new panel is as large as the screen with its top at 0, so just its y is changed here. It is
// hidden before it joins the host, and the caller opens it later.
std::shared_ptr<VDiscussAdministrationV> VDiscussAdministrationV::installHidden(
    ui::View& host, double top, std::function<void(ui::Button&)> clickBtnBlock, std::function<void()> backgroundTapped) {
    auto panel = createWithXib();
    auto frame = panel->frame();
    frame.origin.y = top;
    panel->setFrame(frame);
    panel->setHidden(true);
    panel->clickBtnBlock = std::move(clickBtnBlock);
    addTagEvenBlock(*panel, [backgroundTapped = std::move(backgroundTapped)](ui::View&) {
        if (backgroundTapped) backgroundTapped();
    });
    host.addSubview(panel);
    return panel;
}

void VDiscussAdministrationV::awakeFromNib() {
    const auto screen = platform::Screen::bounds();
    setFrame({0, 0, screen.width, screen.height});
    setUserInteractionEnabled(true);
    setBackgroundColor(kPanelVeil);

    // The buttons reach the panel through the button area: they never own it.
    auto owner = [](ui::Control& control) {
        auto* area = control.superviewPtr();
        return area ? dynamic_cast<VDiscussAdministrationV*>(area->superviewPtr()) : nullptr;
    };
    auto wire = [&](const std::shared_ptr<ui::Button>& b, long tag, const platform::Image& normal,
                    const platform::Image& selected) {
        if (!b) return;
        b->setTag(tag);
        b->setImage(normal, ui::ControlStates::Normal);
        // The report button passes an empty image here, so it gets no selected picture.
        if (!selected.isNull()) b->setImage(selected, ui::ControlStates::Selected);
        handleControlEvent(*b, ui::ControlEvent::TouchUpInside, [owner](ui::Control& c) {
            auto* button = dynamic_cast<ui::Button*>(&c);
            if (auto* self = owner(c); self && button) self->clickBtn(*button);
        });
    };
    wire(reportBtn(), kTagReport, platform::Image::named("vcircle_report"), {});
    wire(addCcreamBtn(), kTagBoutique, platform::Image::named("vcircle_ add_cream"),
         platform::Image::named("vcircle_ add_cream_sel"));
    wire(topBtn(), kTagTop, platform::Image::named("vcircle_top"), platform::Image::named("vcircle_top_sel"));
    wire(deleteBtn(), kTagDelete, platform::Image::named("vcircle_delete"), platform::Image::named("vcircle_delete_sel"));
}

void VDiscussAdministrationV::clickBtn(ui::Button& button) {
    if (clickBtnBlock) clickBtnBlock(button);
}

// Rights are applied first and positions worked out afterwards from what is visible. Calling it
// again with the same rights and post gives the same layout, because the moves below copy
// positions and do not add offsets.
void VDiscussAdministrationV::refreshViewWithUserAdmin(const std::vector<std::shared_ptr<UserAdminModel>>& rights,
                                                       const CommunityItem& andCommuityItem) {
    auto area = userAdminView();
    if (rights.empty()) {
        if (area) area->setHeight(kOneRowHeight);
        return;
    }
    if (andCommuityItem.communityid < 1) return;
    if (isModeratedCommunity(andCommuityItem.communityid)) {
        // In a community without moderation this loop is skipped but the layout below still runs;
        // on a fresh panel it moves nothing and keeps one row.
        for (const auto& right : rights)
            if (right) buttonShowOrHiddenWithItem(*right, andCommuityItem);
    }

    auto boutique = addCcreamBtn(), top = topBtn(), del = deleteBtn();
    if (!boutique || !top || !del || !area) return;
    // No gaps: the delete button takes the pin button's place when it shows alone; a boutique
    // button without the delete button takes that one's place, and without the pin button that
    // one's (checked last, so with both missing it ends in the pin button's place).
    if (boutique->isHidden() && top->isHidden() && !del->isHidden()) del->setX(top->x());
    if (!boutique->isHidden() && del->isHidden()) boutique->setOrigin(del->origin());
    // The whole origin is copied because the boutique button also has to change rows: with delete
    // shown and pin hidden it goes from (37.5, 103) to (162.5, 18).
    if (!boutique->isHidden() && top->isHidden()) boutique->setOrigin(top->origin());
    const bool all = !boutique->isHidden() && !top->isHidden() && !del->isHidden();
    // Report and two moderator buttons fill the three columns of the first row, so a second row is
    // needed just when all three moderator buttons show.
    area->setHeight(all ? kTwoRowsHeight : kOneRowHeight);
}

// Sets states outright instead of toggling them, so a right listed twice does no harm. Delete is
// just shown, and a function type not listed here is ignored.
void VDiscussAdministrationV::buttonShowOrHiddenWithItem(const UserAdminModel& right,
                                                         const CommunityItem& andCommunityItem) {
    switch (right.functiontype) {
        case UserAdminModel::kFunctionBoutique:
            if (auto b = addCcreamBtn()) {
                b->setHidden(false);
                b->setSelected(andCommunityItem.isgood != 0);
            }
            break;
        case UserAdminModel::kFunctionPin:
            if (auto b = topBtn()) {
                b->setHidden(false);
                b->setSelected(andCommunityItem.toptype == 2);
            }
            break;
        case UserAdminModel::kFunctionDelete:
            if (auto b = deleteBtn()) b->setHidden(false);
            break;
        default:
            break;
    }
}
