/*
 * Runs the two board registrations in turn when Program::run wires the screens.
 */
#include "app/BoardsWiring.h"

#include "diy/boards/WallPaperOrDIYScreens.h"
#include "diy/detail/WallPaperDIYDetailScreens.h"

void wireBoards() {
    registerWallPaperOrDIYScreens();
    registerWallPaperDIYDetailScreens();
}
