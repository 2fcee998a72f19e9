#pragma once
// The way from a list that shows topics (a circle's topic list, a comic's review tab, a user's page)
// to the topic page, which the community's detail screens build later in the build order: they fill
// the slot at start. The page is handed the list's own record, so what the page changes on it
// (praise, counts, pin, boutique) is what the list row shows when it is redrawn. An empty slot makes
// no screen, and the caller opens the registry's page by id. Main thread only.
#include <functional>
#include <memory>

class CommunityItem;
namespace platform::ui {
class ViewController;
}

class DiscussDetailRouter {
public:
    using Screen = std::shared_ptr<platform::ui::ViewController>;
    // The page of a topic, the record itself handed over; `ciricleViewNameType` is the opening
    // list's circle view type (5 keeps the report button off the page).
    using DiscussDetailPage = std::function<Screen(std::shared_ptr<CommunityItem> item, long ciricleViewNameType)>;

    DiscussDetailRouter() = delete;

    static void setDiscussDetailPage(DiscussDetailPage page) { slot() = std::move(page); }
    // The slot's screen, or none when the slot is empty or there is no record.
    static Screen discussDetailPage(std::shared_ptr<CommunityItem> item, long ciricleViewNameType = 0) {
        return slot() && item ? slot()(std::move(item), ciricleViewNameType) : nullptr;
    }
    // What a list opens for a topic: the slot's page with the record, else the registry's page by
    // the topic's id; none without a record.
    static Screen pageForTopic(const std::shared_ptr<CommunityItem>& item, long ciricleViewNameType = 0);

private:
    static DiscussDetailPage& slot() {
        static DiscussDetailPage page;
        return page;
    }
};
