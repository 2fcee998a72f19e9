#pragma once
// The wrapper of the native-advertisement SDK for one slot: it loads a batch of native ads for the
// slot kind's placement and hands it to the slot, which fills its placeholders ("gdt|001") with a
// record chosen at random. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "platform/sdk/NativeAdLoader.h"

namespace platform::ui {
class ViewController;
}

class GDTAdManager : public platform::NativeAdDelegate, public std::enable_shared_from_this<GDTAdManager> {
public:
    using Batch = std::vector<std::shared_ptr<platform::NativeAdRecord>>;
    using GdtAdBlock = std::function<void(const Batch& adDataArr)>;

    // Slot kinds.
    static constexpr int kTypeShelf = 0;
    static constexpr int kTypeBookCity = 1;
    static constexpr int kTypeEndPage = 2;
    static constexpr int kLoadCount = 30;

    // A manager that loads nothing.
    GDTAdManager() = default;
    // Creates the loader of the type's placement and starts loading at once. Set the callback right
    // after: the batch arrives on the main loop.
    static std::shared_ptr<GDTAdManager> initWithCurrentVC(const std::shared_ptr<platform::ui::ViewController>& currentVC,
                                                           int gdtAdType);

    std::shared_ptr<platform::NativeAdLoader> nativeAd;
    std::weak_ptr<platform::ui::ViewController> currentVC;
    GdtAdBlock gdtAdBlock;
    Batch adDataArr;
    void setGdtAdBlock(GdtAdBlock block) { gdtAdBlock = std::move(block); }

    void nativeAdSuccessToLoad(const Batch& nativeAdDataArray) override;
    // A failed load changes nothing: the slot keeps what the server sent.
    void nativeAdFailToLoad(const std::string& error) override;

    // The placement of a slot kind (the end page's for any kind but 0 and 1), from the settings.
    static std::string placementIdForType(int gdtAdType);

    // Fills a placeholder item with a record of a non-empty batch chosen at random, loaded by the
    // loader: the record, its "title" as name, "desc" as title and "img" as picture address. False
    // (item unchanged) for an empty batch.
    static bool fillPlaceholder(AdvertiseItem& item, const Batch& batch, const std::shared_ptr<platform::NativeAdLoader>& loader);
    // A uniformly drawn 32-bit random number; tests may replace the source (empty: the default).
    static std::uint32_t random32();
    static void setRandomSourceForTesting(std::function<std::uint32_t()> source);
};
