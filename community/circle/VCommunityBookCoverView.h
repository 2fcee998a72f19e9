#pragma once
// The comic block of a book review: the reviewed comic's cover, name and keyword line, five stars
// from its score and a collect area in the lower right corner. A tap on the collect area asks to
// collect the comic, a tap anywhere else asks to open it; the owner decides what either does.
// Built from its interface description (`createWithXib`). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class CommunityItem;
namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class VCommunityBookCoverView : public platform::ui::View {
public:
    static constexpr const char* kNibName = "VCommunityBookCoverView";
    static constexpr double kHeight = 89;
    static constexpr double kStarSide = 13;

    VCommunityBookCoverView();
    static std::shared_ptr<VCommunityBookCoverView> createWithXib();
    // The block's width on the current screen: 230 on 480- and 568-point-high screens, 280 on
    // 667-point-high ones, 320 elsewhere.
    static double blockWidth();
    // The picture of star `index` (0 to 4) for a score.
    static std::string starImageName(double score, int index);

    std::shared_ptr<platform::ui::ImageView> bookCoverImageView;
    std::shared_ptr<platform::ui::Label> bookNameLable;
    std::shared_ptr<platform::ui::Label> bookTypeLable;
    std::shared_ptr<platform::ui::ImageView> colloctBookImageView;
    std::shared_ptr<platform::ui::View> starView;
    std::shared_ptr<platform::ui::Button> customSkipBtn;
    std::shared_ptr<platform::ui::Button> collectBtn;

    std::function<void(platform::ui::Button&)> skipBlock;
    std::function<void(const std::shared_ptr<CommunityItem>&)> collectBlock;

    void awakeFromNib();
    // Shows the post's comic; the buttons of an earlier post are replaced, so taps report this one.
    void refreshViewWithItem(const std::shared_ptr<CommunityItem>& item);
    void calcRankWithScore(double score);
    // Replaces the row's subviews with the five stars of a score, each 13 points apart.
    static void drawStars(platform::ui::View& row, double score);

    std::string className() const override { return "VCommunityBookCoverView"; }
};
