#pragma once
// Puts the mine tab's screens that other parts open into the frame's screen registry: the feedback
// form (ScreenKind::Feedback).
void registerMineScreens();
