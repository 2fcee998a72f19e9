#pragma once
// The recommended comics of the stand-in server:
//   "gltj_v2" (plain POST), a JSON body in one of three forms:
//     {"bigbookid": [id...], "authorname": [text...], "subjectname": text}  (the reader's end page)
//         → {"subjectBigBooks": comics of that subject not on the shelf, "topBigBooks": the most viewed}
//     {"bigbookid": [id...]}                                               (the search's empty result)
//         → {"subjectBigBooks": comics sharing a subject with those comics, not among them,
//            "topBigBooks": the most viewed}
//     {} or no body, or an empty "bigbookid"                               (the empty shelf)
//         → {"topBigBooks": the most viewed}
//   Every entry is {"bigbook_id", "bigbook_name", "coverurl"}; subject comics come most viewed
//   first, at most kMaxSubjectComics of them, and the top list has kTopComicCount comics. Ids are
//   decimal numbers or decimal texts; other elements of "bigbookid" are skipped. A body that is no
//   object, or whose "bigbookid" or "authorname" is no array or whose "subjectname" is no text,
//   answers 400 "参数错误". The author words are accepted and choose nothing.
#include <memory>

namespace apiserver {

class ApiServer;
class CatalogueState;

inline constexpr int kMaxSubjectComics = 6;
inline constexpr int kTopComicCount = 9;

void installRecommendActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);

}  // namespace apiserver
