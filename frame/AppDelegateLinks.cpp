// Ways into the application from outside: own links, Spotlight entries and Home-screen shortcuts.
#include <map>

#include "core/util/ValuePath.h"
#include "frame/AppDelegate.h"
#include "frame/ComicDetailOpener.h"
#include "frame/TabBarVC.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/SearchableIndex.h"
#include "platform/sdk/ShareSDK.h"

namespace ui = platform::ui;

namespace {
// The pieces of `text` between occurrences of `separator`, empty pieces kept.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // The last piece runs to the end of the text, so an empty text still gives one empty
            // piece and the caller can read element 0 without a check.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

const std::vector<std::string>& AppDelegate::linkSourceMarkers() {
    static const std::vector<std::string> markers = {"source=lumbrelWidget", "source=rovovodudarid", "source=qvlDesktop"};
    return markers;
}

// Tells two cases apart for the caller: nullopt means the link carries none of our markers, an
// empty list means it is ours but holds no readable pairs. The marker has to close the link, so a
// source pair followed by another pair does not count.
std::optional<std::vector<std::pair<std::string, std::string>>> AppDelegate::ownLinkPairs(const std::string& url) {
    bool own = false;
    for (const auto& marker : linkSourceMarkers()) own = own || endsWith(url, marker);
    if (!own) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> pairs;
    auto parts = split(url, "//?");
    if (parts.size() < 2) parts = split(url, "://");
    if (parts.size() < 2) return pairs;
    for (const auto& piece : split(parts[1], "&")) {
        auto kv = split(piece, "=");
        // A piece without "=" is dropped. Of "a=b=c" the value kept is "b".
        if (kv.size() < 2) continue;
        bool replaced = false;
        for (auto& pair : pairs) {
            // For a repeated key the last value wins, at the place where the key first stood.
            if (pair.first == kv[0]) {
                pair.second = kv[1];
                replaced = true;
            }
        }
        if (!replaced) pairs.emplace_back(kv[0], kv[1]);
    }
    return pairs;
}

bool AppDelegate::applicationOpenURL(ui::Application&, const std::string& url, const std::string& sourceApplication,
                                     const platform::Value& annotation) {
    auto pairs = ownLinkPairs(url);
    // Links that are not ours go on to the share SDK, which brings its own callbacks back through
    // this entry.
    if (!pairs) return platform::ShareSDK::handleOpenURL(url, sourceApplication, annotation);
    std::map<std::string, std::string> values(pairs->begin(), pairs->end());
    const std::string bookId = values.count("bigBookId") ? values["bigBookId"] : "";
    // A comic id takes precedence over objPlace, which is then not looked at.
    if (!bookId.empty()) {
        openComicFromOutside(bookId);
        if (values.count("source")) platform::AnalyticsSDK::event("open_by_otherapp", values["source"]);
        return true;
    }
    const std::string place = values.count("objPlace") ? values["objPlace"] : "";
    int tab = -1;
    if (place == "comicSearch") tab = 2;
    else if (place == "bookCity") tab = 1;
    if (tab >= 0) {
        if (tabBarVC) tabBarVCSwitchToIndex(tab);
        else tabBarIndexString = std::to_string(tab);
    }
    return true;
}

bool AppDelegate::applicationHandleOpenURL(ui::Application&, const std::string& url) {
    return platform::ShareSDK::handleOpenURL(url, {}, platform::Value());
}

bool AppDelegate::applicationContinueUserActivity(ui::Application&, const ui::UserActivity& activity) {
    platform::AnalyticsSDK::event("open_by_otherapp", "spotlight");
    // The identifier of the Spotlight entry is used directly as the comic id.
    const std::string id = strValue(activity.userInfo, platform::SearchableIndex::kActivityIdentifierKey, "");
    if (!id.empty()) openComicFromOutside(id);
    return true;
}

void AppDelegate::applicationPerformActionForShortcutItem(ui::Application&, const ui::ApplicationShortcutItem& item,
                                                          std::function<void(bool)> completionHandler) {
    platform::AnalyticsSDK::event("open_by_otherapp", "3DTouch");
    bool handled = false;
    if (item.type == "comicSearch") {
        tabBarVCSwitchToIndex(2);
        handled = true;
    } else if (item.type == "comicBook") {
        const std::string id = strValue(item.userInfo, "bigBookId", "");
        if (!id.empty()) {
            openComicFromOutside(id);
            handled = true;
        }
    }
    if (completionHandler) completionHandler(handled);
}

void AppDelegate::tabBarVCSwitchToIndex(int index) {
    if (!tabBarVC) return;  // before the frame exists there is no tab to select
    // Screens pushed over the tabs would hide the newly selected one, so they are popped first,
    // without animation.
    if (nav && nav->visibleViewController() != tabBarVC) nav->popToRootViewControllerAnimated(false);
    tabBarVC->switchToIndex(index);
}

void AppDelegate::openComicFromOutside(const std::string& bookId) {
    if (!ComicDetailOpener::isComicId(bookId)) {
        ComicDetailOpener::push2DetailVCWithNav(nullptr, bookId);  // logs and ignores it
        return;
    }
    if (nav) ComicDetailOpener::push2DetailVCWithNav(nav, bookId);
    else bigBookId = bookId;
}
