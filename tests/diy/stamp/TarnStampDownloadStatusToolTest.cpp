/*
 * Checks the sticker-pack download records: how they are saved, replaced, renamed and removed, and
 * what is read back from their file. The tests work on one shared tool object and repeatedly set
 * the home root to the same folder, which makes the tool read its file again instead of answering
 * from memory. Changes made before such a reset therefore have to be on disk to be seen after it.
 * The icon URL identifies a record, and the later tests cover URLs whose loopback port has changed
 * and files that hold no usable records.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/net/LoopbackRoute.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using TarnStampDownloadStatusToolTest = testsupport::PlatformTest;

// The topic also becomes the icon's file name, so two records with the same URL but different
// topics have different icon paths. That lets a test tell which of them was kept. The package path
// is the same for every record.
TarnStampDownloadStatusItem record(const std::string& iconUrl, const std::string& topic) {
    TarnStampDownloadStatusItem item;
    item.topic = topic;
    item.iconUrl = iconUrl;
    item.iconPath = "/home/Library/stamps/p/Icon/" + topic + ".png";
    item.packagePath = "/home/Library/stamps/p/Package";
    item.downloaded = true;
    return item;
}

TEST_F(TarnStampDownloadStatusToolTest, ARecordPerPackSurvivesARestart) {
    auto& tool = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    // The tool outlives a single test, so the counts below rely on the fixture starting each test
    // without records.
    EXPECT_TRUE(tool.downloadStatusItems().empty());
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://h/a.png", "first")));
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://h/b.png", "second")));
    // Same icon URL as the first record, so it takes that record's place: three saves leave two
    // records.
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://h/a.png", "again")));

    platform::HomeFolder::setRoot(home());  // a restart: the records are read from the file
    ASSERT_EQ(tool.downloadStatusItems().size(), 2u);
    EXPECT_TRUE(tool.isDownloadedByIconUrl("http://h/a.png"));
    EXPECT_FALSE(tool.isDownloadedByIconUrl("http://h/c.png"));
    EXPECT_EQ(tool.topicWithIconPath("/home/Library/stamps/p/Icon/again.png"), "again");
    // The replaced record's icon path went with it, so the old path finds no topic.
    EXPECT_EQ(tool.topicWithIconPath("/home/Library/stamps/p/Icon/first.png"), std::nullopt);

    std::string text;
    ASSERT_TRUE(platform::readFile(TarnStampDownloadStatusTool::recordFilePath(), text));
    const auto archive = platform::parseJson(text);
    ASSERT_TRUE(archive.is_array());
    // Replacing drops the old record and appends the new one: a, b, then a again is stored as b,
    // a. The first entry in the file is therefore b.
    EXPECT_EQ(archive[0]["$class"], "TarnStampDownloadStatusItem");
    EXPECT_EQ(archive[0]["$fields"]["download"], true);
    EXPECT_EQ(archive[0]["$fields"]["iconUrl"], "http://h/b.png");

    EXPECT_TRUE(tool.removeDownloadStatusRecordByIconUrl("http://h/b.png"));
    // The record is already gone, so a second removal reports false.
    EXPECT_FALSE(tool.removeDownloadStatusRecordByIconUrl("http://h/b.png"));
    platform::HomeFolder::setRoot(home());
    ASSERT_EQ(tool.downloadStatusItems().size(), 1u);
    EXPECT_EQ(tool.downloadStatusItems()[0]->topic, "again");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(TarnStampDownloadStatusTool::recordFilePath().parent_path())) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"DownloadStatusRecords.data"}) << "no temporary file stays";
}

// Records made before the embedded server moved name their packs at its earlier ports (one moved
// twice): the pack the server lists at its new port is the recorded one, downloaded again it
// replaces its record, and it is removed by the address the server lists now.
TEST_F(TarnStampDownloadStatusToolTest, ARecordMadeBeforeTheServerMovedStillNamesItsPack) {
    auto& tool = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://127.0.0.1:4001/stamp/a.png", "a")));
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://127.0.0.1:4002/stamp/b.png", "b")));
    platform::net::LoopbackRoute::toEmbedded("http://127.0.0.1:4003/");
    // The route is static and would carry over into later tests. A destructor clears it even when
    // a failed ASSERT returns early.
    struct Restore {
        ~Restore() { platform::net::LoopbackRoute::clear(); }
    } restore;
    platform::HomeFolder::setRoot(home());
    EXPECT_TRUE(tool.isDownloadedByIconUrl("http://127.0.0.1:4003/stamp/a.png"));
    EXPECT_TRUE(tool.isDownloadedByIconUrl("http://127.0.0.1:4003/stamp/b.png"));
    EXPECT_FALSE(tool.isDownloadedByIconUrl("http://127.0.0.1:4003/stamp/c.png"));
    // Port and path match a record, but the host is not loopback, so the address is not treated as
    // a moved one.
    EXPECT_FALSE(tool.isDownloadedByIconUrl("http://example.test:4001/stamp/a.png"));

    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://127.0.0.1:4003/stamp/a.png", "a again")));
    // Still two: the save at port 4003 replaced the record made at port 4001.
    ASSERT_EQ(tool.downloadStatusItems().size(), 2u);
    EXPECT_TRUE(tool.removeDownloadStatusRecordByIconUrl("http://127.0.0.1:4003/stamp/b.png"));
    ASSERT_EQ(tool.downloadStatusItems().size(), 1u);
    EXPECT_EQ(tool.downloadStatusItems()[0]->topic, "a again");
}

// Records renamed as a whole (an earlier version finds its packs only under the server's address
// exactly): what is renamed is written once and read back; a rename that changes nothing writes
// nothing.
TEST_F(TarnStampDownloadStatusToolTest, RecordsAreRenamedInOneWrite) {
    auto& tool = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://127.0.0.1:4001/stamp/a.png", "a")));
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://h/b.png", "b")));
    const auto atNewPort = [](const std::string& url) {
        const std::string old = "http://127.0.0.1:4001/";
        return url.starts_with(old) ? "http://127.0.0.1:4003/" + url.substr(old.size()) : url;
    };
    ASSERT_TRUE(tool.renameIconUrls(atNewPort));
    platform::HomeFolder::setRoot(home());
    ASSERT_EQ(tool.downloadStatusItems().size(), 2u);
    // Renaming keeps the order of the records and their other fields, here the topic.
    EXPECT_EQ(tool.downloadStatusItems()[0]->iconUrl, "http://127.0.0.1:4003/stamp/a.png");
    EXPECT_EQ(tool.downloadStatusItems()[0]->topic, "a");
    EXPECT_EQ(tool.downloadStatusItems()[1]->iconUrl, "http://h/b.png");

    // Nothing to rename: nothing is written (the file removed meanwhile stays gone).
    fs::remove(TarnStampDownloadStatusTool::recordFilePath());
    // Neither URL starts with the old address any more, so nothing changes, and that still counts
    // as success.
    EXPECT_TRUE(tool.renameIconUrls(atNewPort));
    EXPECT_FALSE(fs::exists(TarnStampDownloadStatusTool::recordFilePath()));
}

TEST_F(TarnStampDownloadStatusToolTest, AnUnreadableFileMeansNoRecords) {
    auto& tool = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    // In turn: broken JSON, an object where an array is expected, an array holding another class,
    // and an empty file.
    for (const std::string damaged : {"{not json", "{\"a\":1}", "[{\"$class\":\"Other\",\"$fields\":{}}]", ""}) {
        fs::create_directories(TarnStampDownloadStatusTool::recordFilePath().parent_path());
        ASSERT_TRUE(platform::writeFileAtomically(TarnStampDownloadStatusTool::recordFilePath(), damaged));
        // Without this reset the tool could answer from the previous round and never look at the
        // new contents.
        platform::HomeFolder::setRoot(home());
        EXPECT_TRUE(tool.downloadStatusItems().empty()) << damaged;
        EXPECT_FALSE(tool.isDownloadedByIconUrl("http://h/a.png"));
    }
    ASSERT_TRUE(tool.saveDownloadStatusRecord(record("http://h/a.png", "first")));
    platform::HomeFolder::setRoot(home());
    EXPECT_EQ(tool.downloadStatusItems().size(), 1u) << "the next change writes a new file";
}

}  // namespace
