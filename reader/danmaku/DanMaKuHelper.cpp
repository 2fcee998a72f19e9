/*
 * Feeds comments from JSON to a renderer that runs them across a view. A list is stored and handed
 * over one entry per timer tick, while a single comment is posted once after a delay. Both routes
 * build their item in walkTextItemWithInfo and make the renderer's view visible first. Timer and
 * delayed callbacks hold weak pointers, so neither keeps the helper alive.
 */
#include "reader/danmaku/DanMaKuHelper.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/util/UIColorHex.h"
#include "platform/graphics/TextMeasurer.h"

namespace ui = platform::ui;
using Json = nlohmann::json;

namespace {
// Numbers are accepted as text, so a content of 42 reads "42". A missing key, another type of
// value or a non-object gives an empty string.
std::string textOf(const Json& info, const char* key) {
    if (!info.is_object()) return {};
    auto it = info.find(key);
    if (it == info.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}
}  // namespace

DanMaKuHelper::DanMaKuHelper() : infoList_(std::make_unique<Json>(Json::array())) {}

DanMaKuHelper::~DanMaKuHelper() {
    stopTimer();
    if (pendingSingle_) platform::MainLoop::instance().cancel(pendingSingle_);
}

// The view goes in at index 0, behind the other subviews, and starts below the top bar; its height
// stops at 0 when the superview is shorter than the bar. The renderer is started while hidden, so
// showing comments later only needs the view made visible.
std::shared_ptr<DanMaKuHelper> DanMaKuHelper::initWithDanMaKuSuperView(const std::shared_ptr<ui::View>& superView) {
    auto helper = std::shared_ptr<DanMaKuHelper>(new DanMaKuHelper());
    helper->renderer_ = ui::BulletCommentRenderer::create();
    const auto& view = helper->renderer_->view();
    if (superView) {
        const auto bounds = superView->bounds();
        view->setFrame({bounds.origin.x, bounds.origin.y + kTopBarHeight, bounds.size.width,
                        std::max(0.0, bounds.size.height - kTopBarHeight)});
        superView->insertSubview(view, 0);
    }
    view->setHidden(true);
    helper->renderer_->start();
    return helper;
}

std::size_t DanMaKuHelper::infoCount() const { return infoList_->size(); }

ui::WalkingTextItem DanMaKuHelper::walkTextItemWithInfo(const Json& info) {
    ui::WalkingTextItem item;
    item.text = textOf(info, "content");
    item.fontSize = 15;
    item.textColor = colorWithHexString(textOf(info, "color"));
    // Longer comments move faster: 10 UTF-16 units give 150, 40 give 300.
    item.speed = 100.0 + 5.0 * static_cast<double>(platform::utf16Length(item.text));
    return item;
}

void DanMaKuHelper::showRenderer() {
    if (!renderer_) return;
    renderer_->setSpeedFactor(1.0);
    renderer_->view()->setHidden(false);
}

void DanMaKuHelper::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// An empty or non-array value leaves a running feed untouched. Otherwise the new list replaces the
// old one and starts again from its first entry, the first comment coming one interval later.
void DanMaKuHelper::showDanMaKuWithInfoArry(const Json& infoArray) {
    if (!infoArray.is_array() || infoArray.empty()) return;
    showRenderer();
    stopTimer();
    *infoList_ = infoArray;
    repeatCount_ = 0;
    std::weak_ptr<DanMaKuHelper> weak = weak_from_this();
    timer_ = platform::Timer::scheduled(kFeedInterval, true, [weak] {
        if (auto self = weak.lock()) self->feedTick();
    });
}

// The end is noticed on the tick after the last entry: with three entries, the fourth tick stops
// the timer.
void DanMaKuHelper::feedTick() {
    if (repeatCount_ >= static_cast<long>(infoList_->size())) {
        stopTimer();
        return;
    }
    const Json& info = (*infoList_)[static_cast<std::size_t>(repeatCount_)];
    // Advanced before the checks below, so an entry that is skipped is not tried again.
    ++repeatCount_;
    // Entries that are not dictionaries show nothing but take their tick, like a long comment.
    if (!info.is_object() || !renderer_) return;
    ui::WalkingTextItem item = walkTextItemWithInfo(info);
    if (platform::utf16Length(item.text) <= kMaxListedLength) renderer_->receive(item);
}

// The view is shown even if the info turns out not to be an object. The item is captured by value,
// so the caller's JSON may go away during the delay. The length limit of feedTick does not apply
// here.
void DanMaKuHelper::showDanMaKuWithInfo(const Json& info) {
    showRenderer();
    if (!info.is_object()) return;
    ui::WalkingTextItem item = walkTextItemWithInfo(info);
    std::weak_ptr<DanMaKuHelper> weak = weak_from_this();
    pendingSingle_ = platform::MainLoop::instance().postAfter(kSingleDelay, [weak, item] {
        auto self = weak.lock();
        if (!self) return;
        self->pendingSingle_ = 0;
        if (self->renderer_) self->renderer_->receive(item);
    });
}

void DanMaKuHelper::pauseDanMaKu() {
    if (renderer_) renderer_->pause();
}

void DanMaKuHelper::resumeDanMaku() {
    if (renderer_) renderer_->start();
}

// The renderer is kept for later use; the speed factor set here lasts until showRenderer puts it
// back to 1.0.
void DanMaKuHelper::cancelDanMaKu() {
    if (renderer_) renderer_->view()->setHidden(true);
    stopTimer();
    if (renderer_) renderer_->setSpeedFactor(100);
}

// Final for the renderer: nothing creates another for this helper, and the other methods test for
// null, so later calls show nothing.
void DanMaKuHelper::clearDanMakuRelated() {
    stopTimer();
    if (!renderer_) return;
    renderer_->stop();
    renderer_->view()->removeFromSuperview();
    renderer_.reset();
}
