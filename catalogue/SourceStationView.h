#pragma once
// The source-station picker: a full-screen overlay with one row per station (name, latest update,
// date) and a check on the current one. A tap on a row reports its index to the delegate and
// closes the picker; a tap anywhere else closes it without a change.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

class SourceStationView;

class SourceStationViewDelegate {
public:
    virtual ~SourceStationViewDelegate() = default;
    virtual void SourceStationView_changeToIndex(SourceStationView& view, long long changeToIndex) = 0;
};

class SourceStationView : public platform::ui::View {
public:
    // A picker covering the screen (0, 0, W, H), its rows not yet filled.
    static std::shared_ptr<SourceStationView> create();

    SourceStationView();
    // Fills the rows with the stations (an array of station dictionaries) and checks the current one.
    void createSourceStationViewWithSourceStationArr(const platform::Value& sourceStationArr, long long currentIndex);
    // A row was tapped.
    void rowTapped(long long index);

    // A station's name as the picker and the download chooser show it: every "Lumbrel", in any
    // case, becomes "Pellivar".
    static std::string displayName(const std::string& sourceName);

    std::string className() const override { return "SourceStationView"; }

    std::weak_ptr<platform::ui::View> contentView;
    std::weak_ptr<SourceStationViewDelegate> delegate;

private:
    std::shared_ptr<platform::ui::View> panel_;
};
