#pragma once
// Script lines that bring the program to its book city, for the tests that run the program itself.
#include <string>

namespace apptest {

// The first launch in a home folder: the launch advertisement, then the guide pages.
inline const std::string kFirstLaunch = R"(timeout 60
await @M2HelpView
swipe 300 300 60 300
settle
swipe 300 300 60 300
settle
swipe 300 300 60 300
settle
swipe 300 300 60 300
settle
await-gone @M2HelpView
await 专题推荐
timeout 20
)";

// A later launch: the launch advertisement, then the book city.
inline const std::string kLaterLaunch = R"(timeout 60
await 专题推荐
timeout 20
)";

}  // namespace apptest
