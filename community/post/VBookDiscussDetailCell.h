#pragma once
// One reply on a topic's page: the replier's round avatar, nickname with level or manager badge,
// floor and time, the reply text with linked comic titles, the nested replies under it, and a reply
// button that opens the action bar beside it. The row height comes from the record alone
// (`refreshCellHightWithItem`). A refill starts from a closed bar, an unselected button and no nested
// block; the bar's hot button shows whether the reply is hot. Built from its interface description (`createWithXib`). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITypes.h"

class CircleReplyItem;
class CommunityReplyV;
class ReplyUserCommuintyReplyV;
class TarnLinkedLabel;
class UserAdminModel;
namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class VBookDiscussDetailCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VBookDiscussDetailCell";
    static constexpr double kTextTop = 55;

    explicit VBookDiscussDetailCell(std::string reuseIdentifier = kNibName);
    static std::shared_ptr<VBookDiscussDetailCell> createWithXib();
    // The row height of a reply: its text, its nested block and the margins.
    static double refreshCellHightWithItem(const CircleReplyItem& item, platform::ui::IndexPath indexPath = {});

    std::shared_ptr<platform::ui::ImageView> userIconImage, userLevelImage;
    std::shared_ptr<platform::ui::Label> customNameLabel, replyFloorLabel, replyTimeLabel;
    std::shared_ptr<platform::ui::View> segmentView;
    std::shared_ptr<TarnLinkedLabel> customContentLabel;
    std::shared_ptr<platform::ui::Button> replyBtn;
    std::shared_ptr<CommunityReplyV> replyView;
    std::shared_ptr<ReplyUserCommuintyReplyV> replyToReplyView;
    std::vector<std::shared_ptr<UserAdminModel>> adminArray;

    std::function<void(const std::shared_ptr<CircleReplyItem>&)> userImgSkipBlock;
    std::function<void(platform::ui::Button&)> replyBtnBlock;
    std::function<void(platform::ui::Button&)> userReportBlock;

    void awakeFromNib();
    void contentItem(const std::shared_ptr<CircleReplyItem>& item, platform::ui::IndexPath indexPath = {});

    std::string className() const override { return "VBookDiscussDetailCell"; }

private:
    void clickReplyBtn(platform::ui::Button& button);

    std::shared_ptr<CircleReplyItem> item_;
};
