#pragma once
// Registers the comic list screen (authors, keyword results and specials), the classification
// results screen and the search screen in the screen registry.
void wireComicLists();
