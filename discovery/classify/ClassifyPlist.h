#pragma once
// The filter selection file "Classify.plist" in Documents: "row2" maps each row name to its value
// names in display order, "selectedIndex" maps a row index ("0" to "4") to the chosen value's index.
// The resource copy is put in place whenever the file is missing, unreadable, or its "row2" is not
// a dictionary of lists (with one log line). Every write replaces the whole file atomically,
// owner-only. Main thread only.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class ClassifyPlist {
public:
    static constexpr const char* kFileName = "Classify.plist";
    static constexpr const char* kRow2 = "row2";
    static constexpr const char* kSelectedIndex = "selectedIndex";

    // The five row names, in row order ("题材", "国家", "进度", "长度", "更新时间").
    static const std::vector<std::string>& rowNames();
    // What the resource copy holds.
    static platform::Value resourceContents();

    // The file's path, copying the resource there first when needed.
    static std::filesystem::path path();
    // The value names of a row (`getItemsWithSelectedName:`), read anew; empty for an empty or
    // unknown name. Entries that are not texts are left out.
    static std::vector<std::string> getItemsWithSelectedName(const std::string& name);
    // Rewrites the "题材" list (`setClassifySubjectsItems:`).
    [[nodiscard]] static bool setClassifySubjectsItems(const std::vector<std::string>& names);
    // The saved choice; an empty dictionary when it is not one.
    static platform::Value selectedIndexDic();
    // Rewrites the saved choice (`setSelectedIndexDic`).
    [[nodiscard]] static bool setSelectedIndexDic(const platform::Value& selected);

private:
    static platform::Value read();
    [[nodiscard]] static bool write(const platform::Value& contents);
};
