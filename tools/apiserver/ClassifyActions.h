#pragma once
// The stand-in server's classification: the subject list and the filters of the comic query.
//   "sorttypelist"        (plain GET)  → {"subjectList": [{"subject_id", "subject_name"}...]}: eight
//                                      subjects, ids 1 to 8
//   "comicsfilterlist_v2" without "special" reads these filters by position (ComicFilter):
//     "subject"       a comic's subject id (subjectOfComic)
//     "area"          "5" every area, 0 to 4 one area (areaOfComic)
//     "progresstype"  0 all, 1 serialising, 2 finished
//     "sizetype"      0 all, n a fixed third of the comics
//     "update"        0 all, n a fixed share of the comics that grows with n
// A filter that is present but is no decimal number answers 400 "参数错误".
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace apiserver {

class ApiServer;
struct ApiRequest;
struct SampleComic;

// The subjects' ids and names, in list order.
nlohmann::json sampleSubjectList();
// The name of the subject of an id from 1 to 8; empty for any other id.
std::string subjectName(long long subjectId);

// A comic's subject (1 for every third comic, so that subject 1 holds over 45 of 160 comics; 2 to 8
// for the others) and area (0 to 4), by its position in the catalogue.
long long subjectOfComic(std::size_t index);
long long areaOfComic(std::size_t index);

// The filters of one query; absent ones let every comic through.
struct ComicFilter {
    std::optional<long long> subject, area, progresstype, sizetype, update;

    // Nothing when a filter is present but is no decimal number.
    static std::optional<ComicFilter> of(const ApiRequest& request);
    bool matches(const SampleComic& comic, std::size_t index) const;
};

void installClassifyActions(ApiServer& server);

}  // namespace apiserver
