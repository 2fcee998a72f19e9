#pragma once
// The Home-screen widget's data: the book city's cached recommendations, written to the defaults
// shared with the widget.
#include "platform/foundation/Value.h"

class WidgetData {
public:
    static constexpr const char* kGroup = "group.com.corvane.lumbrel";
    static constexpr const char* kKey = "WidgetRecommendEradaz";
    WidgetData() = delete;
    // The widget entries of a list of archived recommendations (empty when there are none).
    static platform::Value entriesFromRecommendations(const platform::Value& items);
    // Writes the entries when recommendations are cached; otherwise leaves what was written.
    [[nodiscard]] static bool writeWidgetData();
};
