#pragma once
// Puts the specials list, the special's page and the book list's page into the screen registry, so
// that advertisement targets and other parts open them.
void registerSpecialsScreens();
