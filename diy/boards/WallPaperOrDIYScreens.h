#pragma once
// Fills the screen registry with the boards: the list screen (ScreenKind::WallPaperOrDIYList,
// {"category"}) and the reset of a category's kept state (kResetWallPaperOrDIYCategory).
void registerWallPaperOrDIYScreens();
