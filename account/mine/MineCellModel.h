#pragma once
// One row of the mine tab: its icon's image name, its title and the kind that says what a tap opens.
#include <string>

struct MineCellModel {
    static constexpr int kShare = 1;
    static constexpr int kFeedback = 2;
    static constexpr int kAbout = 5;

    std::string iconName;
    std::string title;
    int pushTpye = 0;
};
