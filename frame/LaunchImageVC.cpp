/*
 * Keeps one launch advertisement in the cache and shows it on the launch screen of a later start.
 * A refresh asks the server for the list, picks the item for this screen size, downloads its
 * picture on a background queue and stores both as one entry. The screen reads that entry while
 * its view loads, falling back to a built-in picture. Showing it fades the picture in and starts a
 * wait; the wait's end, the skip button or a tap on the picture then ends in one method, which
 * calls the completion block once.
 */
#include "frame/LaunchImageVC.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/net/NetworkService.h"
#include "core/store/CacheManager.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;

namespace {

// What differs between screen sizes: the strip at the bottom and its height in points, the
// built-in picture, and the name under which the server lists the advertisement for that size.
struct ScreenResources {
    const char* bottomImage;
    double bottomHeight;
    const char* dirureImage;
    const char* advertisementName;
};

// The last set is the fallback for any screen that none of the four phone checks recognises, not
// just for tablets.
ScreenResources resourcesForScreen() {
    if (M2DeviceHelper::isIphone4Screen()) return {"launch_bottom35", 95, "launch_dirureImage35", "iPhone4Screen"};
    if (M2DeviceHelper::isIphone5Screen()) return {"launch_bottom35", 95, "launch_dirureImage40", "iPhone5Screen"};
    if (M2DeviceHelper::isIphone6Screen()) return {"launch_bottom47", 115, "launch_dirureImage47", "iPhone6Screen"};
    if (M2DeviceHelper::isIphone6PlusScreen())
        return {"launch_bottom55", 125, "launch_dirureImage55", "iPhone6PScreen"};
    return {"launch_bottomPad", 188, "launch_dirureImagePad", "iPadScreen"};
}

// Background downloads still running, so that tests (and an orderly exit) can wait for them.
std::mutex gDownloadsMutex;
std::condition_variable gDownloadsDone;
// Read and changed only with gDownloadsMutex held.
int gDownloadsRunning = 0;

std::string bytesOf(const platform::Value& v) {
    if (v.is_binary()) return std::string(v.get_binary().begin(), v.get_binary().end());
    return {};
}

}  // namespace

double LaunchImageVC::bottomHeightForScreen() { return resourcesForScreen().bottomHeight; }
std::string LaunchImageVC::bottomImageName() { return resourcesForScreen().bottomImage; }
std::string LaunchImageVC::dirureImageName() { return resourcesForScreen().dirureImage; }
std::string LaunchImageVC::advertisementName() { return resourcesForScreen().advertisementName; }

// ---- refreshing the stored advertisement ----

void LaunchImageVC::refreshLaunchAdvertisement() { getLaunchAdvertisementImage(); }

void LaunchImageVC::getLaunchAdvertisementImage() {
    const std::string platformType = M2DeviceHelper::isIpadSeries() ? "3" : "2";
    NetworkService::advertiseListWithPlatform(
        platformType, kLaunchGroupId,
        [](const std::optional<NetworkService::ModelList<AdvertiseItem>>& result, const NetworkService::ErrorText&) {
            // A failed request or an empty list leaves the stored advertisement as it is.
            if (!result || result->empty()) return;
            downloadLaunchImageWithAdvertiseItem(advertiseItemFilter(*result));
        });
}

// An exact name match wins, else the first item is taken. With "iPadScreen" and "iPhone6Screen"
// listed in that order, an iPhone 6 screen gets the second and an iPhone 5 screen the first. The
// result may be null, which the download step checks.
std::shared_ptr<AdvertiseItem> LaunchImageVC::advertiseItemFilter(const std::vector<std::shared_ptr<AdvertiseItem>>& list) {
    if (list.empty()) return nullptr;
    const std::string wanted = advertisementName();
    for (const auto& candidate : list)
        if (candidate && candidate->name == wanted) return candidate;
    return list.front();
}

void LaunchImageVC::downloadLaunchImageWithAdvertiseItem(const std::shared_ptr<AdvertiseItem>& newItem) {
    if (!newItem || newItem->imageurl.empty()) return;
    // The picture address alone decides whether there is anything new: if the stored item has the
    // same one, the download is skipped and the entry stays.
    if (auto stored = CacheManager::cachedObjectForKey(kLaunchDicKey); stored && stored->is_object()) {
        auto it = stored->find(kLaunchItemKey);
        if (it != stored->end()) {
            auto old = AdvertiseItem::initWithCoder(*it);
            if (old && !old->imageurl.empty() && platform::net::LoopbackRoute::same(old->imageurl, newItem->imageurl)) return;
        }
    }
    const std::string url = newItem->imageurl;
    // The item is archived before the work is queued, so the background task uses its own copies
    // and never touches the shared record.
    platform::Value archivedItem = newItem->encodeWithCoder();
    {
        std::lock_guard lock(gDownloadsMutex);
        // Counted before the task is queued, so that a wait begun right after this call already
        // sees the download.
        ++gDownloadsRunning;
    }
    platform::GlobalQueue::async([url, archivedItem]() {
        platform::net::HttpRequest request(url);
        request.timeoutSeconds = kDownloadTimeoutSeconds;
        request.maxResponseBytes = kMaxPictureBytes;
        auto result = platform::net::HttpClient::shared().sendSynchronously(std::move(request));
        if (!result.succeeded() || result.response.status != 200) {
            platform::Log::line("launch advertisement: picture download failed: " + url);
        } else if (!platform::ImageCodec::decode(result.response.body).ok()) {
            platform::Log::line("launch advertisement: downloaded bytes are not a picture: " + url);
        } else {
            // The bytes are stored as they were received; the decoding above only checks that they
            // form a picture, and createView decodes them again.
            const std::string& body = result.response.body;
            // Item and picture go under one key in a single write, so a picture is not stored
            // beside another advertisement's item.
            platform::Value entry = platform::Value::object();
            entry[kLaunchItemKey] = archivedItem;
            entry[kLaunchImageKey] = platform::Value::binary(std::vector<std::uint8_t>(body.begin(), body.end()));
            // Shown at a later start only; one not kept leaves the earlier advertisement, or none.
            (void)CacheManager::cacheObject(entry, kLaunchDicKey);
        }
        // Each outcome above falls through to here. An early return added to the task would leave
        // the count too high, and waitForDownloads would then run to its time limit.
        std::lock_guard lock(gDownloadsMutex);
        --gDownloadsRunning;
        gDownloadsDone.notify_all();
    });
}

void LaunchImageVC::waitForDownloads() {
    std::unique_lock lock(gDownloadsMutex);
    // Returns at once when nothing is running and gives up after 30 seconds; the caller isn't told
    // which of the two happened.
    gDownloadsDone.wait_for(lock, std::chrono::seconds(30), [] { return gDownloadsRunning == 0; });
}

// ---- the screen ----

void LaunchImageVC::viewDidLoad() {
    ViewController::viewDidLoad();
    ui::Application::shared().setStatusBarHidden(true);
    // The view has to be built first, because createButtonAction finds the skip button through the
    // weak pointer set there.
    createView();
    createButtonAction();
}

void LaunchImageVC::layoutMemberBaseOnScreenSize() {
    // The height is kept in the member as well, since the tap handler uses it to tell the strip
    // from the picture. In a view 667 points high, a strip of 115 starts at y = 552.
    bottomHeight = bottomHeightForScreen();
    if (auto bottom = bottomImageView.lock()) {
        const double w = view()->width();
        bottom->setFrame({0, view()->height() - bottomHeight, w, bottomHeight});
    }
}

void LaunchImageVC::createView() {
    auto root = view();
    root->setBackgroundColor(platform::Color::white());
    const double w = root->width();
    const double h = root->height();
    const double strip = bottomHeightForScreen();

    auto picture = ui::make<ui::ImageView>(ui::Rect{0, 0, w, h - strip});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    root->addSubview(picture);
    // The view tree owns the picture, the strip and the button; the members are weak, so each use
    // has to lock them and cope with null.
    dirureImageView = picture;

    auto bottom = ui::make<ui::ImageView>(ui::Rect{0, h - strip, w, strip});
    bottom->setContentMode(ui::ContentMode::ScaleAspectFill);
    root->addSubview(bottom);
    bottomImageView = bottom;

    // At x = w - 70 and 56 wide, the button leaves 14 points to the right edge: on a width of 375
    // it spans 305 to 361.
    auto skip = ui::make<ui::Button>(ui::Rect{w - 70, 30, 56, 28});
    skip->setTitle("跳过", ui::ControlStates::Normal);
    skip->setTitleColor(platform::Color::white(), ui::ControlStates::Normal);
    skip->setBackgroundColor(platform::Color::rgb(0, 0, 0, 0.4));
    skip->setTag(1001);
    root->addSubview(skip);
    skipLaunchAdButtom = skip;

    layoutMemberBaseOnScreenSize();
    bottom->setImage(platform::Image::named(bottomImageName()));
    skip->setImage(platform::Image::named("launch_skip_bt"), ui::ControlStates::Normal);
    // Invisible until showLaunchAdvertisementWithCompleteBlock fades it in.
    picture->setAlpha(0);

    // Cleared so that a tap on the built-in picture reports no advertisement.
    item.reset();
    platform::Image shown;
    if (auto stored = CacheManager::cachedObjectForKey(kLaunchDicKey); stored && stored->is_object()) {
        auto bytes = stored->find(kLaunchImageKey);
        if (bytes != stored->end()) {
            auto decoded = platform::ImageCodec::decode(bytesOf(*bytes));
            // The item is taken only together with a picture that decodes, so a tap can't open an
            // advertisement that isn't the one on show.
            if (decoded.ok()) {
                shown = decoded.image;
                auto archived = stored->find(kLaunchItemKey);
                if (archived != stored->end()) item = AdvertiseItem::initWithCoder(*archived);
            }
        }
    }
    if (shown.isNull()) shown = platform::Image::named(dirureImageName());
    picture->setImage(shown);

    // The recognizer hangs on this screen's own view, so a strong pointer in its handler would
    // form a cycle and keep the screen alive.
    std::weak_ptr<LaunchImageVC> weak = std::static_pointer_cast<LaunchImageVC>(shared_from_this());
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->tapDirureImageView(recognizer);
    });
    root->addGestureRecognizer(tap);
}

void LaunchImageVC::createButtonAction() {
    auto skip = skipLaunchAdButtom.lock();
    if (!skip) return;
    std::weak_ptr<LaunchImageVC> weak = std::static_pointer_cast<LaunchImageVC>(shared_from_this());
    // Skipping finishes without an item, just as the end of the wait does.
    handleControlEvent(*skip, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->finish(nullptr);
    });
}

void LaunchImageVC::showLaunchAdvertisementWithCompleteBlock(FeedBackBlock block) {
    // The block is stored before the view is loaded or the fade begins, because finish does
    // nothing without one.
    feedBackBlock = std::move(block);
    auto picture = dirureImageView.lock();
    if (!picture) {
        view();  // loads the screen
        picture = dirureImageView.lock();
    }
    if (!picture) return;
    picture->setAlpha(0);
    std::weak_ptr<LaunchImageVC> weak = std::static_pointer_cast<LaunchImageVC>(shared_from_this());
    std::weak_ptr<ui::ImageView> weakPicture = picture;
    ui::View::animateWithDuration(
        kFadeInSeconds,
        [weakPicture]() {
            if (auto p = weakPicture.lock()) p->setAlpha(1);
        },
        [weak](bool finished) {
            if (!finished) return;  // interrupted by a move to the background: the delegate resumes it
            if (auto self = weak.lock()) self->performFeedBackBlockIfNecessary();
        });
}

void LaunchImageVC::performFeedBackBlockIfNecessary() {
    auto self = std::static_pointer_cast<LaunchImageVC>(shared_from_this());
    // The strong pointer keeps the screen alive until the wait is over. If a tap or the skip
    // button came first, the block is already gone and this call has no effect.
    platform::MainLoop::instance().postAfter(kWaitSeconds, [self]() { self->finish(nullptr); });
}

void LaunchImageVC::tapDirureImageView(ui::GestureRecognizer& recognizer) {
    const ui::Point p = recognizer.locationInView(view().get());
    // With a screen 667 high and a strip of 115, a tap at y = 552 still counts and one at 553 is
    // ignored.
    if (p.y > platform::Screen::bounds().height - bottomHeight) return;  // on the bottom strip
    finish(item);
}

void LaunchImageVC::finish(std::shared_ptr<AdvertiseItem> withItem) {
    // The skip button, a tap and the timer can each arrive here; whichever is first takes the
    // block, and the later ones find none.
    if (!feedBackBlock) return;
    FeedBackBlock block = std::move(feedBackBlock);
    // Emptied explicitly, because a moved-from std::function is in an unspecified state. It
    // happens before the call, so a block that leads back here doesn't run twice, and one that
    // sets a new block doesn't lose it.
    feedBackBlock = nullptr;
    block(std::move(withItem));
}
