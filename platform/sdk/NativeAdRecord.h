#pragma once
// What the native-advertisement SDK hands the application: one loaded native ad (a record whose
// `properties` describe what to show) and the loader that loaded a batch of them, through which
// exposures and clicks of its records are reported.
#include <utility>

#include "platform/foundation/Value.h"

namespace platform {

// One native ad of a loaded batch. Its `properties` dictionary holds at least "title" (the ad's
// name), "desc" (its line of text) and "img" (its picture address).
class NativeAdRecord {
public:
    NativeAdRecord() = default;
    explicit NativeAdRecord(Value properties) : properties(std::move(properties)) {}

    Value properties = Value::object();
};

// The SDK's loader of one placement; the native-ad SDK stand-in defines it.
class NativeAdLoader;

}  // namespace platform
