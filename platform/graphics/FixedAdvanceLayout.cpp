/*
 * Breaks text into lines by adding up one advance per cluster, then places the lines as a
 * `TextFrame`. `clustersOf` first joins marks and joined characters to the character they follow,
 * so that the wrapping in `lines` moves whole clusters. `lines` makes a single pass, remembering
 * the last place where the current line may break, and `frame` turns its result into baselines and
 * x positions. Nothing is kept between calls.
 */
#include "platform/graphics/FixedAdvanceLayout.h"

#include <cmath>

#include "platform/graphics/TextFrame.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {
namespace {

std::size_t unitsOf(char32_t c) { return c >= 0x10000 ? 2 : 1; }

// The text's clusters in order; a line break is a cluster of its own.
std::vector<std::pair<FixedAdvanceLayout::Cluster, char32_t>> clustersOf(const std::u32string& text, const Font& font) {
    std::vector<std::pair<FixedAdvanceLayout::Cluster, char32_t>> out;
    std::size_t unit = 0;
    bool joined = false;  // the previous character was a joiner
    for (char32_t c : text) {
        // A mark that opens the text or follows a line break has nothing to join and starts its
        // own cluster.
        bool attaches = !out.empty() && out.back().second != U'\n' && c != U'\n' &&
                        (joined || FixedAdvanceLayout::attachesToPrevious(c));
        if (attaches) {
            // Only the length grows: an emoji, U+200D and a second emoji make one cluster of 2 + 1
            // + 2 units with the width of the first.
            out.back().first.length += unitsOf(c);
        } else {
            out.push_back({{unit, unitsOf(c), SimpleTextMeasurer::advance(c, font)}, c});
        }
        joined = c == 0x200D;
        unit += unitsOf(c);
    }
    return out;
}

}  // namespace

bool FixedAdvanceLayout::isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The range U+1F3FB to U+1F3FF is in `isWide` too; `clustersOf` asks here first, so after another
// character these add no width.
bool FixedAdvanceLayout::attachesToPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200D;
}

std::vector<FixedAdvanceLayout::Line> FixedAdvanceLayout::lines(const std::u32string& text, const Font& font,
                                                                double maxWidth) {
    auto clusters = clustersOf(text, font);
    std::vector<Line> out;
    Line line;
    double lastBreak = -1;         // the line's width up to its last break opportunity
    std::size_t breakCluster = 0;  // the number of the line's clusters before that opportunity
    auto finish = [&](Line& l) {
        // A line without clusters keeps the location its caller set.
        if (!l.clusters.empty()) {
            l.location = l.clusters.front().location;
            l.length = l.clusters.back().location + l.clusters.back().length - l.location;
        }
        out.push_back(std::move(l));
        l = Line{};
    };
    std::size_t nextLocation = 0;
    for (auto [cluster, c] : clusters) {
        if (c == U'\n') {
            line.location = nextLocation;
            finish(line);
            nextLocation = cluster.location + cluster.length;
            lastBreak = -1;
            continue;
        }
        // A line with no width yet takes the cluster even when it is too wide, so a narrow
        // `maxWidth` can't hold up the pass.
        if (line.width + cluster.width > maxWidth && line.width > 0) {
            Line next;
            // With advances of 5 and a `maxWidth` of 22, "ab cd" overflows at "d": the line keeps
            // "ab" and the space at 15, and "c" moves on with 5. A word with no break before it is
            // cut where it overflows.
            if (c != U' ' && lastBreak > 0 && !isWide(c)) {
                // The word that does not fit moves to the next line.
                next.clusters.assign(line.clusters.begin() + static_cast<std::ptrdiff_t>(breakCluster), line.clusters.end());
                line.clusters.resize(breakCluster);
                next.width = line.width - lastBreak;
                line.width = lastBreak;
            } else if (c == U' ') {
                cluster.width = 0;  // the space ends the line without widening it
                line.clusters.push_back(cluster);
            }
            finish(line);
            line = std::move(next);
            // The clusters moved on hold no break, as they all came after the last one.
            lastBreak = -1;
            if (c == U' ') {
                nextLocation = cluster.location + cluster.length;
                continue;
            }
        }
        if (line.clusters.empty()) nextLocation = cluster.location;
        line.clusters.push_back(cluster);
        line.width += cluster.width;
        if (c == U' ' || isWide(c)) {
            // The break lies after the space or wide character, whose width stays with this line.
            lastBreak = line.width;
            breakCluster = line.clusters.size();
        }
    }
    // Text that ends in a line break gets an empty last line: "a" and a break give lines at 0 and
    // 2.
    if (line.clusters.empty()) line.location = nextLocation;
    finish(line);
    return out;
}

TextFrame FixedAdvanceLayout::frame(const std::string& input, const Font& font, double width, const TextStyle& style) {
    std::u32string chars = decodeUtf8(input);
    if (chars.empty()) return {};
    // Encoded again from the decoded characters, so that the frame's text is the one its positions
    // were counted on.
    std::string text = encodeUtf8(chars);
    std::vector<TextFrame::Line> frameLines;
    const double lineHeight = font.lineHeight();
    // A width of zero or less turns wrapping off, though the frame is still given `width` as it
    // came.
    for (const Line& l : lines(chars, font, width > 0 ? width : INFINITY)) {
        TextFrame::Line fl;
        // The y is the baseline: at size 10 the line height is 12, so with a spacing of 3 the
        // second line's is 15 + 10 = 25.
        fl.origin = {0, static_cast<double>(frameLines.size()) * (lineHeight + style.lineSpacing) + font.size};
        fl.width = l.width;
        fl.ascent = font.size;
        fl.descent = lineHeight - font.size;
        fl.location = l.location;
        fl.length = l.length;
        double x = 0;
        for (const Cluster& c : l.clusters) {
            fl.clusters.push_back({c.location, c.length, x, c.width});
            x += c.width;
        }
        frameLines.push_back(std::move(fl));
    }
    return TextFrame(std::move(text), font, style, width, std::move(frameLines));
}

}  // namespace platform
