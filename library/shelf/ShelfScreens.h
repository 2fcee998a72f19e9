#pragma once
// Puts the bookshelf into the tab frame as its first tab, with the download list as the content of
// its download segment.
void registerShelfScreens();
