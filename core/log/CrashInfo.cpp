/*
 * Turns the exception in flight into plain texts that can be stored. The stack is captured first,
 * then the type name is read from the C++ runtime, and the exception is rethrown locally to reach
 * its message.
 */
#include "core/log/CrashInfo.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <memory>
#include <typeinfo>

namespace {

std::string demangled(const char* mangled) {
    if (!mangled) return "unknown exception";
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence the free deleter; on failure the mangled
    // name is used instead.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

CrashInfo CrashInfo::fromCurrentException() {
    CrashInfo info;
    info.callStackSymbols = currentCallStack();
    std::exception_ptr current = std::current_exception();
    if (!current) {
        info.name = "std::terminate";
        info.reason = "terminate called without an active exception";
        return info;
    }
    const std::type_info* type = abi::__cxa_current_exception_type();
    info.name = demangled(type ? type->name() : nullptr);
    // Rethrowing is the only way to look inside an exception_ptr, and both handlers keep it from
    // leaving. A thrown int 42 gets the name "int" and an empty reason.
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        info.reason = e.what();
    } catch (...) {
        info.reason = "";
    }
    return info;
}

std::vector<std::string> CrashInfo::currentCallStack() {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    std::vector<std::string> symbols;
    if (count <= 0) return symbols;
    // backtrace_symbols puts the pointers and their texts in one block, so a single free releases
    // all, after the texts are copied.
    std::unique_ptr<char*, decltype(&std::free)> texts(::backtrace_symbols(frames, count), &std::free);
    if (!texts) return symbols;
    for (int i = 0; i < count; ++i) symbols.emplace_back(texts.get()[i] ? texts.get()[i] : "");
    return symbols;
}

std::string CrashInfo::callStackDescription() const {
    std::string text = "(\n";
    for (std::size_t i = 0; i < callStackSymbols.size(); ++i) {
        text += "    " + callStackSymbols[i];
        if (i + 1 < callStackSymbols.size()) text += ",";
        text += "\n";
    }
    return text + ")";
}
