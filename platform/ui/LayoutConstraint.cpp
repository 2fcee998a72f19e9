/*
 * Builds layout constraints, either one at a time or from a visual format string. For a format,
 * the text is stripped of whitespace and read once from left to right by FormatReader, which makes
 * each constraint through constraintWithItem() and appends it to a list. A failure at any step
 * travels up as false and the caller then drops the whole list. The constraints are only built and
 * returned here, not added to a view.
 */
#include "platform/ui/LayoutConstraint.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

namespace platform::ui {

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(const std::shared_ptr<View>& first,
                                                                       LayoutAttribute firstAttribute, LayoutRelation relation,
                                                                       const std::shared_ptr<View>& second,
                                                                       LayoutAttribute secondAttribute, double multiplier,
                                                                       double constant) {
    auto c = std::make_shared<LayoutConstraint>();
    c->first_ = first;
    c->second_ = second;
    // Kept apart from the weak reference, so a constraint whose second view has since died can
    // still be told from one that never had a second item.
    c->hasSecond_ = second != nullptr;
    c->firstAttribute_ = firstAttribute;
    c->secondAttribute_ = second ? secondAttribute : LayoutAttribute::NotAnAttribute;
    c->relation_ = relation;
    c->multiplier_ = multiplier;
    c->constant_ = constant;
    return c;
}

namespace {

// A small reader of the visual format language.
class FormatReader {
public:
    FormatReader(const std::string& f, const std::map<std::string, double>& metrics,
                 const std::map<std::string, std::shared_ptr<View>>& views)
        : s_(f), metrics_(metrics), views_(views) {}

    // Reads one connection ahead of each view. "H:|-8-[a(==40)]-[b]-10-|" gives, in this order:
    // a's width equal to 40, a's leading equal to the superview's leading + 8, b's leading equal
    // to a's trailing + 8, and the superview's trailing equal to b's trailing + 10. Without a
    // prefix the format is horizontal. On false, out may already hold some constraints.
    bool read(std::vector<std::shared_ptr<LayoutConstraint>>& out) {
        if (s_.rfind("V:", 0) == 0) { vertical_ = true; pos_ = 2; }
        else if (s_.rfind("H:", 0) == 0) { pos_ = 2; }
        LayoutAttribute lead = vertical_ ? LayoutAttribute::Top : LayoutAttribute::Leading;
        LayoutAttribute trail = vertical_ ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
        bool edgeBefore = false;
        if (peek() == '|') { ++pos_; edgeBefore = true; }
        std::shared_ptr<View> previous;
        std::optional<double> gap;  // connection before the next view
        bool haveConnection = false;
        if (edgeBefore) {
            if (!readConnection(gap, haveConnection, true)) return false;
        }
        while (pos_ < s_.size()) {
            if (peek() == '|') {
                ++pos_;
                // A closing edge needs a view before it, whose superview it stands for, and must
                // end the format.
                if (!previous || pos_ != s_.size()) return false;
                auto super = previous->superview();
                if (!super) return false;
                // The superview comes first here so that the constant stays positive for a gap
                // inside it. A bare "-" leaves gap empty and means 20 at an edge, against 8
                // between two views; no connection at all means 0.
                out.push_back(LayoutConstraint::constraintWithItem(super, trail, LayoutRelation::Equal, previous, trail, 1,
                                                                   haveConnection ? gap.value_or(20) : 0));
                return true;
            }
            if (peek() != '[') return false;
            ++pos_;
            std::string name = readName();
            auto it = views_.find(name);
            if (it == views_.end() || !it->second) return false;
            auto view = it->second;
            if (peek() == '(') {
                ++pos_;
                if (!readPredicates(view, out)) return false;
                if (peek() != ')') return false;
                ++pos_;
            }
            if (peek() != ']') return false;
            ++pos_;
            if (previous) {
                out.push_back(LayoutConstraint::constraintWithItem(view, lead, LayoutRelation::Equal, previous, trail, 1,
                                                                   haveConnection ? gap.value_or(8) : 0));
            } else if (edgeBefore) {
                auto super = view->superview();
                if (!super) return false;
                out.push_back(LayoutConstraint::constraintWithItem(view, lead, LayoutRelation::Equal, super, lead, 1,
                                                                   haveConnection ? gap.value_or(20) : 0));
            }
            previous = view;
            // Cleared for each view, or "[a]-30-[b][c]" would carry the 30 on to the pair b and c,
            // which must touch.
            gap.reset();
            haveConnection = false;
            if (pos_ < s_.size() && !readConnection(gap, haveConnection, false)) return false;
        }
        return previous != nullptr;
    }

private:
    // Gives a null character at the end, so callers can compare without checking the bounds first.
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

    std::string readName() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // Reads a literal number or a metric's name. strtod stops at the first character that is not
    // part of the number, so in "8-[b]" it takes 8 and leaves the closing dash for
    // readConnection().
    std::optional<double> readValue() {
        if (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '-' || peek() == '.') {
            char* end = nullptr;
            double v = std::strtod(s_.c_str() + pos_, &end);
            pos_ = static_cast<std::size_t>(end - s_.c_str());
            return v;
        }
        std::string name = readName();
        auto it = metrics_.find(name);
        if (it == metrics_.end()) return std::nullopt;
        return it->second;
    }

    // "-", "-N-", "-metric-" or nothing (adjacent).
    bool readConnection(std::optional<double>& gap, bool& have, bool) {
        // Finding no dash is a success too: have stays false and the views are adjacent.
        if (peek() != '-') return true;
        ++pos_;
        have = true;
        if (peek() == '[' || peek() == '|') return true;  // the standard space
        auto v = readValue();
        if (!v || peek() != '-') return false;
        ++pos_;
        gap = v;
        return true;
    }

    // Reads the comma separated list up to, but not including, the closing parenthesis. In a
    // horizontal format "(>=40@750,<=90)" gives a width of at least 40 with priority 750 and one
    // of at most 90 with the default priority. A missing relation sign means equal.
    bool readPredicates(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<LayoutConstraint>>& out) {
        LayoutAttribute dim = vertical_ ? LayoutAttribute::Height : LayoutAttribute::Width;
        while (true) {
            LayoutRelation rel = LayoutRelation::Equal;
            if (s_.compare(pos_, 2, "==") == 0) pos_ += 2;
            else if (s_.compare(pos_, 2, ">=") == 0) { rel = LayoutRelation::GreaterThanOrEqual; pos_ += 2; }
            else if (s_.compare(pos_, 2, "<=") == 0) { rel = LayoutRelation::LessThanOrEqual; pos_ += 2; }
            std::size_t save = pos_;
            std::string word = std::isalpha(static_cast<unsigned char>(peek())) ? readName() : std::string();
            std::shared_ptr<LayoutConstraint> c;
            // A view's name wins over a metric of the same name. Any other word is rewound to
            // save, so that readValue() can look it up as a metric.
            if (!word.empty() && views_.count(word)) {
                c = LayoutConstraint::constraintWithItem(view, dim, rel, views_.at(word), dim, 1, 0);
            } else {
                pos_ = save;
                auto v = readValue();
                if (!v) return false;
                c = LayoutConstraint::constraintWithItem(view, dim, rel, nullptr, LayoutAttribute::NotAnAttribute, 1, *v);
            }
            if (peek() == '@') {
                ++pos_;
                auto p = readValue();
                if (!p) return false;
                c->setPriority(*p);
            }
            out.push_back(c);
            if (peek() != ',') return true;
            ++pos_;
        }
    }

    // The text and both maps are held by reference and must outlive the reader.
    const std::string& s_;
    const std::map<std::string, double>& metrics_;
    const std::map<std::string, std::shared_ptr<View>>& views_;
    // Stays at or below s_.size(), since it moves only over characters already matched; compare()
    // in readPredicates() would throw beyond that.
    std::size_t pos_ = 0;
    bool vertical_ = false;
};

}  // namespace

std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, const std::map<std::string, double>& metrics,
    const std::map<std::string, std::shared_ptr<View>>& views) {
    std::string compact;
    for (char ch : format)
        if (!std::isspace(static_cast<unsigned char>(ch))) compact.push_back(ch);
    std::vector<std::shared_ptr<LayoutConstraint>> out;
    FormatReader reader(compact, metrics, views);
    // All or nothing: the constraints read before the error are dropped, and the log shows the
    // format as the caller wrote it, spaces included.
    if (!reader.read(out)) {
        platform::Log::line("Unable to parse constraint format: " + format);
        return {};
    }
    return out;
}

}  // namespace platform::ui
