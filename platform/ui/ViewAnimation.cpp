#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/runtime/MainLoop.h"

namespace platform::ui {
namespace {

struct Running {
    std::uint64_t id;
    platform::MainLoop::TimerId timer;
    std::function<void(bool)> completion;
    std::set<const View*> views;
};

struct Registry {
    std::vector<Running> running;
    std::vector<std::set<const View*>*> collecting;  // blocks being run, innermost last
    std::uint64_t nextId = 1;
    bool enabled = true;
    int withoutAnimation = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

void finish(std::uint64_t id, bool finished) {
    auto& list = registry().running;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.id == id; });
    if (it == list.end()) return;
    auto completion = std::move(it->completion);
    if (!finished) platform::MainLoop::instance().cancel(it->timer);
    list.erase(it);
    if (completion) completion(finished);
}

void finishMatching(const std::function<bool(const Running&)>& match) {
    std::vector<std::uint64_t> ids;
    for (auto& r : registry().running)
        if (match(r)) ids.push_back(r.id);
    for (auto id : ids) finish(id, false);
}

}  // namespace

void ViewAnimation::animate(double duration, double delay, std::function<void()> animations,
                            std::function<void(bool)> completion) {
    auto& reg = registry();
    std::set<const View*> views;
    reg.collecting.push_back(&views);
    if (animations) animations();
    reg.collecting.pop_back();
    double total = (reg.enabled && reg.withoutAnimation == 0) ? std::max(0.0, duration) + std::max(0.0, delay) : 0;
    std::uint64_t id = reg.nextId++;
    Running r{id, 0, std::move(completion), std::move(views)};
    r.timer = platform::MainLoop::instance().postAfter(total, [id] { finish(id, true); });
    reg.running.push_back(std::move(r));
}

void ViewAnimation::performWithoutAnimation(const std::function<void()>& changes) {
    auto& reg = registry();
    ++reg.withoutAnimation;
    std::vector<std::set<const View*>*> saved;
    saved.swap(reg.collecting);
    if (changes) changes();
    reg.collecting.swap(saved);
    --reg.withoutAnimation;
}

bool ViewAnimation::areAnimationsEnabled() { return registry().enabled; }
void ViewAnimation::setAnimationsEnabled(bool enabled) { registry().enabled = enabled; }

std::size_t ViewAnimation::runningCount() { return registry().running.size(); }

void ViewAnimation::cancelAll() {
    finishMatching([](const Running&) { return true; });
}

void ViewAnimation::cancelAnimationsOf(const View* view) {
    finishMatching([view](const Running& r) { return r.views.count(view) > 0; });
}

void ViewAnimation::noteChange(const View* view) {
    auto& reg = registry();
    if (!reg.collecting.empty()) reg.collecting.back()->insert(view);
}

void ViewAnimation::forgetView(const View* view) {
    for (auto& r : registry().running) r.views.erase(view);
    for (auto* set : registry().collecting) set->erase(view);
}

void ViewAnimation::resetForTesting() {
    auto& reg = registry();
    for (auto& r : reg.running) platform::MainLoop::instance().cancel(r.timer);
    reg.running.clear();
    reg.enabled = true;
    reg.withoutAnimation = 0;
}

}  // namespace platform::ui
