/*
 * Offers the picture post page through two routes: the screen registry, which builds it from an
 * id, and the picture post router, which hands over the post object itself. Both set the page's
 * fields before returning it, because viewDidLoad reads them to choose the post and place the
 * buttons.
 */
#include "diy/detail/WallPaperDIYDetailScreens.h"

#include "diy/detail/WallPaperDIYDetailVC.h"
#include "frame/PicturePostRouter.h"
#include "frame/ScreenRegistry.h"

void registerWallPaperDIYDetailScreens() {
    // By id: an id that is not decimal text opens a page that asks for nothing; a flag that is no
    // boolean leaves the save button off.
    ScreenRegistry::registerScreen(ScreenKind::WallPaperDIYDetail,
                                   [](const platform::Value& params) -> std::shared_ptr<platform::ui::ViewController> {
                                       auto page = std::make_shared<WallPaperDIYDetailVC>();
                                       if (params.is_object()) {
                                           auto id = params.find("idValue");
                                           if (id != params.end() && id->is_string()) page->idValue = id->get<std::string>();
                                           auto flag = params.find("circleWallPaper");
                                           page->circleWallPaper = flag != params.end() && flag->is_boolean() && flag->get<bool>();
                                       }
                                       return page;
                                   });
    PicturePostRouter::setPicturePostPage([](std::shared_ptr<CommunityItem> item, bool circleWallPaper) -> PicturePostRouter::Screen {
        // Without a post the router gets null. With one, passItem takes precedence over idValue,
        // and the page skips the detail request.
        if (!item) return nullptr;
        auto page = std::make_shared<WallPaperDIYDetailVC>();
        page->passItem = std::move(item);
        page->circleWallPaper = circleWallPaper;
        return page;
    });
}
