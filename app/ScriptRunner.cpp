#include "app/ScriptRunner.h"

#include <cstdio>
#include <istream>
#include <sstream>

#include "app/ViewTree.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

namespace {
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

void runFor(double seconds) {
    platform::MainLoop::instance().runUntil([] { return false; }, seconds);
}

std::shared_ptr<ui::NavigationController> findNavigation(const std::shared_ptr<ui::ViewController>& root) {
    return std::dynamic_pointer_cast<ui::NavigationController>(root);
}
}  // namespace

ScriptRunner::ScriptRunner(std::filesystem::path screenshots, std::function<void()> relaunch)
    : screenshots_(std::move(screenshots)), relaunch_(std::move(relaunch)) {}

const char* ScriptRunner::defaultScript() {
    return R"(# The launch screen, then each tab, a link into a comic, and a second launch.
wait 0.5
shot 01-launch
tree
wait 5
shot 02-guide
swipe 300 300 60 300
swipe 300 300 60 300
swipe 300 300 60 300
swipe 300 300 60 300
wait 0.5
shot 02-book-city
tree
tap 书架
wait 0.5
shot 03-shelf
tap 搜索
wait 0.5
shot 04-find
tap 我的
wait 0.5
shot 05-mine
tree
background
foreground
wait 0.5
link lumbrel://?bigBookId=10001&source=lumbrelWidget
wait 1
shot 06-comic-from-link
tree
back
wait 1
link lumbrel://objPlace=bookCity&source=qvlDesktop
wait 0.5
shot 07-book-city-from-link
relaunch
wait 0.5
shot 08-second-launch-advertisement
tree
tap 跳过
wait 1
shot 09-second-launch-frame
quit
)";
}

void ScriptRunner::fail(const std::string& text) {
    failed_ = true;
    std::printf("  ! %s\n", text.c_str());
}

bool ScriptRunner::runCommand(const std::string& rawLine) {
    const std::string line = trim(rawLine);
    if (line.empty() || line[0] == '#') return true;
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::string rest;
    std::getline(in, rest);
    rest = trim(rest);
    auto window = ui::Application::shared().keyWindow();

    if (command == "quit" || command == "exit") return false;
    if (command == "wait") {
        try {
            runFor(std::stod(rest));
        } catch (const std::exception&) {
            fail("wait needs a number of seconds");
        }
        return true;
    }
    if (command == "tap") {
        if (!window) return fail("no window"), true;
        double x = 0, y = 0;
        std::istringstream point(rest);
        std::shared_ptr<ui::View> target;
        if (!rest.empty() && rest[0] == '#') {
            target = findViewByTag(*window, std::atol(rest.c_str() + 1));
        } else if ((point >> x >> y) && point.eof()) {
            ui::Application::shared().tap({x, y});
            runFor(0.05);
            return true;
        } else {
            target = findViewByText(*window, rest);
        }
        if (!target) return fail("nothing on the screen shows \"" + rest + "\""), true;
        const ui::Rect b = target->bounds();
        const ui::Point centre = target->convertPointToView({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2},
                                                           window.get());
        ui::Application::shared().tap(centre);
        runFor(0.05);
        return true;
    }
    if (command == "swipe") {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::istringstream points(rest);
        if (!(points >> x1 >> y1 >> x2 >> y2)) return fail("swipe needs X1 Y1 X2 Y2"), true;
        ui::Application::shared().drag({x1, y1}, {x2, y2});
        runFor(0.8);
        return true;
    }
    if (command == "back") {
        auto nav = window ? findNavigation(window->rootViewController()) : nullptr;
        if (!nav || nav->viewControllers().size() < 2) return fail("nothing to go back from"), true;
        nav->popViewControllerAnimated(true);
        runFor(0.5);
        return true;
    }
    if (command == "background") {
        ui::Application::shared().resignActive();
        ui::Application::shared().enterBackground();
        runFor(0.1);
        return true;
    }
    if (command == "foreground") {
        ui::Application::shared().enterForeground();
        ui::Application::shared().becomeActive();
        runFor(0.1);
        return true;
    }
    if (command == "link") {
        if (rest.empty()) return fail("link needs an address"), true;
        const bool handled = ui::ApplicationEvents::openURL(rest, "com.example.other");
        std::printf("  link %s\n", handled ? "handled" : "not handled");
        runFor(0.1);
        return true;
    }
    if (command == "shot") {
        if (rest.empty() || rest.find('/') != std::string::npos || rest.find("..") != std::string::npos)
            return fail("shot needs a plain name"), true;
        std::error_code ec;
        std::filesystem::create_directories(screenshots_, ec);
        const auto path = screenshots_ / (rest + ".png");
        if (!ui::ViewRenderer::writeScreenPNG(path)) return fail("could not write " + path.string()), true;
        std::printf("  screenshot %s\n", path.string().c_str());
        return true;
    }
    if (command == "tree") {
        if (!window) return fail("no window"), true;
        std::printf("%s", describeViewTree(*window).c_str());
        return true;
    }
    if (command == "relaunch") {
        if (relaunch_) relaunch_();
        return true;
    }
    fail("unknown command: " + command);
    return true;
}

bool ScriptRunner::runScript(std::istream& in, bool echo) {
    std::string line;
    while (std::getline(in, line)) {
        if (echo && !trim(line).empty() && trim(line)[0] != '#') std::printf("> %s\n", trim(line).c_str());
        std::fflush(stdout);
        if (!runCommand(line)) break;
    }
    std::fflush(stdout);
    return !failed_;
}
