#include "community/detail/DiscussDetailScreens.h"

#include "community/detail/VBookDiscussDetailVC.h"
#include "frame/DiscussDetailRouter.h"
#include "frame/ScreenRegistry.h"

void registerDiscussDetailScreens() {
    // The topic page by id. An id that is not decimal text opens a page that asks for nothing.
    ScreenRegistry::registerScreen(ScreenKind::DiscussDetail,
                                   [](const platform::Value& params) -> std::shared_ptr<platform::ui::ViewController> {
                                       auto page = std::make_shared<VBookDiscussDetailVC>();
                                       if (params.is_object()) {
                                           const auto it = params.find("adIdValue");
                                           if (it != params.end() && it->is_string()) page->adIdValue = it->get<std::string>();
                                       }
                                       return page;
                                   });
    // The topic page of a listed topic: the list's own record and the list's circle view type.
    DiscussDetailRouter::setDiscussDetailPage(
        [](std::shared_ptr<CommunityItem> item, long ciricleViewNameType) -> DiscussDetailRouter::Screen {
            auto page = std::make_shared<VBookDiscussDetailVC>();
            page->communityInfoItem = std::move(item);
            page->ciricleViewNameType = ciricleViewNameType;
            return page;
        });
}
