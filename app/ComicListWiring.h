#pragma once
// Registers the comic list screen (authors, keyword results and specials) and the classification
// results screen in the screen registry.
void wireComicLists();
