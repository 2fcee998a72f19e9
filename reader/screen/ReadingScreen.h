#pragma once
// Registers the BookReader screen kind with the reading screen: the reader entry records the visit
// and fills the reading state, and the kind answers a new DevavevReaderVC (none for parameters that
// are no dictionary).
void registerReadingScreen();
