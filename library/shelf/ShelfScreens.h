#pragma once
// Puts the bookshelf into the tab frame as its first tab.
void registerShelfScreens();
