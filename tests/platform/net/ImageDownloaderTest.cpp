// The image downloader against the stand-in server: caches, shared transfers, refused addresses,
// failures, limits, cancelling, and loading into image views.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/crypto/Digest.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/ImageView.h"
#include "tests/support/HeldPort.h"
#include "tests/support/Replies.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace {
using apiserver::ServerReply;
using platform::Color;
using platform::Image;
using platform::ImageCodec;
using platform::net::ImageCache;
using platform::net::ImageDownloader;
namespace fs = std::filesystem;

Image picture(int width, int height, Color color) {
    platform::GraphicsContext ctx({double(width), double(height)}, false, 1.0);
    ctx.fillRect({0, 0, double(width), double(height)}, color);
    return ctx.image();
}

std::string png(int width, int height, Color color) { return *ImageCodec::encodePNG(picture(width, height, color)); }

ServerReply imageReply(const std::string& bytes, const std::string& type = "image/png") {
    ServerReply r;
    r.body = bytes;
    r.contentType = type;
    return r;
}

struct Outcome {
    bool done = false;
    Image image;
    std::string error;
};

class ImageDownloaderTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(server.start(0));
        client = std::make_unique<platform::net::HttpClient>();
        downloader = makeDownloader();
    }
    void TearDown() override {
        downloader.reset();
        client.reset();
        server.stop();
        PlatformTest::TearDown();
    }
    std::unique_ptr<ImageDownloader> makeDownloader(ImageDownloader::Options options = {},
                                                    ImageCache::Limits limits = {}) {
        return std::make_unique<ImageDownloader>(std::make_shared<ImageCache>(ImageCache::kDefaultFolderName, limits), options,
                                                 client.get());
    }
    // Runs the main loop until every request of the downloaders' client has been answered and its
    // completion has run: a completion still on its way would have run by then.
    bool settled() const {
        return runUntil([&] { return client->requestsInFlight() == 0; }, 20);
    }
    std::string url(const std::string& path) const { return server.baseUrl() + path; }
    void serve(const std::string& path, ServerReply reply) { server.script().setReply(path, std::move(reply)); }

    std::shared_ptr<Outcome> load(ImageDownloader& d, const std::string& address) {
        auto outcome = std::make_shared<Outcome>();
        d.loadImage(address, [outcome](const Image& image, const std::string& error) {
            outcome->done = true;
            outcome->image = image;
            outcome->error = error;
        });
        return outcome;
    }
    std::shared_ptr<Outcome> loadAndWait(ImageDownloader& d, const std::string& address, double timeout = 10) {
        auto outcome = load(d, address);
        EXPECT_TRUE(runUntil([&] { return outcome->done; }, timeout)) << address;
        return outcome;
    }

    apiserver::ApiServer server;
    std::unique_ptr<platform::net::HttpClient> client;
    std::unique_ptr<ImageDownloader> downloader;
};

TEST_F(ImageDownloaderTest, APictureIsFetchedOnceThenServedFromMemoryAndFromDisk) {
    serve("/cover/1.png", imageReply(png(30, 20, Color::rgb(0, 128, 255))));
    auto first = loadAndWait(*downloader, url("cover/1.png"));
    ASSERT_TRUE(first->error.empty()) << first->error;
    EXPECT_EQ(first->image.pixelWidth(), 30);
    EXPECT_EQ(first->image.colorAt(5, 5), Color::rgb(0, 128, 255));
    EXPECT_EQ(server.script().lastRequest("/cover/1.png")->headers.at("accept"), "image/*");

    // Memory: answered before loadImage returns.
    auto again = load(*downloader, url("cover/1.png"));
    EXPECT_TRUE(again->done);
    EXPECT_TRUE(again->image.sameAs(first->image));

    // Disk, keyed by the address's digest, read by a downloader with an empty memory cache.
    fs::path file = downloader->cache().pathFor(url("cover/1.png"));
    EXPECT_EQ(file.filename().string(), platform::crypto::md5Hex(url("cover/1.png")));
    EXPECT_EQ(file.parent_path(), platform::HomeFolder::caches() / "CoverImageCache");
    // The reader's page pictures have "ImageCache" to themselves.
    EXPECT_EQ(ImageDownloader::shared().cache().folder(), platform::HomeFolder::caches() / "CoverImageCache");
    EXPECT_TRUE(fs::exists(file));
    auto fresh = makeDownloader();
    auto fromDisk = load(*fresh, url("cover/1.png"));
    EXPECT_FALSE(fromDisk->done);
    ASSERT_TRUE(runUntil([&] { return fromDisk->done; }));
    EXPECT_EQ(fromDisk->image.pixelWidth(), 30);
    EXPECT_EQ(server.script().requestCount("/cover/1.png"), 1);
}

TEST_F(ImageDownloaderTest, LoadsOfOneAddressAtOnceShareOneTransfer) {
    ServerReply slow = imageReply(png(8, 8, Color::black()));
    slow.delaySeconds = 0.3;
    serve("/page/7.png", slow);
    auto a = load(*downloader, url("page/7.png"));
    auto b = load(*downloader, url("page/7.png"));
    EXPECT_EQ(downloader->pendingCount(), 2u);
    ASSERT_TRUE(runUntil([&] { return a->done && b->done; }));
    EXPECT_FALSE(a->image.isNull());
    EXPECT_TRUE(a->image.sameAs(b->image));
    EXPECT_EQ(server.script().requestCount("/page/7.png"), 1);
    EXPECT_EQ(downloader->pendingCount(), 0u);
}

TEST_F(ImageDownloaderTest, OnlyHttpAndHttpsAddressesAreFetched) {
    for (const std::string& address : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/a.png"),
                                       std::string(""), std::string("javascript:alert(1)"), std::string("http://"),
                                       std::string("cover.png")}) {
        auto outcome = load(*downloader, address);
        EXPECT_FALSE(outcome->done) << address;  // answered later, on the main loop
        ASSERT_TRUE(runUntil([&] { return outcome->done; })) << address;
        EXPECT_TRUE(outcome->image.isNull()) << address;
        EXPECT_EQ(outcome->error, "不支持的图片地址") << address;
    }
    EXPECT_TRUE(ImageDownloader::isAllowedURL("HTTPS://example.com/a.jpg"));
    EXPECT_EQ(server.script().totalRequests(), 0);
}

TEST_F(ImageDownloaderTest, FailuresAreReportedAndNothingIsCached) {
    serve("/missing.png", ServerReply::text("not here", 404));
    serve("/page.html", imageReply("<html>登录</html>", "text/html"));
    serve("/broken.jpg", imageReply(ImageCodec::encodeJPEG(picture(40, 40, Color::white()), 0.8)->substr(0, 300),
                                    "image/jpeg"));
    struct Case {
        const char* path;
        const char* errorPart;
    } cases[] = {{"missing.png", "404"}, {"page.html", "not a JPEG or PNG"}, {"broken.jpg", "JPEG"}};
    for (const auto& c : cases) {
        auto outcome = loadAndWait(*downloader, url(c.path));
        EXPECT_TRUE(outcome->image.isNull()) << c.path;
        EXPECT_NE(outcome->error.find(c.errorPart), std::string::npos) << c.path << ": " << outcome->error;
        EXPECT_FALSE(downloader->cache().isOnDisk(url(c.path))) << c.path;
    }
    EXPECT_EQ(downloader->cache().memoryCount(), 0u);
}

TEST_F(ImageDownloaderTest, SizeCapTimeOutAndPixelBudgetEndInErrors) {
    serve("/big.png", imageReply(png(200, 200, Color::rgb(1, 2, 3)) + std::string(5000, '\0')));
    ImageDownloader::Options capped;
    capped.maxBytes = 1000;
    auto small = makeDownloader(capped);
    auto tooBig = loadAndWait(*small, url("big.png"));
    EXPECT_TRUE(tooBig->image.isNull());
    EXPECT_FALSE(tooBig->error.empty());

    ServerReply late = imageReply(png(4, 4, Color::black()));
    late.delaySeconds = 5;
    serve("/late.png", late);
    ImageDownloader::Options hurried;
    hurried.timeoutSeconds = 0.5;
    auto quick = makeDownloader(hurried);
    auto timedOut = loadAndWait(*quick, url("late.png"));
    EXPECT_TRUE(timedOut->image.isNull());
    EXPECT_FALSE(timedOut->error.empty());

    ImageDownloader::Options budget;
    budget.decode.maxPixels = 100;
    auto strict = makeDownloader(budget);
    auto huge = loadAndWait(*strict, url("big.png"));
    EXPECT_NE(huge->error.find("pixel budget"), std::string::npos) << huge->error;
}

TEST_F(ImageDownloaderTest, ADamagedFileOnDiskIsFetchedAgain) {
    serve("/c.png", imageReply(png(6, 6, Color::rgb(9, 9, 9))));
    fs::path file = downloader->cache().pathFor(url("c.png"));
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(file, "garbage"));
    auto outcome = loadAndWait(*downloader, url("c.png"));
    EXPECT_FALSE(outcome->image.isNull()) << outcome->error;
    EXPECT_EQ(server.script().requestCount("/c.png"), 1);
    std::string stored;
    ASSERT_TRUE(platform::readFile(file, stored));
    EXPECT_EQ(ImageCodec::sniff(stored), ImageCodec::Format::PNG);
}

TEST_F(ImageDownloaderTest, ACancelledLoadNeverAnswers) {
    ServerReply slow = imageReply(png(8, 8, Color::black()));
    slow.delaySeconds = 0.5;
    serve("/slow.png", slow);
    bool called = false;
    auto token = downloader->loadImage(url("slow.png"), [&](const Image&, const std::string&) { called = true; });
    auto other = load(*downloader, url("slow.png"));
    token->cancel();
    ASSERT_TRUE(runUntil([&] { return other->done; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(other->image.isNull());

    auto lone = downloader->loadImage(url("slow2.png"), [&](const Image&, const std::string&) { called = true; });
    lone->cancel();
    EXPECT_EQ(downloader->pendingCount(), 0u);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(called);
}

// A list cell that gives up its cover while it is being fetched and asks for it again at once (a
// cell configured twice): the transfer given up ends as cancelled, and that end is not the answer
// to the new load, which gets the picture.
TEST_F(ImageDownloaderTest, ALoadAskedAgainAfterItsTransferWasCancelledGetsThePicture) {
    ServerReply held = imageReply(png(6, 6, Color::rgb(0, 0, 255)));
    held.delaySeconds = testsupport::kHeld;
    serve("/cover/again.png", held);
    auto token = downloader->loadImage(url("cover/again.png"), [](const Image&, const std::string&) {});
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/cover/again.png") == 1; }));
    token->cancel();
    auto again = load(*downloader, url("cover/again.png"));
    ASSERT_TRUE(runUntil([&] { return again->done || server.script().requestCount("/cover/again.png") == 2; }));
    // The cancelled transfer's end has come by the time the new request is in.
    runUntil([] { return false; }, 0.3);
    EXPECT_FALSE(again->done) << again->error;
    server.script().interruptDelays();
    ASSERT_TRUE(runUntil([&] { return again->done; }));
    server.script().allowDelays();
    EXPECT_TRUE(again->error.empty()) << again->error;
    EXPECT_EQ(again->image.colorAt(1, 1), Color::rgb(0, 0, 255));
}

TEST_F(ImageDownloaderTest, MemoryCacheDropsTheLeastRecentlyUsedPastItsBudget) {
    ImageCache::Limits limits;
    limits.memoryBytes = 2 * 10 * 10 * 4;  // two 10 × 10 pictures
    ImageCache cache("Small", limits);
    cache.storeInMemory("a", picture(10, 10, Color::black()));
    cache.storeInMemory("b", picture(10, 10, Color::black()));
    EXPECT_TRUE(cache.imageFromMemory("a"));  // "b" is now the least recently used
    cache.storeInMemory("c", picture(10, 10, Color::black()));
    EXPECT_TRUE(cache.imageFromMemory("a"));
    EXPECT_FALSE(cache.imageFromMemory("b"));
    EXPECT_TRUE(cache.imageFromMemory("c"));
    EXPECT_EQ(cache.memoryCost(), 800u);
    cache.storeInMemory("huge", picture(20, 20, Color::black()));  // above the whole budget: not kept
    EXPECT_FALSE(cache.imageFromMemory("huge"));
    EXPECT_EQ(cache.memoryCount(), 2u);
}

TEST_F(ImageDownloaderTest, DiskCacheStaysWithinItsLimitDroppingTheLeastRecentlyUsed) {
    ImageCache::Limits limits;
    limits.diskBytes = 1000;
    ImageCache cache("Bounded", limits);
    auto age = [&](const std::string& key, int minutes) {
        fs::last_write_time(cache.pathFor(key), fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
    };
    ASSERT_TRUE(cache.storeOnDisk("old", std::string(400, 'a')));
    ASSERT_TRUE(cache.storeOnDisk("used", std::string(400, 'b')));
    age("old", 30);
    age("used", 20);
    ASSERT_TRUE(cache.dataFromDisk("used"));  // reading counts as use
    ASSERT_TRUE(cache.storeOnDisk("new", std::string(400, 'c')));
    EXPECT_FALSE(cache.isOnDisk("old"));
    EXPECT_TRUE(cache.isOnDisk("used"));
    EXPECT_TRUE(cache.isOnDisk("new"));
    EXPECT_LE(cache.diskSize(), 1000u);
    EXPECT_FALSE(cache.storeOnDisk("too big", std::string(1001, 'd')));
    cache.clearDisk();
    EXPECT_EQ(cache.diskSize(), 0u);
}

TEST_F(ImageDownloaderTest, AnImageViewShowsItsPlaceholderThenThePicture) {
    serve("/avatar.png", imageReply(png(12, 12, Color::rgb(0, 200, 0))));
    auto view = std::make_shared<platform::ui::ImageView>(platform::Rect{0, 0, 50, 50});
    Image placeholder = picture(2, 2, Color::rgb(200, 200, 200));
    std::string finishedUrl;
    platform::net::setImageWithURL(view, url("avatar.png"), placeholder,
                                   [&](const Image& image, const std::string& error, const std::string& address) {
                                       EXPECT_TRUE(error.empty());
                                       EXPECT_FALSE(image.isNull());
                                       finishedUrl = address;
                                   },
                                   *downloader);
    EXPECT_TRUE(view->image().sameAs(placeholder));
    EXPECT_EQ(platform::net::imageURL(*view), url("avatar.png"));
    ASSERT_TRUE(runUntil([&] { return !finishedUrl.empty(); }));
    EXPECT_EQ(finishedUrl, url("avatar.png"));
    EXPECT_EQ(view->image().colorAt(1, 1), Color::rgb(0, 200, 0));
}

TEST_F(ImageDownloaderTest, ALaterAddressOnTheSameViewWins) {
    ServerReply slow = imageReply(png(4, 4, Color::rgb(255, 0, 0)));
    slow.delaySeconds = 0.4;
    serve("/first.png", slow);
    serve("/second.png", imageReply(png(4, 4, Color::rgb(0, 0, 255))));
    auto view = std::make_shared<platform::ui::ImageView>();
    int firstCalls = 0;
    bool secondDone = false;
    platform::net::setImageWithURL(view, url("first.png"), Image(),
                                   [&](const Image&, const std::string&, const std::string&) { ++firstCalls; },
                                   *downloader);
    platform::net::setImageWithURL(view, url("second.png"), Image(),
                                   [&](const Image&, const std::string&, const std::string&) { secondDone = true; },
                                   *downloader);
    ASSERT_TRUE(runUntil([&] { return secondDone; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(view->image().colorAt(0, 0), Color::rgb(0, 0, 255));
}

TEST_F(ImageDownloaderTest, AViewGoneBeforeThePictureArrivesIsLeftAlone) {
    serve("/gone.png", imageReply(png(4, 4, Color::black())));
    bool called = false;
    {
        auto view = std::make_shared<platform::ui::ImageView>();
        platform::net::setImageWithURL(view, url("gone.png"), Image(),
                                       [&](const Image&, const std::string&, const std::string&) { called = true; },
                                       *downloader);
    }
    auto probe = load(*downloader, url("gone.png"));
    ASSERT_TRUE(runUntil([&] { return probe->done; }));
    EXPECT_FALSE(called);
}

// The embedded server moved to another port: a picture kept while it was on its earlier port is not
// fetched again when a reply names it at the new port, and a stored address of the earlier port is
// fetched from the server where it is now (never from the earlier port) and kept as one entry with
// the same picture under the new port.
TEST_F(ImageDownloaderTest, PicturesOfTheServersEarlierPortAreKeptAndFetchedWhereItIsNow) {
    testsupport::HeldPort earlierPort;
    ASSERT_TRUE(earlierPort.held());
    const std::string earlier = "http://127.0.0.1:" + std::to_string(earlierPort.port()) + "/";
    struct Restore {
        ~Restore() { platform::net::LoopbackRoute::clear(); }
    } restore;
    platform::net::LoopbackRoute::toEmbedded(earlier);
    ASSERT_TRUE(downloader->cache().storeOnDisk(earlier + "cover/1.png", png(12, 10, Color::rgb(255, 0, 0))));
    serve("/cover/1.png", imageReply(png(30, 20, Color::rgb(0, 0, 255))));
    serve("/cover/2.png", imageReply(png(14, 14, Color::rgb(0, 255, 0))));
    platform::net::LoopbackRoute::toEmbedded(server.baseUrl());

    auto kept = loadAndWait(*makeDownloader(), url("cover/1.png"));
    ASSERT_TRUE(kept->error.empty()) << kept->error;
    EXPECT_EQ(kept->image.pixelWidth(), 12);
    EXPECT_EQ(server.script().requestCount("/cover/1.png"), 0);

    auto stored = loadAndWait(*makeDownloader(), earlier + "cover/2.png");
    ASSERT_TRUE(stored->error.empty()) << stored->error;
    EXPECT_EQ(stored->image.pixelWidth(), 14);
    EXPECT_EQ(server.script().requestCount("/cover/2.png"), 1);
    EXPECT_TRUE(fs::exists(downloader->cache().pathFor(earlier + "cover/2.png")));
    EXPECT_TRUE(downloader->cache().isOnDisk(url("cover/2.png")));
    EXPECT_EQ(earlierPort.connections(), 0);
}

// A picture kept before keys were canonical, under the address as the home stored it, is found by
// that address and removed with it.
TEST_F(ImageDownloaderTest, APictureKeptUnderTheAddressAsStoredIsFoundByIt) {
    testsupport::HeldPort earlierPort;
    ASSERT_TRUE(earlierPort.held());
    const std::string stored = "http://127.0.0.1:" + std::to_string(earlierPort.port()) + "/cover/3.png";
    ASSERT_TRUE(downloader->cache().storeOnDisk(stored, png(11, 10, Color::rgb(255, 0, 0))));
    struct Restore {
        ~Restore() { platform::net::LoopbackRoute::clear(); }
    } restore;
    platform::net::LoopbackRoute::toEmbedded(server.baseUrl());
    auto kept = loadAndWait(*makeDownloader(), stored);
    ASSERT_TRUE(kept->error.empty()) << kept->error;
    EXPECT_EQ(kept->image.pixelWidth(), 11);
    EXPECT_EQ(server.script().requestCount("/cover/3.png"), 0);
    downloader->cache().removeFromDisk(stored);
    EXPECT_FALSE(downloader->cache().isOnDisk(stored));
    EXPECT_EQ(earlierPort.connections(), 0);
}

}  // namespace
