#pragma once
// The download driver's check of what its home folder holds: every page the table calls stored has
// its whole file (the recorded size and CRC-32) with the bytes the server gives for its address,
// every chapter's counters equal its page counts, and a page stored at an earlier check still has
// the same file (inode), so it was not written again.
#include <string>
#include <vector>

class DownloadCheck {
public:
    struct Result {
        int pages = 0;        // page rows
        int stored = 0;       // pages at 2
        int kept = 0;         // stored pages seen at the earlier check, with the same inode
        std::vector<std::string> problems;
        bool ok() const { return problems.empty(); }
    };

    // Checks against the inodes listed in `inodeFile` ("download-id inode" lines; a missing file
    // lists none), then writes the stored pages' inodes there.
    static Result run(const std::string& inodeFile);
};
