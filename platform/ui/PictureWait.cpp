#include "platform/ui/PictureWait.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace platform::ui {
namespace {

// The waits started, held weakly: a wait dropped by its owner ends without touching this list,
// which is pruned as it is read.
std::vector<std::weak_ptr<PictureWait>>& started() {
    static std::vector<std::weak_ptr<PictureWait>> waits;
    return waits;
}

}  // namespace

std::shared_ptr<PictureWait> PictureWait::begin(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    auto wait = std::make_shared<PictureWait>(view);
    auto& waits = started();
    std::erase_if(waits, [](const std::weak_ptr<PictureWait>& w) {
        auto held = w.lock();
        return !held || held->ended_;
    });
    waits.push_back(wait);
    return wait;
}

std::vector<std::shared_ptr<View>> PictureWait::waitingViews() {
    std::vector<std::shared_ptr<View>> out;
    auto& waits = started();
    std::erase_if(waits, [&](const std::weak_ptr<PictureWait>& w) {
        auto held = w.lock();
        auto view = held && !held->ended_ ? held->view_.lock() : nullptr;
        if (!view) return true;
        if (std::find(out.begin(), out.end(), view) == out.end()) out.push_back(std::move(view));
        return false;
    });
    return out;
}

}  // namespace platform::ui
