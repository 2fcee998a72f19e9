/*
 * Measures nested replies into rows, then draws those rows as labels. layoutWithItem does the
 * arithmetic for both sides: getReplyHeightWithItem runs it at blockWidth(), refreshViewWithItem
 * at the view's current frame width. The two heights therefore agree only while the frame is
 * blockWidth() wide, and the width has to be set before a refresh.
 */
#include "community/post/ReplyUserCommuintyReplyV.h"

#include "community/circle/TarnLinkedLabel.h"
#include "core/net/CircleReplyItem.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

const platform::Color kTextColor = platform::Color::rgb(110, 110, 110);

}  // namespace

double ReplyUserCommuintyReplyV::blockWidth() { return platform::Screen::bounds().width - 72; }

ReplyUserCommuintyReplyV::Layout ReplyUserCommuintyReplyV::layoutWithItem(const CircleReplyItem& item, double width) {
    Layout layout;
    // Without nested replies the layout keeps height 0 and no rows, so the enclosing row reserves
    // nothing.
    if (!item.replyLists.is_array() || item.replyLists.empty()) return layout;
    const auto font = platform::Font::systemFontOfSize(kFontSize);
    double y = kTopMargin;
    for (const auto& entry : item.replyLists) {
        Row row;
        row.name = strValue(entry, "screenname", "") + "：";
        row.content = strValue(entry, "content", "");
        row.createtime = strValue(entry, "createtime", "");
        // Name and content are measured as one string because they are drawn as one label text.
        const auto size = Tool::getStringSizeWithString(row.name + row.content, font, width);
        row.y = y;
        row.textHeight = size.height;
        // At a width of 303, a text measured wider than 303 - 66 = 237 sends its time to a row of
        // its own.
        row.timeUnder = size.width > width - kTimeWidth;
        // A text 17 high at y = 10 puts the next row at 10 + 17 + 10 + 10 = 47, or at 75 with the
        // time under it.
        y += size.height + 10 + kRowGap + (row.timeUnder ? kTimeRowHeight : 0);
        layout.rows.push_back(std::move(row));
    }
    layout.height = y;
    return layout;
}

double ReplyUserCommuintyReplyV::getReplyHeightWithItem(const CircleReplyItem& item) {
    return layoutWithItem(item, blockWidth()).height;
}

void ReplyUserCommuintyReplyV::refreshViewWithItem(const CircleReplyItem& item) {
    // Walks a copy, since each removal changes the view's own list of subviews.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(subviews())) view->removeFromSuperview();
    const double width = frame().size.width;
    setBackgroundColor(platform::Color::clear());
    auto line = ui::make<ui::View>(ui::Rect{0, 0, width, 1});
    line->setBackgroundColor(platform::Color::rgb(244, 244, 244));
    addSubview(line);

    const auto layout = layoutWithItem(item, width);
    for (const auto& row : layout.rows) {
        ui::TextAttributes nameStyle;
        nameStyle.foregroundColor = TarnLinkedLabel::linkColor();
        ui::AttributedString text(row.name, nameStyle);
        ui::TextAttributes contentStyle;
        contentStyle.foregroundColor = kTextColor;
        text.append(ui::AttributedString(row.content, contentStyle));
        auto label = ui::make<ui::Label>(ui::Rect{0, row.y, width, row.textHeight + 10});
        label->setFont(platform::Font::systemFontOfSize(kFontSize));
        label->setNumberOfLines(0);
        label->setAttributedText(text);
        // The frame is in the label's coordinates. A time that goes under starts at the label's
        // bottom edge, in the 28 points the layout added for it, so the label must not clip its
        // subviews.
        auto time = ui::make<ui::Label>(
            ui::Rect{width - kTimeWidth, row.timeUnder ? row.textHeight + 10 : 0, kTimeWidth, kTimeRowHeight});
        time->setBackgroundColor(platform::Color::clear());
        time->setTextAlignment(ui::TextAlignment::Right);
        time->setFont(platform::Font::systemFontOfSize(11));
        time->setTextColor(kTextColor);
        time->setText(Tool::commentTime(row.createtime));
        label->addSubview(time);
        addSubview(label);
    }
    setHeight(layout.height);
}
