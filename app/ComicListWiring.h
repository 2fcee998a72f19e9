#pragma once
// Registers the comic list screen (authors, keyword results and specials) and the search screen in
// the screen registry.
void wireComicLists();
