#pragma once
// Registers the comic list screen (authors, keyword results and specials) in the screen registry.
void wireComicLists();
