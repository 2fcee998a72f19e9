#pragma once
// The block of nested replies (replies to a reply) under a reply's text: one row per nested reply,
// "name：" in the link colour followed by the text, with the reply time at the right end of the
// first line, or on a row of its own under the text when the text is too wide for both. The
// layout and the height the row reserves for the block come from the same function, so the block
// never overflows its row. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class CircleReplyItem;

class ReplyUserCommuintyReplyV : public platform::ui::View {
public:
    static constexpr double kTopMargin = 10;
    static constexpr double kRowGap = 10;
    static constexpr double kTimeWidth = 66;
    static constexpr double kTimeRowHeight = 28;
    static constexpr double kFontSize = 14;

    // One nested reply laid out within a block's width.
    struct Row {
        std::string name, content, createtime;  // name already ends with the full-width colon
        double y = 0;
        double textHeight = 0;  // the text's measured height
        bool timeUnder = false;
    };
    struct Layout {
        std::vector<Row> rows;
        double height = 0;  // 0 without nested replies
    };
    // The rows of the record's nested replies within a block `width` wide.
    static Layout layoutWithItem(const CircleReplyItem& item, double width);
    // The height a reply row reserves for the block: the block's own height at the row's width.
    static double getReplyHeightWithItem(const CircleReplyItem& item);
    // The block's width inside a reply row.
    static double blockWidth();

    using platform::ui::View::View;
    // Adds one row per nested reply and takes the block's height.
    void refreshViewWithItem(const CircleReplyItem& item);

    std::string className() const override { return "ReplyUserCommuintyReplyV"; }
};
