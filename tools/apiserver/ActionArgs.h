#pragma once
// Reading an action's parameters: a POST carries them in its JSON body (opened when sealed), a GET
// in its query. Ids are taken only as decimal numbers.
#include <cstddef>
#include <optional>
#include <string>

#include "tools/apiserver/ApiRequest.h"

namespace apiserver::args {

// The parameter as text (a number as its decimal text), or nothing when absent.
std::optional<std::string> text(const ApiRequest& request, const std::string& key);
// The parameter as a decimal number (digits only, at most 18), or nothing when absent or not one.
std::optional<long long> decimal(const ApiRequest& request, const std::string& key);
// The parameter as a decimal number, or `fallback`.
long long number(const ApiRequest& request, const std::string& key, long long fallback);
// The "userid" of a sealed action when it names the user signed in on the caller's device; nothing
// otherwise (no session, nobody signed in on it, another user, or no decimal id).
std::optional<long long> sessionUser(const ApiRequest& request);
// The host (and port) the client addressed, for absolute addresses.
std::string host(const ApiRequest& request);

// Whether the UTF-8 text is at most `limit` UTF-16 units long (a character beyond the basic plane
// counts two; a byte that starts no character counts one).
bool withinUtf16Units(const std::string& text, std::size_t limit);

// A decimal number of digits only (at most 18), or nothing.
std::optional<long long> parseDecimal(const std::string& text);

// How an action pages its list: the parameter names, the number of its first page, and the size of
// a page when none is asked and at most.
struct PagingRule {
    const char* numberKey = "pageno";
    const char* sizeKey = "pagesize";
    long long firstNumber = 1;
    long long defaultSize = 20;
    long long maxSize = 100;
};

// The page a request asks for.
struct Page {
    long long number = 1;  // as the action counts its pages
    long long size = 20;   // 1 to the rule's maximum
    std::size_t firstIndex = 0;  // of the page's first item in the whole list
};

// Page numbers go up to this many pages past the first; no list the server holds is that long.
constexpr long long kMaxPages = 1'000'000'000;

// The page asked for: an absent number is the first page, an absent size the rule's default, and
// a larger size is cut to the rule's maximum. Nothing (the action answers "参数错误") when a number
// or size is there but is no decimal number, the number is below the first or too far past it, or
// the size is 0.
std::optional<Page> page(const ApiRequest& request, const PagingRule& rule);

}  // namespace apiserver::args
