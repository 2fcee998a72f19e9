// Property lists, XML and binary, as configuration files and settings are read. Whatever parses is
// written back as XML (as settings files are written), and that text must parse again into a value
// of the same shape: a list written by the application must stay readable.
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzCheck.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    platform::Log::clearCaptured();

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto value = platform::PropertyList::parse(bytes);
    if (!value) return 0;
    (void)platform::jsonText(*value);

    const std::string xml = platform::PropertyList::toXML(*value);
    const auto again = platform::PropertyList::parse(xml);
    FUZZ_CHECK(again.has_value());
    // Null (what a node of a kind values don't hold reads as, such as a keyed archive's UID) is
    // written as an empty text; every other value keeps its kind.
    if (value->is_null()) FUZZ_CHECK(*again == "");
    else FUZZ_CHECK(again->type() == value->type());
    if (value->is_structured()) FUZZ_CHECK(again->size() == value->size());
    return 0;
}
