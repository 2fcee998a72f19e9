/*
 * Turns an advertisement's jump code and target text into an action: a screen pushed on the home
 * screen's navigation stack or an address handed to the system browser.
 * `advertisementJumpWithItem` picks the branch, and the two codes with compound targets go to
 * helpers that split the text at "|". `push` quietly drops the request when the navigation
 * controller or the screen is missing. Addresses must pass `isWebAddress` before the browser or
 * the in-app page gets them.
 */
#include "frame/AdvertisementJumpHelper.h"

#include <vector>

#include "core/net/NetworkService.h"
#include "core/util/ConfigDefine.h"
#include "core/util/NSStringAdditions.h"
#include "core/util/ValuePath.h"
#include "frame/AdvertiseForInnerSiteVC.h"
#include "frame/ComicDetailOpener.h"
#include "frame/ScreenRegistry.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;

namespace {

// The parts of a text between "|" separators (one part for a text without one).
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto at = text.find(separator, start);
        // Empty parts are kept: "|2" gives "" and "2", which is how a target without an id reaches
        // the list branch of its caller.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

void push(const std::shared_ptr<ui::ViewController>& homeVC, std::shared_ptr<ui::ViewController> screen) {
    auto nav = homeVC ? homeVC->navigationController() : nullptr;
    if (!nav || !screen) return;
    nav->pushViewController(std::move(screen), true);
}

void openInBrowser(const std::optional<std::string>& address) {
    if (!address) {
        platform::Log::line("advertisement target is not a web address; nothing opened");
        return;
    }
    ui::Application::shared().openURL(*address);
}

void specialsAndBookLists(const AdvertiseItem& item, const std::shared_ptr<ui::ViewController>& homeVC) {
    const std::string& target = item.targetargument;
    if (target.empty()) return;
    auto parts = split(target, '|');
    // "7|2" opens special 7 and "|3" opens the list of book lists, while "7" and "7|2|1" have the
    // wrong number of parts and open nothing.
    if (parts.size() != 2) return;
    long long kind = leadingInteger(parts[1]);
    if (kind != 2 && kind != 3) return;
    const std::string& id = parts[0];
    if (!id.empty()) {
        platform::Value model{{"specialid", leadingInteger(id)}, {"name", item.title}};
        push(homeVC, ScreenRegistry::makeScreen(kind == 2 ? ScreenKind::SpecialDetail : ScreenKind::BookListDetail, model));
    } else {
        push(homeVC, ScreenRegistry::makeScreen(kind == 2 ? ScreenKind::SpecialList : ScreenKind::BookList,
                                                platform::Value::object()));
    }
}

void postsAndCircles(const AdvertiseItem& item, const std::shared_ptr<ui::ViewController>& homeVC) {
    const std::string& target = item.targetargument;
    if (target.empty()) return;
    auto parts = split(target, '|');
    std::string postId, community, section;
    // With any other number of parts the three texts stay empty, so no post opens and control
    // falls through to the lists and circles below.
    if (parts.size() == 3) {
        postId = parts[0];
        community = parts[1];
        section = parts[2];
    }
    long long c = leadingInteger(community);
    long long s = leadingInteger(section);
    // Both numbers must agree: "9|3|3" opens post 9 as a wallpaper and "9|4|4" as a DIY post, but
    // "9|3|4" opens it as a discussion.
    bool wallpaper = c == 3 && s == 3;
    bool diy = c == 4 && s == 4;
    if (!postId.empty()) {
        if (wallpaper || diy) {
            push(homeVC, ScreenRegistry::makeScreen(ScreenKind::WallPaperDIYDetail,
                                                    {{"idValue", postId}, {"circleWallPaper", wallpaper}}));
        } else {
            push(homeVC, ScreenRegistry::makeScreen(ScreenKind::DiscussDetail, {{"adIdValue", postId}}));
        }
        return;
    }
    // Without a post id, "|3|3" leads to list category 0 and "|4|4" to category 2; other pairs
    // open the circle they name, titled with the item's title.
    if (wallpaper) {
        AdvertisementJumpHelper::pushToWallPaperOrDIYVCWithCategory(0, homeVC);
    } else if (diy) {
        AdvertisementJumpHelper::pushToWallPaperOrDIYVCWithCategory(2, homeVC);
    } else {
        push(homeVC, ScreenRegistry::makeScreen(ScreenKind::DiscussCircle,
                                                {{"sectiontitle", item.title}, {"communityid", c}, {"identifer", s}}));
    }
}

}  // namespace

bool AdvertisementJumpHelper::isWebAddress(const std::string& address) {
    for (const char* scheme : {"http://", "https://"}) {
        std::string prefix = scheme;
        if (address.size() > prefix.size() && address.compare(0, prefix.size(), prefix) == 0) {
            char first = address[prefix.size()];
            return first != '/' && first != '?' && first != '#';
        }
    }
    return false;
}

std::optional<std::string> AdvertisementJumpHelper::browserAddressWithIdentifier(const std::string& target) {
    std::string address = target + (contains(target, "?") ? "&idfa=" : "?idfa=") + ConfigDefine::idfa();
    if (!isWebAddress(address)) return std::nullopt;
    return address;
}

void AdvertisementJumpHelper::advertisementJumpWithItem(const std::shared_ptr<AdvertiseItem>& item,
                                                        const std::shared_ptr<ui::ViewController>& andHomeVC) {
    if (!item) return;
    const auto& homeVC = andHomeVC;
    long long code = item->targetmethod;
    const std::string& target = item->targetargument;

    // Reported before the branch is chosen, so a tap counts even when its code or target opens
    // nothing. An item without an identifier is not reported.
    if (!item->identifer.empty()) NetworkService::advertiseClickLogWithADPositionid(item->identifer);

    switch (code) {
        case 1:
            openInBrowser(browserAddressWithIdentifier(target));
            break;
        case 2:
            push(homeVC, ScreenRegistry::makeScreen(ScreenKind::ClassifyScreen,
                                                    {{"titleStr", item->title}, {"subjectId", leadingInteger(target)}}));
            break;
        case 3:
            push(homeVC, ScreenRegistry::makeScreen(ScreenKind::BooksList,
                                                    {{"specialId", target}, {"titleStr", item->title}, {"prePage", 2}}));
            break;
        case 4:
            // The comic opener refuses a target that is no decimal number, with a log line.
            if (!target.empty()) {
                ComicDetailOpener::push2DetailVCWithNav(homeVC ? homeVC->navigationController() : nullptr, target);
            }
            break;
        case 5:
            if (!isWebAddress(target)) {
                platform::Log::line("advertisement target is not a web address; nothing opened");
                break;
            }
            if (homeVC && homeVC->navigationController()) {
                auto page = std::make_shared<AdvertiseForInnerSiteVC>();
                page->setUrl(target);
                push(homeVC, page);
            }
            break;
        case 6:
            // An empty target ends silently; a non-empty one that is no web address is passed on
            // as nothing, so that `openInBrowser` writes its log line.
            if (!target.empty()) openInBrowser(isWebAddress(target) ? std::optional<std::string>(target) : std::nullopt);
            break;
        case 9:
            specialsAndBookLists(*item, homeVC);
            break;
        case 12:
            postsAndCircles(*item, homeVC);
            break;
        default:
            break;
    }
}

void AdvertisementJumpHelper::pushToWallPaperOrDIYVCWithCategory(int category,
                                                                 const std::shared_ptr<ui::ViewController>& homeVC) {
    auto screen = ScreenRegistry::makeScreen(ScreenKind::WallPaperOrDIYList, {{"category", category}});
    ScreenRegistry::performAction(ScreenRegistry::kResetWallPaperOrDIYCategory, {{"category", category}});
    // -1 means no companion: category 2 resets 2 and then 3, while category 1 resets only itself.
    // Both resets come before the push.
    int companion = category == 0 ? 1 : category == 2 ? 3 : -1;
    if (companion >= 0) ScreenRegistry::performAction(ScreenRegistry::kResetWallPaperOrDIYCategory, {{"category", companion}});
    push(homeVC, screen);
}
