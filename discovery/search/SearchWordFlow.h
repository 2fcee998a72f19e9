#pragma once
// The layout of the search screen's word buttons (recent searches and hot words) and of its two
// sections. Words run in lines inside the section's button container: the first at x 16, each next
// 15 points after the one before; a word that would reach past the screen's width minus 15 starts
// a new line at x 16 (unless it is the first word: a word wider than the screen then overflows its
// own line, and the next word starts another). Lines are 35 points apart; buttons are 22 high.
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/Font.h"

class SearchWordFlow {
public:
    static constexpr double kFirstX = 16;
    static constexpr double kGap = 15;
    static constexpr double kRightMargin = 15;
    static constexpr double kLineHeight = 35;
    static constexpr double kButtonHeight = 22;
    static constexpr double kFontSize = 17;
    // The sections: the first starts this far below the top of the screen; the history section is
    // this high with one line of words, each further line adding kLineHeight; the hot section is
    // kHotHeight high with words and kHotHeightEmpty without.
    static constexpr double kSectionsTop = 84;
    static constexpr double kHistoryOneLineHeight = 67;
    static constexpr double kHotHeight = 200;
    static constexpr double kHotHeightEmpty = 45;

    struct Placement {
        double x = 0;
        int line = 0;
        double width = 0;
        double y() const { return kLineHeight * line; }
    };

    // The words of a list of dictionaries (hot words under "keyword", suggestions under "name"), in
    // order: an element that is no dictionary, or whose value under the key is no text, is skipped;
    // a list that is no array gives none.
    static std::vector<std::string> wordsIn(const platform::Value& list, const std::string& key);

    // The word buttons' font: the system font of kFontSize.
    static platform::Font font();
    // Each word's place for words of these widths on a screen of this width.
    static std::vector<Placement> layout(const std::vector<double>& widths, double screenWidth);
    // The same for words measured in the buttons' font.
    static std::vector<Placement> layoutWords(const std::vector<std::string>& words, double screenWidth);
    // The number of line breaks in a flow (its last word's line; 0 when empty).
    static int lineBreaks(const std::vector<Placement>& flow);

    // 67 plus 35 for each line break.
    static double historyHeight(int lineBreaks);
    // 84 under a hidden history section, else 84 plus the history section's height.
    static double hotSectionTop(bool historyShown, double historyHeight);
    static double hotSectionHeight(bool hasWords);
};
