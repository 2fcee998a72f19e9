// The pictures fit the places the screens draw them into, template pictures are opaque glyphs on
// transparency (their colour comes from the tint), and stretchable tiles repeat cleanly.
#include <gtest/gtest.h>

#include <string>

#include "tests/resources/PictureTestFixture.h"

namespace {
using platform::Color;
using platform::Image;
using platform::Size;

enum class Kind { Plain, Template, Stretchable };

struct Case {
    const char* name;
    Size size;  // the frame it is drawn in, in points
    bool exact; // false: it only has to fit
    Kind kind;
};

const Case kCases[] = {
    {"nav_back", {34, 44}, false, Kind::Template},  // the back button
    {"comicDetail_collectBt_nor", {70, 29}, true, Kind::Plain},
    {"comicDetail_collectBt_hl", {70, 29}, true, Kind::Plain},
    {"comicDetail_select_hl", {17, 17}, true, Kind::Plain},  // the station picker's check
    {"comicDetail_select_nor", {17, 17}, true, Kind::Plain},
    {"vdetail_brief_down", {11, 8}, true, Kind::Plain},  // the brief's arrow button
    {"vdetail_brief_up", {11, 8}, true, Kind::Plain},
    {"download_has_read", {14, 14}, true, Kind::Plain},  // the tile's read mark
    {"comicDetail_sortList_up", {30, 30}, false, Kind::Template},  // beside a title in the 30-point strip
    {"comicDetail_sortList_down", {30, 30}, false, Kind::Template},
    {"comicDetail_changeSource", {30, 30}, false, Kind::Template},
    {"circle_select_grade", {16, 16}, true, Kind::Template},
    {"circle_half_grade", {16, 16}, true, Kind::Template},
    {"circle_unselect_grade", {16, 16}, true, Kind::Template},
    {"bookcity_ad_sel", {5, 5}, true, Kind::Plain},  // 11 points a page, 6 of them the gap
    {"bookcity_ad_nor", {5, 5}, true, Kind::Plain},
    {"launch_skip_bt", {20, 28}, false, Kind::Plain},  // beside "跳过" in the 56 × 28 skip button
    {"book_list_end_img", {14, 12}, true, Kind::Plain},  // the comic list's finished mark
    {"book_list_hot_img", {16, 12}, true, Kind::Plain},  // the comic list's hot marker
    {"vdetail_cellbg_orange", {17, 35}, false, Kind::Stretchable},
    {"vdetail_cellbg_white", {17, 35}, false, Kind::Stretchable},
    {"vdetail_cellbg_gray", {17, 35}, false, Kind::Stretchable},
    {"vdetail_cellbg_red", {17, 35}, false, Kind::Stretchable},
    {"shelf_checked", {22, 22}, true, Kind::Plain},  // the check mark of a download row and a shelf cover
    {"shelf_unchecked", {22, 22}, true, Kind::Plain},
    {"download_goto_read", {22, 22}, true, Kind::Plain},  // a finished comic's state button
    {"shelf_operation_other", {80, 44}, true, Kind::Plain},  // the edit bar's buttons
    {"shelf_operation_start", {80, 44}, true, Kind::Plain},
};

bool hasAlpha(const Image& image, bool opaque) {
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const double a = image.colorAt(x, y).alpha;
            if (opaque ? a > 0.99 : a == 0) return true;
        }
    return false;
}

class PictureLookTest : public resourcestest::PictureTest {};

TEST_F(PictureLookTest, PicturesFitTheirPlaces) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Image image = Image::named(c.name);
        ASSERT_FALSE(image.isNull());
        if (c.kind == Kind::Stretchable) {
            // 8-point caps either side and a middle to stretch; as high as the tile.
            EXPECT_GE(image.size().width, c.size.width);
            EXPECT_EQ(image.size().height, c.size.height);
        } else if (c.exact) {
            EXPECT_EQ(image.size(), c.size);
        } else {
            EXPECT_LE(image.size().width, c.size.width);
            EXPECT_LE(image.size().height, c.size.height);
        }
    }
}

TEST_F(PictureLookTest, TemplatesAreOpaqueGlyphsOnTransparency) {
    for (const Case& c : kCases) {
        if (c.kind != Kind::Template) continue;
        const Image image = Image::named(c.name);
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_TRUE(hasAlpha(image, true)) << c.name << " has no opaque pixel: its tint would be faint";
        EXPECT_TRUE(hasAlpha(image, false)) << c.name << " has no transparent pixel: its tint would fill a box";
    }
}

TEST_F(PictureLookTest, StretchableTilesHaveAPlainMiddle) {
    for (const Case& c : kCases) {
        if (c.kind != Kind::Stretchable) continue;
        const Image image = Image::named(c.name);
        ASSERT_FALSE(image.isNull()) << c.name;
        const int from = static_cast<int>(8 * image.scale());
        const int to = image.pixelWidth() - from;
        ASSERT_LT(from, to) << c.name;
        for (int y = 0; y < image.pixelHeight(); ++y) {
            const Color first = image.colorAt(from, y);
            for (int x = from + 1; x < to; ++x)
                ASSERT_EQ(image.colorAt(x, y), first) << c.name << " changes across its middle at " << x << "," << y;
        }
    }
}

}  // namespace

namespace {

class PageDotTest : public resourcestest::PictureTest {};

// The banner's page dots over its title strip, rgb(161, 199, 24): the current page stands out from
// the strip and from the other pages' dots.
TEST_F(PageDotTest, TheBannersCurrentPageDotStandsOutOnItsStrip) {
    const platform::Color strip = platform::Color::rgb(161, 199, 24);
    const auto over = [&](const char* name) {
        const Image dot = Image::named(name);
        EXPECT_FALSE(dot.isNull()) << name;
        const platform::Color c = dot.colorAt(dot.pixelWidth() / 2, dot.pixelHeight() / 2);
        return platform::Color{c.red * c.alpha + strip.red * (1 - c.alpha), c.green * c.alpha + strip.green * (1 - c.alpha),
                               c.blue * c.alpha + strip.blue * (1 - c.alpha), 1};
    };
    const auto distance = [](const platform::Color& a, const platform::Color& b) {
        return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
    };
    const platform::Color current = over("bookcity_ad_sel");
    const platform::Color other = over("bookcity_ad_nor");
    EXPECT_GT(distance(current, strip), 0.6);
    EXPECT_GT(distance(current, other), 0.6);
    EXPECT_GT(distance(other, strip), 0.15);
}

}  // namespace
