#pragma once
// The reading status strip: a thin bar along the bottom of the reading screen with the chapter name,
// the page within the chapter, the time of day, the network kind and the battery. It keeps no state
// of its own: every refresh reads the reading state afresh. Built from its interface description
// (`createWithXib`) and placed by constraints only. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class BookReaderInfoView : public platform::ui::View {
public:
    static constexpr double kHeight = 15;
    // Room beside the text for the gaps and the battery.
    static constexpr double kTextMargin = 59;
    static constexpr double kLowBattery = 0.2;

    static std::shared_ptr<BookReaderInfoView> createWithXib();
    BookReaderInfoView();

    // The label's text from the chapter name, the page, the time of day and the network kind; with
    // no page count (0) it has no page text.
    static std::string statusText(const std::string& partName, long long page, long long totalPages,
                                  const std::string& time, const std::string& networkStates);

    void refreshBookReaderInfoView();
    void refreshInfoViewWherePortraintLayout();
    // Angle in radians: π/2 or 3π/2.
    void refreshInfoViewWhereLandscapeLayoutWithAngle(double angle);

    std::shared_ptr<platform::ui::Label> infoLabel() const { return infoLabel_.lock(); }
    std::shared_ptr<platform::ui::View> contenView() const { return contenView_.lock(); }
    std::shared_ptr<platform::ui::ImageView> batteryImageView() const { return batteryImageView_.lock(); }
    std::shared_ptr<platform::ui::View> batteryLevelView() const { return batteryLevelView_.lock(); }
    std::shared_ptr<platform::ui::ImageView> readSet() const { return readSet_.lock(); }

    std::string className() const override { return "BookReaderInfoView"; }

private:
    static void registerNib();
    void awakeFromNib();
    void setXibImage();
    void place(double bottom, double leading, double trailing, double angle);

    std::weak_ptr<platform::ui::Label> infoLabel_;
    std::weak_ptr<platform::ui::View> contenView_;
    std::weak_ptr<platform::ui::ImageView> batteryImageView_;
    std::weak_ptr<platform::ui::View> batteryLevelView_;
    std::weak_ptr<platform::ui::ImageView> readSet_;
};
