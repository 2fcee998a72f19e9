#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/TextStyle.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {

struct ParagraphStyle {
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// Attributes of a stretch of text; an unset attribute leaves the label's own value.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<double> kern;
    std::optional<int> underlineStyle;
    std::optional<std::string> link;

    // These attributes with the set ones of `over` laid on top.
    TextAttributes mergedWith(const TextAttributes& over) const;
};

// A range of a text in UTF-16 code units, the unit of the platform's string ranges.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A text with attributes over ranges of it.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    // Length in UTF-16 code units.
    std::size_t length() const;
    // Lays the attributes over the range (clipped to the text).
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // Every attribute in force at the index (UTF-16 units).
    TextAttributes attributesAt(std::size_t index) const;
    void append(const AttributedString& other);
    bool isEmpty() const { return text_.empty(); }

    struct Run {
        TextRange range;
        TextAttributes attributes;
    };
    const std::vector<Run>& runs() const { return runs_; }
    // The fonts and foreground colours of the runs as the text engine's runs (UTF-8 byte ranges), in
    // the same order, so that a later run is laid over an earlier one.
    std::vector<platform::TextRun> textRuns() const;

private:
    std::string text_;
    std::vector<Run> runs_;
};

}  // namespace platform::ui
