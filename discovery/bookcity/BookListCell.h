#pragma once
// A cover of the book-lists grid: the list's cover over its title, corners rounded by 5.
#include <memory>
#include <string>

#include "core/net/BookListModel.h"
#include "platform/graphics/Image.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class BookListCell : public platform::ui::CollectionViewCell {
public:
    static constexpr double kTitleHeight = 30;

    BookListCell();

    std::shared_ptr<platform::ui::ImageView> coverImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    platform::Image coverPHImage;

    void refreshBookListCellWithModel(const std::shared_ptr<BookListModel>& model, platform::ui::IndexPath indexPath);
    void layoutSubviews() override;
    std::string className() const override { return "BookListCell"; }
};
