#pragma once
// CrashInfo: what the crash record tells of an uncaught exception — its type name, its reason and
// the call stack at the moment it was caught.
#include <string>
#include <vector>

struct CrashInfo {
    std::string name;
    std::string reason;
    std::vector<std::string> callStackSymbols;

    // The exception being handled on this thread (as in a std::terminate handler): its demangled
    // type name and what() text, with the current call stack. Without one, the name says so.
    static CrashInfo fromCurrentException();
    // The calling thread's call stack, one symbol text per frame.
    static std::vector<std::string> currentCallStack();
    // The call stack written as a list: "(\n    frame,\n    frame\n)".
    std::string callStackDescription() const;
};
