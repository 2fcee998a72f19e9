/*
 * Keeps two process-wide tables, screen factories by kind and actions by name, which other parts
 * fill at run time. Opening a screen looks up its factory and falls back to a placeholder, so the
 * caller gets a screen either way. An action has no such fallback: its caller learns from the
 * result whether one was found. Nothing here locks the tables.
 */
#include "frame/ScreenRegistry.h"

#include <map>

#include "frame/DiscussDetailRouter.h"
#include "frame/PlaceholderScreen.h"

namespace {

struct Registry {
    std::map<ScreenKind, ScreenRegistry::Factory> screens;
    std::map<std::string, ScreenRegistry::Action> actions;
};

// Built on first use, so a registration made during another file's static initialization still
// finds a constructed table.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// A later factory replaces the earlier one for its kind. An empty one removes the entry, which
// keeps makeScreen from calling an empty function.
void ScreenRegistry::registerScreen(ScreenKind kind, Factory factory) {
    if (factory) registry().screens[kind] = std::move(factory);
    else registry().screens.erase(kind);
}

void ScreenRegistry::unregisterScreen(ScreenKind kind) { registry().screens.erase(kind); }

// True promises a factory, not its screen: makeScreen still gives a placeholder when that factory
// answers null.
bool ScreenRegistry::hasScreen(ScreenKind kind) { return registry().screens.count(kind) > 0; }

std::shared_ptr<platform::ui::ViewController> ScreenRegistry::makeScreen(ScreenKind kind, const platform::Value& params) {
    auto it = registry().screens.find(kind);
    if (it != registry().screens.end()) {
        if (auto screen = it->second(params)) return screen;
    }
    return std::make_shared<PlaceholderScreen>(kind, params);
}

void ScreenRegistry::registerAction(const std::string& name, Action action) {
    if (action) registry().actions[name] = std::move(action);
    else registry().actions.erase(name);
}

bool ScreenRegistry::performAction(const std::string& name, const platform::Value& params) {
    auto it = registry().actions.find(name);
    if (it == registry().actions.end()) return false;
    // Without the copy, an action that erases its own entry would destroy the function object
    // while it runs.
    auto action = it->second;  // the action may register or unregister others
    action(params);
    return true;
}

const char* ScreenRegistry::kindName(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::Search: return "Search";
        case ScreenKind::ClassifyScreen: return "ClassifyScreen";
        case ScreenKind::BooksList: return "BooksList";
        case ScreenKind::ComicDetail: return "ComicDetail";
        case ScreenKind::BookReader: return "BookReader";
        case ScreenKind::SpecialDetail: return "SpecialDetail";
        case ScreenKind::SpecialList: return "SpecialList";
        case ScreenKind::BookListDetail: return "BookListDetail";
        case ScreenKind::BookList: return "BookList";
        case ScreenKind::DiscussDetail: return "DiscussDetail";
        case ScreenKind::DiscussCircle: return "DiscussCircle";
        case ScreenKind::WallPaperDIYDetail: return "WallPaperDIYDetail";
        case ScreenKind::WallPaperOrDIYList: return "WallPaperOrDIYList";
        case ScreenKind::PostBookComment: return "PostBookComment";
        case ScreenKind::DetailDownload: return "DetailDownload";
        case ScreenKind::Feedback: return "Feedback";
        case ScreenKind::Login: return "Login";
        case ScreenKind::ReaderEndPage: return "ReaderEndPage";
        case ScreenKind::ComicCircle: return "ComicCircle";
        case ScreenKind::PersonHomePage: return "PersonHomePage";
    }
    // Reached only by a value outside the listed kinds; the switch has no default, so compilers
    // can warn when a new kind lacks a name.
    return "Unknown";
}

void ScreenRegistry::resetForTesting() {
    registry().screens.clear();
    registry().actions.clear();
    // The topic page registers its typed opener together with its screen kind.
    DiscussDetailRouter::setDiscussDetailPage({});
}
