#pragma once
// The picture a post's detail header shows under the post while it has no replies; the header
// shows, hides and places it. Built from its interface description (`createWithXib`).
#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
}

class NoReplyV : public platform::ui::View {
public:
    static constexpr const char* kNibName = "NoReplyV";
    static constexpr double kHeight = 150;

    NoReplyV();
    static std::shared_ptr<NoReplyV> createWithXib();

    std::shared_ptr<platform::ui::ImageView> bgImageView;

    void awakeFromNib();
    std::string className() const override { return "NoReplyV"; }
};
