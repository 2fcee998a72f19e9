// The photo album: pictures saved as numbered files in the home folder's album folder, access
// refused by configuration, and a folder that cannot be written, each reported to the completion on
// the main loop.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

using platform::PhotoAlbum;
namespace fs = std::filesystem;

namespace {

class PhotoAlbumTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        platform::Device::resetForTesting();
        PlatformTest::TearDown();
    }
    // Saves and waits for the completion; its error, or none.
    std::optional<std::string> save(const std::string& bytes, const std::string& extension) {
        // Shared with the completion, which may come after the wait ran out and this frame ended.
        struct Answer {
            bool done = false;
            std::optional<std::string> error;
        };
        auto answer = std::make_shared<Answer>();
        PhotoAlbum::savePicture(bytes, extension, [answer](const std::optional<std::string>& e) {
            answer->done = true;
            answer->error = e;
        });
        EXPECT_FALSE(answer->done) << "the completion comes later, on the main loop";
        EXPECT_TRUE(runUntil([&] { return answer->done; }, 30));
        return answer->error;
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PhotoAlbumTest, PicturesAreNumberedFilesInsideTheHomeFolder) {
    EXPECT_EQ(PhotoAlbum::folder(), platform::HomeFolder::root() / "PhotoAlbum");
    EXPECT_TRUE(PhotoAlbum::isAccessGranted());
    EXPECT_EQ(save("first", "png"), std::nullopt);
    EXPECT_EQ(save("second", "jpg"), std::nullopt);
    EXPECT_EQ(save("third", "../x"), std::nullopt) << "an unknown extension is saved as png";
    const auto files = PhotoAlbum::savedPictures();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename(), "IMG_0001.png");
    EXPECT_EQ(files[1].filename(), "IMG_0002.jpg");
    EXPECT_EQ(files[2].filename(), "IMG_0003.png");
    EXPECT_EQ(contents(files[1]), "second");
    for (const auto& file : files) EXPECT_EQ(file.parent_path(), PhotoAlbum::folder());
}

TEST_F(PhotoAlbumTest, ARefusalOrAnUnwritableFolderReachesTheCompletionAsAnError) {
    PhotoAlbum::setAccessGranted(false);
    EXPECT_EQ(save("picture", "png"), std::string(PhotoAlbum::kAccessRefused));
    EXPECT_FALSE(fs::exists(PhotoAlbum::folder()));

    PhotoAlbum::setAccessGranted(true);
    std::ofstream(PhotoAlbum::folder()) << "a file where the folder belongs";
    const auto error = save("picture", "png");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(PhotoAlbum::savedPictures().empty());

    // The device's reset grants access again.
    PhotoAlbum::setAccessGranted(false);
    platform::Device::resetForTesting();
    EXPECT_TRUE(PhotoAlbum::isAccessGranted());
}

// A save takes the number after the highest in the album, whatever the extension of the file that
// holds it, so no number names two pictures; after the last number, the lowest free one.
TEST_F(PhotoAlbumTest, ASaveIsNumberedAfterEveryPictureOfAnyExtension) {
    struct Case {
        std::vector<std::string> present;
        std::string extension;
        std::vector<std::string> saved;  // the names of two saves in a row
    };
    const std::vector<Case> cases{
        {{"IMG_0001.jpeg"}, "png", {"IMG_0002.png", "IMG_0003.png"}},
        {{"IMG_0001.heic", "IMG_0002.gif"}, "jpg", {"IMG_0003.jpg", "IMG_0004.jpg"}},
        {{"IMG_0040.JPG", "IMG_0003.png", "notes.txt", "IMG_x.png"}, "png", {"IMG_0041.png", "IMG_0042.png"}},
        // Past the highest number there is, the lowest free ones.
        {{"IMG_0999999.jpg"}, "png", {"IMG_0001.png", "IMG_0002.png"}},
        {{"IMG_999999.png", "IMG_0001.jpeg", "IMG_0003.heic"}, "jpg", {"IMG_0002.jpg", "IMG_0004.jpg"}},
        {{}, "jpg", {"IMG_0001.jpg", "IMG_0002.jpg"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(PhotoAlbum::folder());
        fs::create_directories(PhotoAlbum::folder());
        for (const auto& name : c.present) std::ofstream(PhotoAlbum::folder() / name) << name;
        for (const auto& name : c.saved) {
            EXPECT_EQ(save(name, c.extension), std::nullopt);
            EXPECT_EQ(contents(PhotoAlbum::folder() / name), name) << "saved as " << name;
        }
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(PhotoAlbum::folder())) ++files;
        EXPECT_EQ(files, c.present.size() + c.saved.size());
    }
    // A picture put into the album by another writer after a save is not written over.
    std::ofstream(PhotoAlbum::folder() / "IMG_0003.jpeg") << "from elsewhere";
    EXPECT_EQ(save("next", "png"), std::nullopt);
    EXPECT_EQ(contents(PhotoAlbum::folder() / "IMG_0004.png"), "next");
    EXPECT_EQ(contents(PhotoAlbum::folder() / "IMG_0003.jpeg"), "from elsewhere");
}

constexpr int kReportFd = 100;
constexpr int kSavesPerProcess = 100;

// The child: saves pictures into the album of the home folder it is given, each naming the child
// and its number, and reports the saves that failed. Runs only when the parent starts it.
TEST_F(PhotoAlbumTest, DISABLED_SaveManyChild) {
    const char* dir = std::getenv("COMIC_ALBUM_HOME");
    const char* tag = std::getenv("COMIC_ALBUM_TAG");
    const char* extension = std::getenv("COMIC_ALBUM_EXTENSION");
    if (!dir || !tag || !extension) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    int failed = 0;
    for (int i = 0; i < kSavesPerProcess; ++i) failed += save(std::string(tag) + "-" + std::to_string(i), extension) ? 1 : 0;
    const std::string report = "failed " + std::to_string(failed) + "\n";
    ASSERT_EQ(::write(kReportFd, report.data(), report.size()), static_cast<ssize_t>(report.size()));
}

// Two processes saving into one album at once, one as JPEG, the other as PNG: every picture keeps a
// file of its own under a number no other file has.
TEST_F(PhotoAlbumTest, TwoProcessesSavingAtOnceKeepEveryPictureUnderItsOwnNumber) {
    const fs::path album = home() / "shared";
    struct Child {
        std::string tag, extension;
        testsupport::TestChild process;
    };
    std::vector<Child> children{{"jpeg", "jpg", {}}, {"png", "png", {}}};
    for (auto& child : children) {
        child.process = testsupport::spawnTestChild(
            "PhotoAlbumTest.DISABLED_SaveManyChild",
            {"COMIC_ALBUM_HOME=" + album.string(), "COMIC_ALBUM_TAG=" + child.tag, "COMIC_ALBUM_EXTENSION=" + child.extension},
            kReportFd);
        ASSERT_GE(child.process.pid, 0);
    }
    for (auto& child : children) {
        std::string text;
        char chunk[256];
        for (ssize_t n; (n = ::read(child.process.reports, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
        ::close(child.process.reports);
        int status = 0;
        ::waitpid(child.process.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.tag << " ended with " << status;
        EXPECT_EQ(text, "failed 0\n") << child.tag;
    }
    std::set<std::string> pictures, numbers;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(album / PhotoAlbum::kFolderName)) {
        ++files;
        const std::string name = entry.path().filename().string();
        numbers.insert(name.substr(0, name.find('.')));
        const std::string picture = contents(entry.path());
        EXPECT_EQ(entry.path().extension(), picture.rfind("jpeg-", 0) == 0 ? ".jpg" : ".png") << name;
        pictures.insert(picture);
    }
    EXPECT_EQ(files, 2u * kSavesPerProcess);
    EXPECT_EQ(numbers.size(), files) << "no number names two files";
    EXPECT_EQ(pictures.size(), 2u * kSavesPerProcess) << "no picture was written over";
}

}  // namespace

namespace {

// A picture large enough that a save spends most of its time writing its temporary file.
const std::string kLargePicture(8 << 20, 'p');

// The album's temporary files (saves that have not taken their name yet), of every process or of
// the process `owner`.
std::vector<fs::path> albumTemporaries(const fs::path& album, pid_t owner = 0) {
    const std::string mark = owner == 0 ? ".tmp" : ".tmp" + std::to_string(owner) + "-";
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(album, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(mark) != std::string::npos) found.push_back(it->path());
    return found;
}

// Waits (yielding, never sleeping a set time) until `done`, for at most a minute.
template <class Done>
bool waitFor(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// A child saving large pictures into the album of `home` until it is killed (at the latest when
// this goes).
class SavingChild {
public:
    explicit SavingChild(const fs::path& home)
        : process_(testsupport::spawnTestChild("PhotoAlbumTest.DISABLED_SaveForeverChild",
                                               {"COMIC_ALBUM_HOME=" + home.string()}, kReportFd)) {}
    ~SavingChild() { kill(); }
    SavingChild(const SavingChild&) = delete;
    SavingChild& operator=(const SavingChild&) = delete;
    pid_t pid() const { return process_.pid; }
    void kill() {
        if (process_.pid < 0) return;
        ::kill(process_.pid, SIGKILL);
        int status = 0;
        ::waitpid(process_.pid, &status, 0);
        ::close(process_.reports);
        process_ = {};
    }

private:
    testsupport::TestChild process_;
};

}  // namespace

// The child: saves large pictures into the album of the home folder it is given until it is
// killed. Runs only when the parent starts it.
TEST_F(PhotoAlbumTest, DISABLED_SaveForeverChild) {
    const char* dir = std::getenv("COMIC_ALBUM_HOME");
    if (!dir) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    for (;;) ASSERT_FALSE(save(kLargePicture, "png").has_value());
}

// Saves killed at random points, many of them while their temporary file was written: the next save
// (another process's) leaves no temporary in the album, and every picture in it is whole.
TEST_F(PhotoAlbumTest, ASaveKilledBeforeItsRenameLeavesNoTemporaryAfterTheNextSave) {
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    const fs::path shared = home() / "shared", album = shared / PhotoAlbum::kFolderName;
    platform::HomeFolder::setRoot(shared);
    int leftBehind = 0;
    for (int round = 0; round < 20 && leftBehind < 3; ++round) {
        SavingChild child(shared);
        const pid_t pid = child.pid();
        ASSERT_GE(pid, 0);
        // Killed after a random number of whole saves, while writing the next one's temporary.
        const std::size_t pictures = PhotoAlbum::savedPictures().size() + std::uniform_int_distribution<std::size_t>(0, 2)(random);
        ASSERT_TRUE(waitFor([&] { return PhotoAlbum::savedPictures().size() >= pictures && !albumTemporaries(album, pid).empty(); }))
            << "round " << round;
        child.kill();
        leftBehind += albumTemporaries(album, pid).empty() ? 0 : 1;
    }
    ASSERT_GT(leftBehind, 0) << "no kill landed between a temporary and its rename";
    EXPECT_FALSE(save("after", "png").has_value());
    EXPECT_TRUE(albumTemporaries(album).empty()) << albumTemporaries(album).front();
    for (const fs::path& picture : PhotoAlbum::savedPictures()) {
        const std::string bytes = contents(picture);
        EXPECT_TRUE(bytes == kLargePicture || bytes == "after") << picture;
    }
}

// A process stopped while it saves holds the album's lock: another process's save waits a bounded
// time and reports the failure, and once the stopped process is gone saves go on.
TEST_F(PhotoAlbumTest, AProcessStoppedWhileSavingHoldsUpOtherSavesOnlyForABoundedTime) {
    const fs::path shared = home() / "shared", album = shared / PhotoAlbum::kFolderName;
    platform::HomeFolder::setRoot(shared);
    SavingChild child(shared);
    const pid_t pid = child.pid();
    ASSERT_GE(pid, 0);
    // Stopped with a temporary file in the album: inside a save, holding the lock.
    for (;;) {
        ASSERT_TRUE(waitFor([&] { return !albumTemporaries(album, pid).empty(); }));
        ::kill(pid, SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        if (!albumTemporaries(album, pid).empty()) break;
        ::kill(pid, SIGCONT);
    }
    EXPECT_EQ(save("while stopped", "png"), std::string(PhotoAlbum::kBusy));
    EXPECT_FALSE(albumTemporaries(album).empty()) << "the stopped save's temporary is left to it";
    child.kill();
    EXPECT_FALSE(save("after", "png").has_value());
    EXPECT_TRUE(albumTemporaries(album).empty());
}
