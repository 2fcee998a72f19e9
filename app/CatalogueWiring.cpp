/*
 * Connects the frame's start-up update check to VUpdateComicInfoHelper through a small adapter,
 * and registers the screens of the catalogue and discovery pages and the shelf. Program::run calls
 * wireCatalogue before the delegate launches, so both are in place by then.
 */
#include "app/CatalogueWiring.h"

#include <memory>

#include "catalogue/ComicDetailHomeVC.h"
#include "catalogue/VUpdateComicInfoHelper.h"
#include "discovery/bookcity/BookCityScreens.h"
#include "discovery/find/FindScreens.h"
#include "discovery/specials/SpecialsScreens.h"
#include "frame/StartupServices.h"
#include "library/screens/VDetailDownloadVC.h"
#include "library/shelf/ShelfScreens.h"

namespace {
// Holds no state: both overrides pass straight to static functions of the helper.
class CatalogueUpdateCheck : public StartupUpdateCheck {
public:
    platform::Value queryNeedUpdateBooks() override { return VUpdateComicInfoHelper::queryNeedUpdateBooks(); }
    void updateComicInfoWithBooks(const platform::Value& books) override {
        VUpdateComicInfoHelper::updateComicInfoWithBooks(books);
    }
};
}  // namespace

void wireCatalogue() {
    registerCatalogueScreens();
    registerDetailDownloadScreen();  // the chapter chooser the detail page opens
    registerSpecialsScreens();
    registerBookCityScreens();
    registerFindScreens();
    registerShelfScreens();
    StartupServices::setUpdateCheck(std::make_shared<CatalogueUpdateCheck>());
}
