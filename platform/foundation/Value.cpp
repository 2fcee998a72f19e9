/*
 * Tags dates as one-key objects; an extra key or non-numeric value disqualifies them.
 */
#include "platform/foundation/Value.h"

namespace platform {

static constexpr const char* kDateTag = "$date";

Value makeDateValue(double secondsSince1970) { return Value{{kDateTag, secondsSince1970}}; }

bool isDateValue(const Value& v) {
    return v.is_object() && v.size() == 1 && v.contains(kDateTag) && v.at(kDateTag).is_number();
}

// A non-date gives 0.0, as does the epoch itself; isDateValue tells them apart.
double dateValueSeconds(const Value& v) { return isDateValue(v) ? v.at(kDateTag).get<double>() : 0.0; }

}  // namespace platform
