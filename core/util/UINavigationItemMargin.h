#pragma once
// The application's margin rule for single navigation bar items: every single left or right item
// sits behind a fixed space of −10 points, 10 points nearer the screen edge.
#include <memory>

#include "platform/ui/NavigationItem.h"

// The list of that side becomes [fixed space of −10, item]; with no item, the spacer alone.
void setLeftBarButtonItem(platform::ui::NavigationItem& navigationItem, std::shared_ptr<platform::ui::BarButtonItem> item);
void setRightBarButtonItem(platform::ui::NavigationItem& navigationItem, std::shared_ptr<platform::ui::BarButtonItem> item);

// Makes the two setters above the single-item setters of every navigation item in the process
// (start-up calls it once; screens of outside SDKs then get the rule too). Setting the lists directly
// is not affected.
void installNavigationItemMargin();
