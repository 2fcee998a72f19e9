/*
 * Turns a reply entry into a delivery of three texts and cuts the date out of its time text,
 * tolerating missing or oddly typed fields.
 */
#include "catalogue/DeliveryModel.h"

#include <nlohmann/json.hpp>

namespace {

// Integers become their decimal text, so 42 reads as "42"; null, booleans, fractions and nested
// values give an empty text.
std::string textOf(const platform::Value& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    return {};
}

// The first `count` characters of a UTF-8 text (a character is a lead byte with its continuations).
std::string firstCharacters(const std::string& text, std::size_t count) {
    // Counting lead bytes keeps a cut from splitting a character: with a count of 1, a three-byte
    // character followed by "a" stops at i = 3 and returns bytes 0 to 2.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

}  // namespace

std::optional<DeliveryModel> DeliveryModel::modelWithDictionary(const platform::Value& entry) {
    if (!entry.is_object()) return std::nullopt;
    DeliveryModel model;
    model.name = textOf(entry, "name");
    model.partname = textOf(entry, "partname");
    model.createtime = textOf(entry, "createtime");
    return model;
}

std::string DeliveryModel::dateText() const { return firstCharacters(createtime, 10); }
