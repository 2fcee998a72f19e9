/*
 * Turns the argument list into a DriverScript, or into an error text for the first argument that
 * does not fit. parse walks the words once from left to right, and each option or step takes the
 * words it needs through a shared index. The helpers above it check numbers strictly and return
 * nothing instead of a partial value, so a step is added only when all its values were read.
 */
#include "tools/downloaddriver/DriverScript.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Digits only: a sign, a space or an empty text is refused. The limit of 18 digits keeps the
// largest value, 999999999999999999, within a long long, so strtoll cannot overflow.
std::optional<long long> decimalId(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}

std::optional<double> seconds(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, because strtod then stops at the terminating zero as if
    // all were read. "5s" fails on the rest, and the negated range test also refuses "nan", for
    // which both comparisons are false.
    if (text.empty() || *end != '\0' || errno != 0 || !(value >= 0 && value <= 3600)) return std::nullopt;
    return value;
}

std::optional<std::vector<long long>> idList(const std::string& text) {
    std::vector<long long> ids;
    std::size_t start = 0;
    // The bound includes the size itself, so that "12," yields an empty last piece and is refused.
    // "12,34" gives 12 from position 0, then 34 from position 3, where no comma is left and the
    // loop ends. Order and duplicates are kept.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        auto id = decimalId(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!id) return std::nullopt;
        ids.push_back(*id);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

}  // namespace

// Ends in a newline, since main prints it as it stands.
const char* DriverScript::usage() {
    return "usage: downloaddriver --home DIR --api-base URL [--api-key FILE] STEP...\n"
           "steps: queue BOOK PART[,PART...] | delete BOOK PART[,PART...] | resume BOOK | pause-all |\n"
           "       resume-all | recover | background | foreground | lists SECONDS |\n"
           "       wait SECONDS | run SECONDS | suspend | urls FILE | check FILE\n";
}

std::optional<DriverScript> DriverScript::parse(const std::vector<std::string>& args, std::string& error) {
    DriverScript script;
    // Sets the caller's error and gives the empty result in one expression; error is left alone
    // when parsing succeeds.
    auto fail = [&error](std::string text) -> std::optional<DriverScript> {
        error = std::move(text);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Moves i on to the word it returns, so the outer loop continues after it. At the end of
        // the arguments it returns null and leaves i where it was.
        auto next = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (word == "--home" || word == "--api-base" || word == "--api-key") {
            const std::string* value = next();
            if (!value) return fail(word + " needs a value");
            (word == "--home" ? script.home : word == "--api-base" ? script.apiBase : script.apiKey) = *value;
            continue;
        }
        DriverStep step;
        if (word == "queue" || word == "delete") {
            const std::string* book = next();
            // Read only when there was a book, and a missing word ends up as an empty optional, so
            // one test below covers missing and malformed values.
            const std::string* parts = book ? next() : nullptr;
            auto bookId = book ? decimalId(*book) : std::nullopt;
            auto partIds = parts ? idList(*parts) : std::nullopt;
            if (!bookId || !partIds) return fail(word + " needs a book id and chapter ids (decimal, joined by \",\")");
            step.kind = word == "queue" ? DriverStep::Kind::Queue : DriverStep::Kind::Delete;
            step.book = *bookId;
            step.parts = *partIds;
        } else if (word == "resume") {
            const std::string* book = next();
            auto bookId = book ? decimalId(*book) : std::nullopt;
            if (!bookId) return fail("resume needs a book id (decimal)");
            step.kind = DriverStep::Kind::ResumeBook;
            step.book = *bookId;
        } else if (word == "pause-all" || word == "resume-all") {
            step.kind = word == "pause-all" ? DriverStep::Kind::PauseAll : DriverStep::Kind::ResumeAll;
        } else if (word == "recover" || word == "background" || word == "foreground" || word == "suspend") {
            step.kind = word == "recover"      ? DriverStep::Kind::Recover
                        : word == "background" ? DriverStep::Kind::Background
                        : word == "foreground" ? DriverStep::Kind::Foreground
                                               : DriverStep::Kind::Suspend;
        } else if (word == "lists" || word == "wait" || word == "run") {
            const std::string* value = next();
            auto parsed = value ? seconds(*value) : std::nullopt;
            if (!parsed) return fail(word + " needs seconds (0 to 3600)");
            step.kind = word == "lists" ? DriverStep::Kind::Lists
                        : word == "wait" ? DriverStep::Kind::Wait
                                         : DriverStep::Kind::Run;
            step.seconds = *parsed;
        } else if (word == "urls" || word == "check") {
            const std::string* value = next();
            if (!value || value->empty()) return fail(word + " needs a file");
            step.kind = word == "urls" ? DriverStep::Kind::Urls : DriverStep::Kind::Check;
            step.file = *value;
        } else {
            return fail("unknown argument " + word);
        }
        script.steps.push_back(std::move(step));
    }
    // Tested after the loop, so options may stand before, between or after the steps. An empty
    // value counts as missing, the key file stays optional, and a script without steps is
    // accepted.
    if (script.home.empty() || script.apiBase.empty()) return fail("--home and --api-base are needed");
    return script;
}
