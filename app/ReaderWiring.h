#pragma once
// Fills the screen registry with the reader's entry and reading screen, and gives the reader its download manager.
void wireReader();
