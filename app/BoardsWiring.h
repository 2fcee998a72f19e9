#pragma once
// Registers the wallpaper and DIY boards and the reset of their kept list state in the screen
// registry.
void wireBoards();
