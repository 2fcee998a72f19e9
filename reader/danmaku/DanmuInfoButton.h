#pragma once
// The small bullet-comment button in the reading screen's lower right corner: it shows the page's
// comment count in a framed label ("on" look) or a closed picture ("off" look), and sits 90 points
// higher while the portrait control panel is open.
#include <memory>

#include "platform/ui/Button.h"

namespace platform::ui {
class Label;
}

class DanmuInfoButton : public platform::ui::Button {
public:
    // Built in the closed-panel place with the look the stored setting asks for.
    DanmuInfoButton();

    const std::shared_ptr<platform::ui::Label>& danmuNumLabel() const { return danmuNumLabel_; }

    void openDanmuFunction();
    void pauseDanmuFunction();
    void stopAnimatingWithDanmuNum(long num);
    void danmuSendSuccess();
    void changeToFrameSetupViewShow();
    void changeToFrameSetupViewHidden();

    std::string className() const override { return "DanmuInfoButton"; }

private:
    void setLookImage(const platform::Image& image);

    std::shared_ptr<platform::ui::Label> danmuNumLabel_;
};
