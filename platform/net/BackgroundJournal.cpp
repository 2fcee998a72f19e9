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

// The transfer a journal file belongs to: the decimal digits its name starts with, up to the first
// dot ("<id>.json", "<id>.body", or a temporary of either).
std::optional<std::uint64_t> fileIdentifier(const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 19) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + dot, value);
    if (error != std::errc() || end != name.data() + dot) return std::nullopt;
    return value;
}

Json headersJson(const std::vector<std::pair<std::string, std::string>>& headers) {
    Json list = Json::array();
    for (const auto& [name, value] : headers) list.push_back(Json::array({name, value}));
    return list;
}

std::vector<std::pair<std::string, std::string>> headersFrom(const Json& list) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!list.is_array()) return headers;
    for (const Json& pair : list) {
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
            headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    }
    return headers;
}

std::string textOf(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<BackgroundJournal::Entry> entryFrom(const Json& json, std::uint64_t identifier) {
    if (!json.is_object()) return std::nullopt;
    const auto state = textOf(json, "state");
    if (state != "running" && state != "finished") return std::nullopt;
    const auto request = json.find("request");
    if (request == json.end() || !request->is_object()) return std::nullopt;
    BackgroundJournal::Entry entry;
    entry.identifier = identifier;
    entry.finished = state == "finished";
    if (auto pid = json.find("pid"); pid != json.end() && pid->is_number_integer()) entry.pid = pid->get<long>();
    entry.description = textOf(json, "description");
    entry.request.method = textOf(*request, "method");
    entry.request.url = textOf(*request, "url");
    entry.request.headers = headersFrom(request->value("headers", Json()));
    if (auto cellular = json.find("allowsCellularAccess"); cellular != json.end() && cellular->is_boolean()) {
        entry.allowsCellularAccess = cellular->get<bool>();
    }
    if (auto response = json.find("response"); response != json.end() && response->is_object()) {
        HttpResponse r;
        if (auto status = response->find("status"); status != response->end() && status->is_number_integer()) {
            r.status = status->get<long>();
        }
        r.url = textOf(*response, "url");
        r.headers = headersFrom(response->value("headers", Json()));
        entry.response = std::move(r);
    }
    if (auto error = json.find("error"); error != json.end() && error->is_object()) {
        HttpError e;
        if (auto kind = error->find("kind"); kind != error->end() && kind->is_number_integer()) {
            const int value = kind->get<int>();
            if (value >= 0 && value <= static_cast<int>(HttpErrorKind::Cancelled)) e.kind = static_cast<HttpErrorKind>(value);
        }
        e.description = textOf(*error, "description");
        e.underlying = textOf(*error, "underlying");
        entry.error = std::move(e);
    }
    if (entry.finished && !entry.response && !entry.error) return std::nullopt;
    return entry;
}

}  // namespace

BackgroundJournal::BackgroundJournal(fs::path directory) : directory_(std::move(directory)) {}

fs::path BackgroundJournal::entryPath(std::uint64_t identifier, bool finished) const {
    return directory_ / (std::to_string(identifier) + (finished ? kFinishedEntrySuffix : kEntrySuffix));
}

fs::path BackgroundJournal::bodyPath(std::uint64_t identifier) const {
    return directory_ / (std::to_string(identifier) + kBodySuffix);
}

bool BackgroundJournal::hasBody(std::uint64_t identifier) const {
    std::error_code ec;
    return fs::is_regular_file(bodyPath(identifier), ec);
}

std::vector<BackgroundJournal::Entry> BackgroundJournal::readAll() const {
    std::vector<Entry> entries;
    std::error_code ec;
    if (!fs::is_directory(directory_, ec)) return entries;
    const std::string self = ".tmp" + std::to_string(static_cast<long long>(::getpid())) + "-";
    std::map<std::uint64_t, std::vector<fs::path>> files;  // by transfer
    std::vector<fs::path> strays;                            // named after no transfer
    for (const auto& item : fs::directory_iterator(directory_, ec)) {
        const std::string name = item.path().filename().string();
        // A write of this process in progress is left alone.
        if (name.find(self) != std::string::npos) continue;
        if (auto identifier = fileIdentifier(name)) files[*identifier].push_back(item.path());
        else strays.push_back(item.path());
    }
    for (const auto& [identifier, paths] : files) {
        const fs::path bodyFile = bodyPath(identifier);
        fs::path entryFile = entryPath(identifier, true);
        std::string text;
        std::optional<Entry> entry;
        if (readFile(entryFile, text)) entry = entryFrom(parseJson(text), identifier);
        if (!entry) {
            entryFile = entryPath(identifier, false);
            if (readFile(entryFile, text)) entry = entryFrom(parseJson(text), identifier);
        }
        for (const auto& path : paths) {
            // What an interrupted write left (a temporary of a process that is gone), and, for a
            // transfer whose entry was never written whole, every file of it.
            if (entry && (path == entryFile || path == bodyFile)) continue;
            fs::remove_all(path, ec);
        }
        if (entry) entries.push_back(std::move(*entry));
    }
    for (const auto& path : strays) fs::remove_all(path, ec);
    return entries;  // by identifier: the map is ordered
}

bool BackgroundJournal::write(const Entry& entry) const {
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
    const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace);
    if (writeFileAtomically(entryPath(entry.identifier, entry.finished), text, true, WriteDurability::RenamedOnly)) {
        if (entry.finished) ::unlink(entryPath(entry.identifier, false).c_str());
        return true;
    }
    Log::line("BackgroundSession: journal entry " + std::to_string(entry.identifier) + " not written in " +
              directory_.string());
    return false;
}

bool BackgroundJournal::writeBody(std::uint64_t identifier, const std::string& body) const {
    if (writeFileAtomically(bodyPath(identifier), body, true, WriteDurability::RenamedOnly)) return true;
    Log::line("BackgroundSession: body of transfer " + std::to_string(identifier) + " not written in " +
              directory_.string());
    return false;
}

void BackgroundJournal::remove(std::uint64_t identifier) const {
    // The entries first: a kill meanwhile leaves a body without an entry, dropped at the next
    // reading, never a finished entry without its body.
    ::unlink(entryPath(identifier, true).c_str());
    ::unlink(entryPath(identifier, false).c_str());
    ::unlink(bodyPath(identifier).c_str());
}

}  // namespace platform::net
