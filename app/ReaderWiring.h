#pragma once
// Fills the screen registry with the reader's entry and end page, and gives the reader its download manager.
void wireReader();
