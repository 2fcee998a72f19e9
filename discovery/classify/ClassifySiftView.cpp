/*
 * Builds the sheet in two stages: the empty panel on construction, then the rows, values and chips
 * once the subject list has answered. A tap or a restored choice passes through row1Index_ and
 * row2Index_ into addItem2ThirdRowIntit, which records it in selectedDic_ and adds or retitles the
 * chip of that row. selectedDic_ maps a row number written as text to a value index, and it is the
 * state that the highlights, the saved file and the request parameters are drawn from.
 * setSelectedParams turns it into parameters and hands them to the delegate, so it has to run
 * after selectedDic_ has changed.
 */
#include "discovery/classify/ClassifySiftView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/net/NetHTTPServer.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "discovery/classify/ClassifyPlist.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Font;
using platform::Image;
using platform::Value;

namespace {

// Positions inside the 210 point panel: row buttons cover 0 to 70, value buttons are centred in
// the column from 50 to 160 and so cover 70 to 140, and chips run from 142.5 to 207.5. Everything
// but the chips thus fits in the first 140 points (kTwoColumns).
constexpr double kValueColumnX = 50;
constexpr double kValueColumnWidth = 110;
constexpr double kButtonWidth = 70;
constexpr double kChipX = 142.5;

// The request parameter of each row.
constexpr const char* kRowParameters[] = {"subject", "area", "progresstype", "sizetype", "update"};
// Has to match the entries of kRowParameters, and ClassifyPlist::rowNames() is indexed up to this
// count without a check. rowOfKey reads a single digit, so it could not address more than ten
// rows.
constexpr int kRowCount = 5;

// A saved index as a whole number: integers, or reals with no fraction (negative numbers are kept
// as reals in the file). Anything else is no index.
std::optional<long long> indexOf(const Value& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range is tested before the cast because converting a double that does not fit a long
        // long is undefined; NaN fails the comparisons too. 3.0 gives 3, while 2.5 gives no index.
        if (d >= -1e15 && d <= 1e15 && d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
    }
    return std::nullopt;
}

// Reads a key of selectedDic_ or of the saved file back as a row: "3" gives 3, while "", "5" and
// "12" give nothing, so a foreign key is skipped by the callers instead of indexing past the five
// rows.
std::optional<int> rowOfKey(const std::string& key) {
    if (key.size() != 1 || key[0] < '0' || key[0] >= '0' + kRowCount) return std::nullopt;
    return key[0] - '0';
}

// Falls back to an empty text when the bundle has no readable ChannelId, so the request carries
// the parameter either way.
std::string sortListChannelId() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("ChannelId")).value_or("");
}

}  // namespace

// The delegate is attached before loading because loadData reports the start to it at once, before
// the caller holds the returned sheet. Loading cannot move into the constructor, since it needs
// shared_from_this, which works only once a shared_ptr owns the object.
std::shared_ptr<ClassifySiftView> ClassifySiftView::create(const ui::Rect& frame,
                                                          std::weak_ptr<ClassifySiftViewDelegate> delegate) {
    auto sheet = ui::make<ClassifySiftView>(frame);
    sheet->setDelegate(std::move(delegate));
    sheet->loadData();
    return sheet;
}

ClassifySiftView::ClassifySiftView(const ui::Rect& frame) : View(frame) {
    const double width = frame.size.width, height = frame.size.height;
    // At rest without chips the panel reaches 70 points past the right edge; clipping keeps that
    // chip column out of sight.
    setClipsToBounds(true);
    setHidden(true);

    // Lies under the panel and fills the sheet, so a tap beside the panel lands here and closes
    // the sheet.
    backgroundControl_ = ui::make<ui::Control>(ui::Rect{0, 0, width, height});
    backgroundControl_->setBackgroundColor(Color::clear());
    addSubview(backgroundControl_);

    // Starts at the two-column position: with a width of 320 the panel begins at 180 and ends at
    // 390.
    contentView_ = ui::make<ui::View>(ui::Rect{width - kTwoColumns, 0, kPanelWidth, height + 3});
    contentView_->setBackgroundColor(Color::rgb(66, 74, 86, 0.9));
    addSubview(contentView_);

    row2ScrollView_ = ui::make<ui::ScrollView>(ui::Rect{kValueColumnX, 0, kValueColumnWidth, height - 20});
    row2ScrollView_->setShowsVerticalScrollIndicator(false);
    contentView_->addSubview(row2ScrollView_);
}

void ClassifySiftView::setSubjectItemName(const std::optional<std::string>& name) {
    subjectItemName_ = name;
    // A null name clears only the name; neither flag is taken back. clearHistory_ stays set and
    // makes initViewWithData ignore the saved choice, while firstInitSubjectData_ lasts until the
    // first choice has been reported.
    if (name) {
        clearHistory_ = true;
        firstInitSubjectData_ = true;
    }
}

void ClassifySiftView::loadData() {
    // Callbacks hold the sheet weakly: the sheet owns its controls, so a strong capture would form
    // a cycle, and an answer arriving after the sheet is gone is dropped.
    std::weak_ptr<ClassifySiftView> weak = std::static_pointer_cast<ClassifySiftView>(shared_from_this());
    handleControlEvent(*backgroundControl_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->hideButtonPressed();
    });
    if (auto d = delegate()) d->classifyViewDidStartLoadData(*this, true);
    NetHTTPServer::requestWithURLString("sorttypelist", Value{{"channelid", sortListChannelId()}}, "GET",
                                        NetHTTPServer::kEncryptOptionPlain,
                                        [weak](const Value& info, const std::optional<std::string>& error) {
                                            if (auto s = weak.lock()) s->onSubjects(info, error.has_value());
                                        });
}

// Fills subjectesDic_ and the stored names first, since initViewWithData looks up both. On a
// failure or an empty answer no rows are built, but the delegate still gets the closing report, so
// it can end its waiting state.
void ClassifySiftView::onSubjects(const Value& info, bool failed) {
    if (!failed && info.is_object() && !info.empty()) {
        std::vector<std::string> names;
        subjectesDic_ = Value::object();
        auto list = arrayValue(info, "subjectList");
        for (const auto& element : list.value_or(Value::array())) {
            if (!element.is_object()) continue;
            auto nameValue = element.find("subject_name");
            auto name = nameValue == element.end() ? std::nullopt : textOfValue(*nameValue);
            auto idValue = element.find("subject_id");
            // A missing or unreadable id becomes 0. The entry is still listed, and the subjectId_
            // > 0 test below keeps it from being taken for the preset subject.
            const long long id = idValue == element.end() ? 0 : integerOfValue(*idValue).value_or(0);
            if (!name) continue;
            // A repeated name is listed again and maps to its last id.
            names.push_back(*name);
            subjectesDic_[*name] = id;
            // The id is matched here because chips and highlights work with names. It therefore
            // has to be set before the answer is handled; a later setSubjectId does not select
            // anything.
            if (subjectId_ > 0 && id == subjectId_) setSubjectItemName(*name);
        }
        // The chips are read back from the file: a list not kept shows the list stored, as the next
        // opening does.
        (void)ClassifyPlist::setClassifySubjectsItems(names);
        initViewWithData();
    }
    // Comes after initViewWithData, so the delegate has already received the first parameters when
    // it hears that loading ended.
    if (auto d = delegate()) d->classifyView(*this, std::to_string(subjectId_), subjectItemName_, !failed);
}

void ClassifySiftView::initViewWithData() {
    // A preset starts from an empty choice and also empties the stored one. If its name is in the
    // list, addItem2ThirdRowIntit saves and reports it; if not, the empty choice is reported
    // directly, so the owner still gets one set of parameters.
    if (clearHistory_) {
        selectedDic_ = Value::object();
        // The list is asked with the choice shown; a choice not kept only makes a later opening
        // start from the choice stored.
        (void)ClassifyPlist::setSelectedIndexDic(selectedDic_);
        row1Index_ = 0;
        const auto subjects = ClassifyPlist::getItemsWithSelectedName(ClassifyPlist::rowNames()[0]);
        auto found = subjectItemName_ ? std::find(subjects.begin(), subjects.end(), *subjectItemName_) : subjects.end();
        if (found != subjects.end()) {
            row2Index_ = found - subjects.begin();
            addItem2ThirdRowIntit(true);
        } else {
            setSelectedParams();
        }
    } else {
        // Kept in a named variable because items() only refers to the object it walks; a temporary
        // would be gone during the loop. The loop writes to selectedDic_, never to this copy.
        const Value saved = ClassifyPlist::selectedIndexDic();
        for (const auto& [key, value] : saved.items()) {
            auto row = rowOfKey(key);
            auto index = indexOf(value);
            if (!row || !index) continue;
            // Replays each saved pair as if it had been picked: {"0": 2, "3": 1} sets row 0 to
            // value 2, then row 3 to value 1. These steps report nothing; the single report
            // follows at the end of this method, so restoring several rows does not start several
            // requests.
            row1Index_ = *row;
            row2Index_ = *index;
            addItem2ThirdRowIntit(true);
        }
        // With nothing saved the loop never reaches the show() in addItem2ThirdRowIntit, so the
        // sheet is opened here.
        if (saved.empty()) {
            show();
            refreshContentViewFrame(0.1);
        }
    }

    std::weak_ptr<ClassifySiftView> weak = std::static_pointer_cast<ClassifySiftView>(shared_from_this());
    rowButtons_.clear();
    for (int i = 0; i < kRowCount; ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{0, i * kRowHeight, kButtonWidth, kRowHeight});
        button->setTag(kRowTag + i);
        button->setBackgroundImage(Image::named("classify_screen_row_nor_l"), ui::ControlStates::Normal);
        button->setBackgroundImage(Image::named("classify_screen_row_sel_l"), ui::ControlStates::Highlighted);
        button->setBackgroundImage(Image::named("classify_screen_row_sel_l"), ui::ControlStates::Selected);
        button->setTitle(ClassifyPlist::rowNames()[static_cast<std::size_t>(i)], ui::ControlStates::Normal);
        button->titleLabel()->setFont(Font::systemFontOfSize(14));
        button->setTitleColor(Color::white(), ui::ControlStates::Normal);
        button->setTitleColor(Color::rgb(229, 57, 17), ui::ControlStates::Selected);
        button->setTitleColor(Color::rgb(74, 191, 209), ui::ControlStates::Highlighted);
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, i](ui::Control&) {
            if (auto s = weak.lock()) s->selectedFirstRow(i);
        });
        contentView_->addSubview(button);
        rowButtons_.push_back(button);
    }
    // Runs after the replay, which leaves row1Index_ on the last restored row, and after the
    // buttons exist, so that row 0 is marked and its values are drawn with the restored highlight.
    selectedFirstRow(0);

    if (auto d = delegate()) d->classifyViewIsShowing(*this, !clearHistory_);
    // A preset has already been reported above; a second call would send the same choice twice.
    if (!clearHistory_) setSelectedParams();
}

// Replaces the value column with the values of the given row. The old buttons and strip are
// removed first, so valueButtons_ holds exactly the row named by row1Index_, which
// selectedSecondRow and deleteItemFormThirdRow rely on.
void ClassifySiftView::selectedFirstRow(int row) {
    if (row < 0 || row >= kRowCount) return;
    for (std::size_t i = 0; i < rowButtons_.size(); ++i) rowButtons_[i]->setSelected(static_cast<int>(i) == row);
    for (const auto& button : valueButtons_) button->removeFromSuperview();
    valueButtons_.clear();
    if (valueStrip_) valueStrip_->removeFromSuperview();
    row1Index_ = row;

    const auto values = ClassifyPlist::getItemsWithSelectedName(ClassifyPlist::rowNames()[static_cast<std::size_t>(row)]);
    const double listHeight = static_cast<double>(values.size()) * kRowHeight;
    const double columnHeight = row2ScrollView_->frame().size.height;
    // The strip is the dark ground behind the value buttons: 50 + (110 - 70) / 2 puts it at 70,
    // directly under them. It ends with a short list, 132 points for three values, and otherwise
    // stops at the column height while the buttons scroll over it.
    valueStrip_ = ui::make<ui::ImageView>(ui::Rect{kValueColumnX + (kValueColumnWidth - kButtonWidth) / 2, 0, kButtonWidth,
                                                   std::min(columnHeight, listHeight)});
    valueStrip_->setBackgroundColor(Color::rgb(32, 34, 39, 0.9));
    valueStrip_->setTag(kStripTag);
    contentView_->insertSubviewBelow(valueStrip_, row2ScrollView_.get());

    const auto chosen = selectedDic_.find(std::to_string(row));
    std::weak_ptr<ClassifySiftView> weak = std::static_pointer_cast<ClassifySiftView>(shared_from_this());
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto button = ui::make<ui::Button>(
            ui::Rect{(kValueColumnWidth - kButtonWidth) / 2, static_cast<double>(i) * kRowHeight, kButtonWidth, kRowHeight});
        button->setTag(kValueTag + static_cast<long>(i));
        button->setTitle(values[i], ui::ControlStates::Normal);
        button->setTitleColor(Color::white(), ui::ControlStates::Normal);
        button->titleLabel()->setFont(Font::systemFontOfSize(14));
        // Highlights are rebuilt from selectedDic_ on each row change, so a choice made earlier in
        // another row reappears here.
        if (chosen != selectedDic_.end() && *chosen == static_cast<long long>(i)) {
            button->setBackgroundImage(Image::named("classify_screen_row_sel_m"), ui::ControlStates::Normal);
            button->setBackgroundImage(Image::named("classify_screen_row_sel_m"), ui::ControlStates::Highlighted);
        }
        const int index = static_cast<int>(i);
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, index](ui::Control&) {
            if (auto s = weak.lock()) s->selectedSecondRow(index);
        });
        row2ScrollView_->addSubview(button);
        valueButtons_.push_back(button);
    }
    row2ScrollView_->setContentSize({0, listHeight});
}

// Takes the index within the row on display. The previous highlight is cleared by giving the other
// buttons an empty image, as a row holds one value at a time.
void ClassifySiftView::selectedSecondRow(int valueIndex) {
    if (valueIndex < 0 || valueIndex >= static_cast<int>(valueButtons_.size())) return;
    row2Index_ = valueIndex;
    for (std::size_t i = 0; i < valueButtons_.size(); ++i) {
        const Image image = static_cast<int>(i) == valueIndex ? Image::named("classify_screen_row_sel_m") : Image();
        valueButtons_[i]->setBackgroundImage(image, ui::ControlStates::Normal);
        valueButtons_[i]->setBackgroundImage(image, ui::ControlStates::Highlighted);
    }
    addItem2ThirdRowIntit(false);
}

std::shared_ptr<ui::Button> ClassifySiftView::chipForRow(int row) const {
    for (const auto& chip : thirdButtons_)
        if (chip->tag() == kChipTag + row) return chip;
    return nullptr;
}

// Records row1Index_ and row2Index_ as the choice of that row. `initial` is true for a restored or
// preset choice and false for a tap, which is always saved and reported.
void ClassifySiftView::addItem2ThirdRowIntit(bool initial) {
    const auto values =
        ClassifyPlist::getItemsWithSelectedName(ClassifyPlist::rowNames()[static_cast<std::size_t>(row1Index_)]);
    // The index may come from an older saved file whose value list was longer. Leaving before
    // selectedDic_ is touched keeps an unusable index from getting an entry or a chip.
    if (row2Index_ < 0 || row2Index_ >= static_cast<long long>(values.size())) return;
    const std::string key = std::to_string(row1Index_);
    // Read before the assignment below, after which the key would always be present.
    const bool held = selectedDic_.contains(key);
    selectedDic_[key] = row2Index_;
    const std::string& title = values[static_cast<std::size_t>(row2Index_)];

    if (auto chip = held ? chipForRow(row1Index_) : nullptr) {
        chip->setTitle(title, ui::ControlStates::Normal);
    } else {
        auto newChip = ui::make<ui::Button>(ui::Rect{kChipX, 0, 65, 30});
        newChip->setTag(kChipTag + row1Index_);
        newChip->setBackgroundImage(Image::named("classify_screen_row_sel_r"), ui::ControlStates::Normal);
        newChip->setBackgroundImage(Image::named("classify_screen_row_sel_r"), ui::ControlStates::Highlighted);
        newChip->setTitle(title, ui::ControlStates::Normal);
        newChip->setTitleColor(Color::white(), ui::ControlStates::Normal);
        newChip->titleLabel()->setFont(Font::systemFontOfSize(12));
        newChip->setTitleEdgeInsets({0, 0, 0, 13});
        std::weak_ptr<ClassifySiftView> weak = std::static_pointer_cast<ClassifySiftView>(shared_from_this());
        const int row = row1Index_;
        handleControlEvent(*newChip, ui::ControlEvent::TouchUpInside, [weak, row](ui::Control&) {
            if (auto s = weak.lock()) s->deleteItemFormThirdRow(row);
        });
        // Keeps the chips in row order whatever the order of picking: with chips for rows 0 and 3,
        // a new one for row 2 counts one lower tag and goes in at position 1.
        const auto lower = std::count_if(thirdButtons_.begin(), thirdButtons_.end(),
                                         [&](const auto& chip) { return chip->tag() < newChip->tag(); });
        thirdButtons_.insert(thirdButtons_.begin() + lower, newChip);
        refreshThirdButtonsStatus();
        contentView_->addSubview(newChip);
    }

    if (initial) {
        // True only for the first choice of a preset sheet, which has to be saved and reported
        // here because initViewWithData leaves out its closing report for presets.
        if (firstInitSubjectData_) {
            // As above: the list follows the choice shown; the stored one is for a later opening.
            (void)ClassifyPlist::setSelectedIndexDic(selectedDic_);
            setSelectedParams();
            firstInitSubjectData_ = false;
        }
        // Leaves before show(), so a preset adds its chip without opening the sheet. The panel
        // takes its wider position when show() next asks restingX.
        if (clearHistory_) return;
        show();
    } else {
        // As above: the list follows the choice shown; the stored one is for a later opening.
        (void)ClassifyPlist::setSelectedIndexDic(selectedDic_);
        setSelectedParams();
        firstInitSubjectData_ = false;
    }
    refreshContentViewFrame(0.1);
}

void ClassifySiftView::refreshThirdButtonsStatus() {
    for (std::size_t i = 0; i < thirdButtons_.size(); ++i) {
        // Chips are packed from the top, not aligned with their rows: they sit at 7, 51, 95 and so
        // on, each 30 point chip centred in a 44 point step. Needed after each insertion or
        // removal.
        thirdButtons_[i]->setY(static_cast<double>(i) * kRowHeight + 7);
    }
}

// Translates selectedDic_ into request parameters and reports them even when nothing is chosen,
// with empty parameters and no subject. Entries with an unknown row or an index outside the
// current list are left out.
void ClassifySiftView::setSelectedParams() {
    Value params = Value::object();
    std::vector<std::string> names;
    std::optional<std::string> subject;
    for (const auto& [key, value] : selectedDic_.items()) {
        auto row = rowOfKey(key);
        auto index = indexOf(value);
        if (!row || !index) continue;
        const std::string& rowName = ClassifyPlist::rowNames()[static_cast<std::size_t>(*row)];
        const auto values = ClassifyPlist::getItemsWithSelectedName(rowName);
        if (*index < 0 || *index >= static_cast<long long>(values.size())) continue;
        const std::string& name = values[static_cast<std::size_t>(*index)];
        names.push_back(name);
        std::string sent;
        switch (*row) {
            case 0: {
                // The subject is sent by its id, found through its name, because its position in
                // the list is not the id. A name absent from the latest answer is sent as "0".
                sent = std::to_string(subjectesDic_.contains(name) ? integerOfValue(subjectesDic_[name]).value_or(0) : 0);
                subject = name;
                break;
            }
            // The first area is sent as "5" and the others shift down by one: index 0 gives "5", 1
            // gives "0", 2 gives "1". The remaining rows send their index unchanged.
            case 1: sent = *index == 0 ? "5" : std::to_string(*index - 1); break;
            default: sent = std::to_string(*index); break;
        }
        params[kRowParameters[*row]] = sent;
    }
    if (auto d = delegate()) d->classifyView(*this, params, names, subject);
}

// The panel shows its chip column only while there is a chip: with a width of 320 it rests at 180
// without chips and at 110 with them. Call it after thirdButtons_ has changed.
double ClassifySiftView::restingX() const {
    const double width = bounds().size.width;
    return thirdButtons_.empty() ? width - kTwoColumns : width - kPanelWidth;
}

void ClassifySiftView::refreshContentViewFrame(double duration) {
    const double x = restingX();
    auto panel = contentView_;
    View::animateWithDuration(duration, [panel, x] { panel->setX(x); });
}

// Made visible before the slide starts, or the movement would not be seen. Neither show() nor
// hide() tells the delegate, so a caller has to keep its own record of the state.
void ClassifySiftView::show() {
    setHidden(false);
    const double x = restingX();
    auto panel = contentView_;
    View::animateWithDuration(0.2, [panel, x] { panel->setX(x); });
}

void ClassifySiftView::hide() {
    const double x = bounds().size.width;
    auto panel = contentView_;
    std::weak_ptr<ClassifySiftView> weak = std::static_pointer_cast<ClassifySiftView>(shared_from_this());
    // The sheet is hidden only when the slide has ended; doing it at once would cut the movement
    // off.
    View::animateWithDuration(0.2, [panel, x] { panel->setX(x); }, [weak](bool) {
        if (auto s = weak.lock()) s->setHidden(true);
    });
}

void ClassifySiftView::hideButtonPressed() {
    hide();
    if (auto d = delegate()) d->classifyViewIsShowing(*this, false);
}

// Undoes the choice of one row; a row without a choice is ignored, so nothing is saved or reported
// for it.
void ClassifySiftView::deleteItemFormThirdRow(int row) {
    const std::string key = std::to_string(row);
    if (!selectedDic_.contains(key)) return;
    if (auto chip = chipForRow(row)) {
        thirdButtons_.erase(std::find(thirdButtons_.begin(), thirdButtons_.end(), chip));
        chip->removeFromSuperview();
        refreshThirdButtonsStatus();
    }
    // Only the row on display has buttons to clear; another row is drawn without the highlight
    // when it is next selected. The index is read here, before the entry is erased below.
    if (row1Index_ == row) {
        auto index = indexOf(selectedDic_[key]);
        if (index && *index >= 0 && *index < static_cast<long long>(valueButtons_.size())) {
            valueButtons_[static_cast<std::size_t>(*index)]->setBackgroundImage(Image(), ui::ControlStates::Normal);
            valueButtons_[static_cast<std::size_t>(*index)]->setBackgroundImage(Image(), ui::ControlStates::Highlighted);
        }
    }
    selectedDic_.erase(key);
    // As above: the list follows the choice shown; the stored one is for a later opening.
    (void)ClassifyPlist::setSelectedIndexDic(selectedDic_);
    setSelectedParams();
    // Removing the last chip slides the panel back to its two-column position.
    refreshContentViewFrame(0.1);
}
