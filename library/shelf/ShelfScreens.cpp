#include "library/shelf/ShelfScreens.h"

#include <memory>

#include "frame/TabScreens.h"
#include "library/screens/VDownloadViewController.h"
#include "library/shelf/VBookShelfVC.h"

namespace {

// The shelf's download segment: the download list, reporting its finished bulk actions and the
// per-comic screens it opens to the shelf.
VBookShelfVC::DownloadList makeDownloadList(VBookShelfVC::OperationFinished finished, VBookShelfVC::Jump jump) {
    auto list = std::make_shared<VDownloadViewController>();
    list->operationFinishBlock = std::move(finished);
    list->jumpBlock = std::move(jump);
    std::weak_ptr<VDownloadViewController> weak = list;
    return {list, [weak](bool show) {
                if (auto l = weak.lock()) l->operationBarShow(show);
            }};
}

}  // namespace

void registerShelfScreens() {
    TabScreens::registerScreen(TabScreens::kShelf, []() -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<VBookShelfVC>();
    });
    VBookShelfVC::setDownloadListFactory(makeDownloadList);
}
