/*
 * Records which view properties are being animated and works out what is on show at the clock's
 * time. While an animation block runs, noteChange writes the touched views and their starting
 * values into the innermost collecting block; animate then turns these into tracks and a running
 * record that share one id. presentationOf takes the view's own values as the goal and blends in
 * the tracks, while finish removes an animation by id and runs its completion. The shared registry
 * has no locks and is keyed by raw view pointers, so a dying view must be reported through
 * forgetView.
 */
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/View.h"

namespace platform::ui {
namespace {

using Property = ViewAnimation::Property;
using Presentation = ViewAnimation::Presentation;
using Key = std::pair<const View*, Property>;

struct Running {
    std::uint64_t id;
    platform::MainLoop::TimerId timer;
    std::function<void(bool)> completion;
    std::set<const View*> views;
};

// One animated property of one view on screen: from the value it showed towards the view's own.
struct Track {
    // The owning animation. A later animation of the same property overwrites the track with its
    // own id, so the end of the earlier one leaves it in place.
    std::uint64_t id;
    double start;     // on the monotonic clock
    double duration;
    Presentation from;
};

// What one animation block changed: the views, and where each changing property started from.
struct Collecting {
    std::set<const View*> views;
    std::map<Key, Presentation> from;
};

struct Registry {
    std::vector<Running> running;
    std::map<Key, Track> tracks;
    // Points at locals of animate, valid only until it pops them.
    std::vector<Collecting*> collecting;  // blocks being run, innermost last
    std::uint64_t nextId = 1;
    bool enabled = true;
    // A counter rather than a flag, so nested calls keep animation off until the outermost one
    // returns.
    int withoutAnimation = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

void dropTracks(std::uint64_t id) {
    auto& tracks = registry().tracks;
    for (auto it = tracks.begin(); it != tracks.end();) it = it->second.id == id ? tracks.erase(it) : std::next(it);
}

void finish(std::uint64_t id, bool finished) {
    auto& list = registry().running;
    dropTracks(id);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.id == id; });
    if (it == list.end()) return;
    // The completion is moved out and the record erased before the call, because the completion
    // may start or cancel animations and so change this list.
    auto completion = std::move(it->completion);
    if (!finished) platform::MainLoop::instance().cancel(it->timer);
    list.erase(it);
    if (completion) completion(finished);
}

// Ids are gathered first because finish edits the list and completions may edit it too. An id that
// has gone meanwhile is ignored by finish, and animations started by these completions keep
// running.
void finishMatching(const std::function<bool(const Running&)>& match) {
    std::vector<std::uint64_t> ids;
    for (auto& r : registry().running)
        if (match(r)) ids.push_back(r.id);
    for (auto id : ids) finish(id, false);
}

Presentation modelOf(const View& view) {
    return {view.alpha(), view.center(), view.bounds(), view.transform(), view.backgroundColor()};
}

double mix(double a, double b, double k) { return a + (b - a) * k; }

Color mix(const Color& a, const Color& b, double k) {
    return {mix(a.red, b.red, k), mix(a.green, b.green, k), mix(a.blue, b.blue, k), mix(a.alpha, b.alpha, k)};
}

// The eased share of the way an animation has gone: slow at both ends, as the platform's default.
double progress(const Track& t, double now) {
    if (t.duration <= 0) return now >= t.start ? 1 : 0;
    double x = std::clamp((now - t.start) / t.duration, 0.0, 1.0);
    // With start 10, duration 2 and now 10.5, x is 0.25 and the result about 0.156. During the
    // delay x is clamped to 0, which holds the starting value.
    return x * x * (3 - 2 * x);
}

// On entry `shown` holds the goal, and the one field for `p` is replaced by the blend: alpha from
// 1 towards 0 at k = 0.25 gives 0.75.
void blend(Presentation& shown, Property p, const Presentation& from, double k) {
    switch (p) {
        case Property::Alpha: shown.alpha = mix(from.alpha, shown.alpha, k); break;
        case Property::Center:
            shown.center = {mix(from.center.x, shown.center.x, k), mix(from.center.y, shown.center.y, k)};
            break;
        case Property::Bounds: {
            const Rect& a = from.bounds;
            Rect& b = shown.bounds;
            b = {mix(a.x(), b.x(), k), mix(a.y(), b.y(), k), mix(a.width(), b.width(), k), mix(a.height(), b.height(), k)};
            break;
        }
        case Property::Transform: {
            const AffineTransform& a = from.transform;
            AffineTransform& b = shown.transform;
            // Entries are mixed one by one, not as an angle: in a half turn `a` goes from 1 to -1
            // and passes through 0 midway.
            b = {mix(a.a, b.a, k), mix(a.b, b.b, k), mix(a.c, b.c, k), mix(a.d, b.d, k), mix(a.tx, b.tx, k), mix(a.ty, b.ty, k)};
            break;
        }
        case Property::BackgroundColor: shown.backgroundColor = mix(from.backgroundColor, shown.backgroundColor, k); break;
    }
}

// Must list each Property: lookups and forgetView walk this array, so one left out would not be
// shown and its key would outlive the view.
constexpr Property kProperties[] = {Property::Alpha, Property::Center, Property::Bounds, Property::Transform,
                                    Property::BackgroundColor};

bool sameValue(Property p, const Presentation& a, const Presentation& b) {
    switch (p) {
        case Property::Alpha: return a.alpha == b.alpha;
        case Property::Center: return a.center.x == b.center.x && a.center.y == b.center.y;
        case Property::Bounds: return a.bounds == b.bounds;
        case Property::Transform: return a.transform == b.transform;
        case Property::BackgroundColor: return a.backgroundColor == b.backgroundColor;
    }
    return true;
}

}  // namespace

void ViewAnimation::animate(double duration, double delay, std::function<void()> animations,
                            std::function<void(bool)> completion) {
    auto& reg = registry();
    Collecting block;
    reg.collecting.push_back(&block);
    if (animations) animations();
    reg.collecting.pop_back();
    // Read after the block has run, so a switch made inside the block already counts.
    bool animated = reg.enabled && reg.withoutAnimation == 0;
    // A duration of 0.3 with a delay of 0.5 completes after 0.8; with animations off the delay is
    // dropped too.
    double total = animated ? std::max(0.0, duration) + std::max(0.0, delay) : 0;
    std::uint64_t id = reg.nextId++;
    if (animated && duration > 0) {
        double start = platform::Clock::monotonic() + std::max(0.0, delay);
        // A property that ends at the value it showed at the start, such as alpha 1 to 0 and back
        // to 1, gets no track.
        for (auto& [key, from] : block.from) {
            // Only views still alive are in the block's records (see forgetView).
            if (sameValue(key.second, from, modelOf(*key.first))) continue;
            reg.tracks[key] = Track{id, start, duration, from};
        }
    }
    Running r{id, 0, std::move(completion), std::move(block.views)};
    // The timer captures the id, not a pointer to the record, since records move when the vector
    // grows or shrinks.
    r.timer = platform::MainLoop::instance().postAfter(total, [id] { finish(id, true); });
    reg.running.push_back(std::move(r));
}

void ViewAnimation::performWithoutAnimation(const std::function<void()>& changes) {
    auto& reg = registry();
    ++reg.withoutAnimation;
    // Setting the open blocks aside makes noteChange treat these changes as made outside a block,
    // so they drop their tracks. The counter covers animate calls made inside `changes`.
    std::vector<Collecting*> saved;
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
    // An animation stops as a whole, including its tracks on other views.
    finishMatching([view](const Running& r) { return r.views.count(view) > 0; });
}

ViewAnimation::Presentation ViewAnimation::presentationOf(const View& view) {
    Presentation shown = modelOf(view);
    auto& tracks = registry().tracks;
    if (tracks.empty()) return shown;
    double now = platform::Clock::monotonic();
    for (Property p : kProperties) {
        auto it = tracks.find({&view, p});
        if (it != tracks.end()) blend(shown, p, it->second.from, progress(it->second, now));
    }
    return shown;
}

bool ViewAnimation::isPresentingAnimation(const View& view) {
    auto& tracks = registry().tracks;
    for (Property p : kProperties)
        if (tracks.count({&view, p})) return true;
    return false;
}

void ViewAnimation::noteChange(const View* view, Property property, bool changes) {
    auto& reg = registry();
    if (reg.collecting.empty()) {
        // A change outside an animation block shows at once.
        if (changes) reg.tracks.erase({view, property});
        return;
    }
    Collecting& block = *reg.collecting.back();
    // Recorded even if the value stays the same, so cancelAnimationsOf can find the animation
    // through this view.
    block.views.insert(view);
    // Must run before the view stores the new value. Only the first change in a block sets the
    // start, and it is the value on show: a fade caught at 0.6 goes on from 0.6.
    if (changes && !block.from.count({view, property})) block.from[{view, property}] = presentationOf(*view);
}

void ViewAnimation::forgetView(const View* view) {
    auto& reg = registry();
    // The running record stays even with no views left, so its completion still runs on time.
    for (auto& r : reg.running) r.views.erase(view);
    for (Property p : kProperties) reg.tracks.erase({view, p});
    for (auto* block : reg.collecting) {
        block->views.erase(view);
        for (Property p : kProperties) block->from.erase({view, p});
    }
}

void ViewAnimation::resetForTesting() {
    auto& reg = registry();
    for (auto& r : reg.running) platform::MainLoop::instance().cancel(r.timer);
    reg.running.clear();
    reg.tracks.clear();
    reg.enabled = true;
    reg.withoutAnimation = 0;
}

}  // namespace platform::ui
