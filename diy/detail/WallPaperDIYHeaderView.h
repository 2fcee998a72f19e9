#pragma once
// The header of the picture post page, installed as its reply table's header view: the author row
// (round avatar, nickname, posting time, download count), the post's text in one line, the big
// picture at the screen's width, the liker block (the like count over a row of liker avatars) and
// the empty-replies block. The page fills the views; `layout` places them and sets the height:
// picture height + 94, + 70 with the liker block, + 114 with the empty-replies block. Main thread
// only.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class WallPaperDIYHeaderView : public platform::ui::View {
public:
    // The author row and text above the picture and the gap below it.
    static constexpr double kChromeHeight = 94;
    static constexpr double kPictureTop = 86;
    static constexpr double kLikerBlockHeight = 70;
    static constexpr double kEmptyRepliesHeight = 114;
    // The liker row: avatars of 31 points from x = 11, one every 38 points while they fit.
    static constexpr double kFirstAvatarX = 11;
    static constexpr double kAvatarStep = 38;
    static constexpr double kAvatarSide = 31;

    explicit WallPaperDIYHeaderView(double width);

    std::shared_ptr<platform::ui::ImageView> avatarImage, bigPicture;
    std::shared_ptr<platform::ui::Label> nickName, creatTimeLabel, downloadCount, topic, praiseCount;
    std::shared_ptr<platform::ui::View> praiseBgContainer, praiseAvatarContainer, safaBgContainer;

    // Places the views for a picture `imageHeight` high with the two blocks shown or hidden, and
    // sets the view's height.
    void layout(double imageHeight, bool likerBlock, bool emptyReplies);
    static double heightFor(double imageHeight, bool likerBlock, bool emptyReplies);

    // Rebuilds the liker row: an avatar per liker from the left while x + 38 stays within the width.
    void refreshPraiseListWithArray(const platform::Value& likers);
    std::size_t avatarCount() const;

    std::string className() const override { return "WallPaperDIYHeaderView"; }
};
