#pragma once
// Puts a user's home page into the frame's screen registry (ScreenKind::PersonHomePage), where the
// community's avatar route finds it.
void registerPersonScreens();
