// Kill test of sticker-pack downloads: a child process downloads the stand-in's first packs one
// after the other and is killed with SIGKILL at one step of one pack's download (its folder made,
// its icon in, its archive arriving, the archive in, unpacked, recorded), chosen round by round with
// a printed seed. Start-up in the next process must leave no pack half listed: every folder left is
// a recorded pack whose icon and stickers are there, the sticker strip lists exactly the recorded
// packs, and the pack list offers "下载" exactly for the others, which then download again whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "diy/stamp/StampPackCatalog.h"
#include "diy/stamp/StampPackDownload.h"
#include "diy/stamp/StampPackStartUp.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "tests/support/TestChild.h"
#include "tests/tools/ServerFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPacks = 3;
constexpr int kReportFd = 102;

TarnStampDownloadItem packItem(const std::string& base, int number, const std::string& archiveBase = {}) {
    TarnStampDownloadItem item;
    item.icon = base + "images/stamps/pack" + std::to_string(number) + ".png";
    item.downloadUrl = (archiveBase.empty() ? base : archiveBase) + "stamps/pack" + std::to_string(number) + "_stickers.zip";
    item.mainTitle = "贴纸" + std::to_string(number);
    return item;
}

// The child: runs only when the parent starts it.
TEST(StampPackKillChild, DISABLED_Run) {
    const char* home = std::getenv("COMIC_STAMP_KILL_HOME");
    const char* base = std::getenv("COMIC_STAMP_KILL_BASE");
    const char* archiveBase = std::getenv("COMIC_STAMP_KILL_ARCHIVE_BASE");  // where archives come from, when set
    if (!home || !base) GTEST_SKIP();
    platform::HomeFolder::setRoot(home);
    fs::create_directories(stamp::stampsRoot());
    platform::net::HttpClient client;
    for (int number = 1; number <= kPacks; ++number) {
        bool done = false;
        auto download = stamp::StampPackDownload::start(packItem(base, number, archiveBase ? archiveBase : ""),
                                                        [&done](const std::string&) { done = true; }, &client);
        ASSERT_TRUE(download);
        platform::MainLoop::instance().runUntil([&] { return done; }, 30);
    }
    const std::string finished = "finished\n";
    ASSERT_EQ(::write(kReportFd, finished.data(), finished.size()), static_cast<ssize_t>(finished.size()));
    while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The steps of one pack's download, as its files show them.
enum Step { FolderMade, IconIn, ArchiveArriving, ArchiveIn, Unpacked, Recorded, kSteps };
const char* kStepNames[] = {"folder made", "icon in", "archive arriving", "archive in", "unpacked", "recorded"};

class StampPackKillTest : public toolstest::ServerFixture {
protected:
    fs::path packFolder(const fs::path& home, int number) const {
        return home / "Library" / "stamps" / ("pack" + std::to_string(number));
    }
    // Whether the child's files show the pack at this step or a later one.
    bool reached(const fs::path& home, int number, Step step) const {
        const fs::path folder = packFolder(home, number);
        const std::string archive = "pack" + std::to_string(number) + "_stickers.zip";
        std::error_code ec;
        switch (step) {
            case FolderMade: return fs::exists(folder, ec);
            case IconIn: return fs::exists(folder / "Icon" / ("pack" + std::to_string(number) + ".png"), ec);
            case ArchiveArriving: return fs::exists(folder / (archive + ".part"), ec) || fs::exists(folder / archive, ec);
            case ArchiveIn: return fs::exists(folder / archive, ec);
            case Unpacked: return fs::exists(folder / "Package", ec);
            case Recorded: {
                std::string records;
                platform::readFile(home / "Library" / "stampsdownloadstatus" / "DownloadStatusRecords.data", records);
                return records.find("pack" + std::to_string(number) + ".png") != std::string::npos;
            }
            default: return false;
        }
    }
};

TEST_F(StampPackKillTest, AKillAtAnyStepLeavesNoPackHalfListed) {
    const unsigned seed = std::random_device{}();
    std::cout << "sticker pack kill test seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Each request waits a little, so that every step lasts long enough to be seen.
    server.script().setFaults("/stamps/", {.delaySeconds = 0.03});
    server.script().setFaults("/images/stamps/", {.delaySeconds = 0.03});
    const std::string base = server.baseUrl();

    for (int round = 0; round < 2 * kSteps; ++round) {
        const Step step = static_cast<Step>(round % kSteps);
        const int number = std::uniform_int_distribution<int>(1, kPacks)(random);
        SCOPED_TRACE(std::string("round ") + std::to_string(round) + ": pack " + std::to_string(number) + ", " +
                     kStepNames[step]);
        const fs::path childHome = home() / ("round" + std::to_string(round));
        fs::create_directories(childHome);
        const auto spawned = testsupport::spawnTestChild(
            "StampPackKillChild.DISABLED_Run",
            {"COMIC_STAMP_KILL_HOME=" + childHome.string(), "COMIC_STAMP_KILL_BASE=" + base}, kReportFd);
        ASSERT_GE(spawned.pid, 0) << "the child could not be started";
        const pid_t child = spawned.pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!reached(childHome, number, step) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(spawned.reports);
        ASSERT_TRUE(reached(childHome, number, step)) << "the child never got there";

        // The next start.
        platform::HomeFolder::setRoot(childHome);
        stamp::tidyStampPacksAtStartUp();
        auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
        std::set<std::string> recordedIcons;
        for (const auto& record : records.downloadStatusItems()) recordedIcons.insert(record->iconPath);
        // Every folder left is a recorded pack with its icon and stickers.
        std::set<std::string> folders;
        for (const auto& entry : fs::directory_iterator(stamp::stampsRoot())) {
            folders.insert(entry.path().filename().string());
            const std::string name = entry.path().filename().string();
            const fs::path icon = entry.path() / "Icon" / (name + ".png");
            EXPECT_TRUE(recordedIcons.count(icon.string())) << name << " is not recorded";
            EXPECT_FALSE(stamp::stickerFilesOfPack(icon).empty()) << name;
            for (const auto& file : fs::recursive_directory_iterator(entry.path()))
                EXPECT_FALSE(file.path().string().ends_with(".part")) << "a part file stays: " << file.path();
        }
        EXPECT_EQ(folders.size(), recordedIcons.size());
        // The strip lists exactly the recorded packs, with their titles; the list agrees.
        const auto strip = stamp::downloadedStampPacks();
        std::set<std::string> listed;
        for (const auto& pack : strip) {
            listed.insert(pack->iconPath);
            EXPECT_FALSE(pack->topic.empty()) << pack->iconPath;
        }
        EXPECT_EQ(listed, recordedIcons);
        for (int n = 1; n <= kPacks; ++n) {
            const std::string icon = (packFolder(childHome, n) / "Icon" / ("pack" + std::to_string(n) + ".png")).string();
            EXPECT_EQ(records.isDownloadedByIconUrl(packItem(base, n).icon), listed.count(icon) == 1) << n;
        }
        // What is not downloaded downloads again whole.
        for (int n = 1; n <= kPacks; ++n) {
            if (records.isDownloadedByIconUrl(packItem(base, n).icon)) continue;
            std::optional<std::string> error;
            ASSERT_TRUE(stamp::StampPackDownload::start(packItem(base, n), [&error](const std::string& e) { error = e; },
                                                        client.get()));
            ASSERT_TRUE(runUntil([&] { return error.has_value(); }, 30));
            EXPECT_EQ(*error, "") << n;
        }
        EXPECT_EQ(stamp::downloadedStampPacks().size(), static_cast<std::size_t>(kPacks));
    }
}

// A server that answers one archive request with its headers and the first half of the body, then
// sends nothing more until it is destroyed: a download of it stays under way with its part file.
class StallingArchiveServer {
public:
    StallingArchiveServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) {
            std::vector<int> served;
            while (!stop.stop_requested()) {
                pollfd entry{fd_, POLLIN, 0};
                if (::poll(&entry, 1, 50) <= 0) continue;
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) continue;
                char buffer[4096];
                (void)::recv(client, buffer, sizeof buffer, 0);
                const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nETag: \"stalled-1\"\r\n"
                                         "Content-Length: 200000\r\n\r\n" + std::string(100000, 'z');
                (void)::send(client, head.data(), head.size(), MSG_NOSIGNAL);
                served.push_back(client);
            }
            for (int client : served) ::close(client);
        });
    }
    ~StallingArchiveServer() {
        thread_.request_stop();
        thread_.join();
        ::close(fd_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_;
    int port_ = 0;
    std::jthread thread_;
};

TEST_F(StampPackKillTest, AKilledDownloadOfARecordedPackLeavesNoPartFilesAfterStartUp) {
    const std::string base = server.baseUrl();
    const fs::path childHome = home() / "again";
    fs::create_directories(childHome);
    // Every pack downloaded and recorded by one run.
    {
        const auto spawned = testsupport::spawnTestChild("StampPackKillChild.DISABLED_Run",
                                                         {"COMIC_STAMP_KILL_HOME=" + childHome.string(), "COMIC_STAMP_KILL_BASE=" + base},
                                                         kReportFd);
        ASSERT_GE(spawned.pid, 0);
        char report[16] = {};
        EXPECT_GT(::read(spawned.reports, report, sizeof report), 0) << "the first run did not finish";
        ::kill(spawned.pid, SIGKILL);
        ::waitpid(spawned.pid, nullptr, 0);
        ::close(spawned.reports);
    }
    ASSERT_TRUE(reached(childHome, 1, Recorded));
    // The next run downloads the first pack again and is killed while its archive arrives.
    StallingArchiveServer stalling;
    const auto spawned = testsupport::spawnTestChild(
        "StampPackKillChild.DISABLED_Run",
        {"COMIC_STAMP_KILL_HOME=" + childHome.string(), "COMIC_STAMP_KILL_BASE=" + base,
         "COMIC_STAMP_KILL_ARCHIVE_BASE=" + stalling.base()},
        kReportFd);
    ASSERT_GE(spawned.pid, 0);
    const fs::path part = packFolder(childHome, 1) / "pack1_stickers.zip.part";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (!(fs::exists(part, ec) && fs::exists(part.string() + ".info", ec)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(spawned.pid, SIGKILL);
    ::waitpid(spawned.pid, nullptr, 0);
    ::close(spawned.reports);
    ASSERT_TRUE(fs::exists(part, ec)) << "the run never got to the archive";

    // The next start.
    platform::HomeFolder::setRoot(childHome);
    stamp::tidyStampPacksAtStartUp();
    for (const auto& file : fs::recursive_directory_iterator(stamp::stampsRoot())) {
        const std::string name = file.path().filename().string();
        EXPECT_FALSE(name.ends_with(".part") || name.ends_with(".part.info")) << "left after start-up: " << file.path();
    }
    // The pack is still downloaded, and listed once.
    EXPECT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(packItem(base, 1).icon));
    EXPECT_EQ(stamp::downloadedStampPacks().size(), static_cast<std::size_t>(kPacks));
}

}  // namespace
