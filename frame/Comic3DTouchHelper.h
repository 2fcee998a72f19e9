#pragma once
// Home-screen quick actions of collected comics: at most three, the newest last.
#include <string>

class Comic3DTouchHelper {
public:
    Comic3DTouchHelper() = delete;
    // Only on the phones with pressure-sensitive screens ("iPhone8,1", "iPhone8,2") from system 9.
    static void addShortcutItemWithBigbookId(const std::string& bigbookId, const std::string& comicName,
                                             const std::string& comicAuthor);
};
