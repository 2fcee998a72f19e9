#pragma once
// The launch screen: the advertisement picture stored by an earlier launch (or the built-in
// picture) above a fixed bottom strip, faded in over 1.5 s and kept 3.0 s. It ends once, by the
// timer, the skip button or a tap on the picture, and hands the advertisement to follow (or none)
// to its completion callback. Its class operations refresh the stored advertisement for the next
// launch.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class Button;
class GestureRecognizer;
class ImageView;
}  // namespace platform::ui

class LaunchImageVC : public platform::ui::ViewController {
public:
    using FeedBackBlock = std::function<void(std::shared_ptr<AdvertiseItem>)>;

    static constexpr const char* kLaunchDicKey = "launchDicKey";
    static constexpr const char* kLaunchItemKey = "launchItemKey";
    static constexpr const char* kLaunchImageKey = "launchImageKey";
    static constexpr const char* kLaunchGroupId = "64";
    static constexpr double kFadeInSeconds = 1.5;
    static constexpr double kWaitSeconds = 3.0;
    // The picture download's limits: it gives up after this long, and refuses larger bodies.
    static constexpr double kDownloadTimeoutSeconds = 15.0;
    static constexpr std::size_t kMaxPictureBytes = 4u * 1024u * 1024u;

    std::weak_ptr<platform::ui::ImageView> dirureImageView;
    std::weak_ptr<platform::ui::ImageView> bottomImageView;
    std::weak_ptr<platform::ui::Button> skipLaunchAdButtom;
    std::shared_ptr<AdvertiseItem> item;
    double bottomHeight = 0;
    FeedBackBlock feedBackBlock;

    // Asks for the launch advertisement group and stores a new picture for the next launch.
    static void refreshLaunchAdvertisement();
    static void getLaunchAdvertisementImage();
    // The item named for this screen size, else the first; none for an empty list.
    static std::shared_ptr<AdvertiseItem> advertiseItemFilter(const std::vector<std::shared_ptr<AdvertiseItem>>& list);
    // Downloads the item's picture on a background queue unless it is the stored one; stores it
    // with the item only when the bytes decode as a picture.
    static void downloadLaunchImageWithAdvertiseItem(const std::shared_ptr<AdvertiseItem>& item);
    // Runs the refresh's background download to its end (tests).
    static void waitForDownloads();

    void showLaunchAdvertisementWithCompleteBlock(FeedBackBlock block);
    // Ends the screen with none 3.0 s from now, unless it ended before.
    void performFeedBackBlockIfNecessary();
    void tapDirureImageView(platform::ui::GestureRecognizer& recognizer);

    void viewDidLoad() override;
    bool prefersStatusBarHidden() override { return true; }

    // Per-screen-size resources.
    static double bottomHeightForScreen();
    static std::string bottomImageName();
    static std::string dirureImageName();
    static std::string advertisementName();

private:
    void createView();
    void createButtonAction();
    void layoutMemberBaseOnScreenSize();
    // Calls the callback once with the item and forgets it.
    void finish(std::shared_ptr<AdvertiseItem> withItem);
};
