/*
 * Registers one factory for each of three screen kinds; every factory call makes a new page, and
 * the two detail pages also get a record built from the opener's parameters.
 */
#include "discovery/specials/SpecialsScreens.h"

#include <memory>

#include "discovery/specials/BookListDetailVC.h"
#include "discovery/specials/SpecialDetailVC.h"
#include "discovery/specials/SpecialListVC.h"
#include "frame/ScreenRegistry.h"

namespace ui = platform::ui;
using platform::Value;

void registerSpecialsScreens() {
    ScreenRegistry::registerScreen(ScreenKind::SpecialList, [](const Value&) -> std::shared_ptr<ui::ViewController> {
        return std::make_shared<SpecialListVC>();
    });
    // Both pages take the record {"specialid", "name"} the opener gives.
    ScreenRegistry::registerScreen(ScreenKind::SpecialDetail, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        auto page = std::make_shared<SpecialDetailVC>();
        // The record goes in before the page is returned, because the page reads its id once its
        // view loads and sends no request without one.
        page->dataModel = BookListModel::initWithJsonExcludeKeyWord(params);
        return page;
    });
    ScreenRegistry::registerScreen(ScreenKind::BookListDetail, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        auto page = std::make_shared<BookListDetailVC>();
        page->setBookListModel(BookListModel::initWithJsonExcludeKeyWord(params));
        return page;
    });
}
