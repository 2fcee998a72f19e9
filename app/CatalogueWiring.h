#pragma once
// Fills the frame's start-up interfaces and screen registry with the catalogue's implementations.
void wireCatalogue();
