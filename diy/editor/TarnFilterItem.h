#pragma once
// One entry of the filter strip: its thumbnail's picture name, the filter's name ("None" for the
// picture as it is), the label under the thumbnail, and whether it is the selected entry.
#include <string>
#include <vector>

struct TarnFilterItem {
    std::string filterIcon;
    std::string filterName;
    std::string filterDisplayName;
    bool checking = false;

    bool isChecking() const { return checking; }

    // The entries of the resource list "FilterItemList.plist", in file order, none selected; entries
    // that are not dictionaries are skipped. Empty when the list is missing or unreadable.
    static std::vector<TarnFilterItem> loadFilterItemList();
};
