/*
 * Gives the topic composer's names to the picture and button inherited from PhotoThumbnailView; it
 * adds no state, and callers share ownership of both views.
 */
#pragma once
// The topic composer's photo thumbnail.
#include "community/post/PhotoThumbnailView.h"

class CustomImageView : public PhotoThumbnailView {
public:
    explicit CustomImageView(const platform::Image& image) : PhotoThumbnailView(image) {}

    std::shared_ptr<platform::ui::ImageView> photoImageView() const { return imageView_; }
    std::shared_ptr<platform::ui::Button> deleButton() const { return button_; }
    std::string className() const override { return "CustomImageView"; }
};
