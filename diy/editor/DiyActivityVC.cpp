/*
 * Runs the picture editor screen. The image view holds the state: a tool panel is given the
 * picture it shows, and the result block writes the panel's picture back into it, so edits add up
 * while the item keeps the picture it came with. The next step reads that same picture and either
 * hands a watermarked copy to the delegate or goes on to the upload page. The item must be set
 * before the view loads, since the view is built from it.
 */
#include "diy/editor/DiyActivityVC.h"

#include "community/post/PostPictureRouter.h"
#include "core/util/UIControlBlock.h"
#include "diy/editor/DiyScreenChrome.h"
#include "diy/editor/TarnFilterView.h"
#include "diy/editor/TarnPaintingView.h"
#include "diy/editor/TarnStampView.h"
#include "diy/editor/WaterMark.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

constexpr double kEditorBarHeight = 44, kEditorToolBarHeight = 50;
constexpr int kEditorToolCount = 3;

}  // namespace

Image DiyActivityVC::waterMarkImage() { return Image::named("diy_stamp_watermark"); }

// Before the view is built there is no image view to ask, so the item's picture stands in.
Image DiyActivityVC::currentImage() const {
    auto picture = iconImageView();
    return picture ? picture->image() : item_.image;
}

void DiyActivityVC::viewDidLoad() {
    DiyChromeVC::viewDidLoad();
    setNavigationTitle("涂鸦");
    // The handlers hold the screen weakly: the screen owns the buttons, so a strong capture in a
    // button's handler would keep both alive for good.
    std::weak_ptr<DiyActivityVC> weak = std::static_pointer_cast<DiyActivityVC>(shared_from_this());
    auto buttons = installDiyBarButtons(
        *this, [weak] { if (auto self = weak.lock()) self->exit(); },
        [weak] { if (auto self = weak.lock()) self->nextStep(); });
    exitButton_ = buttons.exitButton;
    nextButton_ = buttons.nextButton;
    initViews();
}

// The picture area between the bar and the tool bar, the picture fitted in it once by its four
// constraints (later pictures from the panels show in the same frame), and the tool bar with its
// three buttons spread over the width.
void DiyActivityVC::initViews() {
    const auto screen = panelScreenSize();
    view()->setBackgroundColor(Color::black());
    auto area = ui::make<ui::View>(
        ui::Rect{0, kEditorBarHeight, screen.width, panelPictureAreaHeight(screen)});
    // The image view starts with an empty rectangle and gets its place from the constraints, which
    // are installed once it is inside the area and then given the frame that fits the picture.
    auto picture = ui::make<ui::ImageView>(ui::Rect{});
    picture->setImage(item_.image);
    area->addSubview(picture);
    view()->addSubview(area);
    pictureConstraints_.install(area, picture);
    pictureConstraints_.apply(panelPictureFrame(item_.image.size(), screen), *picture);
    // Held weakly, as are the tool buttons: the view tree owns them, and the accessors return null
    // once it is gone.
    iconImageView_ = picture;

    auto bar = ui::make<ui::View>(ui::Rect{0, screen.height - kEditorToolBarHeight, screen.width, kEditorToolBarHeight});
    bar->setBackgroundColor(Color::rgb(29, 29, 29));
    view()->addSubview(bar);
    filterButton_ = toolButton(*bar, 0, Image::named("diy_filter"), Image::named("diy_filter_highlighted"));
    stampButton_ = toolButton(*bar, 1, Image::named("diy_stamp"), Image::named("diy_stamp_highlighted"));
    paintButton_ = toolButton(*bar, 2, Image::named("diy_paint"), Image::named("diy_paint_highlighted"));

    std::weak_ptr<DiyActivityVC> weak = std::static_pointer_cast<DiyActivityVC>(shared_from_this());
    // Turns a member function into a touch handler that does nothing if the editor no longer
    // exists.
    auto on = [weak](void (DiyActivityVC::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    handleControlEvent(*filterButton(), ui::ControlEvent::TouchUpInside, on(&DiyActivityVC::openFilterPanel));
    handleControlEvent(*stampButton(), ui::ControlEvent::TouchUpInside, on(&DiyActivityVC::openStampPanel));
    handleControlEvent(*paintButton(), ui::ControlEvent::TouchUpInside, on(&DiyActivityVC::openPaintingPanel));
}

std::shared_ptr<ui::Button> DiyActivityVC::toolButton(ui::View& bar, int index, const Image& normal,
                                                      const Image& highlighted) {
    // Equal shares of the bar: at a width of 375 each button is 125 wide, and index 2 starts at
    // 250.
    const double width = bar.width() / kEditorToolCount;
    auto button = ui::make<ui::Button>(ui::Rect{index * width, 0, width, kEditorToolBarHeight});
    button->setImage(normal, ui::ControlStates::Normal);
    button->setImage(highlighted, ui::ControlStates::Highlighted);
    // The bar must take the button before the return, because the caller keeps only a weak pointer
    // to it.
    bar.addSubview(button);
    return button;
}


// Gives a panel its way back to the editor. The weak pointer lets a panel outlive the screen, in
// which case its result is dropped.
std::function<void(const Image&)> DiyActivityVC::resultBlock() {
    std::weak_ptr<DiyActivityVC> weak = std::static_pointer_cast<DiyActivityVC>(shared_from_this());
    return [weak](const Image& result) {
        auto self = weak.lock();
        if (!self) return;
        if (auto picture = self->iconImageView()) picture->setImage(result);
    };
}

void DiyActivityVC::showPanel(const std::shared_ptr<ui::View>& panel) {
    panel->setFrame(view()->bounds());
    auto nav = navigationController();
    // The navigation controller's view also contains the navigation bar, so a panel added there
    // covers the bar's buttons too. Without a controller the panel covers just this screen's view.
    if (nav) nav->view()->addSubview(panel);
    else view()->addSubview(panel);
    panel_ = panel;
}

// A panel lies over the navigation view, so it goes and comes back with the editor: hidden while
// another screen shows, removed when the editor leaves the stack.
std::shared_ptr<ui::View> DiyActivityVC::openPanelView() const {
    // A closed panel can still be alive if something else holds it, so only one that still has a
    // superview counts as open.
    auto panel = panel_.lock();
    return panel && panel->superview() ? panel : nullptr;
}

void DiyActivityVC::viewWillAppear(bool animated) {
    DiyChromeVC::viewWillAppear(animated);
    if (auto panel = openPanelView()) panel->setHidden(false);
}

void DiyActivityVC::viewWillDisappear(bool animated) {
    DiyChromeVC::viewWillDisappear(animated);
    if (auto panel = openPanelView()) panel->setHidden(true);
}

void DiyActivityVC::viewDidDisappear(bool animated) {
    DiyChromeVC::viewDidDisappear(animated);
    // When another screen is merely pushed on top, the panel stays attached but hidden, and
    // viewWillAppear shows it again on the way back.
    if (!isMovingFromParentViewController()) return;
    if (auto panel = openPanelView()) panel->removeFromSuperview();
}

// Each panel starts from the current picture; the picture it hands back becomes the current one.
template <class Panel>
void DiyActivityVC::openPanel(void (Panel::*setResultBlock)(std::function<void(const Image&)>)) {
    // The panel type is deduced from the setter passed in, since the panels name their result
    // setters differently. If no panel can be created, the editor stays as it is.
    auto panel = Panel::create();
    if (!panel) return;
    panel->setImage(currentImage());
    ((*panel).*setResultBlock)(resultBlock());
    showPanel(panel);
}

void DiyActivityVC::openFilterPanel() { openPanel(&TarnFilterView::setFilteredImageBlock); }
void DiyActivityVC::openStampPanel() { openPanel(&TarnStampView::setStampedImageBlock); }
void DiyActivityVC::openPaintingPanel() { openPanel(&TarnPaintingView::setPaintedImageBlock); }

void DiyActivityVC::nextStep() {
    if (item_.isShareForDevavev()) {
        auto delegate = delegate_.lock();
        // Without a living delegate nobody could take the picture, so the editor stays open with
        // the edits intact.
        if (!delegate) return;
        // The mark goes into a separate picture; the one on screen stays unmarked.
        const Image marked = imageWaterMarkWithBgImage(currentImage(), waterMarkImage(), kWaterMarkMargin);
        // The editor stays alive through the hand-over and the pop that follows it.
        auto keep = shared_from_this();
        // The delegate is called while the editor is still on the navigation stack, and the pop
        // comes after it.
        delegate->diyActivity(*this, marked);
        popToNavIndex(*this, item_.navIndex);
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    // With no upload page the editor simply stays. Otherwise the page is pushed on top, and going
    // back from it finds the editor with its current picture.
    if (auto upload = PostPictureRouter::uploadPage(item_.postTopicRequest, currentImage(), {}))
        nav->pushViewController(upload, false);
}

void DiyActivityVC::exit() { popToNavIndex(*this, item_.navIndex); }
