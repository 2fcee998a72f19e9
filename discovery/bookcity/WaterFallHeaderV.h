#pragma once
// The waterfall's header: the place the banner carousel is moved into. It takes touches.
#include <string>

#include "platform/ui/CollectionViewCell.h"

class WaterFallHeaderV : public platform::ui::CollectionReusableView {
public:
    static constexpr const char* kIdentifier = "WaterFallSectionHeader";
    WaterFallHeaderV() { setUserInteractionEnabled(true); }
    std::string className() const override { return "WaterFallHeaderV"; }
};
