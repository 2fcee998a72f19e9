#include "app/CatalogueWiring.h"

#include <memory>

#include "catalogue/ComicDetailHomeVC.h"
#include "catalogue/VUpdateComicInfoHelper.h"
#include "discovery/bookcity/BookCityScreens.h"
#include "discovery/find/FindScreens.h"
#include "discovery/specials/SpecialsScreens.h"
#include "frame/StartupServices.h"
#include "library/screens/VDetailDownloadVC.h"
#include "library/screens/VDownloadViewController.h"
#include "library/shelf/VBookShelfVC.h"
#include "library/shelf/ShelfScreens.h"

namespace {
class CatalogueUpdateCheck : public StartupUpdateCheck {
public:
    platform::Value queryNeedUpdateBooks() override { return VUpdateComicInfoHelper::queryNeedUpdateBooks(); }
    void updateComicInfoWithBooks(const platform::Value& books) override {
        VUpdateComicInfoHelper::updateComicInfoWithBooks(books);
    }
};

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

void wireCatalogue() {
    registerCatalogueScreens();
    registerDetailDownloadScreen();  // the chapter chooser the detail page opens
    registerSpecialsScreens();
    registerBookCityScreens();
    registerFindScreens();
    registerShelfScreens();
    VBookShelfVC::setDownloadListFactory(makeDownloadList);
    StartupServices::setUpdateCheck(std::make_shared<CatalogueUpdateCheck>());
}
