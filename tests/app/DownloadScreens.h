#pragma once
// Script lines and readings of the download screens that the failure table's rows share: the
// comic's download screen reached through the shelf's download list, the sample comic's two
// chapters downloaded, and what a printed view tree shows of a chooser tile or a chapter row.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"

namespace apptest {

// From the book city to the comic's download screen, through the shelf's download list, awaiting
// its tab of all chapters with their number.
inline std::string downloadScreen(int chapters) {
    return "tap 书架\nsettle\ntap 下载\nsettle\ntap 187 110\nsettle\nawait 全部(" + std::to_string(chapters) + ")\n";
}

// The two chapters of the sample comic downloaded with room and network.
inline const std::string kTwoChaptersDownloaded =
    askForChapters({"第5话", "第6话"}) + downloadScreen(2) + "timeout 60\nawait 完成(2)\ntimeout 20\n";

// What the last printed tree shows of a view: the picture of the tile or row named `name` (the
// first picture within a few lines around its label) and a chapter row's count.
struct Shown {
    std::string picture;
    std::string count;
};
inline std::optional<Shown> shownFor(const testsupport::ProgramRun& run, const std::string& name) {
    const std::string tree = lastTree(run);
    std::istringstream in(tree);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("\"" + name + "\"") == std::string::npos) continue;
        Shown shown;
        // A chooser tile's picture is on the line above its label; a chapter row's button follows.
        const std::size_t from = i > 0 ? i - 1 : i;
        for (std::size_t j = from; j < std::min(lines.size(), i + 5); ++j) {
            const auto picture = lines[j].find("picture=");
            if (j != i && shown.picture.empty() && picture != std::string::npos)
                shown.picture = lines[j].substr(picture + 8);
            const auto open = lines[j].find('"');
            const auto close = lines[j].rfind('"');
            if (j > i && shown.count.empty() && open != std::string::npos && close > open &&
                lines[j].find('/') != std::string::npos && lines[j].find("Label") != std::string::npos)
                shown.count = lines[j].substr(open + 1, close - open - 1);
        }
        return shown;
    }
    return std::nullopt;
}

// Whether the last printed tree shows a view with exactly this text.
inline bool treeShows(const testsupport::ProgramRun& run, const std::string& text) {
    return lastTree(run).find("\"" + text + "\"") != std::string::npos;
}

}  // namespace apptest
