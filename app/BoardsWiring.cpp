#include "app/BoardsWiring.h"

#include "diy/boards/WallPaperOrDIYScreens.h"

void wireBoards() { registerWallPaperOrDIYScreens(); }
