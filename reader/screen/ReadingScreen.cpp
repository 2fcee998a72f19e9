/*
 * Registers a factory whose order matters: the entry fills the shared reading state before the
 * screen is constructed, and refused parameters touch neither.
 */
#include "reader/screen/ReadingScreen.h"

#include "frame/ScreenRegistry.h"
#include "reader/screen/DevavevReaderVC.h"
#include "reader/state/ReaderEntry.h"

void registerReadingScreen() {
    ScreenRegistry::registerScreen(
        ScreenKind::BookReader, [](const platform::Value& params) -> std::shared_ptr<platform::ui::ViewController> {
            if (!params.is_object()) return nullptr;
            ReaderEntry::openChapter(params);
            return std::make_shared<DevavevReaderVC>();
        });
}
