/*
 * Decides by a random draw, never by the URL, whether a request gets the canned reply; each thread
 * keeps its own generator.
 */
#include "core/net/APITest.h"

#include <random>

bool APITest::handleUrl(const std::string&, const NetCompleteBlock& completeBlock) {
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> draw(0, 99);
    if (draw(engine) >= 40) return false;
    if (completeBlock) completeBlock(platform::Value("mockup result"), std::string("mockup error"));
    return true;
}
