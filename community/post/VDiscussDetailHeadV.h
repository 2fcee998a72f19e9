#pragma once
// The top of a post's detail page, the header of its reply table: the author row with its badges,
// the title, the content with linked comic titles, the pictures at full width, the comic block of a
// book review, a grey separator, the likes and replies strip and, while there are no replies, the
// no-reply picture. It sets its own height; after a change the owner assigns it to the table again.
// Every tap goes to the owner through the blocks. Built from its interface description
// (`createWithXib`). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "community/circle/TarnLinkedLabelDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

class CircleReplyItem;
class CommunityItem;
class NoReplyV;
class RoundCornerImageView;
class TarnLinkedLabel;
class VCommunityBookCoverView;
class VDiscussReplyV;
namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class VDiscussDetailHeadV : public platform::ui::View, public TarnLinkedLabelDelegate {
public:
    static constexpr const char* kNibName = "VDiscussDetailHeadV";
    // The height of a picture whose record gives no usable size: width ÷ this ratio.
    static constexpr double kFallbackRatio = 1.5;

    VDiscussDetailHeadV();
    static std::shared_ptr<VDiscussDetailHeadV> createWithXib();

    std::shared_ptr<platform::ui::ImageView> userIconImage, userLevelImage, addCreamImageView, addTopImageView;
    std::shared_ptr<platform::ui::Label> userNameLabel, userPostCummentTimeLabel, customTitleLabel;
    std::shared_ptr<TarnLinkedLabel> customContentLabel;
    std::shared_ptr<platform::ui::View> lineView;
    std::shared_ptr<VDiscussReplyV> discussReplyV;
    std::shared_ptr<VCommunityBookCoverView> bookView;
    std::shared_ptr<NoReplyV> noReplyView;
    std::vector<std::shared_ptr<platform::ui::ImageView>> pictureViews;
    std::shared_ptr<CommunityItem> dataItem;

    std::function<void(long long)> skipBookBlock;
    std::function<void(const std::string&)> skipLinkBlock;
    std::function<void(const std::shared_ptr<CommunityItem>&)> collectBookBlock;
    std::function<void(platform::ui::ImageView&, const platform::Value&)> skipImageBlock;

    void awakeFromNib();
    // Fills the header from the post and sets its height.
    void refreshViewHeightWithItem(const std::shared_ptr<CommunityItem>& item);
    void refreshDiscussReplyViewWithData(const platform::Value& likers);
    void refreshLikeViewWithData(const platform::Value& likers, long long likeCount, bool isPraise);
    // The reply count from the first reply's floor (0 without one).
    void refreshReplyCountWithItem(const std::shared_ptr<CircleReplyItem>& firstReply);
    void noReplyViewShow();
    void noRepyViewHidden();
    void tapSkipDetailView(long long bookId);
    void linkedLabel(TarnLinkedLabel& label, const std::string& clickedText) override;

    // The height of the post's title and content block, and where its pictures and comic block end.
    double titleAndContentHeight() const { return h0_; }
    double bodyHeight() const { return h2_; }
    // The picture height for a record at a width.
    static double pictureHeight(const platform::Value& record, double width);

    std::string className() const override { return "VDiscussDetailHeadV"; }

private:
    void fillAuthorRow(const CommunityItem& item);
    double layoutTitleAndContent(const CommunityItem& item);
    double layoutPictures(const CommunityItem& item, double top);
    double layoutComicBlock(const std::shared_ptr<CommunityItem>& item, double top);
    // Places the separator, the strip and the no-reply picture under the body and sets the height
    // from the strip's current height.
    void layoutLowerPart();

    double h0_ = 0, h2_ = 0;
    bool collapsedToStrip_ = false;  // the no-reply picture was hidden: the header ends at the strip
};
