#pragma once
// A topic in a circle's list: the author's avatar, level badge, nickname and posting time, the title
// with its pin and boutique marks, the text cut at 70 points, then a grid of up to nine pictures or,
// for a book review, the reviewed comic's block, and a praise and a reply button with their counts.
// A reused cell keeps nothing of its previous topic. Built from its interface description
// (`createWithXib`; hosts register it under the same reuse identifier). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITypes.h"

class CommunityItem;
class RoundCornerImageView;
class TarnLinkedLabel;
class VCommunityBookCoverView;
namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class VBookDiscussCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VBookDiscussCell";
    static constexpr double kTextCap = 70;
    static constexpr int kItemCount = 9;

    VBookDiscussCell();
    static std::shared_ptr<VBookDiscussCell> createWithXib();
    // A count as a button shows it: " <n>", negative counts as 0.
    static std::string countTitle(long long count);

    std::shared_ptr<RoundCornerImageView> userIconImage;
    std::shared_ptr<platform::ui::ImageView> userLevelImage;
    std::shared_ptr<platform::ui::Label> userNameLabel;
    std::shared_ptr<platform::ui::Label> userPostCummentTimeLabel;
    std::shared_ptr<platform::ui::Label> postsTitleLabel;
    std::shared_ptr<platform::ui::ImageView> titleAddTopImageView;
    std::shared_ptr<platform::ui::ImageView> titleAddCreamImageView;
    std::shared_ptr<TarnLinkedLabel> customContentLabel;
    std::shared_ptr<platform::ui::View> imageCoverView;  // the picture area of the shown topic, if any
    std::shared_ptr<VCommunityBookCoverView> bookView;
    std::shared_ptr<platform::ui::Button> postsSupportBtn;
    std::shared_ptr<platform::ui::Button> postsIssueBtn;

    double imageW = 88;
    double imageTop = 0;

    std::function<void(platform::ui::Button&)> supportBlock;
    std::function<void(long)> communtiyBlock;
    std::function<void(const std::shared_ptr<CommunityItem>&)> userImgSkipBlock;
    std::function<void(long long)> skipBlock;
    std::function<void(const std::shared_ptr<CommunityItem>&)> collectBlock;

    void awakeFromNib();
    void contentItem(const std::shared_ptr<CommunityItem>& item, platform::ui::IndexPath indexPath);
    void clickSupportBtn(platform::ui::Button& button);
    void clickCommunityBtn(platform::ui::Button& button);
    // Lays out the text under the title and gives the y where the pictures or comic block start.
    double refreshPicImageY(const CommunityItem& item);
    // The distance of the pin mark from the trailing edge as the last topic placed it.
    double topMarkTrail() const { return topMarkTrail_; }

    void layoutSubviews() override;
    std::string className() const override { return "VBookDiscussCell"; }

private:
    void placeTopMark(double trail);

    std::shared_ptr<CommunityItem> item_;
    double topMarkTrail_ = 0;
};
