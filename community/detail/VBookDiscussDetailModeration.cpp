// The topic page's moderation and report actions, and collecting a review's comic onto the shelf.
#include <algorithm>
#include <optional>

#include "community/detail/VBookDiscussDetailVC.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "core/net/NetworkService.h"
#include "core/util/CLMsgBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

using ReplyList = std::vector<std::shared_ptr<CircleReplyItem>>;

bool takeOut(ReplyList& list, const std::shared_ptr<CircleReplyItem>& reply) {
    auto it = std::find(list.begin(), list.end(), reply);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

std::optional<std::size_t> positionOf(const ReplyList& list, const std::shared_ptr<CircleReplyItem>& reply) {
    auto it = std::find(list.begin(), list.end(), reply);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
}

bool contains(const ReplyList& list, const std::shared_ptr<CircleReplyItem>& reply) {
    return std::find(list.begin(), list.end(), reply) != list.end();
}

}  // namespace

void VBookDiscussDetailVC::closeAdminPanel() {
    if (auto panel = customAdminView_.lock()) panel->setHidden(true);
    if (auto button = reportBtn_.lock()) button->setSelected(false);
}

void VBookDiscussDetailVC::tapAdminBtn(ui::Button& button) {
    auto panel = customAdminView_.lock();
    if (!panel) return;
    if (communityInfoItem) panel->refreshViewWithUserAdmin(userAdminArray_, *communityInfoItem);
    panel->setHidden(button.isSelected());
    button.setSelected(!button.isSelected());
}

void VBookDiscussDetailVC::replyActionTapped(ui::Button& button, const std::shared_ptr<CircleReplyItem>& reply) {
    // A reply whose id did not read as a decimal number (0) names no record: nothing is sent.
    if (!reply || reply->identifer <= 0) return;
    reportid_ = reply->identifer;
    auto item = std::make_shared<CommunityItem>();
    item->identifer = reply->identifer;
    item->userid = reply->userid;
    item->toptype = reply->topType;
    postActionForServerWithTapButton(button, item, reply, false);
}

void VBookDiscussDetailVC::postActionForServerWithTapButton(ui::Button& button,
                                                            const std::shared_ptr<CommunityItem>& communityItem,
                                                            const std::shared_ptr<CircleReplyItem>& circleReplyItem,
                                                            bool isReportCommuinty) {
    const long tag = button.tag();
    const int kind = isReportCommuinty ? 1 : 2;
    auto weak = std::weak_ptr<VBookDiscussDetailVC>(std::static_pointer_cast<VBookDiscussDetailVC>(shared_from_this()));
    std::weak_ptr<ui::Button> weakButton = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    auto table = myTableView_.lock();

    if (tag == VDiscussAdministrationV::kTagReport) {
        NetworkService::reportCommunityWithFeedBackDiscussId(reportid_, [weak](const Value&, const auto& error) {
            auto s = weak.lock();
            if (!s) return;
            if (error) {
                s->showMessage(kNetworkError);
                return;
            }
            s->showMessage(kReported);
            s->closeAdminPanel();
        });
        return;
    }
    // Only boutique, pin (hot) and delete are moderation; any other tag sends nothing.
    if (tag < VDiscussAdministrationV::kTagBoutique || tag > VDiscussAdministrationV::kTagDelete) return;
    const int operation = static_cast<int>(tag);
    std::weak_ptr<CommunityItem> weakItem = isReportCommuinty ? communityItem : nullptr;
    const bool isReply = circleReplyItem != nullptr;

    if (button.isSelected()) {
        // Where a hot reply stood before it moved among the others.
        std::optional<std::size_t> hotAt;
        if (circleReplyItem && tag == VDiscussAdministrationV::kTagTop) hotAt = positionOf(replies_.hot, circleReplyItem);
        if (hotAt && takeOut(replies_.hot, circleReplyItem)) {
            circleReplyItem->topType = 0;
            replies_.ordinary.push_back(circleReplyItem);
            if (table) table->reloadData();
        }
        NetworkService::cancelAddTopWithCommunityId(
            reportid_, operation, kind,
            [weak, weakButton, weakItem, tag, isReply, circleReplyItem, hotAt](const Value&, const auto& error) {
                auto s = weak.lock();
                if (!s) return;
                auto pressed = weakButton.lock();
                if (error) {
                    // The server keeps what was in effect, and so does the screen: a hot reply
                    // goes back to the hot list, the button stays selected.
                    if (hotAt) s->moveReply(circleReplyItem, true, *hotAt);
                    s->showMessage(kNetworkError);
                    if (pressed) pressed->setSelected(true);
                    if (isReply) s->redrawReplyBars();
                    return;
                }
                auto topic = weakItem.lock();
                if (tag == VDiscussAdministrationV::kTagBoutique) {
                    s->showMessage(kBoutiqueUndone);
                    if (topic) topic->isgood = 0;
                } else if (tag == VDiscussAdministrationV::kTagTop) {
                    s->showMessage(kTopUndone);
                    if (topic) topic->toptype = 0;
                }
                if (pressed) pressed->setSelected(false);
                s->closeAdminPanel();
                if (isReply) s->redrawReplyBars();
            });
        return;
    }

    // Doing: the list moves happen before the request.
    bool removedFromTop = false, removedFromList = false;
    // Where a reply made hot stood among the others.
    std::optional<std::size_t> ordinaryAt;
    if (circleReplyItem && tag == VDiscussAdministrationV::kTagTop && circleReplyItem->topType == 0)
        ordinaryAt = positionOf(replies_.ordinary, circleReplyItem);
    if (ordinaryAt && takeOut(replies_.ordinary, circleReplyItem)) {
        circleReplyItem->topType = 2;
        replies_.hot.push_back(circleReplyItem);
        if (table) table->reloadData();
    } else if (tag == VDiscussAdministrationV::kTagDelete) {
        if (circleReplyItem) {
            removedFromTop = takeOut(replies_.hot, circleReplyItem);
            if (!removedFromTop) removedFromList = takeOut(replies_.ordinary, circleReplyItem);
        }
        if (table) table->reloadData();
    }
    NetworkService::addTopWithCommunityId(
        reportid_, operation, kind,
        [weak, weakButton, weakItem, tag, circleReplyItem, removedFromTop, removedFromList, ordinaryAt,
         isReply](const Value&, const auto& error) {
            auto s = weak.lock();
            if (!s) return;
            auto pressed = weakButton.lock();
            if (error) {
                // A reply made hot before the answer was not made hot: it goes back among the others.
                if (ordinaryAt) s->moveReply(circleReplyItem, false, *ordinaryAt);
                // A reply taken out for deletion goes back at the end of the list it left.
                if (removedFromTop || removedFromList) {
                    auto& list = removedFromTop ? s->replies_.hot : s->replies_.ordinary;
                    if (!contains(s->replies_.hot, circleReplyItem) && !contains(s->replies_.ordinary, circleReplyItem))
                        list.push_back(circleReplyItem);
                    if (auto t = s->myTableView_.lock()) t->reloadData();
                }
                s->showMessage(kNetworkError);
                if (pressed) pressed->setSelected(false);
                if (isReply) s->redrawReplyBars();
                return;
            }
            auto topic = weakItem.lock();
            if (tag == VDiscussAdministrationV::kTagDelete) {
                s->showMessage(kDeleted);
            } else if (tag == VDiscussAdministrationV::kTagBoutique) {
                s->showMessage(kBoutiqueDone);
                if (topic) topic->isgood = 1;
            } else if (tag == VDiscussAdministrationV::kTagTop) {
                s->showMessage(kTopDone);
                if (topic) topic->toptype = 2;
            }
            if (pressed) pressed->setSelected(true);
            s->closeAdminPanel();
            if (isReply) s->redrawReplyBars();
        });
}

// Puts a reply moved before a request the server refused back where the server keeps it: into the
// hot list or among the others, at the place it had there, unless it has left both meanwhile.
void VBookDiscussDetailVC::moveReply(const std::shared_ptr<CircleReplyItem>& reply, bool toHot, std::size_t position) {
    if (!reply || !takeOut(toHot ? replies_.ordinary : replies_.hot, reply)) return;
    reply->topType = toHot ? 2 : 0;
    auto& list = toHot ? replies_.hot : replies_.ordinary;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), reply);
    if (auto table = myTableView_.lock()) table->reloadData();
}

// The pressed button of a reply's bar may sit, after the table reloaded, in a cell that shows
// another reply: the rows are filled again, so every bar shows the state of its own reply.
void VBookDiscussDetailVC::redrawReplyBars() {
    if (auto table = myTableView_.lock()) table->reloadData();
}

// ---- collecting a review's comic ----

void VBookDiscussDetailVC::tapToCollectComic(const std::shared_ptr<CommunityItem>& item) {
    if (!item) return;
    auto weak = weakSelf();
    TopicComicCollector::collectComicOfTopic(item->bigbookid, 1.2, [weak](const std::string& text, double seconds) {
        if (auto s = weak.lock()) s->showMessage(text, seconds);
    });
}
