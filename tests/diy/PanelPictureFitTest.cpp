// Where the panels show the picture.
#include <gtest/gtest.h>

#include "diy/editor/PanelPictureFit.h"

namespace {

TEST(PanelPictureFitTest, WidePicturesFillTheWidthAndTallOnesTheHeight) {
    struct Case {
        platform::Size picture;
        platform::Rect want;
    };
    const Case cases[] = {
        {{1000, 500}, {0, 192.75, 375, 187.5}},
        {{500, 1000}, {44.25, 0, 286.5, 573}},
        {{300, 300}, {0, 99, 375, 375}},
        // A thin strip keeps its shape, however thin.
        {{4000, 10}, {0, 286.03125, 375, 0.9375}},
        // No side of 0 is divided by.
        {{0, 100}, {}},
        {{100, 0}, {}},
    };
    for (const Case& c : cases) {
        const platform::Rect got = panelPictureFrame(c.picture, {375, 667});
        EXPECT_DOUBLE_EQ(got.x(), c.want.x()) << c.picture.width << " x " << c.picture.height;
        EXPECT_DOUBLE_EQ(got.y(), c.want.y()) << c.picture.width << " x " << c.picture.height;
        EXPECT_DOUBLE_EQ(got.width(), c.want.width()) << c.picture.width << " x " << c.picture.height;
        EXPECT_DOUBLE_EQ(got.height(), c.want.height()) << c.picture.width << " x " << c.picture.height;
    }
}

}  // namespace
