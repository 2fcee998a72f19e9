/*
 * Checks the lookup of resources by name and type across two places: an overlay in the home folder
 * and the shipped resource folder. The fixture fills both so that the same name can be a file in
 * one and a folder in the other, and the two tests read that layout from opposite sides, one
 * asking for files and one for folders. The resource folder is set through static calls, so the
 * fixture puts the previous one back after each test.
 */
#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using platform::Bundle;

class BundleTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Remembered before the switch to the temporary folder; otherwise later tests would be
        // left pointing at a folder that goes away with this fixture.
        previous_ = Bundle::resourcesDir();
        Bundle::setResourcesDir(shipped_.path());
        write(shipped_.path() / "Shipped.plist");
        write(shipped_.path() / "Both.plist");
        write(shipped_.path() / "README");
        write(platform::HomeFolder::resourceOverlay() / "Both.plist");
        write(platform::HomeFolder::resourceOverlay() / "OverlayOnly.plist");
        // This name is a folder in the overlay and a file among the shipped resources. A file
        // lookup must therefore pass over the overlay, while a folder lookup must stop there.
        fs::create_directories(platform::HomeFolder::resourceOverlay() / "Folder.plist");
        write(shipped_.path() / "Folder.plist");
        fs::create_directories(shipped_.path() / "OnlyAFolder.plist");
    }
    void TearDown() override {
        Bundle::setResourcesDir(previous_);
        PlatformTest::TearDown();
    }
    // Creates missing parent folders first, because opening a stream for writing does not. The
    // content is irrelevant, as the tests compare which file was found and not what it holds.
    static void write(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    fs::path overlay(const std::string& file) const { return platform::HomeFolder::resourceOverlay() / file; }
    fs::path shipped(const std::string& file) const { return shipped_.path() / file; }

private:
    testsupport::TempDir shipped_;
    fs::path previous_;
};

TEST_F(BundleTest, ResourcesAreFoundInTheOverlayFirstThenAmongTheShippedOnes) {
    struct Case {
        std::string name;
        std::string type;
        // No value means the lookup must find nothing.
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"Both", "plist", overlay("Both.plist")},
        {"OverlayOnly", "plist", overlay("OverlayOnly.plist")},
        {"Shipped", "plist", shipped("Shipped.plist")},
        {"README", "", shipped("README")},
        {"Folder", "plist", shipped("Folder.plist")},  // a folder in the overlay is not a resource
        {"OnlyAFolder", "plist", std::nullopt},
        {"Missing", "plist", std::nullopt},
        {"Shipped", "json", std::nullopt},
        {"", "plist", std::nullopt},
        {"../Resources/Both", "plist", std::nullopt},  // names never leave the resource folders
        {"sub/Shipped", "plist", std::nullopt},
    };
    for (const auto& c : cases) {
        auto found = Bundle::pathForResource(c.name, c.type);
        EXPECT_EQ(found.has_value(), c.expected.has_value()) << c.name << "." << c.type;
        // A mismatch has already been reported above, so this guard just keeps an empty optional
        // from being dereferenced. The comparison is by file identity, so a differently spelled
        // path to the same file passes.
        if (found && c.expected) {
            EXPECT_TRUE(fs::equivalent(*found, *c.expected)) << c.name << " -> " << *found;
        }
    }
}

TEST_F(BundleTest, ResourceFoldersAreFoundLikeFilesButOnlyAsFolders) {
    // Present in both places, so the result shows which one wins.
    fs::create_directories(shipped("packs.bundle"));
    fs::create_directories(overlay("packs.bundle"));
    fs::create_directories(shipped("shipped.bundle"));
    const std::vector<std::pair<std::pair<std::string, std::string>, std::optional<fs::path>>> cases = {
        {{"packs", "bundle"}, overlay("packs.bundle")},
        {{"shipped", "bundle"}, shipped("shipped.bundle")},
        {{"Folder", "plist"}, overlay("Folder.plist")},
        {{"OnlyAFolder", "plist"}, shipped("OnlyAFolder.plist")},
        {{"Shipped", "plist"}, std::nullopt},  // a file is not a folder
        {{"missing", "bundle"}, std::nullopt},
        {{"..", "bundle"}, std::nullopt},
        {{"../Resources/packs", "bundle"}, std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        auto found = Bundle::pathForFolderResource(name.first, name.second);
        EXPECT_EQ(found.has_value(), expected.has_value()) << name.first;
        if (found && expected) EXPECT_TRUE(fs::equivalent(*found, *expected)) << name.first << " -> " << *found;
    }
}
