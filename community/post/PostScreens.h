#pragma once
// Registers the posting screens the frame opens by kind: the book review composer
// (ScreenKind::PostBookComment).
void registerPostScreens();
