#pragma once
#include <string>

// The current local time as stored in the tables, "yyyy-MM-dd HH:mm:ss", so text order is time order.
std::string dbTimeString();
