/*
 * Turns a page model into a call on a PageImageSource: a file load, a network load, a wait for an
 * address or a failure for a page without a picture. refresh() cancels the current load and goes
 * through the same choice again, turning to the CurrentBookReadManager when a network page still
 * has no address. Nothing is kept here between calls; the book's state is the manager's and the
 * load's state is the source's.
 */
#include "reader/views/PageCellLoading.h"

#include "core/util/CLMsgBox.h"
#include "platform/foundation/DecimalText.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/PageList.h"

namespace PageCellLoading {

std::optional<PageImageSource::NetworkPage> networkFallback(platform::ui::IndexPath indexPath) {
    auto entry = CurrentBookReadManager::shareCurrentBookReadManager().getDanmuInfoWithIndxPath(indexPath);
    if (!entry) return std::nullopt;
    auto picture = PageList::pictureOf(*entry);
    if (!picture) return std::nullopt;
    return PageImageSource::NetworkPage{std::move(picture->imgurl), std::move(picture->referer)};
}

bool loadDownloaded(PageImageSource& source, const BookReaderCellModel& model, platform::ui::IndexPath indexPath) {
    const std::string pageId = model.localPageFileName.value_or("");
    if (pageId.empty()) return false;
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    // An id that is missing or gives no number becomes 0, and the load is started all the same.
    const long long bookId = platform::decimalValue(manager.bookInfo().currentBookId.value_or("")).value_or(0);
    const long long partId = platform::decimalValue(model.partId.value_or("")).value_or(0);
    // The page list is read only when the file fails: a page whose file is there does not wait for it.
    source.loadDownloaded(bookId, partId, pageId, [indexPath] { return networkFallback(indexPath); });
    return true;
}

bool loadNetwork(PageImageSource& source, const BookReaderCellModel& model) {
    // Tested before the address: a listed page without a picture has none to wait for, so it must
    // end as a failure. It returns true because an outcome will follow.
    if (model.listEntryWithoutPicture) {
        source.loadWithoutPicture();
        return true;
    }
    const std::string url = model.imgurl.value_or("");
    if (url.empty()) {
        source.awaitAddress();
        return false;
    }
    source.loadNetwork(url, model.referer.value_or(""));
    return true;
}

void refresh(PageImageSource& source, const BookReaderCellModel& model, platform::ui::IndexPath indexPath,
             const std::function<void(const BookReaderCellModel&)>& show) {
    // Cancelled first, so that a late outcome of the old load cannot reach the cell even on the
    // paths below that start no new one.
    source.cancel();
    if (model.isLocalRequest()) {
        loadDownloaded(source, model, indexPath);
        return;
    }
    // On false, awaitAddress() has already called the source's request-started handler, which
    // shows the controls; what remains is to get the address.
    if (loadNetwork(source, model)) return;
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    const BookReaderCellModel fresh = manager.getModelWithIndexPath(indexPath);
    // Just the waiting state asks for the list. A model with another error goes to `show` like a
    // complete one.
    if (fresh.errorDescription == BookReaderCellModel::kWaitingForList) {
        manager.askForPageListWithIndexPath(indexPath);
        return;
    }
    if (show) show(fresh);
}

platform::DecoderMemoryBudget::Priority decodingPriority(bool pageBeingRead) {
    return pageBeingRead ? platform::DecoderMemoryBudget::Priority::Visible
                         : platform::DecoderMemoryBudget::Priority::Background;
}

void reportFailure(PageImageSource::Failure failure, PageImageSource::Origin origin,
                   const std::shared_ptr<platform::ui::View>& cell) {
    CLMsgBox::sharedInstance().showHUDTextOnly(PageImageSource::kFailureText, 1.2, cell);
    // Failures of downloaded and cached files show the text but send no event. A bad address comes
    // with the network origin, yet matches neither case below and sends none either.
    if (origin != PageImageSource::Origin::Network) return;
    if (failure == PageImageSource::Failure::NetworkError) {
        platform::AnalyticsSDK::event(PageImageSource::kAnalyticsEvent, PageImageSource::kNetworkErrorLabel);
    } else if (failure == PageImageSource::Failure::NoPicture) {
        platform::AnalyticsSDK::event(PageImageSource::kAnalyticsEvent, PageImageSource::kDataErrorLabel);
    }
}

}  // namespace PageCellLoading
