#pragma once
// What both page cells do with a page model: pick the picture's source and report failures the
// same way. The cells keep their own views; this holds no view.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/UITypes.h"
#include "reader/state/BookReaderCellModel.h"
#include "reader/views/PageImageSource.h"

namespace platform::ui {
class View;
}  // namespace platform::ui

namespace PageCellLoading {

// The network address of a downloaded page, from its chapter's cached page list, when the list has
// an entry for it.
std::optional<PageImageSource::NetworkPage> networkFallback(platform::ui::IndexPath indexPath);
// Starts the load of a downloaded page. The book id is read here, on the main loop, before any
// file is read off it. False when the model names no file (nothing started).
bool loadDownloaded(PageImageSource& source, const BookReaderCellModel& model, platform::ui::IndexPath indexPath);
// Starts the load of a network page; false when the model has no address yet (its list has not
// arrived, or could not come): the cell then offers its refresh button. A page whose list entry
// names no picture fails as a page without a picture does.
bool loadNetwork(PageImageSource& source, const BookReaderCellModel& model);
// The cell's refresh button: loads the page again from where its model says (the downloaded file,
// the network). A page still without its address takes a fresh model when its chapter's page list
// is in by now (`show` gets it); otherwise the chapter's page list is asked for again at once, and
// the reading screen hands the cell its model when the list arrives.
void refresh(PageImageSource& source, const BookReaderCellModel& model, platform::ui::IndexPath indexPath,
             const std::function<void(const BookReaderCellModel&)>& show);
// The turn a page's picture is decoded in, in a reader's window of cells: the page being read
// before every other decoding (the latest page turned to first), the pages around it after them.
platform::DecoderMemoryBudget::Priority decodingPriority(bool pageBeingRead);
// The failure's head-up text in the cell and its analytics event.
void reportFailure(PageImageSource::Failure failure, PageImageSource::Origin origin,
                   const std::shared_ptr<platform::ui::View>& cell);

}  // namespace PageCellLoading
