/*
 * Picks the screen to pop to by searching the current navigation stack, because homeVC is a weak
 * reference that may have expired or have left the stack.
 */
#include "community/post/PostHome.h"

#include <algorithm>
#include <iterator>

#include "core/net/PostNewTopicRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace composer {

bool returnToHome(platform::ui::ViewController& from, const PostNewTopicRequest& request, bool animated) {
    auto nav = from.navigationController();
    if (!nav) return false;
    const auto& stack = nav->viewControllers();
    auto home = request.homeVC.lock();
    if (home && home.get() != &from && std::find(stack.begin(), stack.end(), home) != stack.end()) {
        nav->popToViewController(home.get(), animated);
        return true;
    }
    const auto self = std::find_if(stack.begin(), stack.end(), [&from](const auto& vc) { return vc.get() == &from; });
    // A posting screen at the bottom of the stack has nothing under it, so nothing is popped. The
    // result is false after this fallback as well, not just when no pop happened.
    if (self != stack.end() && self != stack.begin()) nav->popToViewController(std::prev(self)->get(), animated);
    return false;
}

}  // namespace composer
