#pragma once
// The strip under a post's body on its detail page: how many people liked the post, a row of the
// likers' avatars (as many as fit the screen's width) and the reply count. It has no taps; the
// header tells it what to show and reads back its height: 64 with likers; without likers the like
// text and the avatars hide and the strip keeps only its top row, where the reply caption and count
// stay shown. Built from its interface description (`createWithXib`). Main thread only.
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}

class VDiscussReplyV : public platform::ui::View {
public:
    static constexpr const char* kNibName = "VDiscussReplyV";
    static constexpr double kHeight = 64;
    // The top row alone (the reply caption and count), the strip's height without likers.
    static constexpr double kReplyRowHeight = 26;
    static constexpr double kAvatarStep = 38;

    VDiscussReplyV();
    static std::shared_ptr<VDiscussReplyV> createWithXib();

    std::shared_ptr<platform::ui::Label> userLikeLabel, replyCountLabel, replyLabel;
    std::shared_ptr<platform::ui::View> supportView, replyView, userLikeLineView;
    std::shared_ptr<platform::ui::View> userIconView;  // the likers' avatars

    void awakeFromNib();
    // Shows the likers and the like count; gives the strip's new height, which it also takes.
    double refereshViewWithArray(const platform::Value& likers, long long likeCount);
    void refreshLikeLabelWithCount(long long count);
    void refreshReplyLabelWithCount(long long count);

    std::string className() const override { return "VDiscussReplyV"; }
};
