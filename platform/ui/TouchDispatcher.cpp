/*
 * Turns finger presses, moves and lifts into touch calls on gesture recognizers and on the view
 * under the finger. A sequence runs from the first finger down to the last one up: press gathers
 * recognizers from the hit view and its ancestors, and later changes reach them before the view,
 * so a recognition can still withhold a touch from it. Their state changes come back through
 * onStateChange to handle, which fires, defers or fails them. down_ holds the fingers,
 * participants_ the recognizers of this sequence, and active_ also those still waiting from
 * earlier ones.
 */
#include "platform/ui/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Clock.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
using State = GestureRecognizer::State;
bool recognizedState(State s) { return s == State::Began || s == State::Changed || s == State::Ended; }
bool terminal(State s) { return s == State::Ended || s == State::Failed || s == State::Cancelled; }
}  // namespace

TouchDispatcher::~TouchDispatcher() {
    for (auto& r : active_) r->onStateChange = nullptr;
}

TouchList TouchDispatcher::allTouches() const {
    TouchList all;
    for (auto& [id, t] : down_) all.push_back(t);
    return all;
}

TouchEvent TouchDispatcher::eventFor(const TouchList& changed) const {
    return {changed, allTouches(), platform::Clock::monotonic()};
}

bool TouchDispatcher::isActive(const GestureRecognizer* r) const {
    return std::any_of(active_.begin(), active_.end(), [&](auto& a) { return a.get() == r; });
}

// A recognizer still waiting from an earlier sequence is already in active_ and is not added
// twice. The handler holds the dispatcher weakly, so it does not keep it alive.
void TouchDispatcher::join(const std::shared_ptr<GestureRecognizer>& r) {
    if (isActive(r.get())) return;
    std::weak_ptr<TouchDispatcher> weak = weak_from_this();
    r->onStateChange = [weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->handle(g);
    };
    active_.push_back(r);
}

int TouchDispatcher::press(Point p) {
    if (!window_) return 0;
    auto t = std::make_shared<Touch>();
    t->identifier = nextId_++;
    t->phase = Touch::Phase::Began;
    t->windowLocation = t->previousWindowLocation = t->startWindowLocation = p;
    t->timestamp = t->startTimestamp = platform::Clock::monotonic();
    bool nearLast = std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) < 45;
    // The count goes on when the press lands less than 45 points from the last release and at most
    // 0.35 s after it. After a release with count 1, a press 0.2 s later and 10 points away gets
    // 2; at 0.4 s it gets 1.
    t->tapCount = (nearLast && t->timestamp - lastTapTime_ <= 0.35) ? lastTapCount_ + 1 : 1;
    t->window = std::static_pointer_cast<Window>(window_->shared_from_this());
    auto hit = window_->hitTest(p, nullptr);
    t->view = hit;
    // Must be read before the finger enters down_.
    bool newSequence = down_.empty();
    down_[t->identifier] = t;
    if (newSequence) {
        viewCancelled_ = false;
        startSequence(hit, *t);
    }
    TouchEvent ev = eventFor({t});
    // startSequence has already asked shouldReceive for the first finger; a later finger is asked
    // about here and brings in no new recognizers.
    for (auto& r : feedable())
        if (!newSequence ? r->shouldReceive(*t) : true) r->touchesBegan({t}, ev);
    if (hit && !viewCancelled_) hit->touchesBegan({t}, ev);
    return t->identifier;
}

void TouchDispatcher::startSequence(const std::shared_ptr<View>& hit, const Touch& touch) {
    participants_.clear();
    std::vector<std::shared_ptr<GestureRecognizer>> chain;
    for (View* v = hit.get(); v; v = v->superviewPtr())
        for (auto& g : v->gestureRecognizers())
            if (g->isEnabled()) chain.push_back(g);
    // An unfinished multiple tap whose view the new touch misses fails now.
    for (auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(active_)) {
        bool inChain = std::find(chain.begin(), chain.end(), r) != chain.end();
        if (!inChain && r->awaitsMoreTouches() && r->state() == State::Possible) r->setState(State::Failed);
    }
    cleanup();
    // The control under the finger that takes single taps itself.
    const View* control = nullptr;
    for (View* v = hit.get(); v; v = v->superviewPtr())
        if (auto* c = dynamic_cast<Control*>(v); c && c->overridesSingleTapGestures()) {
            control = v;
            break;
        }
    for (auto& r : chain) {
        if (r->isDeferred() || terminal(r->state())) continue;
        // A single tap on an ancestor of the control stays out, so tapping a button inside a
        // tappable panel does not tap the panel too. Recognizers on the control itself or on views
        // inside it can still join.
        if (control && r->isSingleTap() && r->view() != control && control->isDescendantOfView(r->view())) continue;
        if (!r->shouldReceive(touch)) continue;
        join(r);
        participants_.push_back(r);
    }
}

std::vector<std::shared_ptr<GestureRecognizer>> TouchDispatcher::feedable() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto& r : participants_)
        if (!r->isDeferred() && !terminal(r->state()) && r->view() && r->isEnabled()) out.push_back(r);
    return out;
}

void TouchDispatcher::move(int id, Point p) {
    auto it = down_.find(id);
    if (it == down_.end()) return;
    auto t = it->second;
    t->phase = Touch::Phase::Moved;
    t->previousWindowLocation = t->windowLocation;
    t->windowLocation = p;
    t->timestamp = platform::Clock::monotonic();
    TouchEvent ev = eventFor({t});
    for (auto& r : feedable()) r->touchesMoved({t}, ev);
    // viewCancelled_ is read after the recognizers ran: if this move made one of them cancel the
    // view's touches, the view gets no touchesMoved after its touchesCancelled.
    if (auto v = t->view.lock(); v && !viewCancelled_) v->touchesMoved({t}, ev);
}

void TouchDispatcher::release(int id) {
    auto it = down_.find(id);
    if (it == down_.end()) return;
    auto t = it->second;
    t->phase = Touch::Phase::Ended;
    t->previousWindowLocation = t->windowLocation;
    t->timestamp = platform::Clock::monotonic();
    TouchEvent ev = eventFor({t});
    for (auto& r : feedable()) r->touchesEnded({t}, ev);
    if (auto v = t->view.lock(); v && !viewCancelled_) v->touchesEnded({t}, ev);
    down_.erase(id);
    lastTapPoint_ = t->windowLocation;
    lastTapTime_ = t->timestamp;
    lastTapCount_ = t->tapCount;
    if (down_.empty()) endSequence();
}

void TouchDispatcher::cancelAll() {
    TouchList all = allTouches();
    if (all.empty()) return;
    for (auto& t : all) t->phase = Touch::Phase::Cancelled;
    TouchEvent ev = eventFor(all);
    for (auto& r : feedable()) r->touchesCancelled(all, ev);
    if (!viewCancelled_)
        for (auto& t : all)
            if (auto v = t->view.lock()) v->touchesCancelled({t}, ev);
    // Emptied before endSequence, because cleanup does nothing while a finger is down.
    down_.clear();
    endSequence();
}

void TouchDispatcher::endSequence() {
    // Failing a Possible recognizer lets those that waited for it go ahead through handle. One
    // that is deferred or awaits more touches keeps its state for a later press.
    for (auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(participants_)) {
        if (r->isDeferred() || r->awaitsMoreTouches()) continue;
        if (r->state() == State::Possible) r->setState(State::Failed);
        else if (r->state() == State::Began || r->state() == State::Changed) r->setState(State::Cancelled);
    }
    participants_.clear();
    cleanup();
}

void TouchDispatcher::cleanup() {
    if (!down_.empty()) return;
    std::vector<std::shared_ptr<GestureRecognizer>> keep;
    for (auto& r : active_) {
        bool done = !r->isDeferred() && !r->awaitsMoreTouches() &&
                    (terminal(r->state()) || (r->state() == State::Possible && !r->isTracking()));
        if (done) {
            // The handler goes first, so a state change inside reset cannot come back to handle.
            r->onStateChange = nullptr;
            r->reset();
        } else {
            keep.push_back(r);
        }
    }
    active_ = std::move(keep);
}

// A requirement outside active_ does not hold r back. A deferred one does, even in state Ended,
// since it may yet fail.
bool TouchDispatcher::requirementPending(GestureRecognizer& r) const {
    for (auto& w : r.failureRequirements())
        if (auto o = w.lock(); o && isActive(o.get()) && (o->state() == State::Possible || o->isDeferred())) return true;
    return false;
}

bool TouchDispatcher::requirementRecognized(GestureRecognizer& r) const {
    for (auto& w : r.failureRequirements())
        if (auto o = w.lock(); o && isActive(o.get()) && recognizedState(o->state()) && !o->isDeferred()) return true;
    return false;
}

// Take a single tap that requires a double tap to fail. The first lift moves it from Possible to
// Ended while the double tap is still Possible, so it is deferred without firing. If the double
// tap fails, resolveDependents recognizes the single tap; if it succeeds, recognize fails the
// single tap.
void TouchDispatcher::handle(GestureRecognizer& r) {
    State s = r.state(), p = r.previousState();
    bool firstRecognition = (s == State::Began || s == State::Ended) && p == State::Possible;
    if (firstRecognition) {
        if (!r.shouldBeginNow() || requirementRecognized(r)) {
            r.setState(State::Failed);
            return;
        }
        if (requirementPending(r)) {
            r.setDeferred(true);
            return;
        }
        recognize(r);
    } else if (s == State::Changed || s == State::Ended) {
        if (!r.isDeferred()) r.fireActions();
    } else if (s == State::Cancelled) {
        // A cancelled gesture fires only if it had begun and was not deferred; otherwise its
        // actions never heard of it.
        if (!r.isDeferred() && (p == State::Began || p == State::Changed)) r.fireActions();
    } else if (s == State::Failed) {
        // The mark must go before the dependents are resolved: requirementPending counts a
        // deferred recognizer as undecided, and they would go on waiting.
        r.setDeferred(false);
        resolveDependents(r);
    }
    if (terminal(r.state()) && down_.empty()) cleanup();
}

void TouchDispatcher::recognize(GestureRecognizer& r) {
    r.fireActions();
    for (auto& o : std::vector<std::shared_ptr<GestureRecognizer>>(active_)) {
        if (o.get() == &r) continue;
        if (!(o->state() == State::Possible || o->isDeferred())) continue;
        // A recognizer that requires r to fail now fails itself, whatever the delegates say; they
        // are asked only about the others.
        bool requiresIt = std::any_of(o->failureRequirements().begin(), o->failureRequirements().end(),
                                      [&](auto& w) { return w.lock().get() == &r; });
        if (!requiresIt) {
            auto rd = r.delegate(), od = o->delegate();
            bool together = (rd && rd->gestureRecognizerShouldRecognizeSimultaneously(r, *o)) ||
                            (od && od->gestureRecognizerShouldRecognizeSimultaneously(*o, r));
            // Discrete gestures recognised by the same touches (two taps on one view) all fire.
            if (together || (r.isDiscrete() && o->isDiscrete())) continue;
        }
        o->setDeferred(false);
        o->setState(State::Failed);
    }
    if (r.cancelsTouchesInView()) cancelViewTouches();
}

void TouchDispatcher::resolveDependents(GestureRecognizer& failed) {
    for (auto& o : std::vector<std::shared_ptr<GestureRecognizer>>(active_)) {
        if (!o->isDeferred()) continue;
        bool dependsOnIt = std::any_of(o->failureRequirements().begin(), o->failureRequirements().end(),
                                       [&](auto& w) { return w.lock().get() == &failed; });
        if (!dependsOnIt) continue;
        if (requirementRecognized(*o)) {
            o->setDeferred(false);
            o->setState(State::Failed);
        } else if (!requirementPending(*o)) {
            o->setDeferred(false);
            recognize(*o);
        }
    }
}

void TouchDispatcher::cancelViewTouches() {
    if (viewCancelled_ || down_.empty()) return;
    // Set before the calls, so a nested recognition does not cancel twice. It holds until a new
    // sequence starts, so views get nothing from a finger added meanwhile.
    viewCancelled_ = true;
    TouchList all = allTouches();
    TouchEvent ev = eventFor(all);
    for (auto& t : all)
        if (auto v = t->view.lock()) v->touchesCancelled({t}, ev);
}

}  // namespace platform::ui
