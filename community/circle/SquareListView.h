#pragma once
// The picture grid of a post in the hot style: one picture at its own aspect ratio across most of
// the screen, two or four in two columns, any other count in three, at most nine squares. The
// entries are the post's picture dictionaries ("width", "height", "smallpicture", "bigpicture").
// Main thread only.
#include <cstddef>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

class SquareListView : public platform::ui::View {
public:
    static constexpr std::size_t kMaxPictures = 9;
    static constexpr double kGap = 5;
    // The height ÷ width a picture of unknown size is shown at (width ÷ height 1.5).
    static constexpr double kFallbackRatio = 1.5;

    using platform::ui::View::View;

    // Removes the previous pictures and lays out the entries' pictures, loading each with the
    // placeholder "place_hold_img_h".
    void setImageUrls(const platform::Value& imageUrls);
    // The size the grid of these entries takes; an empty or missing list takes none.
    static platform::ui::Size squareListSizeWithImageUrls(const platform::Value& imageUrls);
    // The side of one picture for a grid of `count` entries on the current screen.
    static double sideForCount(std::size_t count);
    // The height of one picture shown `width` wide, from the entry's own size.
    static double singlePictureHeight(const platform::Value& entry, double width);

    std::string className() const override { return "SquareListView"; }
};
