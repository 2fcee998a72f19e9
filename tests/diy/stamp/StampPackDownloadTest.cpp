// Sticker packs downloaded from the stand-in server, good and hostile ones.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "diy/stamp/StampPackDownload.h"
#include "diy/stamp/StampPackStartUp.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/FileDownload.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/SerialQueue.h"
#include "tests/platform/foundation/ZipFixture.h"
#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/PngWriter.h"
#include "tools/apiserver/StickerPackFiles.h"

namespace fs = std::filesystem;
using apiserver::ServerReply;
using stamp::StampPackDownload;
using testsupport::ZipFixtureEntry;

namespace {

// A flat 16 × 16 PNG; another red value gives another picture, so stickers in one archive can
// differ.
std::string sticker(std::uint8_t red) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {red, 40, 200});
    return apiserver::encodePngRgb(16, 16, rgb);
}

ServerReply binary(std::string bytes, int status = 200) {
    ServerReply reply = ServerReply::text(std::move(bytes), status);
    reply.contentType = "application/octet-stream";
    return reply;
}

// Serves one pack, "abc", from the scripted server. A test first sets the archive reply, usually
// with serveArchive, then calls download and looks at the folder, the records and the notification
// count.
class StampPackDownloadTest : public toolstest::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The tests call fs::is_empty on this folder, which throws when the folder does not exist.
        fs::create_directories(stamp::stampsRoot());
        // The pack's folder takes its name from the icon: "abc.png" gives "abc", although the
        // archive alone would give "abc_pack".
        item.icon = server.baseUrl() + "stamps/abc.png";
        item.downloadUrl = server.baseUrl() + "stamps/abc_pack.zip";
        item.mainTitle = "小动物";
        server.script().setReply("/stamps/abc.png", binary(sticker(10)));
        notified = platform::NotificationCenter::defaultCenter().addObserver(
            StampPackDownload::kFinishedNotification, [this](const platform::Notification&) { ++notifications; });
    }
    void TearDown() override {
        // The observer captures this fixture, so its token is dropped before the rest is torn
        // down.
        notified.reset();
        ServerFixture::TearDown();
    }

    // Writes the archive to disk, reads it back and scripts it as the pack's reply. A later call
    // replaces the reply, so one test can serve several archives in turn. "made.zip" stays in the
    // home folder, where strayFiles passes over it.
    void serveArchive(const std::vector<ZipFixtureEntry>& entries) {
        const fs::path made = home() / "made.zip";
        fs::remove(made);
        ASSERT_TRUE(testsupport::writeZip(made, entries));
        std::string bytes;
        ASSERT_TRUE(platform::readFile(made, bytes));
        server.script().setReply("/stamps/abc_pack.zip", binary(bytes));
    }

    // An empty error together with done means success; progress keeps the reported fractions in
    // the order they came.
    struct Outcome {
        bool done = false;
        std::string error;
        std::vector<double> progress;
    };
    // Starts the pack's download and runs the loop until its completion is called, so callers can
    // look at the disk at once. It expects the start to be accepted, which also shows that an
    // earlier download of the same pack has let go of it.
    Outcome download() {
        // Shared with both callbacks, since they may still be called after this function has given
        // up waiting and returned.
        auto outcome = std::make_shared<Outcome>();
        auto running = StampPackDownload::start(
            item,
            [outcome](const std::string& error) {
                outcome->error = error;
                outcome->done = true;
            },
            client.get());
        EXPECT_TRUE(running);
        if (!running) return {};
        running->setProgressHandler([outcome](double fraction) { outcome->progress.push_back(fraction); });
        EXPECT_TRUE(runUntil([&] { return outcome->done; }, 30));
        return *outcome;
    }

    // Every path under the home folder outside Library/stamps that the download could have written.
    std::vector<std::string> strayFiles() const {
        // Paths are taken relative to the home folder, so the result reads the same wherever that
        // folder lies. Directories are not reported, just the files in them.
        std::vector<std::string> stray;
        for (const auto& entry : fs::recursive_directory_iterator(home())) {
            const auto relative = fs::relative(entry.path(), home()).string();
            if (relative == "made.zip" || relative.starts_with("Library/stamps") || entry.is_directory()) continue;
            if (relative.starts_with("Library/stampsdownloadstatus")) continue;
            stray.push_back(relative);
        }
        return stray;
    }

    TarnStampDownloadItem item;
    std::unique_ptr<platform::NotificationCenter::Token> notified;
    int notifications = 0;
};

TEST_F(StampPackDownloadTest, AGoodPackIsUnpackedRecordedAndAnnounced) {
    // One sticker at the top, one in a subfolder and a text file. The text file must neither fail
    // the pack nor appear among its stickers.
    serveArchive({{"cat.png", sticker(200)}, {"more/dog.png", sticker(100)}, {"readme.txt", "not a picture"}});
    Outcome outcome = download();
    EXPECT_EQ(outcome.error, "");
    const fs::path pack = stamp::stampsRoot() / "abc";
    EXPECT_TRUE(fs::is_regular_file(pack / "Icon" / "abc.png"));
    EXPECT_TRUE(fs::is_regular_file(pack / "abc_pack.zip"));
    EXPECT_EQ(stamp::stickerFilesOfPack(pack / "Icon" / "abc.png"),
              (std::vector<fs::path>{pack / "Package" / "cat.png", pack / "Package" / "more" / "dog.png"}));
    EXPECT_EQ(stamp::downloadedPackIcons(), std::vector<fs::path>{pack / "Icon" / "abc.png"});
    EXPECT_EQ(notifications, 1);
    auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    EXPECT_TRUE(records.isDownloadedByIconUrl(item.icon));
    // The record is looked up by the icon's place on disk here, not by its address, and gives back
    // the title set in SetUp.
    EXPECT_EQ(records.topicWithIconPath((pack / "Icon" / "abc.png").string()), "小动物");
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_EQ(outcome.progress.back(), 1.0);
    for (double fraction : outcome.progress) EXPECT_TRUE(fraction >= 0 && fraction <= 1) << fraction;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pack)) names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order. After sorting, the capitals of "Icon" and
    // "Package" come before the small "a" of the archive's name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Icon", "Package", "abc_pack.zip"})) << "no staging folder stays";
}

// A flat PNG of side × side pixels: a small file of many decoded pixels.
std::string largeFlatSticker(int side) {
    // Each size is encoded once and kept for later calls, because a side of 2000 needs 12,000,000
    // bytes of raw pixels. An empty string in the map means that size has not been made yet.
    static std::map<int, std::string> made;
    auto& bytes = made[side];
    if (bytes.empty()) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side) * side * 3, 90);
        bytes = apiserver::encodePngRgb(side, side, rgb);
    }
    return bytes;
}

TEST_F(StampPackDownloadTest, APackOfManyLargeStickersIsRefusedAndOneWithinTheBudgetIsKept) {
    // 40 stickers of 2000 × 2000 (160 million pixels in files of a few kilobytes): over the budget.
    std::vector<ZipFixtureEntry> large;
    for (int i = 0; i < 40; ++i) large.push_back({"big" + std::to_string(i) + ".png", largeFlatSticker(2000)});
    // Keeps the test honest: the files must stay small, so that the refusal comes from the decoded
    // pixels and not from the archive's size.
    ASSERT_LT(large[0].data.size(), 100'000u);
    serveArchive(large);
    Outcome outcome = download();
    EXPECT_NE(outcome.error, "");
    EXPECT_FALSE(fs::exists(stamp::stampsRoot() / "abc"));
    EXPECT_FALSE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item.icon));
    EXPECT_EQ(notifications, 0);

    // Seven of them (28 million pixels) are within it.
    large.erase(large.begin() + 7, large.end());
    // The same pack is tried again after its refusal, so the failed try must not have left
    // anything that blocks the next one.
    serveArchive(large);
    outcome = download();
    EXPECT_EQ(outcome.error, "");
    const auto check = stamp::checkStickersIn(stamp::stampsRoot() / "abc" / "Package");
    EXPECT_EQ(check.files.size(), 7u);
    // Compared with the constant, not a fixed figure, so the test still holds if the budget moves,
    // as long as it lies between these two archives.
    EXPECT_LE(check.pixels, stamp::kPackPixelBudget);
    EXPECT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item.icon));
}

// Each bad archive fails the pack: no pack folder, no record, no notification, nothing elsewhere.
TEST_F(StampPackDownloadTest, BadArchivesLeaveNothingBehind) {
    std::vector<ZipFixtureEntry> many;
    for (int i = 0; i < 10000; ++i) many.push_back({"s" + std::to_string(i) + ".png", "x"});
    // Put beside the bad entry in the path and checksum cases, so that those archives cannot be
    // refused merely for having no usable sticker.
    const std::string good = sticker(1);
    // The third value of an entry is its Unix mode: 0120777 marks a symbolic link, whose data is
    // the link's target, and 0100644 a plain file. The fourth replaces the checksum with a wrong
    // one.
    const std::vector<std::pair<std::string, std::vector<ZipFixtureEntry>>> cases{
        {"parent", {{"ok.png", good}, {"../x.png", good}}},
        {"absolute", {{"ok.png", good}, {"/abs.png", good}}},
        {"backslash", {{"ok.png", good}, {"a\\b.png", good}}},
        {"link only", {{"link.png", "/etc/passwd", 0120777}}},
        {"ten thousand entries", many},
        {"bad checksum", {{"ok.png", good}, {"bad.png", good, 0100644, 0xdeadbeefu}}},
        {"no pictures", {{"a.png", "not a picture"}, {"b.txt", "text"}}},
    };
    // All cases share one home folder and one pack, so anything a case leaves behind would also
    // show up in the next.
    for (const auto& [what, entries] : cases) {
        serveArchive(entries);
        Outcome outcome = download();
        EXPECT_NE(outcome.error, "") << what;
        EXPECT_FALSE(fs::exists(stamp::stampsRoot() / "abc")) << what;
        // Stricter than the check on "abc" alone: a staging folder or a partial archive under
        // another name fails here too.
        EXPECT_TRUE(fs::is_empty(stamp::stampsRoot())) << what;
        EXPECT_EQ(strayFiles(), std::vector<std::string>{}) << what;
        EXPECT_FALSE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item.icon)) << what;
    }
    EXPECT_EQ(notifications, 0);
}

TEST_F(StampPackDownloadTest, ABombAndATruncatedArchiveLeaveNothingBehind) {
    const fs::path bomb = home() / "bomb.zip";
    ASSERT_TRUE(testsupport::writeZeroBomb(bomb, 64, 16u * 1024 * 1024));
    std::string bytes;
    ASSERT_TRUE(platform::readFile(bomb, bytes));
    // strayFiles passes over "made.zip" but not this file, so leaving it would fail the check at
    // the end.
    fs::remove(bomb);
    server.script().setReply("/stamps/abc_pack.zip", binary(bytes));
    EXPECT_NE(download().error, "");
    EXPECT_TRUE(fs::is_empty(stamp::stampsRoot()));

    serveArchive({{"cat.png", sticker(200)}, {"dog.png", sticker(100)}});
    std::string whole;
    ASSERT_TRUE(platform::readFile(home() / "made.zip", whole));
    // A zip ends with a directory of its entries and an end record of at least 22 bytes, so losing
    // 30 removes that record. The shortened bytes go out as a reply of their own, so the fault has
    // to be found in the archive, not in the transfer.
    server.script().setReply("/stamps/abc_pack.zip", binary(whole.substr(0, whole.size() - 30)));
    EXPECT_NE(download().error, "");
    EXPECT_TRUE(fs::is_empty(stamp::stampsRoot()));
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    EXPECT_EQ(notifications, 0);
}

TEST_F(StampPackDownloadTest, AnErrorPageIsNotRecorded) {
    server.script().setReply("/stamps/abc_pack.zip", ServerReply::text("<html>not found</html>", 404));
    Outcome outcome = download();
    // The status has to reach the caller in the error text.
    EXPECT_NE(outcome.error.find("404"), std::string::npos) << outcome.error;
    EXPECT_TRUE(fs::is_empty(stamp::stampsRoot()));
    // Looks at the whole list, so a record under any other address would be noticed as well.
    EXPECT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().downloadStatusItems().empty());
}

TEST_F(StampPackDownloadTest, WithoutALengthThePackCompletesWithoutProgress) {
    serveArchive({{"cat.png", sticker(200)}});
    std::string bytes;
    ASSERT_TRUE(platform::readFile(home() / "made.zip", bytes));
    ServerReply reply = binary(bytes);
    // A chunked reply states no total length, so there is nothing to work a fraction out from. The
    // progress handler is then not called at all, not even with 1.0 at the end.
    reply.chunked = true;
    server.script().setReply("/stamps/abc_pack.zip", reply);
    Outcome outcome = download();
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.progress.empty());
    EXPECT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item.icon));
}

TEST_F(StampPackDownloadTest, OneDownloadPerPackAndDeleteThenDownloadLeavesOneRecord) {
    serveArchive({{"cat.png", sticker(200)}});
    // Holds the archive back long enough for the next checks to meet a download that is still
    // running.
    server.script().delayNext("/stamps/abc_pack.zip", 0.3);
    bool done = false;
    auto first = StampPackDownload::start(item, [&](const std::string&) { done = true; }, client.get());
    ASSERT_TRUE(first);
    // A second start for the same pack gives null and does not hand back the running download;
    // running() is the way to get that one.
    EXPECT_EQ(StampPackDownload::start(item, {}, client.get()), nullptr);
    EXPECT_EQ(StampPackDownload::running(item.icon), first);
    EXPECT_FALSE(StampPackDownload::deletePack(item)) << "a pack is not deleted while it downloads";
    ASSERT_TRUE(runUntil([&] { return done; }, 30));
    EXPECT_EQ(StampPackDownload::running(item.icon), nullptr);
    first.reset();

    EXPECT_TRUE(StampPackDownload::deletePack(item));
    EXPECT_FALSE(fs::exists(stamp::stampsRoot() / "abc"));
    EXPECT_FALSE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item.icon));
    EXPECT_EQ(download().error, "");
    // The first download, the deletion and the second download each announce themselves: 1 + 1 + 1
    // = 3.
    EXPECT_EQ(notifications, 3);

    // Setting the same root again makes the records come from disk, so the checks below see what
    // was really written. The deleted pack's old record must not be there beside the new one.
    platform::HomeFolder::setRoot(home());  // a restart
    const auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus().downloadStatusItems();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->iconUrl, item.icon);
    EXPECT_EQ(records[0]->packagePath, (stamp::stampsRoot() / "abc" / "Package").string());
}

// Deleting a pack when its records file can't be rewritten (no room): the files go, which frees the
// room, the row shows the pack gone, and the next start agrees: nothing is offered as downloaded
// without its stickers.
TEST_F(StampPackDownloadTest, APackDeletedWithNoRoomIsGoneNowAndAtTheNextStart) {
    serveArchive({{"cat.png", sticker(200)}});
    ASSERT_EQ(download().error, "");
    const fs::path icon = stamp::stampsRoot() / "abc" / "Icon" / "abc.png";
    ASSERT_EQ(stamp::stickerFilesOfPack(icon).size(), 1u);

    // The switch is global. It is turned off again before any check, so that a failing check
    // cannot leave later writes without room.
    platform::setDiskFullForTesting(true);
    const bool deleted = StampPackDownload::deletePack(item);
    platform::setDiskFullForTesting(false);
    // Deleting counts as done once the files are gone, even though the records file could not be
    // rewritten.
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(fs::exists(stamp::stampsRoot() / "abc"));
    EXPECT_FALSE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item.icon));

    platform::HomeFolder::setRoot(home());  // a restart
    // Must run after the reload above: the file on disk can still list the pack, and this step
    // drops records whose stickers are gone.
    stamp::tidyStampPacksAtStartUp();
    EXPECT_FALSE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item.icon));
    EXPECT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().downloadStatusItems().empty());
}

// Both addresses are needed: the icon names the folder and the other one is where the archive
// comes from. With either one empty there are no paths, so starting and deleting are refused too.
TEST_F(StampPackDownloadTest, PacksWithoutAddressesHaveNoPlace) {
    TarnStampDownloadItem noArchive = item;
    noArchive.downloadUrl.clear();
    TarnStampDownloadItem noIcon = item;
    noIcon.icon.clear();
    for (const auto& pack : {noArchive, noIcon}) {
        EXPECT_EQ(stamp::packPathsFor(pack), std::nullopt);
        EXPECT_EQ(StampPackDownload::start(pack, {}, client.get()), nullptr);
        EXPECT_FALSE(StampPackDownload::deletePack(pack));
    }
}

TEST_F(StampPackDownloadTest, CreatesAndDeletesStayInsideTheStickerFolder) {
    const fs::path root = stamp::stampsRoot();
    fs::create_directories(home() / "outside");
    // A link inside the sticker folder that leads out of it. By its text "escape/x" lies inside,
    // but it resolves to "outside/x", so the check has to follow links.
    fs::create_directory_symlink(home() / "outside", root / "escape");
    // The folder "abc" has not been made here; a path can be inside before it exists, which
    // creating a pack relies on.
    EXPECT_TRUE(stamp::isInsideStamps(root / "abc"));
    // The root does not count as inside itself, which keeps a delete from taking every pack at
    // once.
    EXPECT_FALSE(stamp::isInsideStamps(root));
    EXPECT_FALSE(stamp::isInsideStamps(root / ".."));
    // Starts with the root's path, yet the two steps up from "abc" end in the root's parent, so
    // comparing prefixes would not do.
    EXPECT_FALSE(stamp::isInsideStamps(root / "abc" / ".." / ".."));
    EXPECT_FALSE(stamp::isInsideStamps(root / "escape" / "x"));
    EXPECT_FALSE(stamp::removeInsideStamps(root / "escape" / "x"));
    EXPECT_FALSE(stamp::makeFolderInsideStamps(root / "escape" / "y"));
    EXPECT_FALSE(fs::exists(home() / "outside" / "y"));
}

TEST_F(StampPackDownloadTest, DownloadedPacksAreFoundByTheirIconsAtOneDepth) {
    const fs::path root = stamp::stampsRoot();
    // An icon counts at pack/Icon/name.png, with the extension in either case. The "c" file has
    // the wrong extension though its bytes are a PNG, "d" lies one folder too deep before "Icon"
    // and "e" one too deep after it.
    for (const auto& path : {root / "a" / "Icon" / "a.png", root / "b" / "Icon" / "b.PNG", root / "c" / "Icon" / "c.jpg",
                             root / "d" / "x" / "Icon" / "d.png", root / "e" / "Icon" / "deep" / "e.png"}) {
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(platform::writeFileAtomically(path, sticker(5)));
    }
    EXPECT_EQ(stamp::downloadedPackIcons(),
              (std::vector<fs::path>{root / "a" / "Icon" / "a.png", root / "b" / "Icon" / "b.PNG"}));
}

}  // namespace

namespace {

TEST_F(StampPackDownloadTest, ACataloguePackComesFromTheStandInAndResumesWithARange) {
    server.script().clear();
    item.icon = server.baseUrl() + "images/stamps/pack2.png";
    item.downloadUrl = server.baseUrl() + "stamps/pack2_stickers.zip";
    // What an interrupted earlier try left: the archive's first half, cut by the server.
    const auto paths = stamp::packPathsFor(item);
    ASSERT_TRUE(paths);
    // The cut download below goes straight to FileDownload, without the pack code, so the test
    // makes the pack's folder itself.
    fs::create_directories(paths->folder);
    const std::string archive = apiserver::stickerPackArchive(1);
    // With 1, every reply under "/stamps/" is cut. The faults are cleared before the second try,
    // which would otherwise be cut as well.
    server.script().setFaults("/stamps/", {.truncateEvery = 1});
    bool cut = false;
    platform::net::FileDownload::start(*client, {.url = item.downloadUrl, .destination = paths->archive},
                                       [&cut](const std::string& error) { cut = !error.empty(); });
    ASSERT_TRUE(runUntil([&] { return cut; }, 10));
    server.script().clearFaults();
    const auto kept = fs::file_size(platform::net::FileDownload::partialPath(paths->archive));
    // With nothing kept there would be no partial file to resume, and the range check below would
    // prove nothing.
    ASSERT_GT(kept, 0u);

    EXPECT_EQ(download().error, "");
    // Offsets in a range start at 0, so with 5000 bytes kept the request is "bytes=5000-": from
    // the first missing byte to the end.
    EXPECT_EQ(server.script().lastRequest("/stamps/pack2_stickers.zip")->header("Range"),
              "bytes=" + std::to_string(kept) + "-");
    std::string stored;
    ASSERT_TRUE(platform::readFile(paths->archive, stored));
    // Equal bytes show that the kept part and the rest were joined with no gap and no overlap.
    EXPECT_EQ(stored, archive);
    EXPECT_EQ(stamp::stickerFilesOfPack(paths->icon).size(), 6u);
    EXPECT_EQ(paths->folder.filename(), "pack2");
}

}  // namespace
