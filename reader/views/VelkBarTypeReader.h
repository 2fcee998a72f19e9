#pragma once
// The strip reader of portrait reading (and of comics drawn as strips): pages as wide as the screen,
// a fresh page one screen tall, a double tap zooms, and a deceleration beyond the end selects the
// very last page.
#include "reader/views/StripReaderView.h"

class VelkBarTypeReader : public StripReaderView {
public:
    static std::shared_ptr<VelkBarTypeReader> initWithIndexPath(IndexPath indexPath);
    VelkBarTypeReader();  // use initWithIndexPath

    // A double tap at `location` in the reader's own coordinates.
    void doubleTapReader(platform::Point location);
    bool isLastPage() const { return lastPage; }
    void setLastPage(bool value) { lastPage = value; }
    bool lastPage = false;

    std::string className() const override { return "VelkBarTypeReader"; }

protected:
    bool endsOnLastPage() const override { return lastPage; }
};
