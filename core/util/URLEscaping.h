#pragma once
// Percent-escaping of texts for addresses and bodies: UTF-8 bytes written as "%" and two
// upper-case hexadecimal digits.
#include <string>

// One value for a body or form field: every backslash and then every double quote gets a
// backslash in front; then every byte except the ASCII letters, the digits, "-", "." and "_" is
// percent-escaped (space, all other punctuation, control characters and every non-ASCII byte).
std::string URLParameterEncodedString(const std::string& text);

// One query value, escaped once as the query text is built: every byte except the ASCII letters,
// the digits, "-", "." and "_" is percent-escaped, with no backslashes added, so that the server
// decodes exactly the value given and "&", "=", "+" or "%" in it can't start another parameter.
std::string URLQueryValueEncodedString(const std::string& text);

// A whole address: percent-escapes every non-ASCII byte and each of ` # % ^ { } [ ] | " < > and
// space, except the brackets of an IPv6 host ("http://[::1]:8080/": the "[" and "]" before the
// first "/", "?" or "#" after "SCHEME://"); everything else (":", "/", "?", "&", "=", ...) stays,
// so the address keeps its structure and is read as it was written.
// A "%" that already starts an escape ("%" and two hexadecimal digits) stays as it is, so a query
// whose values were escaped with URLQueryValueEncodedString passes through unchanged.
std::string URLWholeEncodedString(const std::string& text);
