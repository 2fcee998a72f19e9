// The picture names the screens compute: the tabs, the launch screen's strip and built-in picture,
// the placeholder behind the guide and the guide's pages on every screen family, the grade stars,
// the banner placeholder, the mine tab's row icons, the reader's tips, the filter strip's thumbnails, the sticker packs' icons and the keyboards. Each has a picture that fits the place it is
// drawn into.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "account/mine/V3MineVC.h"
#include "catalogue/ComicDetailHomeVC.h"
#include "community/circle/CircleUserLevel.h"
#include "community/circle/VCommunityBookCoverView.h"
#include "diy/stamp/StampPackCatalog.h"
#include "frame/AppDelegate.h"
#include "frame/LaunchImageVC.h"
#include "frame/M2HelpView.h"
#include "frame/TabBarVC.h"
#include "frame/TarnAdvertiseCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/TextField.h"
#include "reader/screen/DevavevReaderVC.h"
#include "tests/resources/PictureTestFixture.h"

namespace {
using platform::Image;

struct ScreenCase {
    const char* what;
    double width, height, scale;
    const char* model;
};

// Every screen the launch screen and the guide know, at the scale such a device has.
const ScreenCase kScreens[] = {
    {"3.5-inch phone", 320, 480, 2, "iPhone"}, {"4-inch phone", 320, 568, 2, "iPhone"},
    {"4.7-inch phone", 375, 667, 2, "iPhone"}, {"5.5-inch phone", 414, 736, 3, "iPhone"},
    {"tablet", 768, 1024, 2, "iPad"},
};

bool sameAspect(platform::Size a, double width, double height) {
    return std::abs(a.width / a.height - width / height) < 0.01 * (width / height);
}

class ComputedPictureNamesTest : public resourcestest::PictureTest {};

TEST_F(ComputedPictureNamesTest, TheLaunchScreenHasItsStripAndPictureAtTheScreensSize) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(s.what);
        useScreen(s.width, s.height, s.scale, s.model);
        const double strip = LaunchImageVC::bottomHeightForScreen();
        const Image bottom = Image::named(LaunchImageVC::bottomImageName());
        const Image picture = Image::named(LaunchImageVC::dirureImageName());
        ASSERT_FALSE(bottom.isNull()) << LaunchImageVC::bottomImageName();
        ASSERT_FALSE(picture.isNull()) << LaunchImageVC::dirureImageName();
        EXPECT_EQ(bottom.size(), (platform::Size{s.width, strip}));
        EXPECT_EQ(picture.size(), (platform::Size{s.width, s.height - strip}));
        EXPECT_EQ(bottom.scale(), s.scale);
        EXPECT_EQ(picture.scale(), s.scale);
    }
}

TEST_F(ComputedPictureNamesTest, TheGuideHasItsPlaceholderAndFourPagesOnEveryScreen) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(s.what);
        useScreen(s.width, s.height, s.scale, s.model);
        const auto placeholderName = AppDelegate::placeHolderImageName();
        ASSERT_TRUE(placeholderName);
        const Image placeholder = Image::named(*placeholderName);
        ASSERT_FALSE(placeholder.isNull()) << *placeholderName;
        EXPECT_TRUE(sameAspect(placeholder.size(), s.width, s.height)) << *placeholderName;
        EXPECT_GE(placeholder.pixelWidth(), s.width * s.scale) << *placeholderName << " is sharp on the screen";

        const auto pages = M2HelpView::imageNamesForDevice();
        EXPECT_EQ(pages.size(), 4u);
        for (const auto& page : pages) {
            // The guide reads its pages as "<name>@2x.jpg" itself, not through the loader.
            const auto path = platform::Bundle::pathForResource(page + "@2x", "jpg");
            ASSERT_TRUE(path) << page;
            const auto decoded = platform::ImageCodec::decodeFile(*path, {});
            ASSERT_TRUE(decoded.ok()) << page << ": " << decoded.error;
            EXPECT_TRUE(sameAspect(decoded.image.size(), s.width, s.height)) << page;
            EXPECT_GE(decoded.image.pixelWidth(), s.width * 2) << page;
        }
    }
}

TEST_F(ComputedPictureNamesTest, EveryTabHasANormalAndASelectedIcon) {
    for (int i = 0; i < 4; ++i) {
        for (const auto& name : {TabBarVC::normalImageName(i), TabBarVC::selectedImageName(i)}) {
            const Image icon = Image::named(name);
            ASSERT_FALSE(icon.isNull()) << name;
            // The tab button draws its icon in a 30 × 28 box.
            EXPECT_EQ(icon.size(), (platform::Size{30, 28})) << name;
        }
    }
}

TEST_F(ComputedPictureNamesTest, EveryStarOfTheGradeHasAPicture) {
    std::set<std::string> names;
    for (double score : {0.0, 3.5, 5.0}) {
        const auto stars = ComicDetailHomeVC::starImageNames(score);
        names.insert(stars.begin(), stars.end());
    }
    EXPECT_EQ(names.size(), 3u) << "full, half and empty";
    for (const auto& name : names) {
        const Image star = Image::named(name);
        ASSERT_FALSE(star.isNull()) << name;
        // Five 16-point image views in the star view.
        EXPECT_EQ(star.size(), (platform::Size{16, 16})) << name;
    }
}

TEST_F(ComputedPictureNamesTest, EveryMineRowHasItsIcon) {
    for (const auto& section : V3MineVC::rows()) {
        for (const auto& row : section) EXPECT_FALSE(Image::named(row.iconName).isNull()) << row.iconName;
    }
}

TEST_F(ComputedPictureNamesTest, TheReadersTipsFitEveryScreenAndTheBulletCommentTipOnlyTheScreensItKnows) {
    struct TipScreen {
        ScreenCase screen;
        std::string family;           // the suffix of the strip, page and landscape tips
        std::string danmu;            // the bullet-comment tip, empty for none
        // The 3.5-inch phone shares the 16:9 phones' tips: drawn in thirds of the screen, they still
        // mark its thirds when stretched to it.
        bool ownShape = true;
    };
    const TipScreen screens[] = {
        {kScreens[0], "_nor", "danmu_tip_iphone4", false}, {kScreens[1], "_long", "danmu_tip_iphone5"},
        {kScreens[2], "_nor", "danmu_tip_iphone6"}, {kScreens[3], "_nor", "danmu_tip_iphone6p"},
        {kScreens[4], "_pad", "danmu_tip_ipad"},    {{"other phone", 360, 640, 3, "iPhone"}, "_nor", ""},
    };
    for (const TipScreen& t : screens) {
        const ScreenCase& s = t.screen;
        SCOPED_TRACE(s.what);
        useScreen(s.width, s.height, s.scale, s.model);
        const std::vector<std::string> upright = {DevavevReaderVC::tipBarImageName(),
                                                  DevavevReaderVC::tipPortraintImageName(true),
                                                  DevavevReaderVC::tipPortraintImageName(false)};
        EXPECT_EQ(upright, (std::vector<std::string>{"tip_bar" + t.family, "tip_portraint_right" + t.family,
                                                     "tip_portraint_left" + t.family}));
        for (const auto& name : upright) {
            const Image tip = Image::named(name);
            ASSERT_FALSE(tip.isNull()) << name;
            if (t.ownShape) {
                EXPECT_TRUE(sameAspect(tip.size(), s.width, s.height)) << name;
            }
        }
        // The landscape tip is drawn as the reader sees it: as wide as the screen is high.
        EXPECT_EQ(DevavevReaderVC::tipLandscapeImageName(), "tip_landscape" + t.family);
        const Image landscape = Image::named(DevavevReaderVC::tipLandscapeImageName());
        ASSERT_FALSE(landscape.isNull());
        if (t.ownShape) {
            EXPECT_TRUE(sameAspect(landscape.size(), s.height, s.width));
        }

        const auto danmu = DevavevReaderVC::danmuTipImageName();
        EXPECT_EQ(danmu.value_or(""), t.danmu);
        if (!danmu) continue;
        const Image tip = Image::named(*danmu);
        ASSERT_FALSE(tip.isNull()) << *danmu;
        EXPECT_EQ(tip.size(), (platform::Size{s.width, s.height})) << *danmu << " points to the button's place";
    }
}

TEST_F(ComputedPictureNamesTest, EveryFilterOfTheListHasItsThumbnail) {
    auto path = platform::Bundle::pathForResource("FilterItemList", "plist");
    ASSERT_TRUE(path);
    auto list = platform::PropertyList::readFile(*path);
    ASSERT_TRUE(list && list->is_array() && !list->empty());
    for (const auto& entry : *list) {
        const std::string icon = entry.value("filterIcon", "");
        EXPECT_FALSE(Image::named(icon).isNull()) << "\"" << icon << "\" has no picture";
    }
}

TEST_F(ComputedPictureNamesTest, EveryBuiltInStickerPackHasItsIcon) {
    const auto packs = stamp::builtInStampPacks();
    ASSERT_FALSE(packs.empty());
    for (const auto& pack : packs) EXPECT_FALSE(stamp::iconOfPack(*pack).isNull()) << "\"" << pack->iconPath << "\" has no picture";
}

// Every keyboard type has its picture on every screen, as wide as the screen it is drawn for and
// 216 points high.
TEST_F(ComputedPictureNamesTest, EveryKeyboardHasItsPictureOnEveryScreen) {
    using Type = platform::ui::TextField::KeyboardType;
    for (const ScreenCase& screen : kScreens)
        for (Type type : {Type::Default, Type::NumberPad, Type::EmailAddress, Type::URL, Type::PhonePad}) {
            const std::string name = platform::ui::TextField::keyboardPictureName(type, screen.width);
            const Image picture = Image::named(name);
            ASSERT_FALSE(picture.isNull()) << name;
            EXPECT_EQ(picture.size().height, 216) << name;
            EXPECT_EQ(std::to_string(static_cast<int>(picture.size().width)), name.substr(name.rfind('_') + 1)) << name;
        }
}

TEST_F(ComputedPictureNamesTest, TheBannerPlaceholderExists) {
    EXPECT_FALSE(Image::named(TarnAdvertiseCell::kPlaceholderImage).isNull());
}

TEST_F(ComputedPictureNamesTest, EveryCircleLevelAndCommunityStarHasAPicture) {
    for (long long level = 0; level <= 10; ++level) {
        const Image badge = circleUserLevelImage(level);
        ASSERT_FALSE(badge.isNull()) << circleUserLevelImageName(level);
        EXPECT_EQ(badge.size(), (platform::Size{18, 16})) << circleUserLevelImageName(level);
    }
    EXPECT_TRUE(circleUserLevelImage(-1).isNull()) << "a negative level shows no badge";
    for (double score : {0.0, 3.5, 5.0})
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(Image::named(VCommunityBookCoverView::starImageName(score, i)).isNull());
}

}  // namespace
