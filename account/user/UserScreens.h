#pragma once
// Puts the account screens that other parts open into the frame's screen registry (the login
// screen, ScreenKind::Login) and the guest sign-in of review mode into start-up.
void registerUserScreens();
