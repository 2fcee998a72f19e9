/*
 * Checks the download tables against the files on disk, the server's bytes and the previous check.
 * run loads the chapter counters, then walks the page rows, tallying them per chapter and testing
 * the file of each stored page. Afterwards it compares tallies with counters, looks for pages that
 * were stored last time and are gone, and saves the inode numbers for the next run. Findings are
 * collected as problems and don't stop the check.
 */
#include "tools/downloaddriver/DownloadCheck.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>

#include "core/store/DB.h"
#include "core/store/DEradazFileHelper.h"
#include "core/store/OperatorSupport.h"
#include "library/download/DEradazCommon.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/HttpClient.h"

namespace {

// `finish` and `fail` are what the chapter's row claims; `stored` and `failed` are counted from
// its page rows.
struct Counts {
    long long finish = 0;
    long long fail = 0;
    long long stored = 0;
    long long failed = 0;
};

// Reads pairs of id and inode number split by white space, so an id must not contain any. A
// missing file gives an empty map, as on a first check, when nothing can be kept or lost.
std::map<std::string, unsigned long long> readInodes(const std::string& file) {
    std::map<std::string, unsigned long long> inodes;
    std::ifstream in(file);
    std::string id;
    unsigned long long inode = 0;
    while (in >> id >> inode) inodes[id] = inode;
    return inodes;
}

}  // namespace

DownloadCheck::Result DownloadCheck::run(const std::string& inodeFile) {
    Result result;
    // This must be read before the end of the run, which overwrites the same file.
    const auto earlier = readInodes(inodeFile);
    std::map<std::string, unsigned long long> now;
    std::map<std::string, Counts> chapters;
    platform::net::HttpClient client;

    auto& db = DB::instance();
    auto parts = db.executeQuery("select book_id, part_id, finish_page, fail_page from part_download_table");
    while (parts && parts->next()) {
        const std::string id = DEradazCommon::partFullIDByBookID(parts->longForColumn("book_id"), parts->longForColumn("part_id"));
        chapters[id].finish = parts->longForColumn("finish_page");
        chapters[id].fail = parts->longForColumn("fail_page");
    }
    auto pages = db.executeQuery("select book_id, part_id, page_id, status, url, file_size, file_crc from page_download_table");
    while (pages && pages->next()) {
        ++result.pages;
        const long long book = pages->longForColumn("book_id");
        const long long part = pages->longForColumn("part_id");
        const std::string page = dbop::textOrEmpty(*pages, "page_id");
        const std::string id = DEradazCommon::downloadIDByBookID(book, part, page);
        const long long status = pages->longForColumn("status");
        // A chapter found only among the pages starts here with counters of 0, so its stored or
        // failed pages show up as a mismatch below.
        Counts& counts = chapters[DEradazCommon::partFullIDByBookID(book, part)];
        if (status == 1) ++counts.failed;
        if (status != 2) continue;
        // The page is counted before its file is looked at, since the counters are compared with
        // the rows, not with the disk.
        ++counts.stored;
        ++result.stored;
        const auto path = DEradazFileHelper::getInstance().vComicsRootDirPath() / std::to_string(book) / std::to_string(part) / page;
        std::string bytes;
        struct stat info {};
        if (!platform::readFile(path, bytes) || ::stat(path.c_str(), &info) != 0) {
            result.problems.push_back(id + ": stored, but its file is missing");
            // The page stays out of `now`, so if the earlier check had it, it is reported a second
            // time below.
            continue;
        }
        // A null size or CRC counts as a mismatch. The page still goes on to the next tests, so it
        // can add several problems.
        if (pages->columnIsNull("file_size") || static_cast<long long>(bytes.size()) != pages->longForColumn("file_size") ||
            pages->columnIsNull("file_crc") ||
            static_cast<long long>(DEradazFileHelper::crc32Of(bytes)) != pages->longForColumn("file_crc")) {
            result.problems.push_back(id + ": its file is not of the recorded size and CRC-32");
        }
        // Pages are fetched one after another, and a failed fetch or a status other than 200 is
        // reported as a difference too.
        platform::net::HttpRequest request(dbop::textOrEmpty(*pages, "url"), "GET");
        request.timeoutSeconds = 30;
        const auto fetched = client.sendSynchronously(request);
        if (!fetched.succeeded() || fetched.response.status != 200 || fetched.response.body != bytes)
            result.problems.push_back(id + ": its file differs from the server's bytes");
        now[id] = static_cast<unsigned long long>(info.st_ino);
        // An equal inode number counts as kept; a new file renamed over the old one has another
        // number. A page the earlier check didn't have is neither kept nor a problem.
        if (auto it = earlier.find(id); it != earlier.end()) {
            if (it->second == now[id]) ++result.kept;
            else result.problems.push_back(id + ": written again after it was stored");
        }
    }
    for (const auto& [id, counts] : chapters) {
        // With counters 3 and 1, two pages of status 2 and one of status 1, this reports "counters
        // 3/1 but pages 2/1".
        if (counts.finish != counts.stored || counts.fail != counts.failed)
            result.problems.push_back(id + ": counters " + std::to_string(counts.finish) + "/" + std::to_string(counts.fail) +
                                      " but pages " + std::to_string(counts.stored) + "/" + std::to_string(counts.failed));
    }
    for (const auto& [id, inode] : earlier)
        if (!now.count(id)) result.problems.push_back(id + ": stored at the earlier check, not now");

    // The new list replaces the old one even when problems were found, so the next run compares
    // with this state.
    std::ofstream out(inodeFile, std::ios::trunc);
    for (const auto& [id, inode] : now) out << id << " " << inode << "\n";
    if (!out) result.problems.push_back("cannot write " + inodeFile);
    return result;
}
