/*
 * Loads native ads for one slot kind and copies a randomly drawn one into a placeholder item. The
 * factory creates the loader with the application id and placement from the service settings,
 * makes the manager its delegate and starts the load. A loaded batch is kept and passed to the
 * slot's callback, which can use the static fill method on its items. The random source is shared
 * by all managers.
 */
#include "frame/GDTAdManager.h"

#include <random>

#include "core/util/ValuePath.h"
#include "frame/ServiceKeys.h"

namespace {

// Empty until a test sets it, and empty means the built-in generator. As a function-local static
// it is built on first use.
std::function<std::uint32_t()>& randomSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

}  // namespace

std::shared_ptr<GDTAdManager> GDTAdManager::initWithCurrentVC(const std::shared_ptr<platform::ui::ViewController>& currentVC,
                                                              int gdtAdType) {
    auto manager = std::make_shared<GDTAdManager>();
    manager->currentVC = currentVC;
    manager->nativeAd = platform::NativeAdLoader::create(ServiceKeys::text(ServiceKeys::kNativeAdSDK, "appId"),
                                                         placementIdForType(gdtAdType));
    // The delegate and the controller are set before the load starts, so that its result finds a
    // receiver.
    manager->nativeAd->setDelegate(manager);
    manager->nativeAd->setController(currentVC);
    manager->nativeAd->loadAd(kLoadCount);
    return manager;
}

void GDTAdManager::nativeAdSuccessToLoad(const Batch& nativeAdDataArray) {
    // The batch is kept even when no callback is set; setting one later doesn't replay it.
    adDataArr = nativeAdDataArray;
    if (gdtAdBlock) {
        auto block = gdtAdBlock;  // the callback may replace itself or drop the manager's owner
        block(adDataArr);
    }
}

void GDTAdManager::nativeAdFailToLoad(const std::string& error) { (void)error; }

std::string GDTAdManager::placementIdForType(int gdtAdType) {
    const char* key = gdtAdType == kTypeShelf ? "placementShelf" : gdtAdType == kTypeBookCity ? "placementBookCity" : "placementEndPage";
    return ServiceKeys::text(ServiceKeys::kNativeAdSDK, key);
}

bool GDTAdManager::fillPlaceholder(AdvertiseItem& item, const Batch& batch,
                                   const std::shared_ptr<platform::NativeAdLoader>& loader) {
    if (batch.empty()) return false;
    // The remainder keeps the index inside the batch: a draw of 65 with 30 records picks index 5.
    // The empty batch has to be turned away first, as a remainder by zero is undefined.
    auto record = batch[random32() % batch.size()];
    // A null record also leaves the item untouched, since nothing has been written yet.
    if (!record) return false;
    item.gdtAdItem = record;
    item.name = strValue(record->properties, "title", "");
    item.title = strValue(record->properties, "desc", "");
    item.imageurl = strValue(record->properties, "img", "");
    item.nativeAd = loader;
    return true;
}

std::uint32_t GDTAdManager::random32() {
    if (randomSource()) return randomSource()();
    // Seeded once, on the first draw that needs it, and then used for the rest of the run.
    static std::mt19937 engine{std::random_device{}()};
    return static_cast<std::uint32_t>(engine());
}

void GDTAdManager::setRandomSourceForTesting(std::function<std::uint32_t()> source) { randomSource() = std::move(source); }
