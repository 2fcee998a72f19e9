#pragma once
#include <memory>

class CircleCollectionCell;
class CommunityItem;

// Told when the praise button of a board cell is tapped.
class CircleCollectionCellDelegate {
public:
    virtual ~CircleCollectionCellDelegate() = default;
    virtual void collectionCell(CircleCollectionCell& cell, const std::shared_ptr<CommunityItem>& didClickedPraiseButton) = 0;
};
