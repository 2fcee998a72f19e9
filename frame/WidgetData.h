#pragma once
// The Home-screen widget's data: the book city's cached recommendations, written to the defaults
// shared with the widget. The widget is another program, which reads them (and fetches their
// covers) while this one may not run: they are written whenever what they hold changes (the
// recommendations, at each change and at start; the address a cover is reached at, which a start
// may move), not only when the application goes to the background.
#include "platform/foundation/Value.h"

class WidgetData {
public:
    static constexpr const char* kGroup = "group.com.corvane.lumbrel";
    static constexpr const char* kKey = "WidgetRecommendEradaz";
    WidgetData() = delete;
    // The widget entries of a list of archived recommendations (empty when there are none), each
    // cover at the address it is reached at now.
    static platform::Value entriesFromRecommendations(const platform::Value& items);
    // The entries the widget holds with each cover at the address it is reached at now: the empty
    // text for one that is reached nowhere (an address on this device that is no server's).
    static platform::Value entriesFollowingTheirCovers(const platform::Value& entries);
    // Writes the entries of the cached recommendations; without any, those the widget holds, their
    // covers followed. Written only when they differ from what the widget holds; true when it holds
    // them, false when nothing was there to write or the write failed.
    [[nodiscard]] static bool writeWidgetData();
};
