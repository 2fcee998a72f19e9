#pragma once
// The stand-in server's search helpers, over the sample catalogue:
//   "hotsearch"   (plain GET)  → {"hotWordsList": [{"keyword"}...]}: the ten hot words (kHotWords),
//                              among them the paging word and the title "A&B"
//   "searchindex" (plain GET)  "name" → {"data": {"items": [{"name"}...]}}: up to ten comic titles
//                              holding the name, in catalogue order; an empty name gets none
// A search word ("name" here and in "searchbookauthor") longer than 100 UTF-16 units, or holding a
// line break or another control character, answers 400 "参数错误".
#include <array>
#include <memory>
#include <optional>
#include <string>

namespace apiserver {

class ApiServer;
class CatalogueState;
struct ApiRequest;

// The hot words, in the order "hotsearch" gives them.
extern const std::array<const char*, 10> kHotWords;
// The most suggestions one "searchindex" reply holds, and the longest word a search accepts.
constexpr std::size_t kMaxSuggestions = 10;
constexpr std::size_t kLongestSearchWord = 100;

// The request's "name" (empty when absent), or nothing when it is too long or holds a control
// character.
std::optional<std::string> searchWord(const ApiRequest& request);

void installSearchActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);

}  // namespace apiserver
