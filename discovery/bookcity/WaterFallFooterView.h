#pragma once
// The waterfall's footer: empty room under the longest column.
#include <string>

#include "platform/ui/CollectionViewCell.h"

class WaterFallFooterView : public platform::ui::CollectionReusableView {
public:
    static constexpr const char* kIdentifier = "WaterFallSectionFooter";
    std::string className() const override { return "WaterFallFooterView"; }
};
