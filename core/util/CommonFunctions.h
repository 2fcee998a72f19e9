#pragma once
#include <string>

// Ordering of one value relative to another.
enum class ComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

// Decimal text of the integer ("-5", "0").
std::string stringFromLong(long long value);
// Orders dotted version texts part by part, digits by numeric value, missing parts as "0":
// "1.2" and "1.2.0" are the same, "1.10" follows "1.9".
ComparisonResult compareVersionString(const std::string& a, const std::string& b);
