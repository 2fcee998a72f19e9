/*
 * Turns transfer entries into JSON texts and back, and keeps them with the transfers' bodies as
 * files in one folder. A file's name gives its transfer's number and kind; reading groups the
 * folder by that number, then parses the finished entry or, where there is none, the running one.
 * Parsing goes from size and nesting to syntax to fields, and a field that fails is thrown as a
 * FieldError that ends as a problem text. The class holds nothing but the folder's path and takes
 * no lock, so the order of one transfer's writes and removals is up to the caller.
 */
#include "platform/net/BackgroundJournal.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Log.h"
#include "platform/net/BackgroundSession.h"

namespace platform::net {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kEntrySuffix = ".json";
constexpr const char* kFinishedEntrySuffix = ".done.json";
constexpr const char* kBodySuffix = ".body";

// A journal file's name: "<id>.json", "<id>.done.json" or "<id>.body", the id in decimal digits as
// written (no sign, no leading zero).
struct FileName {
    enum class Kind { RunningEntry, FinishedEntry, Body };
    std::uint64_t identifier = 0;
    Kind kind = Kind::Body;
};
// The number is converted and then written back for comparison, so "007.json" is refused: it
// converts to 7, whose text is "7". Were it taken, two files could claim one transfer, and
// entryPath would not lead back to the file found.
std::optional<FileName> journalFileName(const std::string& name) {
    const std::size_t dot = name.find('.');
    // With at most 19 digits the largest number is 9999999999999999999, below the 64-bit limit of
    // 18446744073709551615, so the "+ 1" in read() can't wrap round to 0.
    if (dot == 0 || dot == std::string::npos || dot > 19) return std::nullopt;
    FileName file;
    auto [end, error] = std::from_chars(name.data(), name.data() + dot, file.identifier);
    // Conversion stops quietly at the first character that is no digit, so "12a.json" gives 12
    // without an error; the end pointer is what shows it.
    if (error != std::errc() || end != name.data() + dot || std::to_string(file.identifier) != name.substr(0, dot)) {
        return std::nullopt;
    }
    // Taken from the first dot, so "7.done.json" yields ".done.json" and is not mistaken for a
    // running entry, and "7.json.bak" matches no kind.
    const std::string suffix = name.substr(dot);
    if (suffix == kEntrySuffix) file.kind = FileName::Kind::RunningEntry;
    else if (suffix == kFinishedEntrySuffix) file.kind = FileName::Kind::FinishedEntry;
    else if (suffix == kBodySuffix) file.kind = FileName::Kind::Body;
    else return std::nullopt;
    return file;
}

// A list of pairs, not an object keyed by name, so that the order and repeated names survive.
Json headersJson(const std::vector<std::pair<std::string, std::string>>& headers) {
    Json list = Json::array();
    for (const auto& [name, value] : headers) list.push_back(Json::array({name, value}));
    return list;
}

// Thrown (and caught in parseEntry) when a field is not what the writer writes.
struct FieldError {
    std::string what;
};

// The reference points into `object` and is good only as long as that document lives.
const Json& requiredField(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) throw FieldError{"has no \"" + std::string(key) + "\""};
    return *it;
}
// Null means the key is missing. A key that holds a JSON null counts as present, so "response":
// null is refused by objectField instead of being read as no response.
const Json* optionalField(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
std::string textField(const Json& object, const char* key) {
    const Json& value = requiredField(object, key);
    if (!value.is_string()) throw FieldError{"\"" + std::string(key) + "\" is not a text"};
    return value.get<std::string>();
}
// A number written with a fraction, even 200.0, is no integer to the parser and is refused.
long long integerField(const Json& object, const char* key) {
    const Json& value = requiredField(object, key);
    if (!value.is_number_integer()) throw FieldError{"\"" + std::string(key) + "\" is not a whole number"};
    return value.get<long long>();
}
const Json& objectField(const Json& parent, const char* key) {
    const Json& value = requiredField(parent, key);
    if (!value.is_object()) throw FieldError{"\"" + std::string(key) + "\" is not an object"};
    return value;
}
// Headers as written: a list of [name, value] texts (absent in older entries: none).
std::vector<std::pair<std::string, std::string>> headersField(const Json& parent) {
    std::vector<std::pair<std::string, std::string>> list;
    const Json* value = optionalField(parent, "headers");
    if (!value) return list;
    if (!value->is_array()) throw FieldError{"\"headers\" is not a list"};
    for (const Json& pair : *value) {
        // The size is tested before the elements: indexing a constant array past its end is
        // undefined.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            throw FieldError{"\"headers\" holds something other than a name and a value"};
        }
        list.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    return list;
}

// Beyond the types, the text has to agree with the file's name, so an entry copied under another
// transfer's number or state is refused. Bodies stay empty, as they live in a file of their own.
BackgroundJournal::Entry entryFrom(const Json& json, std::uint64_t identifier, bool finished) {
    if (!json.is_object()) throw FieldError{"is not an object"};
    BackgroundJournal::Entry entry;
    const Json& id = requiredField(json, "id");
    // The parser stores a whole number without a minus sign as unsigned, so 7 passes while -7 and
    // 7.0 do not.
    if (!id.is_number_unsigned() || id.get<std::uint64_t>() != identifier) {
        throw FieldError{"\"id\" is not the transfer's number " + std::to_string(identifier)};
    }
    entry.identifier = identifier;
    entry.pid = static_cast<long>(integerField(json, "pid"));
    const std::string state = textField(json, "state");
    if (state != (finished ? "finished" : "running")) throw FieldError{"\"state\" is not the state its name says"};
    entry.finished = finished;
    entry.description = textField(json, "description");
    // When the key is absent, Entry's default of true stands.
    if (const Json* cellular = optionalField(json, "allowsCellularAccess")) {
        if (!cellular->is_boolean()) throw FieldError{"\"allowsCellularAccess\" is not true or false"};
        entry.allowsCellularAccess = cellular->get<bool>();
    }
    const Json& request = objectField(json, "request");
    entry.request.method = textField(request, "method");
    entry.request.url = textField(request, "url");
    entry.request.headers = headersField(request);
    // Response and error are read independently, since a finished entry may carry both: a download
    // whose body could not be kept has its response and an error.
    if (optionalField(json, "response")) {
        const Json& response = objectField(json, "response");
        HttpResponse r;
        r.status = static_cast<long>(integerField(response, "status"));
        r.url = textField(response, "url");
        r.headers = headersField(response);
        entry.response = std::move(r);
    }
    if (optionalField(json, "error")) {
        const Json& error = objectField(json, "error");
        HttpError e;
        const long long kind = integerField(error, "kind");
        // The enumerators' numbers are part of the file format: reordering them changes what
        // existing entries say, and one added after Cancelled would be written by entryText but
        // refused here.
        if (kind < 0 || kind > static_cast<int>(HttpErrorKind::Cancelled)) throw FieldError{"\"kind\" is no kind of error"};
        e.kind = static_cast<HttpErrorKind>(kind);
        e.description = textField(error, "description");
        e.underlying = textField(error, "underlying");
        entry.error = std::move(e);
    }
    // Only a finished entry needs an outcome; a running one normally has neither.
    if (entry.finished && !entry.response && !entry.error) throw FieldError{"is finished with neither a response nor an error"};
    return entry;
}

// The line of a byte of a text, from 1.
int lineOfByte(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

}  // namespace

// Touches no disk: the folder need not exist, and read() answers with empty contents when it
// doesn't.
BackgroundJournal::BackgroundJournal(fs::path directory) : directory_(std::move(directory)) {}

fs::path BackgroundJournal::entryPath(std::uint64_t identifier, bool finished) const {
    return directory_ / (std::to_string(identifier) + (finished ? kFinishedEntrySuffix : kEntrySuffix));
}

fs::path BackgroundJournal::bodyPath(std::uint64_t identifier) const {
    return directory_ / (std::to_string(identifier) + kBodySuffix);
}

// A missing file, or one whose status can't be had, gives false, not an exception. Unlike the
// check in read(), this one follows links.
bool BackgroundJournal::hasBody(std::uint64_t identifier) const {
    std::error_code ec;
    return fs::is_regular_file(bodyPath(identifier), ec);
}

// `problem` is worded to follow a path in a sentence, as in "7.json is empty". `line` stays 0
// except for a syntax error, the one case where the parser gives a position.
std::optional<BackgroundJournal::Entry> BackgroundJournal::parseEntry(std::string_view text, std::uint64_t identifier,
                                                                     bool finished, std::string& problem, int& line) {
    line = 0;
    if (text.empty()) {
        problem = "is empty";
        return std::nullopt;
    }
    if (text.size() > kMaxEntryBytes) {
        problem = "is larger than " + std::to_string(kMaxEntryBytes) + " bytes";
        return std::nullopt;
    }
    // Measured on the raw text, before a nested value is built from it.
    if (!jsonNestsWithin(text, kMaxJsonDepth)) {
        problem = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    Json json;
    try {
        // parse_error derives from Json::exception, so its handler has to stay first; otherwise a
        // syntax error would lose its line and be told as a number out of range.
        json = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // The byte the parser stopped at, counted from 1.
        line = lineOfByte(text, error.byte > 0 ? error.byte - 1 : 0);
        problem = "is not JSON";
        return std::nullopt;
    } catch (const Json::exception&) {
        // A number beyond what a double holds: the parser does not say where.
        problem = "holds a number out of range";
        return std::nullopt;
    }
    try {
        return entryFrom(json, identifier, finished);
    } catch (const FieldError& error) {
        problem = error.what;
    } catch (const Json::exception& error) {
        problem = error.what();
    }
    return std::nullopt;
}

// The shortened addresses are in the text alone, and `entry` keeps its own: "/a?token=x&b=1" is
// written as "/a?b=1". Reading the text back therefore doesn't restore the full address, nor a
// body.
std::string BackgroundJournal::entryText(const Entry& entry) {
    Json json = {
        {"id", entry.identifier},
        {"pid", entry.pid},
        {"state", entry.finished ? "finished" : "running"},
        {"description", entry.description},
        {"allowsCellularAccess", entry.allowsCellularAccess},
        {"request",
         {{"method", entry.request.method},
          {"url", BackgroundSession::addressWithoutToken(entry.request.url)},
          {"headers", headersJson(entry.request.headers)}}},
    };
    // Without a response or an error the key is left out, not written as null, which entryFrom
    // would refuse.
    if (entry.response) {
        json["response"] = {{"status", entry.response->status},
                            {"url", BackgroundSession::addressWithoutToken(entry.response->url)},
                            {"headers", headersJson(entry.response->headers)}};
    }
    if (entry.error) {
        json["error"] = {{"kind", static_cast<int>(entry.error->kind)},
                         {"description", entry.error->description},
                         {"underlying", BackgroundSession::addressWithoutToken(entry.error->underlying)}};
    }
    // Bytes that are not valid UTF-8, in a header for instance, are replaced; by default dump
    // would throw on them. The indentation spreads the entry over lines, which gives parseEntry's
    // line number its use.
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Works in two passes, first collecting names and then judging each transfer with all its files
// known, so the order in which the folder lists them doesn't matter. Although const, it deletes
// leftovers.
BackgroundJournal::Contents BackgroundJournal::read(bool say) const {
    Contents contents;
    auto passOver = [&](const fs::path& path, int line, const std::string& problem) {
        std::string text = path.string() + (line > 0 ? " line " + std::to_string(line) : std::string()) + " " + problem +
                           "; passed over, kept";
        // `say` silences only the log; the list in `contents` is filled either way.
        if (say) Log::line("BackgroundSession: " + text);
        contents.passedOver.push_back(std::move(text));
    };
    std::error_code ec;
    // The link itself is looked at first, so a dangling link in the folder's place is told as a
    // problem, while a folder that doesn't exist is simply an empty journal.
    const auto folder = fs::symlink_status(directory_, ec);
    if (!fs::exists(folder)) return contents;
    if (!fs::is_directory(fs::status(directory_, ec))) {
        passOver(directory_, 0, "is not a folder");
        return contents;
    }
    const long long self = ::getpid();
    struct Files {
        std::optional<fs::path> running, finished, body;
    };
    std::map<std::uint64_t, Files> transfers;
    fs::directory_iterator it(directory_, ec);
    if (ec) passOver(directory_, 0, "can't be read: " + ec.message());
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        const std::string name = path.filename().string();
        if (auto temporary = writeTemporaryOf(name); temporary && journalFileName(temporary->target)) {
            // A write in progress of this process stays; one of a process that is gone is what its
            // interrupted write left.
            std::error_code kind;
            // `ec` steers the loop, so a failed removal has to report into `kind` or it would end
            // the listing. A link or folder under such a name is left alone.
            if (temporary->owner != self && fs::is_regular_file(fs::symlink_status(path, kind))) fs::remove(path, kind);
            continue;
        }
        const auto file = journalFileName(name);
        if (!file) {
            passOver(path, 0, "is not a file of the journal");
            continue;
        }
        Files& files = transfers[file->identifier];
        switch (file->kind) {
            case FileName::Kind::RunningEntry: files.running = path; break;
            case FileName::Kind::FinishedEntry: files.finished = path; break;
            case FileName::Kind::Body: files.body = path; break;
        }
        // Raised from the name alone, before anything is opened: "3.json" and "7.body" give 8,
        // even if the body is then dropped or the entry is damaged.
        contents.nextIdentifier = std::max(contents.nextIdentifier, file->identifier + 1);
    }
    auto readEntry = [&](const fs::path& path, std::uint64_t identifier, bool finished) -> std::optional<Entry> {
        std::string problem;
        int line = 0;
        std::optional<Entry> entry;
        if (auto text = readStoredFile(path, kMaxEntryBytes, problem)) {
            entry = parseEntry(*text, identifier, finished, problem, line);
        } else if (problem.empty()) {
            problem = "is gone";  // removed while the folder was read
        }
        if (!entry) passOver(path, line, problem);
        return entry;
    };
    // Looks at the path itself without following a link, so links and folders are reported and not
    // unlinked.
    auto isFile = [](const fs::path& path) {
        std::error_code kind;
        return fs::is_regular_file(fs::symlink_status(path, kind));
    };
    for (const auto& [identifier, files] : transfers) {
        std::optional<Entry> entry;
        bool damaged = false;
        if (files.finished) {
            entry = readEntry(*files.finished, identifier, true);
            // A damaged finished entry also bars the running one below: falling back to it would
            // present a transfer that had ended as still running.
            damaged = !entry;
        }
        if (entry && files.running) {
            // Superseded: the finished entry is written before the running one is unlinked.
            if (isFile(*files.running)) fs::remove(*files.running, ec);
            else passOver(*files.running, 0, "is not a file");
        } else if (!damaged && files.running) {
            entry = readEntry(*files.running, identifier, false);
            damaged = !entry;
        }
        // Has to come before the next step: there an unreadable entry would look like no entry at
        // all, and its body would be deleted.
        if (damaged) {
            if (files.body) passOver(*files.body, 0, "belongs to a transfer whose entry is passed over");
            continue;
        }
        if (!entry) {
            // A body without any entry: its transfer was never journaled whole (the body is
            // written before the entry that names it).
            if (files.body && isFile(*files.body)) fs::remove(*files.body, ec);
            else if (files.body) passOver(*files.body, 0, "is not a file");
            continue;
        }
        // The entry is returned all the same. A body that is missing altogether is not reported
        // here; a session asks hasBody when it delivers.
        if (files.body && !isFile(*files.body)) passOver(*files.body, 0, "is not a file");
        contents.entries.push_back(std::move(*entry));
    }
    return contents;  // by identifier: the map is ordered
}

bool BackgroundJournal::write(const Entry& entry) const {
    // Never larger than a reader takes.
    const std::string text = entryText(entry);
    // The size is tested first, so a text too large touches no file and an earlier entry stays as
    // it was.
    if (text.size() <= kMaxEntryBytes && writeFileAtomically(entryPath(entry.identifier, entry.finished), text, true, WriteDurability::RenamedOnly)) {
        // Unlinked only after the finished entry is in place. The other way round, a kill in
        // between would leave the body without an entry, and the next reading would drop it. If
        // the unlink fails, read() removes the running entry later.
        if (entry.finished) ::unlink(entryPath(entry.identifier, false).c_str());
        return true;
    }
    Log::line("BackgroundSession: journal entry " + std::to_string(entry.identifier) + " not written in " +
              directory_.string());
    return false;
}

// For a finished response, call this before write(). A kill between the two leaves a running entry
// with a body beside it, which a session ends as interrupted. kMaxEntryBytes doesn't apply to
// bodies.
bool BackgroundJournal::writeBody(std::uint64_t identifier, const std::string& body) const {
    if (writeFileAtomically(bodyPath(identifier), body, true, WriteDurability::RenamedOnly)) return true;
    Log::line("BackgroundSession: body of transfer " + std::to_string(identifier) + " not written in " +
              directory_.string());
    return false;
}

// Unlinking a file that isn't there just fails, and the results are ignored, so this also suits a
// transfer that never had files, such as one cancelled before it was resumed.
void BackgroundJournal::remove(std::uint64_t identifier) const {
    // The entries first: a kill meanwhile leaves a body without an entry, dropped at the next
    // reading, never a finished entry without its body.
    ::unlink(entryPath(identifier, true).c_str());
    ::unlink(entryPath(identifier, false).c_str());
    ::unlink(bodyPath(identifier).c_str());
}

}  // namespace platform::net
