#pragma once
// The board's section header: the banner carousel of the board's ad group. The header gets its tap
// recogniser once, when it is made; a tap follows `advertise` through `tapBlock`.
#include <functional>
#include <memory>
#include <string>

#include "core/net/AdvertiseItem.h"
#include "platform/ui/CollectionViewCell.h"

class TarnAdvertiseCollectionView;

class WallPaperReusableView : public platform::ui::CollectionReusableView {
public:
    static constexpr const char* kIdentifier = "WallPaperReusableView";

    WallPaperReusableView();
    ~WallPaperReusableView() override;

    std::shared_ptr<TarnAdvertiseCollectionView> headerView;
    std::shared_ptr<AdvertiseItem> advertise;
    std::function<void(WallPaperReusableView&)> tapBlock;

    // The tap recognisers on the header (one).
    std::size_t tapRecognizerCount() const;

    void layoutSubviews() override;
    std::string className() const override { return "WallPaperReusableView"; }
};
