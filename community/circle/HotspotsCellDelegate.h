#pragma once
#include <memory>

class CommunityItem;
class HotspotsCell;

// Receives every tap of a hot-post cell with the post shown at the moment of the tap; what a tap
// means is the receiver's decision. Each answer does nothing unless overridden.
class HotspotsCellDelegate {
public:
    virtual ~HotspotsCellDelegate() = default;
    virtual void hotspotsCellCollectComic(HotspotsCell&, const std::shared_ptr<CommunityItem>&) {}
    virtual void hotspotsCellPraiseHotView(HotspotsCell&, const std::shared_ptr<CommunityItem>&) {}
    virtual void hotspotsCellReplyHotView(HotspotsCell&, const std::shared_ptr<CommunityItem>&) {}
    virtual void hotspotsCellDetailView(HotspotsCell&, const std::shared_ptr<CommunityItem>&) {}
    virtual void hotspotsCellSkipToPesonViewWithItem(HotspotsCell&, const std::shared_ptr<CommunityItem>&) {}
};
