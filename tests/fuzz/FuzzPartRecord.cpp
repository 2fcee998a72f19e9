// A download's part record as it is read back from "<destination>.part.info" before a resume. What
// reads is written again as the download writes it, and those bytes must read back into the same
// record: a record the download wrote must stay readable.
//
// Checked on every input: what reads names a version a resume can ask for, and what it puts into
// "If-Range" can go into a request as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/HttpRequest.h"
#include "platform/net/PartRecord.h"
#include "tests/fuzz/FuzzCheck.h"

using platform::net::PartRecord;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    int line = -1;
    const auto record = PartRecord::parse(bytes, problem, line);
    if (!record) {
        FUZZ_CHECK(!problem.empty());
        FUZZ_CHECK(line >= 0 && line <= 3);
        return 0;
    }
    FUZZ_CHECK(!record->ifRange().empty());
    FUZZ_CHECK(platform::net::headerFieldProblem("If-Range", record->ifRange()).empty());
    const std::string written = record->text();
    // A record of three lines reads exactly as written.
    if (std::count(bytes.begin(), bytes.end(), '\n') == 2) FUZZ_CHECK(written == bytes);
    const auto again = PartRecord::parse(written, problem, line);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->etag == record->etag && again->lastModified == record->lastModified && again->total == record->total);
    return 0;
}
