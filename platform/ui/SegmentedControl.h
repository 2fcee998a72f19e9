#pragma once
#include <vector>

#include "platform/ui/Control.h"

namespace platform::ui {

// A row of segments of equal width, one selected; a tap on a segment selects it and sends
// ValueChanged. Selecting by program sends nothing.
class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;

    SegmentedControl() = default;
    explicit SegmentedControl(const std::vector<std::string>& titles);

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int i);
    std::string titleForSegmentAtIndex(int i) const;
    void setTitle(const std::string& title, int segment);
    Image imageForSegmentAtIndex(int i) const;
    void setImage(const Image& image, int segment);
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setEnabledForSegment(bool enabled, int segment);
    bool isEnabledForSegment(int segment) const;
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }
    // Title text attributes per state (font and colour).
    void setTitleTextAttributes(const Font& font, const Color& color, ControlState state);
    Color titleColorForState(ControlState state) const;
    // The segment under a point of the bounds, or noSegment.
    int segmentAtPoint(Point p) const;

    bool overridesSingleTapGestures() const override { return true; }
    std::string className() const override { return "SegmentedControl"; }

protected:
    void endTracking(const Touch& touch) override;

private:
    struct Segment {
        std::string title;
        Image image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    int selected_ = noSegment;
    bool momentary_ = false;
    std::vector<std::pair<ControlState, std::pair<Font, Color>>> attributes_;
};

}  // namespace platform::ui
