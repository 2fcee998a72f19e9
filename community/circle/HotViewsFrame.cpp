/*
 * Works out the rectangles of a hot post from top to bottom. The text is measured first, the comic
 * block or picture grid hangs below it, and the bubble takes its height from whichever comes last.
 * The buttons and the row height then follow from the bubble, so the order of the steps matters.
 * Rectangles inside the bubble count from the bubble's own corner, not the cell's.
 */
#include "community/circle/HotViewsFrame.h"

#include <algorithm>

#include "community/circle/SquareListView.h"
#include "community/circle/VCommunityBookCoverView.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/NSStringAdditions.h"
#include "core/util/Tool.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"

namespace {

using platform::ui::Rect;

// The size of a text on one line in the system font.
platform::Size singleLineSize(const std::string& text, double fontSize) {
    return platform::TextMeasurer::shared().measure(text, platform::Font::systemFontOfSize(fontSize), {0, 0}, {});
}

bool largeScreen() {
    return M2DeviceHelper::isIphone6Screen() || M2DeviceHelper::isIphone6PlusScreen() || M2DeviceHelper::isIpadSeries();
}

}  // namespace

double HotViewsFrame::nicknameFontSize() {
    if (M2DeviceHelper::isIphone6Screen()) return 15;
    if (M2DeviceHelper::isIphone6PlusScreen()) return 16;
    if (M2DeviceHelper::isIpadSeries()) return 16;
    return 14;
}

double HotViewsFrame::textFontSize() { return largeScreen() ? 18 : 15; }

double HotViewsFrame::textHeightCap() { return largeScreen() ? 75 : 65; }

std::string HotViewsFrame::shownText(const CommunityItem& item) {
    if (!trim(item.content).empty()) return item.content;
    if (!trim(item.title).empty()) return item.title;
    return {};
}

void HotViewsFrame::setCommunityItem(std::shared_ptr<CommunityItem> item) {
    // Every rectangle is computed afresh: those this post does not use go back to zero.
    HotViewsFrame fresh;
    fresh.communityItem_ = std::move(item);
    *this = std::move(fresh);
    // A null item leaves a row height of 0.
    if (!communityItem_) return;
    const auto& post = *communityItem_;
    const double W = platform::Screen::bounds().width;

    profileImage = {12, 6, 39, 39};
    const auto nameSize = singleLineSize(post.screenname, nicknameFontSize());
    screenName = {66, 8, nameSize.width, nameSize.height};
    userLevel = {screenName.maxX() + 5, screenName.midY() - 8, 18, 16};
    essence = {W - 45, -2, 45, 22};

    // The bubble starts at 45 and ends 12 before the right edge. On a 320-point screen it is 263
    // wide, and its text 231.
    const double B = W - 57;
    const std::string text = shownText(post);
    if (!text.empty()) {
        const double h = Tool::getStringHeightWithStr(text, platform::Font::systemFontOfSize(textFontSize()), B - 32);
        content = {20, 10, B - 32, std::min(h, textHeightCap())};
    }
    // Without text the rectangle is zero and K is 0, so the media starts at 10; a text 40 high
    // gives K = 50 and media at 60.
    const double K = content.maxY();

    if (post.discusstype == 1) {
        const double w = VCommunityBookCoverView::blockWidth();
        bookBg = {20, K + 10, w, VCommunityBookCoverView::kHeight};
        // Lets the height sum below read picurls.maxY() for comics and pictures alike.
        picurls = bookBg;
        comicDetail = {0, 0, w, VCommunityBookCoverView::kHeight};
        bookIcon = {0, 0, 69, 88};
        const auto nameBox = singleLineSize(post.bookname, 15);
        bookName = {79, 6, nameBox.width, nameBox.height};
        // The width leaves 79 points on the left for the cover and 10 on the right.
        const auto keywordBox = platform::TextMeasurer::shared().measure(
            post.keyword, platform::Font::systemFontOfSize(13), {w - 89, 30}, {});
        keyword = {79, bookName.maxY() + 13, keywordBox.width, keywordBox.height};
        bookRank = {79, keyword.maxY() + 13, 100, 40};
        collectComic = {w - 69, 64, 69, 25};
    } else if (post.discusstype == 2 || post.hasPictures()) {
        const auto grid = SquareListView::squareListSizeWithImageUrls(post.picurls);
        picurls = {20, K + 10, grid.width, grid.height};
    } else {
        picurls = content;
    }

    // For a text 40 high with no media, H is 50 + 10 = 60. The bubble then ends at 113, the
    // buttons run from 121 to 149, and the row is 159 high.
    const double H = (post.discusstype == 1 || post.hasPictures()) ? picurls.maxY() + 12 : content.maxY() + 10;
    retweeted = {45, 53, B, H};
    discuss = {retweeted.maxX() - 65, retweeted.maxY() + 8, 65, 28};
    // Placed from the reply button, which is flush with the bubble's right edge, leaving a gap of
    // 7 points.
    praise = {discuss.minX() - 65 - 7, discuss.minY(), 65, 28};
    cellHeight = praise.maxY() + 10;
}
