#pragma once
// Canned replies for developers (configuration list switch "isAPITest").
#include <string>

#include "core/net/NetCall.h"

class APITest {
public:
    APITest() = delete;

    // Draws a number in 0..99; below 40 answers the callback (when present) with
    // ("mockup result", "mockup error") and returns true; otherwise returns false and does nothing.
    static bool handleUrl(const std::string& url, const NetCompleteBlock& completeBlock);
};
