#pragma once
// A post in the hot style, bound to its `HotViewsFrame`, whose rectangles it copies onto its
// subviews: the author row, a speech-bubble box with the text (titles as plain text) and either a
// picture grid or a comic block, and the praise and reply buttons. Every tap goes to the delegate
// with the post shown at that moment; the cell itself changes nothing on a tap. Built in code and
// registered by the lists under "HotspotsCell". Main thread only.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class CommunityItem;
class HotViewsFrame;
class HotspotsCellDelegate;
class SquareListView;
class TarnLinkedLabel;
namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class HotspotsCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "HotspotsCell";

    HotspotsCell(Style style = Style::Default, std::string reuseIdentifier = kReuseIdentifier);
    // Builds the subviews and wires their taps; call once after making the cell.
    static std::shared_ptr<HotspotsCell> create(std::string reuseIdentifier = kReuseIdentifier);
    // The nickname as shown: every "Lumbrel", in any case, becomes "Pellivar".
    static std::string shownNickname(const std::string& screenname);

    void setBaseFrame(std::shared_ptr<HotViewsFrame> frame);
    const std::shared_ptr<HotViewsFrame>& baseFrame() const { return baseFrame_; }
    void calcRankWithScore(double score);
    std::weak_ptr<HotspotsCellDelegate> delegate;

    std::shared_ptr<platform::ui::ImageView> essenceImage, profileImage, userLevel, retweeted, bookIcon;
    std::shared_ptr<platform::ui::Label> screenName, createTime, bookName, keyword;
    std::shared_ptr<TarnLinkedLabel> content;
    std::shared_ptr<SquareListView> picurls;
    std::shared_ptr<platform::ui::View> bookBg, bookRank;
    std::shared_ptr<platform::ui::Button> comicDetail, collectComic, praiseButton, discussButton;

    std::string className() const override { return "HotspotsCell"; }

private:
    void createViews();
    void createButtonActions();
    void tell(void (HotspotsCellDelegate::*method)(HotspotsCell&, const std::shared_ptr<CommunityItem>&));

    std::shared_ptr<HotViewsFrame> baseFrame_;
};
