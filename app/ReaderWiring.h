#pragma once
// Fills the screen registry with the reader's entry, reading screen and end page, and gives the reader
// its download manager.
void wireReader();
