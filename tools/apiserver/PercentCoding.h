#pragma once
#include <map>
#include <string>
#include <string_view>

namespace apiserver {

// Undoes percent-escaping ("%2B" becomes "+"); a "%" not followed by two hexadecimal digits stays.
// With `plusAsSpace`, a "+" becomes a space, as in query texts.
std::string percentDecode(std::string_view text, bool plusAsSpace = false);

// The parameters of a query text "a=1&b=2" (without the "?"), each name and value unescaped; a name
// given twice keeps its last value.
std::map<std::string, std::string> parseQuery(std::string_view query);

}  // namespace apiserver
