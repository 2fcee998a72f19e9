#pragma once
// One comic of the download list.
#include <string>

class DBookModel {
public:
    long long bookID = 0;
    std::string bookName;
    std::string coverUrl;
    int partMaxNumber = 0;
    int bookStatus = 0;            // the download run state: 3 running, 4 paused
    int downloadPartCount = 0;     // chapters at 6
    int allDownloadPartCount = 0;  // all chapter rows
    bool checking = false;         // selection mark of the list's edit mode; never stored

    bool isChecking() const { return checking; }
    // Two records are equal when their book ids are.
    bool isEqual(const DBookModel& other) const { return bookID == other.bookID; }
    bool operator==(const DBookModel& other) const { return isEqual(other); }
};
