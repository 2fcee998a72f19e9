#include "reader/views/PageCellLoading.h"

#include "core/util/CLMsgBox.h"
#include "platform/foundation/DecimalText.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "reader/state/CurrentBookReadManager.h"

namespace PageCellLoading {

std::optional<PageImageSource::NetworkPage> networkFallback(platform::ui::IndexPath indexPath) {
    auto entry = CurrentBookReadManager::shareCurrentBookReadManager().getDanmuInfoWithIndxPath(indexPath);
    if (!entry || !entry->is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::string {
        auto it = entry->find(key);
        return it != entry->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    PageImageSource::NetworkPage page{text("imgurl"), text("referer")};
    if (page.url.empty()) return std::nullopt;
    return page;
}

bool loadDownloaded(PageImageSource& source, const BookReaderCellModel& model, platform::ui::IndexPath indexPath) {
    const std::string pageId = model.localPageFileName.value_or("");
    if (pageId.empty()) return false;
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    const long long bookId = platform::decimalValue(manager.bookInfo().currentBookId.value_or("")).value_or(0);
    const long long partId = platform::decimalValue(model.partId.value_or("")).value_or(0);
    // The page list is read only when the file fails: a page whose file is there does not wait for it.
    source.loadDownloaded(bookId, partId, pageId, [indexPath] { return networkFallback(indexPath); });
    return true;
}

bool loadNetwork(PageImageSource& source, const BookReaderCellModel& model) {
    const std::string url = model.imgurl.value_or("");
    if (url.empty()) return false;
    source.loadNetwork(url, model.referer.value_or(""));
    return true;
}

void reportFailure(PageImageSource::Failure failure, PageImageSource::Origin origin,
                   const std::shared_ptr<platform::ui::View>& cell) {
    CLMsgBox::sharedInstance().showHUDTextOnly(PageImageSource::kFailureText, 1.2, cell);
    if (origin != PageImageSource::Origin::Network) return;
    if (failure == PageImageSource::Failure::NetworkError) {
        platform::AnalyticsSDK::event(PageImageSource::kAnalyticsEvent, PageImageSource::kNetworkErrorLabel);
    } else if (failure == PageImageSource::Failure::NoPicture) {
        platform::AnalyticsSDK::event(PageImageSource::kAnalyticsEvent, PageImageSource::kDataErrorLabel);
    }
}

}  // namespace PageCellLoading
