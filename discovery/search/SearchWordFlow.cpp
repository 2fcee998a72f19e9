/*
 * Computes where word buttons go when they wrap over several lines, and the heights and tops of
 * the sections that hold them. Words are taken from a list, measured in one shared font and placed
 * left to right; the last placement's line gives the number of breaks, from which the history
 * height follows.
 */
#include "discovery/search/SearchWordFlow.h"

#include "platform/graphics/TextMeasurer.h"

std::vector<std::string> SearchWordFlow::wordsIn(const platform::Value& list, const std::string& key) {
    std::vector<std::string> words;
    if (!list.is_array()) return words;
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        auto found = element.find(key);
        // Other elements are dropped, so an index into the words may differ from the index in the
        // list.
        if (found != element.end() && found->is_string()) words.push_back(found->get<std::string>());
    }
    return words;
}

platform::Font SearchWordFlow::font() { return platform::Font::systemFontOfSize(kFontSize); }

std::vector<SearchWordFlow::Placement> SearchWordFlow::layout(const std::vector<double>& widths, double screenWidth) {
    std::vector<Placement> flow;
    flow.reserve(widths.size());
    for (double width : widths) {
        Placement place{kFirstX, 0, width};
        if (!flow.empty()) {
            const Placement& previous = flow.back();
            place.x = previous.x + previous.width + kGap;
            place.line = previous.line;
            if (place.x + width > screenWidth - kRightMargin) {
                place.x = kFirstX;
                ++place.line;
            }
        }
        flow.push_back(place);
    }
    return flow;
}

std::vector<SearchWordFlow::Placement> SearchWordFlow::layoutWords(const std::vector<std::string>& words, double screenWidth) {
    std::vector<double> widths;
    widths.reserve(words.size());
    const platform::Font buttonFont = font();
    for (const auto& word : words)
        widths.push_back(platform::TextMeasurer::shared().measure(word, buttonFont, platform::Size{0, 0}, {}).width);
    return layout(widths, screenWidth);
}

// Lines count from 0, so three lines give 2 breaks; an empty flow counts like a single line.
int SearchWordFlow::lineBreaks(const std::vector<Placement>& flow) { return flow.empty() ? 0 : flow.back().line; }

double SearchWordFlow::historyHeight(int lineBreaks) { return kHistoryOneLineHeight + kLineHeight * lineBreaks; }

double SearchWordFlow::hotSectionTop(bool historyShown, double historyHeight) {
    return historyShown ? kSectionsTop + historyHeight : kSectionsTop;
}

double SearchWordFlow::hotSectionHeight(bool hasWords) { return hasWords ? kHotHeight : kHotHeightEmpty; }
