// The built-in sticker packs that ship in the resources: every listed pack has its icon and a
// ".bundle" folder of stickers that decode as pictures.
#include <filesystem>

#include <gtest/gtest.h>

#include "diy/stamp/StampPackFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using BuiltInStampPacksTest = testsupport::PlatformTest;

TEST_F(BuiltInStampPacksTest, EveryListedPackHasItsIconAndPictureStickers) {
    const auto path = platform::Bundle::pathForResource("StampItemList", "plist");
    ASSERT_TRUE(path);
    const auto list = platform::PropertyList::readFile(*path);
    ASSERT_TRUE(list && list->is_array());
    ASSERT_EQ(list->size(), 2u);
    for (const auto& pack : *list) {
        ASSERT_TRUE(pack["Topic"].is_string() && pack["IconName"].is_string()) << pack.dump();
        std::string icon = pack["IconName"].get<std::string>();
        if (icon.ends_with(".png")) icon.resize(icon.size() - 4);
        EXPECT_TRUE(platform::Bundle::pathForResource(icon + "@2x", "png")) << icon;
        const auto bundle = platform::Bundle::resourcesDir() / (icon + ".bundle");
        ASSERT_TRUE(fs::is_directory(bundle)) << icon;
        std::size_t files = 0;
        // Counts the files directly in the folder, whatever their type; subfolders add nothing.
        for (const auto& entry : fs::directory_iterator(bundle)) files += entry.is_regular_file() ? 1 : 0;
        EXPECT_GE(files, 4u) << icon;
        // stickerFilesIn leaves out what does not decode, so equal counts mean that no broken
        // picture or stray text file sits in the bundle.
        EXPECT_EQ(stamp::stickerFilesIn(bundle).size(), files) << icon << ": every sticker decodes";
    }
}

}  // namespace
