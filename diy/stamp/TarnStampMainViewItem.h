#pragma once
// One pack of the sticker panel's strip: its title, its icon (a resource picture name for a built-in
// pack, the icon file's full path for a downloaded one), whether it is the chosen pack and whether
// it was downloaded.
#include <string>

class TarnStampMainViewItem {
public:
    std::string topic;
    std::string iconPath;
    bool checking = false;
    bool sandboxImage = false;

    bool isChecking() const { return checking; }
    bool isSandboxImage() const { return sandboxImage; }
};
