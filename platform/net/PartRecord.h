#pragma once
// What the first answer of a download said of the file whose bytes its part file holds, kept beside
// the part file in "<part>.info": the ETag, the Last-Modified date, then the whole length or -1, one
// a line ("\"v1\"\n\nN" for an ETag alone). A record of two lines, the one validator then the length,
// as older versions wrote it, is read too. A resume asks for the rest of that version only, so a
// record exists only for an answer whose version "If-Range" can name: a strong ETag, else a date
// alone (a weak ETag can't ask for the same bytes, and where an ETag is held a date must not stand
// for it). Internal to platform/net.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

struct PartRecord {
    // The largest record file read: three short lines.
    static constexpr std::size_t kMaxBytes = 2048;

    std::string etag;          // as sent, strong; empty when the answer had none
    std::string lastModified;  // as sent (an IMF-fixdate); empty when the answer had none
    std::int64_t total = -1;   // the whole file's length, -1 when the answer announced none

    // The record of an answer that carried these validators, when a resume can name its version
    // by them: every field as the reader will read it back.
    static std::optional<PartRecord> of(std::string etag, std::string lastModified, std::int64_t total);
    // Reads a record's bytes. Nothing, with `problem` saying why (and `line` where, 0 for the whole
    // file), unless they read as written: the lines and their number, each field in its form, no
    // byte added (a carriage return, a NUL, a line more or less).
    static std::optional<PartRecord> parse(std::string_view bytes, std::string& problem, int& line);

    // The bytes as written.
    std::string text() const;
    // What "If-Range" names: the strong ETag, else the date.
    std::string ifRange() const;
    // Whether a part carrying these validators is of this version. A 206 carries the ETag a 200
    // would: every part must carry the recorded ETag; one of a record holding only a date must carry
    // that date; and every validator the part carries must equal the recorded one, so a part that
    // names a validator the first answer lacked is another version too.
    bool provenBy(std::string_view partEtag, std::string_view partLastModified) const;

    static std::filesystem::path pathFor(const std::filesystem::path& part);
};

// An entity tag as a header carries it: W/ for a weak one, then a quoted text without quotes,
// controls or spaces.
bool isEntityTag(std::string_view text);
// A date in the form HTTP sends it ("Sun, 06 Nov 1994 08:49:37 GMT").
bool isHttpDate(std::string_view text);

}  // namespace platform::net
