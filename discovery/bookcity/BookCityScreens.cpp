#include "discovery/bookcity/BookCityScreens.h"

#include <memory>

#include "discovery/bookcity/BookListVC.h"
#include "discovery/bookcity/VBooksCityVC.h"
#include "frame/ScreenRegistry.h"
#include "frame/TabScreens.h"

namespace ui = platform::ui;

void registerBookCityScreens() {
    TabScreens::registerScreen(TabScreens::kBooksCity, []() -> std::shared_ptr<ui::ViewController> {
        return std::make_shared<VBooksCityVC>();
    });
    // Opened alone (a book-list target without an id) the page is the screen "书单".
    ScreenRegistry::registerScreen(ScreenKind::BookList, [](const platform::Value&) -> std::shared_ptr<ui::ViewController> {
        return std::make_shared<BookListVC>();
    });
}
