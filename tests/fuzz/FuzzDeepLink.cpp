// Links into the application from outside, before the frame exists: the own-link parser and the
// comic id check behind it. The input is the link text.
//
// Checked on every input: an own link ends with a source marker and splits into pairs whose keys
// and values hold neither "&" nor "="; a comic id kept for later is a plain decimal number; an id
// the check takes is 1 to 18 digits.
#include <algorithm>
#include <cstdint>
#include <string>

#include "frame/AppDelegate.h"
#include "frame/ComicDetailOpener.h"
#include "tests/fuzz/FuzzCheck.h"
#include "platform/foundation/Log.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/ui/Application.h"

namespace {

bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

bool endsWithMarker(const std::string& url) {
    for (const auto& marker : AppDelegate::linkSourceMarkers())
        if (url.size() >= marker.size() && url.compare(url.size() - marker.size(), marker.size(), marker) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    const std::string url(reinterpret_cast<const char*>(data), size);

    const auto pairs = AppDelegate::ownLinkPairs(url);
    FUZZ_CHECK(pairs.has_value() == endsWithMarker(url));
    if (pairs) {
        for (const auto& [key, value] : *pairs) {
            FUZZ_CHECK(key.find_first_of("&=") == std::string::npos);
            FUZZ_CHECK(value.find_first_of("&=") == std::string::npos);
        }
    }
    FUZZ_CHECK(ComicDetailOpener::isComicId(url) == allDigits(url));

    // The whole way in, with no frame yet: a comic id is kept only when it is a number.
    auto delegate = std::make_shared<AppDelegate>();
    FUZZ_CHECK(delegate->applicationOpenURL(platform::ui::Application::shared(), url, "com.example.other", nullptr) ||
               !pairs);
    FUZZ_CHECK(delegate->bigBookId.empty() || allDigits(delegate->bigBookId));

    platform::AnalyticsSDK::resetForTesting();
    platform::ShareSDK::resetForTesting();
    platform::Log::clearCaptured();
    return 0;
}
