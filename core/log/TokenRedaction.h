#pragma once
// Login tokens stay out of log lines and log records: the query parameters "token" and "tk" (in
// any letter case) are removed from every address inside a text.
#include <string>

std::string removeTokenParameters(const std::string& text);
