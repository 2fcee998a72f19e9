#pragma once
// The process-wide serial queue "DEradazManager_SerialQueue": every download result that touches
// the download tables and page files runs here, one at a time, so that the endings of one chapter's
// pages never overlap (the manager's results and the transfer module's results of a relaunch alike).
#include "platform/runtime/SerialQueue.h"

class DEradazSerialQueue {
public:
    static constexpr const char* kName = "DEradazManager_SerialQueue";
    // The queue, made on first use and kept for the life of the process.
    static platform::SerialQueue& shared();
};
