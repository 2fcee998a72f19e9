#include "app/ScriptRunner.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <typeinfo>

#include "app/ScriptCommand.h"
#include "app/Interruption.h"
#include "app/Screenshot.h"
#include "app/ViewTree.h"
#include "core/net/NetHTTPServer.h"
#include "core/util/ProgressHUD.h"
#include "core/util/MessageView.h"
#include "core/util/Toast.h"
#include "frame/TabBarVC.h"
#include "frame/TabButton.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDownloader.h"
#include "platform/device/Device.h"
#include "platform/device/NetworkLink.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PictureWait.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "reader/views/DirureLoadingView.h"

namespace ui = platform::ui;
using Kind = ScriptCommand::Kind;

namespace {

// The three bytes an editor may put before a UTF-8 text to mark it as such.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void runFor(double seconds) {
    platform::MainLoop::instance().runUntil([] { return false; }, seconds);
}

std::shared_ptr<ui::NavigationController> findNavigation(const std::shared_ptr<ui::ViewController>& root) {
    return std::dynamic_pointer_cast<ui::NavigationController>(root);
}

// The first bar item of a side that is not a space (spaces set the bar's margins).
std::shared_ptr<ui::BarButtonItem> barItem(ui::ViewController& screen, const std::string& side) {
    const auto& items =
        side == "left" ? screen.navigationItem().leftBarButtonItems() : screen.navigationItem().rightBarButtonItems();
    for (const auto& item : items) {
        const auto system = item->systemItem();
        if (system != ui::BarButtonItem::SystemItem::FixedSpace && system != ui::BarButtonItem::SystemItem::FlexibleSpace)
            return item;
    }
    return nullptr;
}

std::string describeItem(const ui::BarButtonItem& item) {
    if (auto view = item.customView()) {
        const std::string text = visibleTextOf(*view);
        return view->className() + (text.empty() ? "" : " \"" + text + "\"");
    }
    return item.title().empty() ? "picture" : "\"" + item.title() + "\"";
}

// The top screen of the navigation stack as its bar shows it: title and items.
std::string describeTopScreen(const ui::NavigationController& nav) {
    auto top = nav.topViewController();
    if (!top) return {};
    std::string line = "screen " + std::to_string(nav.viewControllers().size()) + " of the navigation stack: \"" +
                       top->navigationItem().title() + "\"";
    for (const char* side : {"left", "right"}) {
        if (auto item = barItem(*top, side)) line += std::string(", item ") + side + ": " + describeItem(*item);
    }
    return line + "\n";
}

// How long the application must stay quiet before `settle` ends: long enough for a reply that
// starts a further request, or a finished transition that starts an animation, to be seen.
constexpr auto kQuietSpan = std::chrono::milliseconds(60);

// How long a touch command runs the application after the touch: enough for what the touch posts
// to the main loop to run; what it sets going takes longer and is settle's to wait for.
constexpr double kAfterTouch = 0.02;
// A drag's pan ends on the main loop a moment later than a tap does.
constexpr double kAfterDrag = 0.05;

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

std::string counted(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The screen controllers below `controller`, itself included: children, the screens of tab bars and
// navigation stacks, and presented screens.
void addControllers(const std::shared_ptr<ui::ViewController>& controller,
                    std::vector<std::shared_ptr<ui::ViewController>>& out) {
    if (!controller || std::find(out.begin(), out.end(), controller) != out.end()) return;
    out.push_back(controller);
    if (auto nav = findNavigation(controller)) {
        for (const auto& screen : nav->viewControllers()) addControllers(screen, out);
    }
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
        for (const auto& tab : tabs->viewControllers()) addControllers(tab, out);
    }
    for (const auto& child : controller->childViewControllers()) addControllers(child, out);
    addControllers(controller->presentedViewController(), out);
}

// Whether a screen is on its way on or off the screen (a push, pop, presentation or dismissal).
bool inTransition(const ui::ViewController& controller) {
    if (auto nav = dynamic_cast<const ui::NavigationController*>(&controller); nav && nav->isTransitioning()) return true;
    const auto appearance = controller.appearance();
    return appearance == ui::ViewController::Appearance::Appearing ||
           appearance == ui::ViewController::Appearance::Disappearing;
}

// What moves or waits on the views below `view` (itself included).
struct ViewActivity {
    std::size_t scrolling = 0;  // scroll views moving by themselves
    std::size_t gestures = 0;   // gestures waiting for a further tap before they decide
    std::vector<const ui::View*> messages;  // head-up displays and toasts shown for a while
    std::size_t loading = 0;    // the reader's loading overlays, up until a while after the pages came

    void add(const ui::View& view) {
        if (auto scroll = dynamic_cast<const ui::ScrollView*>(&view); scroll && scroll->isScrollingByItself()) ++scrolling;
        for (const auto& gesture : view.gestureRecognizers()) gestures += gesture->awaitsMoreTouches() ? 1 : 0;
        // Shown as the screen shows it: a message fading out is still on the screen.
        const bool shown = !view.isHidden() && ui::ViewAnimation::presentationOf(view).alpha > 0;
        if (shown && (dynamic_cast<const ProgressHUD*>(&view) || dynamic_cast<const Toast*>(&view) ||
                      dynamic_cast<const MessageView*>(&view)))
            messages.push_back(&view);
        if (shown && dynamic_cast<const DirureLoadingView*>(&view)) ++loading;
        for (const auto& child : view.subviews()) add(*child);
    }

    // Every window's views; a text label laid straight on a window is a toast too (ViewUtils' toasts).
    void addWindows() {
        for (const auto& window : ui::Application::shared().windows()) {
            add(*window);
            for (const auto& child : window->subviews()) {
                if (dynamic_cast<const ui::Label*>(child.get()) && !child->isHidden() && ui::ViewAnimation::presentationOf(*child).alpha > 0)
                    messages.push_back(child.get());
            }
        }
    }
};

// The views on the screen that still wait for a picture they asked for.
std::vector<std::shared_ptr<ui::View>> viewsWaitingForPictures() {
    std::vector<std::shared_ptr<ui::View>> out;
    for (auto& view : ui::PictureWait::waitingViews()) {
        if (showsOnScreen(*view)) out.push_back(std::move(view));
    }
    return out;
}

// What still runs in the application, named; empty when it is quiet: API calls and other HTTP
// requests waiting for their answers, picture loads and views on the screen waiting for their
// pictures, view animations, lists scrolling by themselves, gestures waiting for a further tap,
// screens coming or going, and messages shown for a while (head-up displays, toasts).
std::string busyWith() {
    std::vector<std::string> parts;
    const auto calls = NetHTTPServer::callsAwaitingAnswer();
    if (!calls.empty()) {
        std::string names;
        for (const auto& call : calls) names += (names.empty() ? "" : ", ") + call;
        parts.push_back(counted(calls.size(), "API call") + " (" + names + ")");
    }
    // API calls are HTTP requests too: only the others are counted here.
    if (const auto requests = platform::net::HttpClient::shared().requestsInFlight(); requests > calls.size())
        parts.push_back(counted(requests - calls.size(), "other HTTP request"));
    if (const auto loads = platform::net::ImageDownloader::shared().pendingCount(); loads > 0)
        parts.push_back(counted(loads, "picture load"));
    if (const auto waiting = viewsWaitingForPictures(); !waiting.empty())
        parts.push_back(counted(waiting.size(), "view") + " on the screen waiting for a picture (" +
                        describeView(*waiting.front()) + (waiting.size() > 1 ? ", …)" : ")"));
    if (const auto animations = ui::ViewAnimation::runningCount(); animations > 0)
        parts.push_back(counted(animations, "view animation"));
    ViewActivity activity;
    activity.addWindows();
    std::vector<std::shared_ptr<ui::ViewController>> controllers;
    for (const auto& window : ui::Application::shared().windows()) addControllers(window->rootViewController(), controllers);
    if (activity.scrolling > 0) parts.push_back(counted(activity.scrolling, "scrolling view"));
    if (activity.gestures > 0) parts.push_back(counted(activity.gestures, "gesture") + " waiting for a further tap");
    const auto transitions = static_cast<std::size_t>(
        std::count_if(controllers.begin(), controllers.end(), [](const auto& c) { return inTransition(*c); }));
    if (transitions > 0) parts.push_back(counted(transitions, "screen") + " coming or going");
    if (!activity.messages.empty()) parts.push_back(counted(activity.messages.size(), "message") + " shown for a while");
    if (activity.loading > 0) parts.push_back(counted(activity.loading, "loading overlay"));
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : ", ") + part;
    return out;
}

// Whether a command acts on the application (a touch, a key, a launch, the network): waits,
// awaits, settles, time-outs, trees, shots and the checks' switch only look at it or let it run.
bool actsOnApplication(Kind kind) {
    switch (kind) {
    case Kind::None:
    case Kind::Wait:
    case Kind::Await:
    case Kind::AwaitGone:
    case Kind::AwaitSelected:
    case Kind::Settle:
    case Kind::Timeout:
    case Kind::Tree:
    case Kind::Shot:
    case Kind::ShotChecks:
    case Kind::Help:
    case Kind::Quit: return false;
    default: return true;
    }
}

// The texts a message shows (its own and its labels'), each once.
std::vector<std::string> messageTexts(const ui::View& message) {
    std::vector<std::string> texts;
    std::function<void(const ui::View&)> collect = [&](const ui::View& v) {
        if (v.isHidden() || v.alpha() <= 0) return;
        if (std::string text = visibleTextOf(v); !text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(std::move(text));
        for (const auto& child : v.subviews()) collect(*child);
    };
    collect(message);
    return texts;
}

// The views below `root` that show what an `await` looks for (a text, a tag or a name), seen or not,
// front-most first.
std::vector<std::shared_ptr<ui::View>> findTarget(const ScriptCommand& c, const ui::View& root) {
    using T = ScriptCommand::Target;
    return c.target == T::Tag          ? findViewsByTag(root, c.tag, false)
           : c.target == T::Name       ? findViewsByName(root, c.text, false)
           : c.target == T::PartOfText ? findViewsHoldingText(root, c.text, false)
                                       : findViewsByText(root, c.text, false);
}

// Runs the layout pass every window has asked for. A person sees the screen only after it: a list
// reloaded a moment ago holds no rows until then, and an await-gone or a tap must not act on that
// moment.
void layOutWindows() {
    for (const auto& window : ui::Application::shared().windows()) window->layoutIfNeeded();
}

// The views of the windows that show what an `await` looks for, front-most first.
std::vector<std::shared_ptr<ui::View>> candidates(const ScriptCommand& c) {
    std::vector<std::shared_ptr<ui::View>> out;
    const auto windows = ui::Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        const auto found = findTarget(c, **it);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

// A screen controller with where it is as a message names it when its view is not on the screen.
struct Placed {
    std::shared_ptr<ui::ViewController> controller;
    std::string place;
};

// A screen controller's class.
std::string classNameOf(const ui::ViewController& controller) {
    const char* mangled = typeid(controller).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

std::string tabName(ui::TabBarController& tabs, std::size_t index);

// A screen as a person names it: the title its navigation bar shows (a text or a title view's
// text); tabs by the tab they show; else its class.
std::string screenName(ui::ViewController& screen) {
    std::string text = screen.navigationItem().title();
    if (auto view = screen.navigationItem().titleView(); text.empty() && view) text = visibleTextOf(*view);
    if (!text.empty()) return "\"" + text + "\"";
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(&screen); tabs && tabs->selectedIndex() >= 0)
        return "of the tabs, showing the tab " + tabName(*tabs, static_cast<std::size_t>(tabs->selectedIndex()));
    return classNameOf(screen);
}

// A tab as a person names it: the text of its button on the bar (the frame's own bar, else the
// platform's); else what its screen shows.
std::string tabName(ui::TabBarController& tabs, std::size_t index) {
    if (auto* frameTabs = dynamic_cast<TabBarVC*>(&tabs)) {
        for (const auto& button : frameTabs->buttons) {
            if (button && button->tag() == static_cast<long>(index) && !button->currentTitle().empty())
                return "\"" + button->currentTitle() + "\"";
        }
    }
    const auto& screens = tabs.viewControllers();
    if (index >= screens.size()) return {};
    if (!screens[index]->tabBarItem().title.empty()) return "\"" + screens[index]->tabBarItem().title + "\"";
    return screenName(*screens[index]);
}

// The screens below `controller`, each with its place: a tab behind the one shown, a screen under
// the top of its navigation stack, or (for those on the way to the screen) `place`.
void addPlaced(const std::shared_ptr<ui::ViewController>& controller, const std::string& place, std::vector<Placed>& out) {
    if (!controller ||
        std::any_of(out.begin(), out.end(), [&](const Placed& p) { return p.controller == controller; }))
        return;
    out.push_back({controller, place});
    if (auto nav = findNavigation(controller)) {
        const auto& stack = nav->viewControllers();
        for (std::size_t i = 0; i < stack.size(); ++i) {
            addPlaced(stack[i],
                      i + 1 < stack.size() ? "the screen " + screenName(*stack[i]) + ", under the top of its navigation stack"
                                           : place,
                      out);
        }
    }
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
        const auto& screens = tabs->viewControllers();
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const bool shown = static_cast<int>(i) == tabs->selectedIndex();
            addPlaced(screens[i], shown ? place : "the tab " + tabName(*tabs, i) + ", behind the tab shown", out);
        }
    }
    for (const auto& child : controller->childViewControllers()) addPlaced(child, place, out);
    addPlaced(controller->presentedViewController(), place, out);
}

// Where a view that has what an `await` looks for lies when no window holds it: on a screen that
// is not shown (a tab behind, a screen under the top of the stack); empty when none has it.
std::string whyOffScreen(const ScriptCommand& c) {
    std::vector<Placed> screens;
    for (const auto& window : ui::Application::shared().windows()) addPlaced(window->rootViewController(), "a screen", screens);
    for (const auto& [controller, place] : screens) {
        if (!controller->isViewLoaded()) continue;
        const auto view = controller->view();
        if (view->window()) continue;
        if (const auto found = findTarget(c, *view); !found.empty())
            return describeView(*found.front()) + " has it, but it is in " + place + ", which is not on the screen";
    }
    return {};
}

// Whether TEXT shows on the alert or action sheet in front: its title, message or a button.
bool frontShowsText(const std::string& text) {
    if (auto alert = ui::AlertView::topAlert()) {
        if (textMatches(alert->title(), text) || textMatches(alert->message(), text)) return true;
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            if (textMatches(alert->buttonTitleAtIndex(i), text)) return true;
        }
    }
    for (const auto& sheet : ui::ActionSheet::visibleSheets()) {
        if (textMatches(sheet->title(), text)) return true;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) {
            if (textMatches(sheet->buttonTitleAtIndex(i), text)) return true;
        }
    }
    return false;
}

// Whether a view shows itself chosen: it, or the control or cell it sits in, is selected, or it is
// a highlighted label (a tab strip highlights the label over its mark).
bool isSelected(const ui::View& view) {
    if (isSelectedView(view)) return true;
    for (auto v = view.superview(); v; v = v->superview()) {
        if (isSelectedView(*v)) return true;
    }
    return false;
}

// The views an `await @NAME xN` counts: those with the name that are seen, each once (a view
// inside another with the name is part of it, as a button's picture is drawn by its image view).
std::vector<std::shared_ptr<ui::View>> seenCounted(const ScriptCommand& c) {
    const auto found = candidates(c);
    const auto hasName = [&](const ui::View& v) {
        return std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.get() == &v; });
    };
    std::vector<std::shared_ptr<ui::View>> out;
    for (const auto& view : found) {
        bool inside = false;
        for (auto v = view->superview(); v && !inside; v = v->superview()) inside = hasName(*v);
        if (!inside && sightOf(*view).problem.empty()) out.push_back(view);
    }
    return out;
}

// Whether what an `await` looks for shows where a person sees it (as `tap` finds what it taps): a
// text on the alert or action sheet in front, or a view with the text, tag or name that is seen
// (sightOf: on the screen, inside what clips it, covered by nothing opaque); for `await-selected`,
// a view that is seen and selected.
bool shows(const ScriptCommand& c) {
    layOutWindows();
    if (c.count >= 0) return static_cast<int>(seenCounted(c).size()) == c.count;
    const bool selected = c.kind == ScriptCommand::Kind::AwaitSelected;
    if (!selected && c.target == ScriptCommand::Target::Text && frontShowsText(c.text)) return true;
    for (const auto& view : candidates(c)) {
        if (sightOf(*view).problem.empty() && (!selected || isSelected(*view))) return true;
    }
    return false;
}

// Why what an `await` looks for is not seen: the front-most view that has it and why no one sees
// it (for `await-selected`, a view seen but not selected), or the screen not shown that holds it;
// empty when no view has it.
std::string whyUnseen(const ScriptCommand& c) {
    if (c.count >= 0) {
        if (const std::size_t seen = seenCounted(c).size(); seen > 0)
            return std::to_string(seen) + (seen == 1 ? " view is" : " views are") + " seen with it";
    }
    const auto found = candidates(c);
    if (found.empty()) return whyOffScreen(c);
    if (c.kind == ScriptCommand::Kind::AwaitSelected) {
        for (const auto& view : found) {
            if (sightOf(*view).problem.empty()) return describeView(*view) + " has it and is seen, but is not selected";
        }
    }
    return describeView(*found.front()) + " has it, but " + sightOf(*found.front()).problem;
}

// How a message names what an `await` looks for.
std::string awaitedText(const ScriptCommand& c) {
    switch (c.target) {
    case ScriptCommand::Target::Tag: return "the tag " + std::to_string(c.tag);
    case ScriptCommand::Target::Name: return "@" + c.text + (c.count >= 0 ? " x" + std::to_string(c.count) : "");
    case ScriptCommand::Target::PartOfText: return "a text holding \"" + c.text + "\"";
    case ScriptCommand::Target::Text: break;
    }
    return "\"" + c.text + "\"";
}

// Texts quoted and joined: "a", "b", "c".
std::string quotedList(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& text : texts) out += (out.empty() ? "\"" : ", \"") + text + "\"";
    return out;
}

// An alert or action sheet as a failure names it: its title, its message and its buttons, so that
// a script can tell which one came and tap one of its buttons.
std::string describeFrontPanel(const std::string& kind, const std::string& title, const std::string& message,
                               const std::vector<std::string>& buttons) {
    std::string text = kind;
    if (!title.empty()) text += " \"" + title + "\"";
    if (!message.empty()) text += (title.empty() ? " saying \"" : ", saying \"") + message + "\",";
    return text + (buttons.empty() ? " without buttons" : " with the buttons " + quotedList(buttons));
}

// What a tap refused by an alert or action sheet in front says after naming it.
std::string frontPanelAdvice(const std::string& what) {
    return " is in front and has no button " + what +
           "; not tapped: a script taps one of its buttons to go on (the README lists the alerts that come by "
           "themselves, such as the rating prompt at launch)";
}

std::string pointText(double x, double y) {
    std::ostringstream text;
    text << x << " " << y;
    return text.str();
}

}  // namespace

ScriptRunner::ScriptRunner(std::filesystem::path screenshots, std::function<void()> relaunch, std::ostream& out)
    : screenshots_(std::move(screenshots)), relaunch_(std::move(relaunch)), out_(out) {}

void ScriptRunner::fail(const std::string& text) {
    failures_.push_back({line_, command_, text});
    out_ << "  ! " << text << "\n";
}

std::string ScriptRunner::failureReport() const {
    if (failures_.empty()) return {};
    std::string out = std::to_string(failures_.size()) + (failures_.size() == 1 ? " command" : " commands") + " failed:\n";
    for (const auto& f : failures_) out += "  line " + std::to_string(f.line) + ": " + f.command + ": " + f.message + "\n";
    return out;
}

void ScriptRunner::await(const ScriptCommand& c, bool gone) {
    const bool came = platform::MainLoop::instance().runUntil([&] { return shows(c) != gone; }, timeout_);
    if (came) return;
    const std::string what = awaitedText(c);
    const std::string shown = c.kind == Kind::AwaitSelected ? what + " selected" : what;
    std::string text = (gone ? what + " still showed after " : "nothing showed " + shown + " within ") + secondsText(timeout_);
    if (!gone) {
        if (const std::string why = whyUnseen(c); !why.empty()) text += " where it is seen (" + why + ")";
    }
    fail(text);
}

void ScriptRunner::checkShotFollowsAwait(const ScriptCommand& shot) {
    const auto last = static_cast<Kind>(lastKind_);
    if (last == Kind::Await || last == Kind::AwaitGone || last == Kind::AwaitSelected) return;
    fail("shot " + shot.text + " does not come right after an await: nothing may change the screen between them");
}

void ScriptRunner::checkNextShotsAwaits(const ScriptCommand& shot) {
    if (!read_ || !readAhead_) return;
    // The lines up to the next shot, read ahead; the awaits among them since the last command that
    // acts on the application (waits, settles, time-outs and trees act on nothing).
    std::vector<std::pair<std::size_t, ScriptCommand>> awaits;
    std::optional<ScriptCommand> nextShot;
    for (std::size_t i = 0; !nextShot; ++i) {
        if (i == ahead_.size()) {
            std::string line;
            if (!read_(line)) return;
            ahead_.push_back(line);
        }
        std::string error;
        auto c = ScriptCommand::parse(ahead_[i], error);
        if (!c) continue;
        switch (c->kind) {
        case Kind::Shot: nextShot = std::move(c); break;
        case Kind::Quit: return;
        // The checks end with an `off` before the next shot: its awaits are no longer judged.
        case Kind::ShotChecks:
            if (c->text == "off") return;
            break;
        case Kind::Await:
        case Kind::AwaitSelected:
        case Kind::AwaitGone: awaits.emplace_back(i, *c); break;
        default:
            if (actsOnApplication(c->kind)) awaits.clear();
            break;
        }
    }
    if (awaits.empty()) return;
    for (const auto& [i, c] : awaits) {
        if (shows(c) == (c.kind == Kind::AwaitGone)) return;  // this one does not pass yet
    }
    const std::size_t i = awaits.back().first;
    const std::string& line = ahead_[i];
    const auto first = line.find_first_not_of(" \t\r\n");
    const std::string written = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
    const std::string text = written + " already passes right after shot " + shot.text +
                             ", before the steps that lead to shot " + nextShot->text +
                             ": await what only the new screen shows";
    failures_.push_back({line_ + static_cast<int>(i) + 1, written, text});
    out_ << "  ! line " << line_ + static_cast<int>(i) + 1 << ": " << text << "\n";
}

void ScriptRunner::awaitPictures(const ScriptCommand& shot) {
    std::vector<std::shared_ptr<ui::View>> waiting;
    if (platform::MainLoop::instance().runUntil(
            [&] {
                waiting = viewsWaitingForPictures();
                return waiting.empty();
            },
            timeout_))
        return;
    fail("shot " + shot.text + ": " + describeView(*waiting.front()) + " on the screen still waited for its picture after " +
         secondsText(timeout_) + (waiting.size() > 1 ? " (and " + counted(waiting.size() - 1, "view") + " more)" : ""));
}

void ScriptRunner::noteAwait(const ScriptCommand& c) {
    if (c.kind == Kind::Await || c.kind == Kind::AwaitSelected) awaitsSinceTouch_.push_back(c);
    else if (actsOnApplication(c.kind)) awaitsSinceTouch_.clear();
}

void ScriptRunner::checkMessagesAwaited(const ScriptCommand& shot) {
    ViewActivity activity;
    activity.addWindows();
    for (const ui::View* message : activity.messages) {
        const auto texts = messageTexts(*message);
        const bool named = std::any_of(awaitsSinceTouch_.begin(), awaitsSinceTouch_.end(), [&](const ScriptCommand& c) {
            return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
                return c.target == ScriptCommand::Target::Text           ? textMatches(text, c.text)
                       : c.target == ScriptCommand::Target::PartOfText ? text.find(c.text) != std::string::npos
                                                                       : false;
            });
        });
        if (named) continue;
        const std::string what = texts.empty() ? describeView(*message) : "the message \"" + texts.front() + "\"";
        fail("shot " + shot.text + ": " + what +
             " shows, and no await since the last touch names it: await it by its text before the shot, or let it "
             "go first (settle)");
    }
}

bool ScriptRunner::nextLine(std::string& line) {
    if (!ahead_.empty()) {
        line = std::move(ahead_.front());
        ahead_.pop_front();
        return true;
    }
    return read_ && read_(line);
}

void ScriptRunner::settle() {
    using Steady = std::chrono::steady_clock;
    std::optional<Steady::time_point> quietSince;
    std::string busy;
    const bool quiet = platform::MainLoop::instance().runUntil(
        [&] {
            busy = busyWith();
            if (!busy.empty()) {
                quietSince.reset();
                return false;
            }
            const auto now = Steady::now();
            if (!quietSince) quietSince = now;
            return now - *quietSince >= kQuietSpan;
        },
        timeout_);
    if (!quiet) fail("still busy after " + secondsText(timeout_) + ": " + busy);
}

void ScriptRunner::writeTree(const std::string& name) {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return fail("no window");
    std::string tree;
    if (auto nav = findNavigation(window->rootViewController())) tree += describeTopScreen(*nav);
    tree += describeViewTree(*window);
    if (const std::string front = describeFront(); !front.empty()) tree += "in front:\n" + front;
    if (name.empty()) {
        out_ << tree;
        return;
    }
    const auto path = screenshots_ / (name + ".txt");
    if (const std::string problem = readyFolder(screenshots_); !problem.empty())
        return fail("could not write " + path.filename().string() + ": " + problem);
    bool written = false;
    {
        const Interruption::Hold whole;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << tree;
        file.close();
        written = static_cast<bool>(file);
    }
    if (!written)
        return fail("could not write " + path.filename().string() + " in the folder " +
                    std::filesystem::absolute(path).parent_path().string());
    out_ << "  tree " << path.string() << "\n";
}

bool ScriptRunner::onScreen(double x, double y) {
    auto window = ui::Application::shared().keyWindow();
    const ui::Rect b = window ? window->bounds() : ui::Rect{};
    if (x >= b.origin.x && y >= b.origin.y && x < b.origin.x + b.size.width && y < b.origin.y + b.size.height) return true;
    std::ostringstream size;
    size << b.size.width << "x" << b.size.height;
    fail("the point " + pointText(x, y) + " lies outside the screen (" + size.str() + ")");
    return false;
}

void ScriptRunner::tapAt(double x, double y) {
    ui::Application::shared().tap({x, y});
    runFor(kAfterTouch);
}

bool ScriptRunner::tapView(const std::shared_ptr<ui::View>& view) {
    const TouchAim aim = aimAt(view);
    if (!aim.problem.empty()) {
        fail(aim.problem + "; not tapped");
        return false;
    }
    tapAt(aim.point.x, aim.point.y);
    return true;
}

void ScriptRunner::tapFound(const ScriptCommand& c) {
    const bool byTag = c.kind == Kind::TapTag;
    const bool byName = c.kind == Kind::TapNamed;
    const bool byText = !byTag && !byName;
    const std::string what = byTag ? "the tag " + std::to_string(c.tag) : byName ? "@" + c.text : "\"" + c.text + "\"";
    // An alert in front takes the tap on its button of that title, and every other tap.
    if (auto alert = ui::AlertView::topAlert()) {
        for (int i = 0; byText && i < alert->numberOfButtons(); ++i) {
            if (!textMatches(alert->buttonTitleAtIndex(i), c.text)) continue;
            alert->tapButtonAtIndex(i);
            runFor(kAfterTouch);
            return;
        }
        std::vector<std::string> buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(alert->buttonTitleAtIndex(i));
        return fail(describeFrontPanel("the alert", alert->title(), alert->message(), buttons) +
                    frontPanelAdvice(what));
    }
    // So does an action sheet.
    if (const auto sheets = ui::ActionSheet::visibleSheets(); !sheets.empty()) {
        const auto& sheet = sheets.back();
        for (int i = 0; byText && i < sheet->numberOfButtons(); ++i) {
            if (!textMatches(sheet->buttonTitleAtIndex(i), c.text)) continue;
            sheet->tapButtonAtIndex(i);
            runFor(kAfterTouch);
            return;
        }
        std::vector<std::string> buttons;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) buttons.push_back(sheet->buttonTitleAtIndex(i));
        return fail(describeFrontPanel("the action sheet", sheet->title(), {}, buttons) + frontPanelAdvice(what));
    }
    // Front-most window first: a view found there is in front of any found further back. The first
    // view a finger can reach is tapped; when none can, the front-most one says why.
    const auto windows = ui::Application::shared().windows();
    if (windows.empty()) return fail("no window");
    for (bool onlyVisible : {true, false}) {
        std::optional<TouchAim> first;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            const auto found = byTag    ? findViewsByTag(**it, c.tag, onlyVisible)
                               : byName ? findViewsByName(**it, c.text, onlyVisible)
                                        : findViewsByText(**it, c.text, onlyVisible);
            for (const auto& target : found) {
                TouchAim aim = aimAt(target);
                if (aim.problem.empty()) {
                    tapAt(aim.point.x, aim.point.y);
                    return;
                }
                if (!first) first = std::move(aim);
            }
        }
        if (first) return fail(first->problem + "; not tapped");
    }
    std::string text = byTag    ? "no view has the tag " + std::to_string(c.tag)
                       : byName ? "no view is of the class or shows the picture " + c.text
                                : "nothing on the screen shows " + what;
    // A view on a screen not shown (a tab behind, a screen under the top) is named with its place.
    ScriptCommand sought = c;
    sought.target = byTag ? ScriptCommand::Target::Tag : byName ? ScriptCommand::Target::Name : ScriptCommand::Target::Text;
    if (const std::string where = whyOffScreen(sought); !where.empty()) text += " (" + where + ")";
    fail(text);
}

void ScriptRunner::tapItem(const std::string& side) {
    auto window = ui::Application::shared().keyWindow();
    auto nav = window ? findNavigation(window->rootViewController()) : nullptr;
    auto top = nav ? nav->topViewController() : nullptr;
    if (!top) return fail("no screen with a navigation bar");
    auto item = barItem(*top, side);
    if (!item) return fail("the screen has no " + side + " navigation-bar item");
    auto view = item->customView();
    if (!view) {
        item->tap();
        runFor(kAfterTouch);
        return;
    }
    if (view->window() == window.get()) {
        tapView(view);
        return;
    }
    // An item's view that the navigation bar has not placed in the window can't be reached by a
    // touch at a point; its control gets the events a tap on it sends.
    auto control = std::dynamic_pointer_cast<ui::Control>(view);
    if (!control) return fail("the " + side + " navigation-bar item shows a view that takes no taps");
    if (!control->isEnabled()) return fail("the " + side + " navigation-bar item is disabled");
    control->sendActionsForControlEvents(ui::ControlEvent::TouchDown | ui::ControlEvent::TouchUpInside);
    runFor(kAfterTouch);
}

std::shared_ptr<ui::View> ScriptRunner::keyboardInput() {
    auto window = ui::Application::shared().keyWindow();
    auto input = window ? window->firstResponder() : nullptr;
    if (!input || !input->isTextInput()) {
        fail("nothing has the keyboard: tap a text field or text view first");
        return nullptr;
    }
    return input;
}

void ScriptRunner::typeText(const std::string& text) {
    // One character at a time, as the keyboard sends them, each to the input that has the keyboard
    // then (a character may move the focus on), so that the inputs' checks see each one.
    for (char32_t character : platform::decodeUtf8(text)) {
        auto input = keyboardInput();
        if (!input) return;
        const std::string one = platform::encodeUtf8(std::u32string(1, character));
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) field->insertText(one);
        else if (auto view = std::dynamic_pointer_cast<ui::TextView>(input)) view->insertText(one);
    }
    runFor(kAfterTouch);
}

void ScriptRunner::pressReturn() {
    auto input = keyboardInput();
    if (!input) return;
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) field->pressReturn();
    else if (auto view = std::dynamic_pointer_cast<ui::TextView>(input)) view->insertText("\n");
    runFor(kAfterTouch);
}

void ScriptRunner::run(const ScriptCommand& c) {
    layOutWindows();
    auto window = ui::Application::shared().keyWindow();
    switch (c.kind) {
    case Kind::None:
    case Kind::Quit: return;
    case Kind::Help: out_ << ScriptCommand::helpText(); return;
    case Kind::Wait: runFor(c.numbers[0]); return;
    case Kind::Await: await(c, false); return;
    case Kind::AwaitGone: await(c, true); return;
    case Kind::AwaitSelected: await(c, false); return;
    case Kind::Settle: settle(); return;
    case Kind::Timeout: timeout_ = c.numbers[0]; return;
    case Kind::TapPoint:
        if (onScreen(c.numbers[0], c.numbers[1])) tapAt(c.numbers[0], c.numbers[1]);
        return;
    case Kind::TapText:
    case Kind::TapTag:
    case Kind::TapNamed: tapFound(c); return;
    case Kind::Item: tapItem(c.text); return;
    case Kind::Type: typeText(c.text); return;
    case Kind::Key: pressReturn(); return;
    case Kind::Swipe:
    case Kind::Drag: {
        if (!onScreen(c.numbers[0], c.numbers[1]) || !onScreen(c.numbers[2], c.numbers[3])) return;
        // A swipe's speed, which a busy machine lowers, decides how far a list carries on; a drag rests
        // before lifting, so the list stops where the finger did. What the touch sets moving (a list
        // settling or bouncing back, a page snapping) goes on: settle waits for it.
        const bool rest = c.kind == Kind::Drag;
        ui::Application::shared().drag({c.numbers[0], c.numbers[1]}, {c.numbers[2], c.numbers[3]}, 0.25, 10, rest);
        runFor(kAfterDrag);
        return;
    }
    case Kind::Back: {
        auto nav = window ? findNavigation(window->rootViewController()) : nullptr;
        if (!nav || nav->viewControllers().size() < 2) return fail("nothing to go back from");
        // The pop's transition goes on: settle waits for it.
        nav->popViewControllerAnimated(true);
        runFor(kAfterTouch);
        return;
    }
    case Kind::Background:
        ui::Application::shared().resignActive();
        ui::Application::shared().enterBackground();
        runFor(0.1);
        return;
    case Kind::Foreground:
        ui::Application::shared().enterForeground();
        ui::Application::shared().becomeActive();
        runFor(0.1);
        return;
    case Kind::Link: {
        // A link the application does not take is no fault of the script.
        const bool handled = ui::ApplicationEvents::openURL(c.text, "com.example.other");
        out_ << "  link " << (handled ? "handled" : "ignored") << "\n";
        runFor(0.1);
        return;
    }
    case Kind::Orientation:
        // The parser admits only the platform's values, so the device takes every one of them.
        platform::Device::setOrientation(static_cast<int>(c.numbers[0]));
        runFor(kAfterTouch);
        return;
    case Kind::Network: {
        // The parser admits only the link's names.
        const auto kind = platform::NetworkLink::kindNamed(c.text);
        if (!kind) return fail("unknown network " + c.text);
        platform::NetworkLink::select(*kind);
        out_ << "  network " << platform::NetworkLink::nameOf(*kind) << "\n";
        runFor(0.1);
        return;
    }
    case Kind::ServerPageDelay: {
        std::string error = "no API server of this program to set";
        if (!pageDelay_ || !pageDelay_(c.numbers[0], error)) return fail("server page-delay: " + error);
        out_ << "  server page-delay " << c.numbers[0] << " s\n";
        return;
    }
    case Kind::ServerListDelay: {
        std::string error = "no API server of this program to set";
        if (!listDelay_ || !listDelay_(c.numbers[0], error)) return fail("server list-delay: " + error);
        out_ << "  server list-delay " << c.numbers[0] << " s\n";
        return;
    }
    case Kind::ServerRefuse: {
        std::string error = "no API server of this program to set";
        if (!refusal_ || !refusal_(c.text, error)) return fail("server refuse: " + error);
        out_ << (c.text == "off" ? std::string("  server refuses nothing\n") : "  server refuses " + c.text + "\n");
        return;
    }
    case Kind::ShotChecks: shotChecks_ = c.text == "on"; return;
    case Kind::Shot: {
        if (shotChecks_) checkShotFollowsAwait(c);
        awaitPictures(c);
        if (shotChecks_) checkMessagesAwaited(c);
        const auto path = screenshots_ / (c.text + ".png");
        if (const std::string problem = readyFolder(screenshots_); !problem.empty())
            return fail("could not write " + path.filename().string() + ": " + problem);
        bool written = false;
        {
            const Interruption::Hold whole;
            written = ui::ViewRenderer::writeScreenPNG(path);
        }
        if (!written)
            return fail("could not write " + path.filename().string() + " in the folder " +
                        std::filesystem::absolute(path).parent_path().string());
        ++screenshotsWritten_;
        out_ << "  screenshot " << path.string() << "\n";
        if (shotChecks_) checkNextShotsAwaits(c);
        return;
    }
    case Kind::Tree: writeTree(c.text); return;
    case Kind::Relaunch:
        if (relaunch_) relaunch_();
        return;
    }
}

bool ScriptRunner::runCommand(const std::string& line) {
    ++line_;
    const auto first = line.find_first_not_of(" \t\r\n");
    command_ = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
    std::string error;
    auto command = ScriptCommand::parse(line, error);
    if (!command) {
        fail(error);
    } else {
        run(*command);
        if (command->kind != Kind::None && command->kind != Kind::Tree) lastKind_ = static_cast<int>(command->kind);
        noteAwait(*command);
    }
    out_.flush();
    const bool quit = command && command->kind == Kind::Quit;
    quitAsked_ = quitAsked_ || quit;
    return !quit;
}

bool ScriptRunner::runScript(std::istream& in, bool echo, bool readAhead) {
    return runLines([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, echo, readAhead);
}

bool ScriptRunner::runLines(LineReader read, bool echo, bool readAhead) {
    read_ = std::move(read);
    readAhead_ = readAhead;
    ahead_.clear();
    Start start = std::move(start_);
    start_ = nullptr;
    // Starts the application once, if it is to be started; false when the start failed.
    const auto started = [&start] {
        if (!start) return true;
        const Start once = std::move(start);
        start = nullptr;
        return once();
    };
    const auto stop = [this] {
        read_ = nullptr;
        ahead_.clear();
        out_.flush();
        return false;
    };
    std::string line;
    bool firstLine = true;
    while (nextLine(line)) {
        // A file saved with a UTF-8 byte-order mark starts with it: the mark is no part of the
        // first command.
        if (firstLine && line.rfind(kByteOrderMark, 0) == 0) line.erase(0, kByteOrderMark.size());
        firstLine = false;
        if (start) {
            std::string error;
            const auto command = ScriptCommand::parse(line, error);
            const bool setUp = command && (command->kind == Kind::None || command->setsUpSurroundings());
            if (!setUp && !started()) return stop();
        }
        const auto first = line.find_first_not_of(" \t\r\n");
        if (echo && first != std::string::npos && line[first] != '#') {
            const auto last = line.find_last_not_of(" \t\r\n");
            out_ << "> " << line.substr(first, last - first + 1) << "\n";
        }
        out_.flush();
        if (!runCommand(line)) break;
    }
    if (!started()) return stop();
    read_ = nullptr;
    ahead_.clear();
    out_.flush();
    return failures_.empty();
}
