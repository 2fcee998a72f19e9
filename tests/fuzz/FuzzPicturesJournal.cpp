// The stand-in's uploaded pictures read back at start (PictureUploads): any bytes as
// "pictures.journal", in a folder that holds one picture file. Whatever the journal holds, the
// picture file stays, and what a start keeps is served.
//
// Checked on every input: nothing throws (an escaping exception aborts the target), and the
// picture file is still there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzStoredFolder.h"
#include "tools/apiserver/PictureUploads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    const std::string picture = "0123456789abcdef0123456789abcdef";
    const auto journal = fuzzsupport::storedFile(std::string("uploads/") + apiserver::PictureUploads::kJournalName,
                                                 std::string_view(reinterpret_cast<const char*>(data), size));
    const auto folder = journal.parent_path();
    std::ofstream(folder / (picture + ".jpg"), std::ios::binary) << "\xFF\xD8 picture bytes";
    {
        apiserver::PictureUploads uploads(folder);
        (void)uploads.record(picture, 1);
        (void)uploads.bytesOf(picture + "_b.jpg");
    }
    FUZZ_CHECK(std::filesystem::exists(folder / (picture + ".jpg")));
    platform::Log::clearCaptured();
    return 0;
}
