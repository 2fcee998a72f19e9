#pragma once
// The banner carousel's cell: one picture filling the cell. Giving it a native ad reports the ad's
// exposure.
#include <memory>
#include <string>

#include "core/net/AdvertiseItem.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

class TarnAdvertiseCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "TarnAdvertiseCell";
    static constexpr const char* kPlaceholderImage = "circle_ad_placeholder";

    TarnAdvertiseCell();
    // Registers the interface description "TarnAdvertiseCell" (once).
    static void registerNib();

    std::shared_ptr<platform::ui::ImageView> adImage() const { return adImage_.lock(); }
    void setAdvertise(const std::shared_ptr<AdvertiseItem>& item);
    const std::shared_ptr<AdvertiseItem>& advertise() const { return item_; }
    // The picture address being shown.
    const std::string& imageURL() const { return imageURL_; }
    void layoutSubviews() override;
    std::string className() const override { return "TarnAdvertiseCell"; }

private:
    std::weak_ptr<platform::ui::ImageView> adImage_;
    std::shared_ptr<AdvertiseItem> item_;
    std::string imageURL_;
};
