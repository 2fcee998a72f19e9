#pragma once
// Puts the mine tab's screens into the frame: the mine tab itself (TabScreens::kMine) and the
// feedback form that other parts open (ScreenKind::Feedback).
void registerMineScreens();
