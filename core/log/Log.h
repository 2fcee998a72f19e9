#pragma once
// Log: one remote log record, as the logger stores it in the object cache and uploads it to the log
// service. A record is complete when created and does not change afterwards.
//
// Level argument → (level, partname): 0 → (2, "public") for crashes; 2 → (1, "book"); anything
// else, 1 included → (1, "public").
#include <cstdint>
#include <memory>
#include <string>

#include "core/util/BaseObject.h"

class Log : public Record<Log> {
public:
    static constexpr const char* kClassName = "Log";
    static constexpr double kBeijingOffsetSeconds = 28800.0;  // "GMT+0800"

    Date time;                 // creation on the shifted clock (see getBeijingTime)
    std::int64_t level = 1;    // 1 or 2
    std::string message;
    std::string partname;      // "public" or "book"
    std::string logID;         // decimal milliseconds since 1970 (UTC) at creation, truncated
    std::string version;       // the application's version name
    std::string systemVersion;
    std::string phoneModel;    // model name of the device (platformString)
    std::string userToken;     // the signed-in user's login token: the log service needs it
    Value userUN;              // never filled: stays null
    std::string userUNID;      // the signed-in user's uid

    static void declareFields(Fields<Log>& f) {
        f("time", &Log::time)("level", &Log::level)("message", &Log::message)("partname", &Log::partname)(
            "logID", &Log::logID)("version", &Log::version)("systemVersion", &Log::systemVersion)(
            "phoneModel", &Log::phoneModel)("userToken", &Log::userToken)("userUN", &Log::userUN)(
            "userUNID", &Log::userUNID);
    }

    // A complete record of the message, made now (initWithMessage:Level:).
    static std::shared_ptr<Log> initWithMessage(const std::string& message, long long level);

    // The shifted clock: the current instant plus the offset of "GMT+0800", so that a date text
    // written with +0000 shows the wall-clock time in Beijing.
    static ::platform::Clock::WallTime getBeijingTime();
    // The device's machine identifier ("iPhone7,2").
    static std::string platform();
    // The model name of the device's machine identifier.
    static std::string platformString();
    // The model name of a machine identifier; an unknown identifier is its own model name.
    static std::string platformStringForMachine(const std::string& machine);

    // True when every stored field of both records is equal.
    bool isSameRecord(const Log& other) const;
};
