#pragma once
// The page that explains how to deliver (recommend) a comic.
#include <memory>

#include "frame/BaseVC.h"

class DetailDeliveryStyleVC : public BaseVC {
public:
    void viewDidLoad() override;
    std::weak_ptr<platform::ui::View> detailBgView;

private:
    std::shared_ptr<platform::ui::View> box_;
};
