#pragma once
// A comic of a special's page: its cover (corners rounded by 10 on an iPad, 5 elsewhere) and its
// title in the 25 points below.
#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class SpecialComicCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "SpecialComicCell";
    static constexpr double kTitleHeight = 25;

    SpecialComicCell();
    static void registerNib();

    std::shared_ptr<platform::ui::ImageView> comicImageView;
    std::shared_ptr<platform::ui::Label> comicNameLabel;

    // The cover from the address (the placeholder until it arrives) and the title.
    void refreshComicCellWithUrlStr(const std::string& urlStr, const std::string& comicName);
    void layoutSubviews() override;
    std::string className() const override { return "SpecialComicCell"; }
};
