#pragma once
// Puts the book-city tab into the tab frame and the book-lists screen into the screen registry.
void registerBookCityScreens();
