// The post page's report and moderation: the panel under the navigation bar for the post, the reply
// cells' action bars for replies, and the notifications that tell the boards.
#include "community/detail/VDiscussAdministrationV.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "diy/detail/WallPaperDIYDetailVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Value;

void WallPaperDIYDetailVC::setupUserOperationView() {
    auto weak = weakSelf();
    customAdminView_ = VDiscussAdministrationV::installHidden(*view(), kTopBand, [weak](ui::Button& button) {
        auto s = weak.lock();
        if (!s || !s->item_) return;
        s->reportid_ = s->item_->identifer;
        s->postActionForServerWithTapButton(button, true);
    }, [weak] {
        // A tap on the panel's background closes it, and the right button shows it closed.
        auto s = weak.lock();
        if (!s) return;
        if (auto panel = s->customAdminView_.lock()) panel->setHidden(true);
        if (auto button = s->rightButton_.lock()) button->setSelected(false);
    });
}

void WallPaperDIYDetailVC::showAdminList(ui::Button& button) {
    auto panel = customAdminView_.lock();
    if (!panel) return;
    if (item_) panel->refreshViewWithUserAdmin(userAdminArray_, *item_);
    panel->setHidden(button.isSelected());
    button.setSelected(!button.isSelected());
}

void WallPaperDIYDetailVC::operationByType(long tag) {
    const char* name = tag == VDiscussAdministrationV::kTagBoutique ? community::kNotificationCircleAddGood
                       : tag == VDiscussAdministrationV::kTagTop    ? community::kNotificationCircleSendTop
                       : tag == VDiscussAdministrationV::kTagDelete ? community::kNotificationCircleDelete
                                                                     : nullptr;
    if (name) platform::NotificationCenter::defaultCenter().post(name);
}

void WallPaperDIYDetailVC::postActionForServerWithTapButton(ui::Button& button, bool isReportCommuinty,
                                                            const std::shared_ptr<CircleReplyItem>& reply) {
    const long tag = button.tag();
    const int kind = isReportCommuinty ? 1 : 2;
    auto weak = weakSelf();
    std::weak_ptr<ui::Button> weakButton = std::static_pointer_cast<ui::Button>(button.shared_from_this());

    if (tag == VDiscussAdministrationV::kTagReport) {
        NetworkService::reportCommunityWithFeedBackDiscussId(reportid_, [weak, weakButton](const Value&, const auto& error) {
            auto s = weak.lock();
            if (!s) return;
            if (!error) {
                s->showMessage(kReported);
                return;
            }
            s->showMessage(kNetworkError);
            if (auto pressed = weakButton.lock()) pressed->setSelected(false);
        });
        return;
    }
    // Boutique, pin and delete are moderation; any other tag sends nothing.
    if (tag < VDiscussAdministrationV::kTagBoutique || tag > VDiscussAdministrationV::kTagDelete) return;
    const bool undo = button.isSelected();
    // The post's fields change for the post's own actions; a reply's change the reply.
    std::weak_ptr<CommunityItem> weakPost = isReportCommuinty ? item_ : nullptr;
    std::weak_ptr<CircleReplyItem> weakReply = reply;
    NetworkService::clickaddTopOrCancel(
        !undo, reportid_, static_cast<int>(tag), kind,
        [weak, weakButton, weakPost, weakReply, tag, undo](const Value&, const std::optional<std::string>& error) {
            auto s = weak.lock();
            if (!s) return;
            auto pressed = weakButton.lock();
            if (error) {
                // The server keeps what was in effect, and the button goes on showing it: an undo
                // it refused leaves the button selected.
                s->showMessage(kNetworkError);
                if (pressed) pressed->setSelected(undo);
                return;
            }
            auto post = weakPost.lock();
            auto answered = weakReply.lock();
            if (tag == VDiscussAdministrationV::kTagBoutique) {
                s->showMessage(undo ? kBoutiqueUndone : kBoutiqueDone);
                if (post) post->isgood = undo ? 0 : 1;
            } else if (tag == VDiscussAdministrationV::kTagTop) {
                s->showMessage(undo ? kTopUndone : kTopDone);
                if (post) post->toptype = undo ? 0 : 2;
                if (answered) answered->topType = undo ? 0 : 2;
            } else if (!undo) {
                s->showMessage(kDeleted);
                // A deleted reply leaves its list.
                if (answered && s->replies_.remove(answered))
                    if (auto table = s->tableView_.lock()) table->reloadData();
            }
            if (undo && post) post->istop = 0;
            if (pressed) pressed->setSelected(!undo);
            s->operationByType(tag);
        });
}
