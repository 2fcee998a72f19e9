#pragma once
// Puts the find tab into the tab frame.
void registerFindScreens();
