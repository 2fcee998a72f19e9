#pragma once
// Registers the posting screens the frame opens by kind: the book review composer
// (ScreenKind::PostBookComment), and the post-type chooser that circle lists open through
// PostTopicRouter.
void registerPostScreens();
