#pragma once
// The sample users of the users' home pages: an author with 45 topics in several circles (the
// newest on the general circle's first page, a picture post among them) and one without topics;
// a reader whose server-side shelf holds several comics and one whose shelf is empty. The author's
// shelf holds the same comics as that reader's.
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

class PersonPageSeed {
public:
    static constexpr long long kAuthorId = SampleCatalogue::kFirstUserId + 900;
    static constexpr long long kSilentAuthorId = SampleCatalogue::kFirstUserId + 901;
    static constexpr long long kShelfUserId = SampleCatalogue::kFirstUserId + 902;
    static constexpr long long kEmptyShelfUserId = SampleCatalogue::kFirstUserId + 903;
    static constexpr int kAuthorTopicCount = 45;
    static constexpr int kShelfComicCount = 4;
    static constexpr const char* kAuthorName = "主页作者";

    // The author's topics, newest first, with ids from `firstId` on.
    static std::vector<nlohmann::json> authorTopics(const SampleCatalogue& catalogue, long long firstId);
    // The shelf of kShelfUserId (and of kAuthorId), by comic id, as the shelf reports store it.
    static std::map<long long, nlohmann::json> shelf(const SampleCatalogue& catalogue);
};

}  // namespace apiserver
