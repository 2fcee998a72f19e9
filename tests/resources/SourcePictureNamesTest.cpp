// Every picture name the sources hand to the loader has a picture in resources/: names written out
// at the call, and a listed expansion for every call whose name is computed (so that a new screen
// cannot ship blank). The scanner itself is checked on a small fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/resources/PictureCallScanner.h"
#include "tests/resources/PictureTestFixture.h"

namespace {
using resourcestest::PictureCall;

// Calls whose name is computed, by file and argument. Each one's names are checked in
// ComputedPictureNamesTest.cpp; a new computed call must be added there and here.
const std::set<std::pair<std::string, std::string>> kComputedCalls = {
    {"frame/TabBarVC.cpp", "normalImageName(i)"},
    {"community/person/PersonCollectComicCell.cpp", "collectImageName"},
    {"community/person/PersonSelectView.cpp", "at(topNorImageArr, static_cast<long long>(i))"},
    {"community/person/PersonSelectView.cpp", "icon->tag() == index ? at(topSelImageArr, index) : at(topNorImageArr, icon->tag())"},
    {"frame/TabBarVC.cpp", "selectedImageName(i)"},
    {"frame/LaunchImageVC.cpp", "bottomImageName()"},
    {"frame/LaunchImageVC.cpp", "dirureImageName()"},
    {"frame/AppDelegateHelp.cpp", "*name"},
    {"frame/M2HelpView.cpp", "names[i]"},
    {"frame/TarnAdvertiseCell.cpp", "kPlaceholderImage"},
    {"catalogue/ComicDetailHomeVC.cpp", "name"},
    {"account/mine/MineCell.cpp", "model.iconName"},
    {"reader/screen/DevavevReaderVCModes.cpp", "tipBarImageName()"},
    {"reader/screen/DevavevReaderVCModes.cpp", "tipPortraintImageName(isRightHand())"},
    {"reader/screen/DevavevReaderVCModes.cpp", "tipLandscapeImageName()"},
    {"reader/screen/DevavevReaderVCModes.cpp", "*name"},
    {"community/circle/CircleUserLevel.cpp", "name"},
    {"community/circle/VCommunityBookCoverView.cpp", "starImageName(score, i)"},
    {"diy/editor/TarnFilterViewCell.cpp", "item.filterIcon"},
    {"diy/stamp/StampPackCatalog.cpp", "pack.iconPath"},
    {"platform/ui/ViewRenderer.cpp", "TextField::keyboardPictureName(type, screen.width)"},
};

std::filesystem::path sourceRoot() {
    const char* dir = std::getenv("COMIC_SOURCE_DIR");
    return dir ? dir : "";
}

std::vector<PictureCall> treeCalls() {
    static const std::vector<PictureCall> calls = resourcestest::scanTree(sourceRoot());
    return calls;
}

class SourcePictureNamesTest : public resourcestest::PictureTest {};

TEST_F(SourcePictureNamesTest, TheScannerReadsLiteralsConditionalsAndWrappers) {
    const std::string text = R"src(
namespace {
platform::Image tinted(const std::string& picture) {
    return platform::Image::named(picture).withRenderingMode(Mode::AlwaysTemplate);
}
}  // namespace

void Screen::build() {
    back->setImage(platform::Image::named("nav_back"), Normal);
    check->setImage(platform::Image::named(i == current ? "select_hl"
                                                        : "select_nor"));
    sort->setImage(tinted(reversed ? "sort_down" : "sort_up"));
    tab->setImage(platform::Image::named(nameFor(i)));
    cover->setImage(platform::Image::named("cover_" + kind));
}
)src";
    const auto wrappers = resourcestest::findWrappers(text);
    EXPECT_EQ(wrappers, std::set<std::string>{"tinted"});
    const auto calls = resourcestest::scanText(text, "x.cpp", wrappers);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].literals, std::vector<std::string>{"nav_back"});
    EXPECT_EQ(calls[0].line, 9);
    EXPECT_EQ(calls[1].literals, (std::vector<std::string>{"select_hl", "select_nor"}));
    EXPECT_EQ(calls[2].function, "tinted");
    EXPECT_EQ(calls[2].literals, (std::vector<std::string>{"sort_down", "sort_up"}));
    EXPECT_TRUE(calls[3].computed());
    EXPECT_EQ(calls[3].argument, "nameFor(i)");
    EXPECT_TRUE(calls[4].computed()) << "a concatenation is not a name";
}

TEST_F(SourcePictureNamesTest, TheTreeScanFindsTheKnownCalls) {
    ASSERT_FALSE(sourceRoot().empty()) << "COMIC_SOURCE_DIR names the source tree";
    std::set<std::string> names;
    for (const auto& call : treeCalls()) names.insert(call.literals.begin(), call.literals.end());
    // One name from each way of passing it: plain, conditional, a wrapper, and a wrapper with two names.
    for (const char* name : {"nav_back", "comicDetail_select_hl", "comicDetail_changeSource", "bookcity_ad_nor"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(SourcePictureNamesTest, EveryNameWrittenInTheSourcesHasAPicture) {
    for (const auto& call : treeCalls()) {
        for (const auto& name : call.literals) {
            EXPECT_FALSE(platform::Image::named(name).isNull())
                << call.file << ":" << call.line << " names \"" << name << "\", which has no picture in resources/";
        }
    }
}

TEST_F(SourcePictureNamesTest, EveryComputedNameIsAccountedFor) {
    for (const auto& call : treeCalls()) {
        if (!call.computed()) continue;
        EXPECT_TRUE(kComputedCalls.count({call.file, call.argument}))
            << call.file << ":" << call.line << " computes a picture name (" << call.argument
            << "): check its names in ComputedPictureNamesTest.cpp and list the call here";
    }
}

}  // namespace
