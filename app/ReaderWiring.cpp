/*
 * Registers the reader's reading screen and its end page.
 */
#include "app/ReaderWiring.h"

#include "reader/panels/DevaveVoMorePartVC.h"
#include "reader/screen/ReadingScreen.h"

void wireReader() {
    registerReadingScreen();
    registerReaderEndPage();
}
