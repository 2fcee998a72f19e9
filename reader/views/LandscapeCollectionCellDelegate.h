#pragma once
// What the strip and landscape readers answer to their page cells: the ratio (height ÷ width) a page
// has now, storing a new one, and laying the pages out again after a change.
#include "platform/ui/UITypes.h"

class DirureLandscapeCollectionCell;

class LandscapeCollectionCellDelegate {
public:
    virtual ~LandscapeCollectionCellDelegate() = default;
    virtual double imageRatioWithIndexPath(platform::ui::IndexPath indexPath) = 0;
    virtual void refreshImageRatioWithIndexPath(platform::ui::IndexPath indexPath, double andNewRatio) = 0;
    virtual void dirureLandscapeCollectionCell(DirureLandscapeCollectionCell& cell, double andOldRatio,
                                               double andNewRatio) = 0;
};
