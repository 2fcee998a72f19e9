#pragma once
// Values that earlier versions of the program stored by fault, and the statements that put them
// right when a database opens. Each statement changes only the rows that still hold such a value,
// so running them again changes nothing.
#include <string>
#include <vector>

namespace StoredRepairs {

struct Repair {
    const char* what;    // what is put right, as the log names it
    std::string needed;  // a query answering 1 while some row still holds such a value, else 0
    std::string sql;     // the one statement that puts those rows right
};

// In the order they run, all in one transaction.
const std::vector<Repair>& repairs();

}  // namespace StoredRepairs
