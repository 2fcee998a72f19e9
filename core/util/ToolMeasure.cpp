/*
 * Builds the styled text that screens draw and measures text with the shared measurer. Height and
 * width both come from styledSize, which uses the same line spacing as the attributed string, so
 * the two must change together. getStringSizeWithString goes to the measurer directly and leaves
 * that spacing out.
 */
#include "core/util/Tool.h"

#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AttributedString.h"

namespace {

constexpr double kLineSpacing = 5;

platform::Size styledSize(const std::string& text, const platform::Font& font, double width) {
    platform::TextMeasurer::Options options;
    options.lineSpacing = kLineSpacing;
    // A height of 0 stands for no limit here; the text colour is left out because it does not
    // change the size.
    return platform::TextMeasurer::shared().measure(text, font, {width, 0}, options);
}

}  // namespace

platform::ui::AttributedString Tool::attributedStringWithContent(const std::string& content,
                                                                 const platform::Font& strFont) {
    platform::ui::TextAttributes attributes;
    attributes.font = strFont;
    attributes.foregroundColor = platform::Color::rgb(110, 110, 110);
    platform::ui::ParagraphStyle paragraph;
    paragraph.lineSpacing = kLineSpacing;
    attributes.paragraphStyle = paragraph;
    return platform::ui::AttributedString(content, attributes);
}

double Tool::getStringHeightWithStr(const std::string& str, const platform::Font& strFont, double limitWidth) {
    return styledSize(str, strFont, limitWidth).height;
}

double Tool::getStringWidthWithStr(const std::string& str, const platform::Font& strFont, double limitWidth) {
    return styledSize(str, strFont, limitWidth).width;
}

platform::Size Tool::getStringSizeWithString(const std::string& string, const platform::Font& strFont, double strWith) {
    // With default options, a text of several lines can come out lower than getStringHeightWithStr
    // reports.
    return platform::TextMeasurer::shared().measure(string, strFont, {strWith, 20000}, {});
}
