/*
 * Keeps photo thumbnails in rows inside a container view and holds no state of its own: the
 * container's subviews are the list, and a tag is a thumbnail's place in it. The other calls start
 * from thumbnails(), which skips subviews of other kinds, so the container may hold more than
 * photos.
 */
#include "community/post/PhotoStrip.h"

#include "community/post/PhotoThumbnailView.h"
#include "platform/graphics/ImageCodec.h"

namespace ui = platform::ui;

std::vector<std::shared_ptr<PhotoThumbnailView>> PhotoStrip::thumbnails(const ui::View& container) {
    std::vector<std::shared_ptr<PhotoThumbnailView>> out;
    for (const auto& sub : container.subviews()) {
        if (auto thumb = std::dynamic_pointer_cast<PhotoThumbnailView>(sub)) out.push_back(thumb);
    }
    return out;
}

std::size_t PhotoStrip::count(const ui::View& container) { return thumbnails(container).size(); }

bool PhotoStrip::add(ui::View& container, const std::shared_ptr<PhotoThumbnailView>& thumbnail, double W) {
    const auto existing = thumbnails(container);
    if (!thumbnail || existing.size() >= kMaxPhotos) return false;
    const double side = PhotoThumbnailView::kSide;
    ui::Rect frame{0, 0, side, side};
    if (!existing.empty()) {
        const auto last = existing.back()->frame();
        const double x = last.x() + kStep;
        // With a screen width of 375 the limit is 285: the fourth thumbnail at x = 228 fits, while
        // the fifth would start at 304 and so opens a new row at x = 0, 76 points lower.
        frame = x > W - 90 ? ui::Rect{0, last.y() + kStep, side, side} : ui::Rect{x, last.y(), side, side};
    }
    thumbnail->setFrame(frame);
    thumbnail->setPosition(static_cast<long>(existing.size()) + 1);
    container.addSubview(thumbnail);
    return true;
}

void PhotoStrip::remove(ui::View& container, long tag) {
    auto all = thumbnails(container);
    std::shared_ptr<PhotoThumbnailView> removed;
    for (const auto& t : all) {
        if (t->tag() == tag) removed = t;
    }
    if (!removed) return;
    ui::Rect frame = removed->frame();
    removed->removeFromSuperview();
    // Going up by tag lets each thumbnail take the frame freed before it and pass on its own. With
    // tag 2 of 4 removed, 3 takes the frame and tag of 2, then 4 takes the old frame and tag of 3.
    for (long t = tag + 1; t <= static_cast<long>(kMaxPhotos); ++t) {
        for (const auto& thumb : all) {
            if (thumb == removed || thumb->tag() != t) continue;
            const ui::Rect own = thumb->frame();
            thumb->setFrame(frame);
            thumb->setPosition(t - 1);
            frame = own;
            break;
        }
    }
}

std::vector<std::string> PhotoStrip::jpegData(const ui::View& container) {
    std::vector<std::string> out;
    for (const auto& thumb : thumbnails(container)) {
        if (auto data = platform::ImageCodec::encodeJPEG(thumb->photo(), 0.0)) out.push_back(std::move(*data));
    }
    return out;
}
