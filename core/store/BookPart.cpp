/*
 * Turns chapter entries into BookPart values and keeps page positions within a chapter. Both list
 * and pointer forms go through the reference overload, which always returns a chapter.
 */
#include "core/store/BookPart.h"

#include "core/util/ValuePath.h"

BookPart BookPart::initWithDictionay(const nlohmann::json* dictionary) {
    if (!dictionary) return initWithDictionay(Value());
    return initWithDictionay(*dictionary);
}

BookPart BookPart::initWithDictionay(const nlohmann::json& d) {
    BookPart part;
    if (!d.is_object() || d.empty()) {
        // These texts start as empty strings, so they are reset to read as absent.
        part.part_id.reset();
        part.partName.reset();
        return part;
    }
    part.partsize = floatValue(d, "partsize", 0.0f);
    // An entry without an id gets "0", so two such chapters compare equal.
    part.part_id = std::to_string(longValue(d, "part_id", 0));
    part.partnumber = longValue(d, "partnumber", 0);
    part.totalpage = longValue(d, "totalpage", 0);
    part.partName = strValue(d, "name");
    part.partUrl = strValue(d, "sourceparturl");
    return part;
}

std::vector<BookPart> BookPart::bookPartArrayWithArray(const nlohmann::json& array) {
    std::vector<BookPart> parts;
    if (!array.is_array()) return parts;
    parts.reserve(array.size());
    for (const auto& item : array) parts.push_back(initWithDictionay(item));
    return parts;
}

long long BookPart::pageWithinChapter(long long page) const {
    if (page < 1) return 1;
    if (totalpage > 0 && !totalpageStandsIn && page > totalpage) return totalpage;
    return page;
}
