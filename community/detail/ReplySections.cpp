/*
 * Sorts the replies of a post into two lists and answers a table's questions from them. What a
 * section number means depends on whether hot is empty: section 0 is the hot list if it has
 * entries and the ordinary list otherwise, and rowsInSection, replyAt and headerView all follow
 * that rule. A change to the lists can therefore shift sections, so the table has to be reloaded
 * after it.
 */
#include "community/detail/ReplySections.h"

#include <algorithm>
#include <string>

#include "community/post/VBookDiscussDetailCell.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;
using platform::Color;

// Changes hot at once but leaves ordinary alone, so the caller has to store the returned replies.
// Types 2, 0, 2 append two replies to hot and return one. Nothing is checked for duplicates:
// reading the same page twice adds its hot replies twice.
ReplySections::Replies ReplySections::readPage(const platform::Value& page) {
    Replies others;
    if (!page.is_array()) return others;
    for (const auto& dict : page) {
        auto reply = CircleReplyItem::initWithDict(dict);
        if (!reply) continue;
        (reply->topType == 2 ? hot : others).push_back(reply);
    }
    return others;
}

int ReplySections::rowsInSection(int section) const {
    if (!hot.empty() && section == 0) return static_cast<int>(hot.size());
    return static_cast<int>(ordinary.size());
}

std::shared_ptr<CircleReplyItem> ReplySections::replyAt(ui::IndexPath indexPath) const {
    const bool twoSections = !hot.empty();
    // With 3 hot and 5 ordinary replies the last valid position is section 1, row 4; once hot is
    // empty, section 1 yields null.
    if (indexPath.section < 0 || indexPath.section > (twoSections ? 1 : 0)) return nullptr;
    const auto& list = twoSections && indexPath.section == 0 ? hot : ordinary;
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(indexPath.row)];
}

// Compares pointers, not ids, so a separate object for the same reply is not found.
bool ReplySections::remove(const std::shared_ptr<CircleReplyItem>& reply) {
    for (auto* list : {&hot, &ordinary}) {
        auto it = std::find(list->begin(), list->end(), reply);
        if (it != list->end()) {
            list->erase(it);
            return true;
        }
    }
    return false;
}

std::shared_ptr<ui::View> ReplySections::headerView(int section, double width) const {
    auto header = ui::make<ui::View>(ui::Rect{0, 0, width, 29});
    header->setBackgroundColor(Color::white());
    auto label = ui::make<ui::Label>(ui::Rect{15, 0, width - 15, 29});
    label->setFont(platform::Font::systemFontOfSize(14));
    label->setTextColor(Color::rgb(150, 150, 150));
    label->setBackgroundColor(Color::clear());
    if (section == 0 && !hot.empty()) {
        label->setText("热门回复(" + std::to_string(hot.size()) + ")");
    } else {
        // Shows the first ordinary reply's position, not the list's size: a position of 37 gives
        // 37 even with 20 replies loaded. An empty list or a negative position gives 0.
        const long long position = ordinary.empty() ? 0 : std::max<long long>(ordinary.front()->position, 0);
        label->setText("回复(" + std::to_string(position) + ")");
    }
    header->addSubview(label);
    auto line = ui::make<ui::View>(ui::Rect{0, 28, width, 1});
    line->setBackgroundColor(Color::rgb(228, 228, 228));
    header->addSubview(line);
    return header;
}

int ReplySectionsTable::numberOfSectionsInTableView(ui::TableView&) { return replies_.numberOfSections(); }

int ReplySectionsTable::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    return replies_.rowsInSection(section);
}

double ReplySectionsTable::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    auto reply = replies_.replyAt(indexPath);
    // A position outside the lists gets height 0, as the cell's measurement needs an actual reply.
    return reply ? VBookDiscussDetailCell::refreshCellHightWithItem(*reply, indexPath) : 0;
}

double ReplySectionsTable::tableViewHeightForHeaderInSection(ui::TableView&, int) { return replies_.headerHeight(); }

std::shared_ptr<ui::View> ReplySectionsTable::tableViewViewForHeaderInSection(ui::TableView&, int section) {
    return replies_.headerView(section, platform::Screen::bounds().width);
}
