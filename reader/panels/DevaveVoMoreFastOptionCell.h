#pragma once
// The first cell of the reader's end page, built in code: the notice that no more chapters exist,
// a line that opens the way on, the orange button back to the book city and the heading of the
// recommended comics. The page attaches the button's action.
#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class DevaveVoMoreFastOptionCell : public platform::ui::CollectionViewCell {
public:
    static constexpr double kHeight = 140;
    static constexpr const char* kNoMoreText = "没有更多章节了哟 O(∩_∩)O~~";
    static constexpr const char* kLeadIn = "别急，";
    static constexpr const char* kPortalText = "传送门开启";
    static constexpr const char* kPortalTail = "~duang~";
    static constexpr const char* kBookCityTitle = "  回书城";
    static constexpr const char* kInterestText = "您可能感兴趣的：";

    DevaveVoMoreFastOptionCell();

    std::shared_ptr<platform::ui::Button> bookCityButton;

    void layoutSubviews() override;
    std::string className() const override { return "DevaveVoMoreFastOptionCell"; }

private:
    std::shared_ptr<platform::ui::Label> noMoreLabel_;
    std::shared_ptr<platform::ui::Label> portalLabel_;
    std::shared_ptr<platform::ui::Label> interestLabel_;
};
