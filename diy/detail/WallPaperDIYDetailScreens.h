#pragma once
// Registers the picture post page: the registry's page by id ({"idValue", "circleWallPaper"}) and
// the picture post router's slot, through which the boards, the circle lists and a user's page
// hand over the post itself.
void registerWallPaperDIYDetailScreens();
