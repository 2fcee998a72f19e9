#pragma once
// The landscape reader: the strip laid out in a landscape rectangle (the owner turns it a quarter
// turn), a fresh page square, bouncing at the ends.
#include "reader/views/StripReaderView.h"
#include "reader/views/VelkLandscapeReaderDelegate.h"

class VelkLandscapeReader : public StripReaderView {
public:
    static std::shared_ptr<VelkLandscapeReader> initWithIndexPath(IndexPath indexPath);
    VelkLandscapeReader();  // use initWithIndexPath

    std::weak_ptr<VelkLandscapeReaderDelegate> landscapeDelegate;
    void setLandscapeDelegate(std::weak_ptr<VelkLandscapeReaderDelegate> d) { landscapeDelegate = std::move(d); }

    std::string className() const override { return "VelkLandscapeReader"; }
};
