#pragma once
// The row height of a topic in a circle's list, computed once when the topic is set so that the
// list answers height questions without laying out cells. A host that changes a topic's text or
// pictures makes a new frame.
#include <memory>

#include "core/net/CommunityItem.h"

class DiscussCellFrame {
public:
    static constexpr double kBaseWithTitle = 134;
    static constexpr double kBaseWithoutTitle = 113;
    static constexpr double kTextCap = 70;  // the text is cut at this height in the cell
    static constexpr double kContentFontSize = 15;
    static constexpr double kBookBlockHeight = 96;
    static constexpr double kOnePictureHeight = 163;
    static constexpr double kPictureRowHeight = 98;

    void setCommunityItem(std::shared_ptr<CommunityItem> item);
    const std::shared_ptr<CommunityItem>& communityItem() const { return communityItem_; }
    double cellHeight() const { return cellHeight_; }

    // The three parts of the height, each for one topic.
    static double textHeightPart(const CommunityItem& item);
    static double mediaHeightPart(const CommunityItem& item);

private:
    std::shared_ptr<CommunityItem> communityItem_;
    double cellHeight_ = 0;
};
