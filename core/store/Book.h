#pragma once
// A comic at one source station (a station book). Built from detail and search replies and from
// rows of table book_info.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class Book {
public:
    std::optional<std::string> book_id = std::string();
    std::optional<std::string> book_name = std::string();
    std::optional<std::string> book_author = std::string();
    long long totalpart = 0;
    long long progresstype = 0;
    std::optional<std::string> subject_name = std::string();
    double gradescore = 0;
    std::optional<std::string> book_brief = std::string();
    std::optional<std::string> updatedate = std::string();
    std::optional<std::string> coverurl = std::string();
    std::optional<std::string> key_name = std::string();
    std::optional<std::string> partVersion;  // set by callers
    std::optional<std::string> lastUpdateName = std::string();

    // A new station book; nothing when the dictionary is absent or empty.
    static std::shared_ptr<Book> bookWithDictionary(const nlohmann::json* dictionary);
    static std::shared_ptr<Book> bookWithDictionary(const nlohmann::json& dictionary);
};
