#pragma once
// A board cell: the post's picture over a strip with the author's avatar, the text and the praise
// button (its title the praise count, at most "9999").
#include <memory>
#include <string>

#include "core/net/CommunityItem.h"
#include "diy/boards/CircleCollectionCellDelegate.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class CircleCollectionCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "CircleCollectionCell";
    // The strip under the picture.
    static constexpr double kStripHeight = 30;
    // The highest count a praise button shows.
    static constexpr long long kMaxShownPraise = 9999;

    CircleCollectionCell();

    std::shared_ptr<platform::ui::ImageView> contentImageView;
    std::shared_ptr<platform::ui::ImageView> avatarImageView;
    std::shared_ptr<platform::ui::Label> contentLabel;
    std::shared_ptr<platform::ui::Button> praiseButton;
    std::shared_ptr<CommunityItem> currentItem;
    std::weak_ptr<CircleCollectionCellDelegate> delegate;

    // Shows the record and keeps it. The record is not changed.
    void configWithItem(const std::shared_ptr<CommunityItem>& item);
    // The praise count as the button shows it.
    static std::string shownPraise(long long praisenum);

    void layoutSubviews() override;
    std::string className() const override { return "CircleCollectionCell"; }

private:
    void praiseTapped();
};
