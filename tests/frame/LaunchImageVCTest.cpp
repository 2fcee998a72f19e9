// The stored launch advertisement: which entry a screen size picks, and which downloads replace the
// stored picture (only a different address whose bytes decode as a picture).
#include <algorithm>
#include <atomic>

#include "core/store/CacheManager.h"
#include "frame/LaunchImageVC.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/ui/ImageView.h"
#include "tests/frame/FrameTestFixture.h"
#include "tests/support/RefusingPort.h"
#include "tools/apiserver/ActionRegistry.h"
#include "tools/apiserver/LaunchActions.h"
#include "tools/apiserver/ServerReply.h"

namespace {

using frametest::FrameTest;

// The filter cases leave the address empty because they match on the name alone; the download
// cases pass a real one.
std::shared_ptr<AdvertiseItem> named(const std::string& name, const std::string& url = "") {
    auto item = std::make_shared<AdvertiseItem>();
    item->name = name;
    item->imageurl = url;
    return item;
}

struct ScreenCase {
    double width, height;
    // Null means that no entry carries this screen's name, so the first of the list is expected.
    const char* expectedName;
    double bottomHeight;
};

class LaunchFilterTest : public FrameTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LaunchFilterTest, EachScreenPicksItsNamedEntryOrTheFirst) {
    platform::Screen::setBounds(GetParam().width, GetParam().height);
    // "iPhone6Screen" stands in the list twice so that the 375 × 667 case can tell the earlier
    // entry from the later one.
    const std::vector<std::shared_ptr<AdvertiseItem>> list = {named("iPadScreen"), named("iPhone6Screen"),
                                                              named("iPhone4Screen"), named("iPhone6Screen")};
    auto chosen = LaunchImageVC::advertiseItemFilter(list);
    ASSERT_TRUE(chosen);
    // This compares pointers, not names: for 375 × 667 find_if stops at the second entry, so
    // returning the equally named fourth one fails. An expected name has to be in the list, since
    // the result of find_if is dereferenced unchecked. With a null name only list.front() is
    // evaluated, so the lambda never compares against null.
    EXPECT_EQ(chosen, GetParam().expectedName ? *std::find_if(list.begin(), list.end(), [](const auto& i) {
        return i->name == GetParam().expectedName;
    }) : list.front());
    // The height follows the screen bounds set above and not the chosen entry: 320 × 568 falls
    // back to the iPad entry and still expects 95.
    EXPECT_DOUBLE_EQ(LaunchImageVC::bottomHeightForScreen(), GetParam().bottomHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaunchFilterTest,
                         ::testing::Values(ScreenCase{375, 667, "iPhone6Screen", 115},
                                           ScreenCase{320, 568, nullptr, 95},  // no "iPhone5Screen": the first
                                           ScreenCase{320, 480, "iPhone4Screen", 95},
                                           ScreenCase{414, 736, nullptr, 125},
                                           ScreenCase{768, 1024, "iPadScreen", 188}));

TEST(LaunchFilterEmptyTest, AnEmptyListPicksNothing) { EXPECT_FALSE(LaunchImageVC::advertiseItemFilter({})); }

class LaunchDownloadTest : public FrameTest {
protected:
    // The handlers capture this and read png when a request arrives, so the picture is generated
    // before any test can ask for it.
    void SetUp() override {
        FrameTest::SetUp();
        startServer();
        png = apiserver::generatedAdvertisementPng(5, 16, 24);
        server.actions().addRoute("GET", "/pic/good.png", [this](const apiserver::ApiRequest&) {
            ++fetches;
            apiserver::ServerReply reply;
            reply.body = png;
            reply.contentType = "image/png";
            return reply;
        });
        // The address ends in .png while the body is text, so only decoding the bytes can tell
        // that this is no picture.
        server.actions().addRoute("GET", "/pic/text.png", [this](const apiserver::ApiRequest&) {
            ++fetches;
            return apiserver::ServerReply::text("<html>not a picture</html>");
        });
    }
    std::string url(const std::string& path) const { return server.baseUrl() + path; }
    // Reads the cache entry directly instead of asking a screen. It gives nullopt both when
    // nothing is stored and when the stored item does not decode, so a comparison with an address
    // fails in either case.
    static std::optional<std::string> storedUrl() {
        auto stored = CacheManager::cachedObjectForKey(LaunchImageVC::kLaunchDicKey);
        if (!stored) return std::nullopt;
        auto item = AdvertiseItem::initWithCoder((*stored)[LaunchImageVC::kLaunchItemKey]);
        return item ? std::optional(item->imageurl) : std::nullopt;
    }
    std::string png;
    // Atomic so that the route handlers may count from another thread than the one the test reads
    // it on.
    std::atomic<int> fetches{0};
};

TEST_F(LaunchDownloadTest, APictureIsStoredOnceAndTheSameAddressIsNotFetchedAgain) {
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("iPhone5Screen", url("pic/good.png")));
    // The download runs on its own, so the stored entry and the fetch count are only settled after
    // this wait.
    LaunchImageVC::waitForDownloads();
    EXPECT_EQ(storedUrl(), url("pic/good.png"));
    EXPECT_EQ(fetches, 1);
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("iPhone5Screen", url("pic/good.png")));
    LaunchImageVC::waitForDownloads();
    EXPECT_EQ(fetches, 1);

    // The next launch shows it and follows its item on a tap.
    auto screen = std::make_shared<LaunchImageVC>();
    // Asking for the view makes the screen load its content; item and the weakly held image view
    // are read only afterwards.
    screen->view();
    ASSERT_TRUE(screen->item);
    EXPECT_FALSE(screen->dirureImageView.lock()->image().isNull());
}

// The picture stored from the embedded server's earlier port is the one the server now names at its
// new port: not fetched again.
TEST_F(LaunchDownloadTest, ThePictureStoredBeforeTheServerMovedIsNotFetchedAgain) {
    // Requests to this address reach the embedded server through the route set next. The fetch
    // count of 1 below proves it, as only the server's own handler raises it.
    const std::string earlier = "http://127.0.0.1:9/";
    platform::net::LoopbackRoute::toEmbedded(server.baseUrl());
    // The route is set through static calls and would outlive this test; the destructor clears it
    // on every way out of the body.
    struct Restore {
        ~Restore() { platform::net::LoopbackRoute::clear(); }
    } restore;
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("iPhone5Screen", earlier + "pic/good.png"));
    LaunchImageVC::waitForDownloads();
    EXPECT_EQ(storedUrl(), earlier + "pic/good.png");
    EXPECT_EQ(fetches, 1);
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("iPhone5Screen", url("pic/good.png")));
    LaunchImageVC::waitForDownloads();
    EXPECT_EQ(fetches, 1);
    // The entry keeps the address it was stored under; matching the new port does not rewrite it.
    EXPECT_EQ(storedUrl(), earlier + "pic/good.png");
}

TEST_F(LaunchDownloadTest, BytesThatAreNoPictureAndFailedDownloadsKeepTheStoredOne) {
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("a", url("pic/good.png")));
    // The good picture has to be stored before the others start, otherwise there would be nothing
    // for them to leave in place.
    LaunchImageVC::waitForDownloads();
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("a", url("pic/text.png")));
    // The set-up registers no route for this path, so this is the failed download of the test's
    // name.
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("a", url("pic/missing.png")));
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("a", "file:///etc/passwd"));
    LaunchImageVC::downloadLaunchImageWithAdvertiseItem(named("a", ""));
    // One wait covers the four calls above; whichever finishes last, the first address must still
    // be stored.
    LaunchImageVC::waitForDownloads();
    EXPECT_EQ(storedUrl(), url("pic/good.png"));
}

TEST_F(LaunchDownloadTest, StoredBytesThatNoLongerDecodeShowTheBuiltInPicture) {
    // The entry is written straight into the cache, past the check a download goes through. Its
    // item is well formed and only the three picture bytes are not, so the missing item below is
    // due to the picture: the screen drops both together.
    EXPECT_TRUE(CacheManager::cacheObject(platform::Value{{LaunchImageVC::kLaunchItemKey, named("x", testsupport::unreachableAddress("b.png"))->encodeWithCoder()},
                                              {LaunchImageVC::kLaunchImageKey, platform::Value::binary({1, 2, 3})}},
                              LaunchImageVC::kLaunchDicKey));
    auto screen = std::make_shared<LaunchImageVC>();
    screen->view();
    EXPECT_FALSE(screen->item);
}

TEST_F(LaunchDownloadTest, TheRefreshAsksForTheLaunchGroupAndStoresItsPicture) {
    LaunchImageVC::refreshLaunchAdvertisement();
    // The main loop runs until an entry appears. If none comes within the limit of 20, the test
    // fails here instead of hanging.
    ASSERT_TRUE(platform::MainLoop::instance().runUntil([] { return storedUrl().has_value(); }, 20));
    LaunchImageVC::waitForDownloads();
    auto stored = CacheManager::cachedObjectForKey(LaunchImageVC::kLaunchDicKey);
    ASSERT_TRUE(stored);
    auto item = AdvertiseItem::initWithCoder((*stored)[LaunchImageVC::kLaunchItemKey]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, "iPhone5Screen");  // the fixture's 320 × 568 screen
}

}  // namespace
