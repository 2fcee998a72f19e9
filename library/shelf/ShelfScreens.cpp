#include "library/shelf/ShelfScreens.h"

#include <memory>

#include "frame/TabScreens.h"
#include "library/shelf/VBookShelfVC.h"

void registerShelfScreens() {
    TabScreens::registerScreen(TabScreens::kShelf, []() -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<VBookShelfVC>();
    });
}
