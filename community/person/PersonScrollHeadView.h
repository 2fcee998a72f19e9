#pragma once
// The 256-point header of a user's home page: a paging scroll view without indicators holding the
// user card. The page moves and stretches it while its lists scroll. Main thread only.
#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

class CircleReplyItem;
class CommunityItem;
class PersonalVCHeaderV;

class PersonScrollHeadView : public platform::ui::ScrollView, public platform::ui::ScrollViewDelegate {
public:
    static std::shared_ptr<PersonScrollHeadView> create(const platform::ui::Rect& frame);
    explicit PersonScrollHeadView(const platform::ui::Rect& frame);

    // Shows the topic's author, else the reply's, on the card.
    void refreshHeadViewWithItem(const std::shared_ptr<CommunityItem>& item, const std::shared_ptr<CircleReplyItem>& andReplyItem);

    std::shared_ptr<PersonalVCHeaderV> headView;
    std::string className() const override { return "PersonScrollHeadView"; }
};
