/*
 * Registers a factory under the find tab's key; each call of it makes a new VFindVC.
 */
#include "discovery/find/FindScreens.h"

#include <memory>

#include "discovery/find/VFindVC.h"
#include "frame/TabScreens.h"

void registerFindScreens() {
    TabScreens::registerScreen(TabScreens::kFind, []() -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<VFindVC>();
    });
}
