#pragma once
// The looks the composers share: the ink of their texts, the grey frame of their fields, the text
// view with its placeholder, and the copy of a camera picture kept in the photo album.
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace platform::ui {
class TextView;
class View;
}  // namespace platform::ui

namespace composer {

inline platform::Color ink() { return platform::Color::rgb(53, 53, 53); }
inline platform::Color frameColour() { return platform::Color::rgb(219, 217, 220); }

// A 1-point frame of the frame colour with corners of 5.
void frameLikeAField(platform::ui::View& view);
// The text view of a composer: 16-point ink on white, framed, with the placeholder
// "请输入话题内容，500字以内哦~喵~" in RGB(206, 206, 206).
void styleTextView(platform::ui::TextView& text);
// Saves a JPEG copy of the picture into the photo album (a failure leaves the post as it is).
void keepInPhotoAlbum(const platform::Image& picture);

}  // namespace composer
