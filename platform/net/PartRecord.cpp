/*
 * Turns the validators of a download's first answer into a short text record and back, and judges
 * whether a later part belongs to the recorded version. Reading splits the bytes into lines,
 * checks the form of each field, then passes the fields to the factory a fresh answer goes
 * through, so one rule decides which validators are enough. A check that fails yields nothing, not
 * a half-filled record. No state is kept between calls.
 */
#include "platform/net/PartRecord.h"

#include <initializer_list>
#include <charconv>
#include <vector>

namespace platform::net {
namespace {

// The longest ETag kept: a record is a few short lines.
constexpr std::size_t kMaxEtagBytes = 512;

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    for (auto name : names) {
        if (text == name) return true;
    }
    return false;
}

// The length as written: -1 or decimal digits without a sign or a leading zero.
std::optional<std::int64_t> recordedLength(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that can't belong to the number, so the end check is
    // what refuses "12" followed by a carriage return. Empty and overflowing texts come back as an
    // error code.
    if (ec != std::errc() || end != text.data() + text.size() || value < -1) return std::nullopt;
    // Printing the value again refuses spellings that from_chars accepts: "007" reads as 7 and
    // prints as "7", and "-0" prints as "0".
    if (std::to_string(value) != text) return std::nullopt;
    return value;
}

}  // namespace

bool isEntityTag(std::string_view text) {
    if (text.size() > kMaxEtagBytes) return false;
    if (text.starts_with("W/")) text.remove_prefix(2);
    // The size test comes first because a lone quote would count as both the opening and the
    // closing one.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    for (const char c : text.substr(1, text.size() - 2)) {
        // Where char is signed, a byte such as 0xe9 is negative and would fail the test for bytes
        // above ASCII without this cast.
        const auto byte = static_cast<unsigned char>(c);
        // etagc: "!", then "#" to "~", and bytes above ASCII.
        if (!(byte == 0x21 || (byte >= 0x23 && byte <= 0x7e) || byte >= 0x80)) return false;
    }
    return true;
}

bool isHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    if (text.size() != 29) return false;
    const std::string_view shape = "www, dd mmm yyyy hh:mm:ss GMT";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char want = shape[i];
        // The letter m marks both the month's name and the minutes: the month sits at 8 to 10, the
        // minutes at 20 and 21, so the index tells them apart.
        if (want == 'd' || want == 'y' || want == 'h' || (want == 'm' && i > 12) || want == 's') {
            if (!isDecimalDigit(text[i])) return false;
        } else if (want != 'w' && want != 'm' && text[i] != want) {
            return false;
        }
    }
    return isOneOf(text.substr(0, 3), {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) &&
           isOneOf(text.substr(8, 3), {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
}

// With the ETag "v1" in its quotes and the date "yesterday", the record keeps the ETag alone; with
// no ETag and that same date there is no record. A weak ETag is refused even beside a good date.
std::optional<PartRecord> PartRecord::of(std::string etag, std::string lastModified, std::int64_t total) {
    if (total < -1) return std::nullopt;
    if (!etag.empty() && (!isEntityTag(etag) || etag.starts_with("W/"))) return std::nullopt;
    if (!lastModified.empty() && !isHttpDate(lastModified)) {
        // A date a resume can't send back: the strong ETag alone names the version.
        if (etag.empty()) return std::nullopt;
        lastModified.clear();
    }
    if (etag.empty() && lastModified.empty()) return std::nullopt;
    return PartRecord{std::move(etag), std::move(lastModified), total};
}

std::optional<PartRecord> PartRecord::parse(std::string_view bytes, std::string& problem, int& line) {
    line = 0;
    if (bytes.empty()) {
        problem = "is empty";
        return std::nullopt;
    }
    if (bytes.size() > kMaxBytes) {
        problem = "is larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    for (auto newline = bytes.find('\n'); newline != std::string_view::npos; newline = bytes.find('\n')) {
        lines.push_back(bytes.substr(0, newline));
        bytes.remove_prefix(newline + 1);
    }
    // What follows the last newline counts as a line even when empty. A three-line record with a
    // newline after its length therefore has four lines, and a two-line one has three, whose
    // second, the length, then fails as a date.
    lines.push_back(bytes);
    if (lines.size() != 2 && lines.size() != 3) {
        problem = "has " + std::to_string(lines.size()) + " lines, not 3";
        return std::nullopt;
    }
    PartRecord record;
    const bool older = lines.size() == 2;
    // Older records name one validator: an ETag, else a date.
    const bool firstIsEtag = !older || lines[0].starts_with('"') || lines[0].starts_with("W/");
    const std::string_view etag = firstIsEtag ? lines[0] : std::string_view();
    const std::string_view date = older ? (firstIsEtag ? std::string_view() : lines[0]) : lines[1];
    if (!etag.empty() && !isEntityTag(etag)) {
        line = 1;
        problem = "is not an entity tag";
        return std::nullopt;
    }
    // An older record without an ETag must hold a date, so an empty first line is refused here,
    // while in a three-line record an empty date means there was none.
    if ((older && !firstIsEtag) || !date.empty()) {
        if (!isHttpDate(date)) {
            line = older ? 1 : 2;
            problem = "is not a date";
            return std::nullopt;
        }
    }
    const auto total = recordedLength(lines.back());
    if (!total) {
        line = static_cast<int>(lines.size());
        problem = "is not a length";
        return std::nullopt;
    }
    // Fields that are well formed one by one can still fail together, as a weak ETag or two empty
    // validators do.
    auto kept = of(std::string(etag), std::string(date), *total);
    if (!kept) {
        line = 1;
        problem = etag.starts_with("W/") ? "holds a weak ETag, which can't ask for the rest of the same bytes"
                                         : "names no version";
        return std::nullopt;
    }
    return kept;
}

// No newline follows the length, since `parse` would count one more line.
std::string PartRecord::text() const { return etag + "\n" + lastModified + "\n" + std::to_string(total); }

std::string PartRecord::ifRange() const { return etag.empty() ? lastModified : etag; }

bool PartRecord::provenBy(std::string_view partEtag, std::string_view partLastModified) const {
    // Picks the validator that must be present. If the record holds both, a part with only the
    // ETag can pass, but one with only the date fails here.
    if (!etag.empty() ? partEtag.empty() : partLastModified.empty()) return false;
    if (partEtag != etag && !partEtag.empty()) return false;
    if (partLastModified != lastModified && !partLastModified.empty()) return false;
    return true;
}

std::filesystem::path PartRecord::pathFor(const std::filesystem::path& part) {
    std::filesystem::path info = part;
    // Appends to the file name itself, so "a.part" becomes "a.part.info" and keeps its own
    // extension.
    info += ".info";
    return info;
}

}  // namespace platform::net
