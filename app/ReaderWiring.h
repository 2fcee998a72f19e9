#pragma once
// Fills the screen registry with the reader's entry and gives the reader its download manager.
void wireReader();
