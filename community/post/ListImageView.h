/*
 * Exposes the inherited picture and delete button under the book review composer's names, while
 * storage and construction stay with PhotoThumbnailView.
 */
#pragma once
// The book review composer's picture thumbnail.
#include "community/post/PhotoThumbnailView.h"

class ListImageView : public PhotoThumbnailView {
public:
    explicit ListImageView(const platform::Image& image) : PhotoThumbnailView(image) {}

    std::shared_ptr<platform::ui::ImageView> pictureImageView() const { return imageView_; }
    std::shared_ptr<platform::ui::Button> deleteButton() const { return button_; }
    std::string className() const override { return "ListImageView"; }
};
