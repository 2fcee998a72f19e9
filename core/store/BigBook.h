#pragma once
// One comic as the catalogue knows it, grouping one station book per source station. Built from
// detail and list replies and from rows of table bigbook_info (whose column names are its keys).
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class BigBook {
public:
    std::optional<long long> bigbook_id;  // nothing when the record names no comic
    std::optional<std::string> bigbook_name = std::string();
    std::optional<std::string> bigbook_author = std::string();
    std::optional<std::string> subject_name = std::string();
    std::optional<std::string> key_name = std::string();
    std::string bigbook_brief;
    std::optional<std::string> coverurl = std::string();
    double gradescore = 0;
    long long discusscount = 0;
    std::optional<std::string> extensionimage;
    std::optional<std::string> adgroupid;
    long long communitysectionid = 0;
    std::optional<std::string> ranking;
    std::optional<std::string> updatedetail;
    std::optional<std::string> readernum;
    std::optional<std::string> bestdiscuss;
    long long progresstype = 0;
    long long needpagediscuss = 0;
    long long bigbookview = 0;
    bool iscollected = false;
    bool ishistory = false;
    std::optional<std::string> updatedate = std::string();
    long long read_bookid = 0;
    long long updatecount = 0;

    // A new comic from a reply item or a stored row; nothing when the dictionary is absent or empty.
    static std::shared_ptr<BigBook> bookWithDictionary(const nlohmann::json* dictionary);
    static std::shared_ptr<BigBook> bookWithDictionary(const nlohmann::json& dictionary);
};
