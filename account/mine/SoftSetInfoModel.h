#pragma once
// One row of the settings screen: its title, the subtitles of the two states of its switch, the
// settings key it reads and writes, whether it has a switch (else it is the cache row) and whether
// it shows a subtitle.
#include <string>

struct SoftSetInfoModel {
    std::string title;
    std::string onStr;
    std::string offStr;
    std::string toolKey;
    bool isShowSwitch = false;
    bool isShowSubTitle = false;
};
