#pragma once
#include <optional>
#include <string>

class COAppTool {
public:
    COAppTool() = delete;
    // "CFBundleShortVersionString" of the information list, read at each call; nothing when absent.
    static std::optional<std::string> appVersionName();
};
