/*
 * Stores a UTF-8 text with a list of attribute runs whose ranges count UTF-16 units. Runs may
 * overlap and are not split or merged: addAttributes adds to the end, and attributesAt lays them
 * over each other in that order, so the order of runs_ decides which value wins. textRuns converts
 * the ranges to bytes for the text engine.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

#include "platform/graphics/TextMeasurer.h"

namespace platform::ui {

TextAttributes TextAttributes::mergedWith(const TextAttributes& over) const {
    TextAttributes out = *this;
    if (over.font) out.font = over.font;
    if (over.foregroundColor) out.foregroundColor = over.foregroundColor;
    if (over.backgroundColor) out.backgroundColor = over.backgroundColor;
    // A paragraph style is replaced as a whole; its single fields are not merged.
    if (over.paragraphStyle) out.paragraphStyle = over.paragraphStyle;
    if (over.kern) out.kern = over.kern;
    if (over.underlineStyle) out.underlineStyle = over.underlineStyle;
    if (over.link) out.link = over.link;
    return out;
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes) : text_(std::move(text)) {
    std::size_t len = length();
    // An empty text gets no run, so its attributes are not kept for text appended later.
    if (len > 0) runs_.push_back({{0, len}, attributes});
}

std::size_t AttributedString::length() const { return platform::utf16Length(text_); }

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    std::size_t len = length();
    if (range.location >= len) return;
    // Subtracting before comparing avoids overflow of location plus length. With 10 units,
    // location 7 and length 8 are clipped to length 3.
    range.length = std::min(range.length, len - range.location);
    if (range.length == 0) return;
    runs_.push_back({range, attributes});
}

TextAttributes AttributedString::attributesAt(std::size_t index) const {
    TextAttributes out;
    for (auto& r : runs_)
        if (index >= r.range.location && index < r.range.location + r.range.length) out = out.mergedWith(r.attributes);
    return out;
}

void AttributedString::append(const AttributedString& other) {
    // Taken before the text grows: after "abc", a run at 0 of the appended text moves to 3.
    std::size_t offset = length();
    text_ += other.text_;
    for (auto r : other.runs_) {
        r.range.location += offset;
        runs_.push_back(r);
    }
}

std::vector<platform::TextRun> AttributedString::textRuns() const {
    std::vector<platform::TextRun> out;
    for (const auto& run : runs_) {
        platform::TextRun r;
        r.start = platform::utf8OffsetOfUtf16(text_, run.range.location);
        // Both ends are converted, as the byte length depends on the characters inside. In "é!"
        // the run at 1 with length 1 starts at byte 2 and has length 3 - 2 = 1.
        r.length = platform::utf8OffsetOfUtf16(text_, run.range.location + run.range.length) - r.start;
        r.font = run.attributes.font;
        r.color = run.attributes.foregroundColor;
        // Runs that set neither font nor colour are left out, as the other attributes are not
        // passed on here.
        if (r.length > 0 && (r.font || r.color)) out.push_back(r);
    }
    return out;
}

}  // namespace platform::ui
