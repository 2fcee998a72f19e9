/*
 * Sorts sample comics into subjects, areas and other groups by arithmetic on their catalogue
 * position, so no group has to be stored. A query's filters are parsed once into a ComicFilter,
 * which then tests each comic given with its position. The same name table serves the subject list
 * and the lookup by id.
 */
#include "tools/apiserver/ClassifyActions.h"

#include <array>
#include <string>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiReply.h"
#include "tools/apiserver/ApiRequest.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

using nlohmann::json;

namespace {

// A subject's id is its place here plus one, so reordering the names changes what existing ids
// mean.
constexpr std::array<const char*, 8> kSubjectNames = {"热血", "搞笑", "恋爱", "校园", "奇幻🔮", "冒险", "悬疑", "日常"};

// Reads one filter: absent is none; present and not decimal fails the whole query.
bool readFilter(const ApiRequest& request, const char* key, std::optional<long long>& into) {
    if (!args::text(request, key)) return true;
    into = args::decimal(request, key);
    return into.has_value();
}

}  // namespace

json sampleSubjectList() {
    json list = json::array();
    for (std::size_t i = 0; i < kSubjectNames.size(); ++i) {
        list.push_back(json{{"subject_id", static_cast<long long>(i) + 1}, {"subject_name", kSubjectNames[i]}});
    }
    return list;
}

std::string subjectName(long long subjectId) {
    // The range is checked before the cast, as 0 or a negative id would turn into a huge index.
    if (subjectId < 1 || subjectId > static_cast<long long>(kSubjectNames.size())) return {};
    return kSubjectNames[static_cast<std::size_t>(subjectId - 1)];
}

// Positions divisible by 3 get subject 1 and the others 2 to 8: position 4 gives 2 + 4 = 6,
// position 7 gives 2 + 0 = 2.
long long subjectOfComic(std::size_t index) {
    return index % 3 == 0 ? 1 : 2 + static_cast<long long>(index % 7);
}

long long areaOfComic(std::size_t index) { return static_cast<long long>(index % 5); }

std::optional<ComicFilter> ComicFilter::of(const ApiRequest& request) {
    ComicFilter f;
    if (!readFilter(request, "subject", f.subject) || !readFilter(request, "area", f.area) ||
        !readFilter(request, "progresstype", f.progresstype) || !readFilter(request, "sizetype", f.sizetype) ||
        !readFilter(request, "update", f.update))
        return std::nullopt;
    return f;
}

// Set filters must all agree. The index has to be the catalogue position, not a place in an
// already filtered list, or the derived subject and area change.
bool ComicFilter::matches(const SampleComic& comic, std::size_t index) const {
    if (subject && *subject != subjectOfComic(index)) return false;
    if (area && *area != 5 && *area != areaOfComic(index)) return false;
    // The filter's values sit one above the comic's because 0 is taken for "all": filter 2 matches
    // a stored 1.
    if (progresstype && *progresstype != 0 && *progresstype != comic.progresstype + 1) return false;
    // Neighbouring pairs share a group: positions 4 and 5 give 2, which sizetype 3 selects. Higher
    // values wrap round, so 4 selects the same comics as 1.
    if (sizetype && *sizetype != 0 && static_cast<long long>(index / 2 % 3) != (*sizetype - 1) % 3) return false;
    // Value 1 keeps positions with remainder 0 or 1, two in eight; 2 keeps four in eight; from 4
    // on every comic passes.
    if (update && *update != 0 && static_cast<long long>(index % 8) >= 2 * *update) return false;
    return true;
}

void installClassifyActions(ApiServer& server) {
    server.registerPlainAction("sorttypelist", [](const ApiRequest&) {
        return ApiReply::ok(json{{"subjectList", sampleSubjectList()}});
    });
}

}  // namespace apiserver
