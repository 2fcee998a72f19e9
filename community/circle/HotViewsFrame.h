#pragma once
// The layout of one post in the hot style, computed once when the post is set: the author row, the
// speech-bubble box with the text and the picture grid or comic block, the praise and reply buttons
// under it, and the row height. Lists build one per post when a page arrives and answer row heights
// from `cellHeight`; the cell only copies the rectangles. Rectangles a post does not use stay zero.
#include <memory>

#include "core/net/CommunityItem.h"
#include "platform/ui/UITypes.h"

class HotViewsFrame {
public:
    using Rect = platform::ui::Rect;

    void setCommunityItem(std::shared_ptr<CommunityItem> item);
    const std::shared_ptr<CommunityItem>& communityItem() const { return communityItem_; }

    // In the cell's content view.
    Rect profileImage, screenName, userLevel, essence, retweeted, praise, discuss;
    // In the bubble box.
    Rect content, picurls, bookBg;
    // In the comic block.
    Rect comicDetail, bookIcon, bookName, keyword, bookRank, collectComic;
    double cellHeight = 0;

    // The screen-dependent values.
    static double nicknameFontSize();
    static double textFontSize();
    static double textHeightCap();
    // The text a post shows: its content unless blank, else its title unless blank, else none.
    static std::string shownText(const CommunityItem& item);

private:
    std::shared_ptr<CommunityItem> communityItem_;
};
