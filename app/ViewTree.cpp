#include "app/ViewTree.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "community/circle/TarnLinkedLabel.h"
#include "core/util/NSStringAdditions.h"
#include "platform/device/Screen.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

namespace {

// A view's transparency as the screen shows it: while its alpha is animated (a message fading out,
// say), the value in flight, which is what a screenshot draws.
double shownAlpha(const ui::View& view) { return ui::ViewAnimation::presentationOf(view).alpha; }
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string rectText(const ui::Rect& f) {
    return number(f.origin.x) + "," + number(f.origin.y) + " " + number(f.size.width) + "x" + number(f.size.height);
}

void describe(const ui::View& view, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += describeView(view);
    if (view.isHidden()) out += " hidden";
    if (shownAlpha(view) <= 0) out += " transparent";
    if (isSelectedView(view)) out += " selected";
    // A switch's state is drawn, not written: the tree says it.
    if (auto onOff = dynamic_cast<const ui::Switch*>(&view); onOff && onOff->isOn()) out += " on";
    // What an await finds a view by (its text, picture or tag) is marked where no one sees it.
    const bool findable = !visibleTextOf(view).empty() || !pictureNameOf(view).empty() || view.tag() != 0;
    if (findable && !view.isHidden() && shownAlpha(view) > 0 && !sightOf(view).problem.empty()) out += " unseen";
    out += "\n";
    if (view.isHidden()) return;
    for (const auto& child : view.subviews()) describe(*child, depth + 1, out);
}

bool visible(const ui::View& view) {
    if (view.isHidden() || shownAlpha(view) <= 0) return false;
    for (auto v = view.superview(); v; v = v->superview()) {
        if (v->isHidden() || shownAlpha(*v) <= 0) return false;
    }
    return true;
}

void findAll(const ui::View& root, const std::function<bool(const ui::View&)>& match, bool onlyVisible,
             std::vector<std::shared_ptr<ui::View>>& out) {
    const auto& children = root.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        findAll(**it, match, onlyVisible, out);
        if (match(**it) && (!onlyVisible || visible(**it))) out.push_back(*it);
    }
}

// Whether a view shows nothing of its own or through its subviews: no colour, picture, border or
// text.
bool showsNothing(const ui::View& v) {
    if (v.isHidden() || shownAlpha(v) <= 0) return true;
    if (v.backgroundColor().alpha > 0 || v.layer().contents() || v.layer().borderWidth() > 0) return false;
    if (!visibleTextOf(v).empty()) return false;
    if (auto b = dynamic_cast<const ui::Button*>(&v); b && (b->currentImage() || b->currentBackgroundImage())) return false;
    if (auto i = dynamic_cast<const ui::ImageView*>(&v); i && i->image()) return false;
    for (const auto& sub : v.subviews()) {
        if (!showsNothing(*sub)) return false;
    }
    return true;
}

bool isButtonShowing(const ui::View& v, const std::string& text) {
    return dynamic_cast<const ui::Button*>(&v) && textMatches(visibleTextOf(v), text);
}

// Why a view can't be seen at all: hidden or transparent, itself or an ancestor; empty when it can.
std::string whyUnseen(const ui::View& view) {
    for (const ui::View* v = &view; v; v = v->superview().get()) {
        const std::string who = v == &view ? "it" : "its ancestor " + describeView(*v);
        if (v->isHidden()) return who + " is hidden";
        if (shownAlpha(*v) <= 0) return who + " is transparent";
    }
    return {};
}
}  // namespace

bool textMatches(const std::string& shown, const std::string& wanted) {
    const std::string want = trim(wanted);
    return !want.empty() && trim(shown) == want;
}

std::string describeView(const ui::View& view) {
    std::string out = view.className() + " (" + rectText(view.frame()) + ")";
    if (view.tag() != 0) out += " tag=" + std::to_string(view.tag());
    if (const std::string picture = pictureNameOf(view); !picture.empty()) out += " picture=" + picture;
    const std::string text = visibleTextOf(view);
    if (!text.empty()) out += " \"" + text + "\"";
    return out;
}

std::string pictureNameOf(const ui::View& view) {
    if (auto image = dynamic_cast<const ui::ImageView*>(&view); image && !image->image().name().empty())
        return image->image().name();
    if (auto button = dynamic_cast<const ui::Button*>(&view)) {
        if (const auto picture = button->currentImage(); !picture.name().empty()) return picture.name();
        if (const auto picture = button->currentBackgroundImage(); !picture.name().empty()) return picture.name();
    }
    return view.layer().contents().name();
}

std::string describeFront() {
    std::string out;
    const auto alerts = ui::AlertView::visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        out += "alert \"" + (*it)->title() + "\"";
        if (!(*it)->message().empty()) out += " \"" + (*it)->message() + "\"";
        for (int i = 0; i < (*it)->numberOfButtons(); ++i) out += " [" + (*it)->buttonTitleAtIndex(i) + "]";
        out += "\n";
    }
    const auto sheets = ui::ActionSheet::visibleSheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
        out += "action sheet \"" + (*it)->title() + "\"";
        for (int i = 0; i < (*it)->numberOfButtons(); ++i) out += " [" + (*it)->buttonTitleAtIndex(i) + "]";
        out += "\n";
    }
    auto& application = ui::Application::shared();
    const auto key = application.keyWindow();
    const auto windows = application.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it == key) break;
        out += "window " + describeView(**it) + " level " + number((*it)->windowLevel()) + "\n";
    }
    if (!key) return out;
    // The key window's subviews above its root screen's view, front-most first.
    const auto root = key->rootViewController();
    const ui::View* screen = root && root->isViewLoaded() ? root->view().get() : nullptr;
    const auto& children = key->subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (it->get() == screen) break;
        if ((*it)->isHidden() || shownAlpha(**it) <= 0) continue;
        out += "overlay " + describeView(**it) + "\n";
    }
    return out;
}

std::string visibleTextOf(const ui::View& view) {
    // A topic's text in a list draws its item's content itself.
    if (auto linked = dynamic_cast<const TarnLinkedLabel*>(&view)) return linked->item() ? linked->item()->content : "";
    // A label drawing an attributed text shows that text.
    if (auto label = dynamic_cast<const ui::Label*>(&view))
        return label->hasAttributedText() ? label->attributedText().string() : label->text();
    if (auto field = dynamic_cast<const ui::TextField*>(&view)) return field->text();
    if (auto text = dynamic_cast<const ui::TextView*>(&view)) return text->text();
    if (auto button = dynamic_cast<const ui::Button*>(&view)) return button->currentTitle();
    return {};
}

std::string describeViewTree(const ui::View& root) {
    std::string out;
    describe(root, 0, out);
    return out;
}

std::vector<std::shared_ptr<ui::View>> findViewsByText(const ui::View& root, const std::string& text, bool onlyVisible) {
    // A button is found by its title before the label inside it.
    std::vector<std::shared_ptr<ui::View>> out;
    findAll(root, [&](const ui::View& v) { return isButtonShowing(v, text); }, onlyVisible, out);
    findAll(root, [&](const ui::View& v) { return !isButtonShowing(v, text) && textMatches(visibleTextOf(v), text); }, onlyVisible,
            out);
    return out;
}

std::vector<std::shared_ptr<ui::View>> findViewsHoldingText(const ui::View& root, const std::string& part, bool onlyVisible) {
    std::vector<std::shared_ptr<ui::View>> out;
    if (part.empty()) return out;
    findAll(root, [&](const ui::View& v) { return visibleTextOf(v).find(part) != std::string::npos; }, onlyVisible, out);
    return out;
}

std::vector<std::shared_ptr<ui::View>> findViewsByTag(const ui::View& root, long tag, bool onlyVisible) {
    std::vector<std::shared_ptr<ui::View>> out;
    findAll(root, [&](const ui::View& v) { return v.tag() == tag; }, onlyVisible, out);
    return out;
}

std::vector<std::shared_ptr<ui::View>> findViewsByName(const ui::View& root, const std::string& name, bool onlyVisible) {
    std::vector<std::shared_ptr<ui::View>> out;
    if (name.empty()) return out;
    findAll(root, [&](const ui::View& v) { return v.className() == name || pictureNameOf(v) == name; }, onlyVisible, out);
    return out;
}

namespace {
// The product of a view's transparency and its ancestors'.
double alphaOnScreen(const ui::View& view) {
    double alpha = 1;
    for (const ui::View* v = &view; v; v = v->superview().get()) alpha *= shownAlpha(*v);
    return alpha;
}

// Whether no pixel of a picture lets what is behind it show (a PNG with an alpha channel may still
// have none that does, as a bar's background picture has).
bool whollyOpaque(const platform::Image& image) {
    if (image.isNull()) return false;
    if (image.isOpaque()) return true;
    cairo_surface_t* surface = image.cairoSurface();
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Whether a view fills all of its bounds with an opaque colour or an opaque picture stretched over
// them (on the screen: its ancestors' transparency counted by `alpha`).
bool fillsOpaquely(const ui::View& view, double alpha) {
    if (alpha < 0.999) return false;
    if (view.backgroundColor().alpha >= 0.999) return true;
    const auto* picture = dynamic_cast<const ui::ImageView*>(&view);
    return picture &&
           (view.contentMode() == ui::ContentMode::ScaleToFill || view.contentMode() == ui::ContentMode::ScaleAspectFill) &&
           whollyOpaque(picture->displayedImage());
}

// The first view of the tree below `view` (itself included), in drawing order, that fills the
// window point `at` with an opaque colour; `alpha` is the transparency of its ancestors.
const ui::View* opaqueAt(const ui::View& view, const ui::Window& window, ui::Point at, double alpha) {
    if (view.isHidden() || shownAlpha(view) <= 0) return nullptr;
    alpha *= shownAlpha(view);
    const bool inside = view.convertRectToView(view.bounds(), &window).contains(at);
    if (!inside && view.clipsToBounds()) return nullptr;
    if (inside && fillsOpaquely(view, alpha)) return &view;
    const ui::View* found = nullptr;
    for (const auto& child : view.subviews()) {
        if (const auto* over = opaqueAt(*child, window, at, alpha)) found = over;
    }
    return found;
}

// The view drawn after `view` that covers the window point `at` with an opaque colour: in its
// window, the later siblings of it and of each ancestor (with what they hold), then the windows in
// front; none when nothing does. The view's own subviews show it, they don't cover it.
const ui::View* coverAt(const ui::View& view, ui::Window& window, ui::Point at) {
    const ui::View* cover = nullptr;
    const ui::View* child = &view;
    for (auto parent = view.superview(); parent; child = parent.get(), parent = parent->superview()) {
        const double alpha = alphaOnScreen(*parent);
        bool after = false;
        for (const auto& sibling : parent->subviews()) {
            if (sibling.get() == child) {
                after = true;
                continue;
            }
            if (!after) continue;
            if (const auto* over = opaqueAt(*sibling, window, at, alpha)) cover = over;
        }
        if (cover) return cover;
    }
    const ui::Point onScreen = window.convertPointToView(at, nullptr);
    bool front = false;
    for (const auto& other : ui::Application::shared().windows()) {
        if (other.get() == &window) {
            front = true;
            continue;
        }
        if (!front || other->isHidden()) continue;
        if (const auto* over = opaqueAt(*other, *other, other->convertPointFromView(onScreen, nullptr), 1)) cover = over;
    }
    return cover;
}

// The outermost view around `inFront` that is not the window and holds no part of `view` (the guide
// rather than one of its pages); none when `inFront` is that view itself.
const ui::View* outermost(const ui::View& inFront, const ui::View& view, const ui::Window* window) {
    for (auto v = inFront.superview(); v && v.get() != window && !view.isDescendantOfView(v.get()); v = v->superview()) {
        if (v->superview().get() == window) return v.get();
    }
    return nullptr;
}

std::string inFrontText(const ui::View& inFront, const ui::View& view, const ui::Window* window, ui::Point at) {
    std::string text = describeView(inFront) + " is in front of it at " + number(at.x) + " " + number(at.y);
    if (const auto* outer = outermost(inFront, view, window)) text += ", in " + describeView(*outer);
    return text;
}
}  // namespace

bool isSelectedView(const ui::View& view) {
    if (auto control = dynamic_cast<const ui::Control*>(&view)) return control->isSelected();
    if (auto cell = dynamic_cast<const ui::CollectionViewCell*>(&view)) return cell->isSelected();
    if (auto cell = dynamic_cast<const ui::TableViewCell*>(&view)) return cell->isSelected();
    if (auto label = dynamic_cast<const ui::Label*>(&view)) return label->isHighlighted();
    return false;
}

namespace {

// Why nothing of a view shows on the screen (hidden or transparent, in no window, of no size,
// clipped away); empty when a part shows, and `part` is then that part in the window's coordinates.
std::string whyNothingShows(const ui::View& view, ui::Rect& part) {
    if (auto why = whyUnseen(view); !why.empty()) return why;
    ui::Window* window = view.window();
    if (!window) return "it is in no window";
    if (view.bounds().isEmpty()) return "it has no size";
    // Inside each ancestor that clips (a list, a page) and the window.
    part = view.convertRectToView(view.bounds(), window);
    for (auto v = view.superview(); v; v = v->superview()) {
        if (!v->clipsToBounds() && v.get() != window) continue;
        part = part.intersection(v->convertRectToView(v->bounds(), window));
        if (part.isEmpty()) return "nothing of it shows inside " + describeView(*v);
    }
    return {};
}

}  // namespace

bool showsOnScreen(const ui::View& view) {
    ui::Rect part;
    return whyNothingShows(view, part).empty();
}

Sight sightOf(const ui::View& view) {
    Sight sight;
    ui::Rect part;
    sight.problem = whyNothingShows(view, part);
    if (!sight.problem.empty()) return sight;
    ui::Window* window = view.window();
    const ui::Point inWindow = part.center();
    sight.point = window->convertPointToView(inWindow, nullptr);
    if (const auto* cover = coverAt(view, *window, inWindow)) sight.problem = inFrontText(*cover, view, window, sight.point);
    // The keyboard, while it is up, is drawn over every window at the bottom of the screen.
    else if (const auto& keyboard = ui::Keyboard::shared();
             keyboard.isVisible() && sight.point.y >= platform::Screen::bounds().height - keyboard.height())
        sight.problem = "the keyboard is in front of it at " + number(sight.point.x) + " " + number(sight.point.y);
    return sight;
}

TouchAim aimAt(const std::shared_ptr<ui::View>& view) {
    TouchAim aim;
    const std::string name = describeView(*view) + " can't be tapped: ";
    const Sight sight = sightOf(*view);
    aim.point = sight.point;
    if (!sight.problem.empty()) {
        aim.problem = name + sight.problem;
        return aim;
    }
    auto& application = ui::Application::shared();
    auto front = application.windowAt(aim.point);
    aim.hit = front ? front->hitTest(front->convertPointFromView(aim.point, nullptr), nullptr) : nullptr;
    if (!aim.hit) {
        aim.problem = name + "nothing takes a touch at " + number(aim.point.x) + " " + number(aim.point.y);
        return aim;
    }
    // The view itself, a view inside it, or an ancestor that takes the touch for it (a label in a
    // cell) is what the finger meant.
    if (aim.hit == view || aim.hit->isDescendantOfView(view.get()) || view->isDescendantOfView(aim.hit.get()) ||
        showsNothing(*aim.hit))
        return aim;
    aim.problem = name + inFrontText(*aim.hit, *view, view->window(), aim.point);
    return aim;
}
