#pragma once
// Registers the circle topic list for the frame's screen kinds:
//   ScreenKind::ComicCircle  {"bigBookId": integer}: the comic's own circle, from its stored record
//                            (a comic not stored opens the list for circle 0, titled "综合讨论圈");
//   ScreenKind::DiscussCircle {"sectiontitle": text, "communityid": integer, "identifer": integer}.
#include <memory>

#include "platform/foundation/Value.h"

class VBookDiscussVC;

// The list screen for a comic's circle (not yet shown).
std::shared_ptr<VBookDiscussVC> makeComicCircleScreen(long long bigBookId);
void registerCircleScreens();
