#pragma once
// Registers the wallpaper and DIY boards, the reset of their kept list state and the picture post
// page in the screen registry, and fills the picture post router's slot.
void wireBoards();
