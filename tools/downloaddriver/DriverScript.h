#pragma once
// The download driver's command line: where it runs and the steps it takes, in order.
//
//   downloaddriver --home DIR --api-base URL [--api-key FILE] STEP...
//
//   queue BOOK PART[,PART...]   queue chapters of a book (decimal ids)
//   delete BOOK PART[,PART...]  delete chapters' downloads: tasks, rows and files
//   resume BOOK                 resume every unfinished chapter of a book
//   pause-all, resume-all       pause every running chapter; resume those pause-all paused
//   recover                     start-up recovery: rebuild the queues from the tables
//   background                  leave the foreground (hand-over up to the background limit)
//   foreground                  come back and become active
//   lists SECONDS               run until no page-list task is left, at most that long
//   wait SECONDS                run until every queued task has ended, at most that long
//   run SECONDS                 run the main loop that long
//   suspend                     stop running the main loop and idle until killed
//   urls FILE                   write the addresses of the stored pages, one a line
//   check FILE                  check the stored pages and counters (DownloadCheck), comparing
//                               and then recording the pages' inodes in FILE
#include <optional>
#include <string>
#include <vector>

struct DriverStep {
    enum class Kind { Queue, Delete, ResumeBook, PauseAll, ResumeAll, Recover, Background, Foreground, Lists, Wait, Run, Suspend, Urls, Check };
    Kind kind = Kind::Recover;
    long long book = 0;
    std::vector<long long> parts;
    double seconds = 0;
    std::string file;
};

struct DriverScript {
    std::string home;
    std::string apiBase;
    std::string apiKey;
    std::vector<DriverStep> steps;

    // The script of the arguments (after the program's name); nothing, with `error` saying why,
    // when an argument is unknown, missing or not a number.
    static std::optional<DriverScript> parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};
