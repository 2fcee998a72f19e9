/*
 * Builds the scroll view that carries the user card and passes the topic or reply on to that card.
 */
#include "community/person/PersonScrollHeadView.h"

#include "community/person/PersonalVCHeaderV.h"
#include "platform/device/Screen.h"

namespace ui = platform::ui;

PersonScrollHeadView::PersonScrollHeadView(const ui::Rect& frame) : ui::ScrollView(frame) {}

std::shared_ptr<PersonScrollHeadView> PersonScrollHeadView::create(const ui::Rect& frame) {
    auto view = std::make_shared<PersonScrollHeadView>(frame);
    view->setPagingEnabled(true);
    view->setShowsHorizontalScrollIndicator(false);
    view->setShowsVerticalScrollIndicator(false);
    // The view is its own delegate, which needs a shared pointer to it; that is why this is done
    // in create and not in the constructor.
    view->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(view));
    view->headView = PersonalVCHeaderV::createWithXib();
    view->headView->setFrame({0, 0, platform::Screen::bounds().width, frame.size.height});
    view->addSubview(view->headView);
    // Content no wider than the frame, with height 0, leaves no distance to scroll.
    view->setContentSize({frame.size.width, 0});
    return view;
}

void PersonScrollHeadView::refreshHeadViewWithItem(const std::shared_ptr<CommunityItem>& item,
                                                   const std::shared_ptr<CircleReplyItem>& andReplyItem) {
    if (headView) headView->refreshViewWithItem(item, andReplyItem);
}
