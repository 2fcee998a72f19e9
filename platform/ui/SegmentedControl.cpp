/*
 * Keeps a row of titled or pictured segments and the index of the selected one. The editing
 * methods change both together, so the index stays with its segment or becomes noSegment. A lifted
 * finger goes through segmentAtPoint to endTracking, the one place here that sends ValueChanged.
 * Getters given an index out of range return an empty value, and setters for a single segment
 * ignore it.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace platform::ui {

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
    for (auto& t : titles) segments_.push_back({t, {}, true});
    // Allows 60 points a title, with room for at least one: three titles give a width of 180, none
    // gives 60.
    setFrame({0, 0, 60.0 * std::max<std::size_t>(1, titles.size()), 29});
}

void SegmentedControl::setSelectedSegmentIndex(int i) {
    selected_ = (i >= 0 && i < numberOfSegments()) ? i : noSegment;
}

std::string SegmentedControl::titleForSegmentAtIndex(int i) const {
    return (i >= 0 && i < numberOfSegments()) ? segments_[i].title : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int segment) {
    if (segment >= 0 && segment < numberOfSegments()) segments_[segment].title = title;
}

Image SegmentedControl::imageForSegmentAtIndex(int i) const {
    return (i >= 0 && i < numberOfSegments()) ? segments_[i].image : Image();
}

void SegmentedControl::setImage(const Image& image, int segment) {
    if (segment >= 0 && segment < numberOfSegments()) segments_[segment].image = image;
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, {title, {}, true});
    // A segment put at or before the selected one pushes it right: with 1 selected, inserting at 1
    // makes it 2. With noSegment (-1) the test fails, since index is at least 0.
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    if (selected_ == index) selected_ = noSegment;
    else if (selected_ > index) --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = noSegment;
}

void SegmentedControl::setEnabledForSegment(bool enabled, int segment) {
    if (segment >= 0 && segment < numberOfSegments()) segments_[segment].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegment(int segment) const {
    return segment >= 0 && segment < numberOfSegments() && segments_[segment].enabled;
}

void SegmentedControl::setTitleTextAttributes(const Font& font, const Color& color, ControlState state) {
    for (auto& a : attributes_)
        if (a.first == state) {
            a.second = {font, color};
            return;
        }
    attributes_.push_back({state, {font, color}});
}

Color SegmentedControl::titleColorForState(ControlState state) const {
    for (auto& a : attributes_)
        if (a.first == state) return a.second.second;
    // No entry for exactly this state, so the Normal one stands in before the built-in colours.
    for (auto& a : attributes_)
        if (a.first == ControlStates::Normal) return a.second.second;
    return state & ControlStates::Selected ? Color::white() : tintColor();
}

int SegmentedControl::segmentAtPoint(Point p) const {
    if (segments_.empty() || !bounds().contains(p)) return noSegment;
    // With three segments over 180 points, x at 130 gives 130 / 60, so segment 2.
    int i = static_cast<int>((p.x - bounds().minX()) / (bounds().size.width / segments_.size()));
    return std::clamp(i, 0, numberOfSegments() - 1);
}

void SegmentedControl::endTracking(const Touch& touch) {
    int i = segmentAtPoint(touch.locationInView(this));
    if (i == noSegment || !segments_[i].enabled) return;
    // A second tap on the selected segment sends nothing, unless the control is momentary.
    if (i == selected_ && !momentary_) return;
    selected_ = momentary_ ? noSegment : i;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace platform::ui
