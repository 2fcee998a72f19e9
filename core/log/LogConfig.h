#pragma once
// LogConfig: one entry of the log service's configuration, naming the records it wants.
#include <cstdint>
#include <string>

#include "core/util/BaseObject.h"

class LogConfig : public Record<LogConfig> {
public:
    static constexpr const char* kClassName = "LogConfig";

    std::string partname;
    std::int64_t level = 0;

    static void declareFields(Fields<LogConfig>& f) { f("partname", &LogConfig::partname)("level", &LogConfig::level); }
};
