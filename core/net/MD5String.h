#pragma once
#include <string>

// MD5 of the text's UTF-8 bytes as 32 hexadecimal digits with upper-case "A"-"F", most
// significant byte first.
std::string MD5String(const std::string& text);
