/*
 * Adds up a topic's row height from a base that depends on the title, a capped text part and a
 * media part.
 */
#include "community/circle/DiscussCellFrame.h"

#include <algorithm>

#include "core/util/Tool.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Font.h"

double DiscussCellFrame::textHeightPart(const CommunityItem& item) {
    if (item.content.empty()) return 0;
    const double h = Tool::getStringHeightWithStr(item.content, platform::Font::systemFontOfSize(kContentFontSize),
                                                  platform::Screen::bounds().width - 22);
    // The 10 points of spacing come on top of the cap: a text measured at 40 takes 50, one
    // measured at 200 takes 80.
    return h < kTextCap ? h + 10 : kTextCap + 10;
}

double DiscussCellFrame::mediaHeightPart(const CommunityItem& item) {
    if (item.isHideBook()) return 0;
    if (item.discusstype == 1) return kBookBlockHeight;
    if (!item.hasPictures()) return 0;
    const std::size_t count = item.picurls.size();
    if (count == 1) return kOnePictureHeight;
    // Rounds up to rows of three, at most three rows: 2 pictures give 4 / 3 = 1, 4 give 6 / 3 = 2,
    // and 7 or more give 9 / 3 = 3.
    const std::size_t rows = std::min<std::size_t>(count + 2, 9) / 3;
    return static_cast<double>(rows) * kPictureRowHeight;
}

void DiscussCellFrame::setCommunityItem(std::shared_ptr<CommunityItem> item) {
    communityItem_ = std::move(item);
    if (!communityItem_) {
        cellHeight_ = 0;
        return;
    }
    const auto& topic = *communityItem_;
    cellHeight_ = (topic.title.empty() ? kBaseWithoutTitle : kBaseWithTitle) + textHeightPart(topic) + mediaHeightPart(topic);
}
