#pragma once
// What the files of the reading screen (DevavevReaderVC*.cpp) share: the book being read and the
// size of the screen. One definition, so that the files compile together as well as apart.
#include "platform/device/Screen.h"
#include "reader/state/CurrentBookReadManager.h"

namespace reader_screen {

inline CurrentBookReadManager& manager() { return CurrentBookReadManager::shareCurrentBookReadManager(); }

inline double screenWidth() { return platform::Screen::bounds().width; }
inline double screenHeight() { return platform::Screen::bounds().height; }

}  // namespace reader_screen
