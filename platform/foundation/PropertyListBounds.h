#pragma once
// A look at property-list bytes before libplist parses them, for the shapes that would stop the
// program rather than fail: libplist and the value built from its nodes recurse once per level of
// nesting, and its binary reader builds a fresh node for every reference, so a small binary list
// whose containers refer to one another twice per level opens into billions of values.
#include <cstddef>
#include <string_view>

namespace platform {

// True unless `bytes` certainly holds a property list (XML or binary) that nests arrays and
// dictionaries deeper than `maxDepth` ("<array/>" is one level), or a binary one whose references
// form a cycle or open into more values than the list has bytes (each reference takes at least
// one byte, so only containers referred to more than once can do that). Meant for bytes about to
// be parsed: for bytes that are no property list at all the answer says nothing.
bool propertyListWithinBounds(std::string_view bytes, std::size_t maxDepth);

}  // namespace platform
