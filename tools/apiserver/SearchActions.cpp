/*
 * Registers the two search helpers and supplies the check of a search word. The suggestions run
 * that check first, turn a refused word into a bad request, and otherwise scan the comics of the
 * catalogue held by the shared state; the hot words come from a fixed list and use nothing of the
 * request.
 */
#include "tools/apiserver/SearchActions.h"

#include <algorithm>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

using nlohmann::json;

const std::array<const char*, 10> kHotWords = {SampleCatalogue::kPagingWord, "星辰", "A&B", "樱花", "机甲",
                                               "苏北@@夏南", "侦探", "C++", "林晓", "银河"};

std::optional<std::string> searchWord(const ApiRequest& request) {
    std::string name = args::text(request, "name").value_or("");
    if (!args::withinUtf16Units(name, kLongestSearchWord)) return std::nullopt;
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        // Compared unsigned: where char is signed, the bytes of a Chinese character are negative
        // and would count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control) return std::nullopt;
    return name;
}

void installSearchActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    server.registerPlainAction("hotsearch", [](const ApiRequest&) {
        json words = json::array();
        for (const char* word : kHotWords) words.push_back(json{{"keyword", word}});
        return ApiReply::ok(json{{"hotWordsList", words}});
    });

    // Titles that hold the typed text, as the search box suggests them.
    server.registerPlainAction("searchindex", [state](const ApiRequest& request) {
        auto name = searchWord(request);
        if (!name) return ApiReply::badRequest();
        json items = json::array();
        // find() matches an empty text in every title, so without this test an empty name would
        // suggest the first ten comics.
        if (!name->empty()) {
            for (const auto& comic : state->catalogue().comics()) {
                if (items.size() >= kMaxSuggestions) break;
                if (comic.name.find(*name) != std::string::npos) items.push_back(json{{"name", comic.name}});
            }
        }
        return ApiReply::ok(json{{"data", json{{"items", items}}}});
    });
}

}  // namespace apiserver
