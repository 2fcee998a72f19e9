// The stand-in's uploaded pictures read back at start (PictureUploads): any bytes as
// "pictures.journal", in a folder that holds one picture file, read by two starts in turn as a
// restart does, each taking one upload. Whatever the journal holds, the picture file stays, and
// what a start keeps is served.
//
// Checked on every input: nothing throws (an escaping exception aborts the target); the picture
// file is still there; the first start's upload is served by the second as it was taken; and no
// picture id is given twice.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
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
    const std::string upload = "\xFF\xD8 uploaded bytes";
    std::set<std::string> given{picture};
    std::string earlier;
    for (int start = 0; start < 2; ++start) {
        apiserver::PictureUploads uploads(folder);
        (void)uploads.record(picture, 1);
        (void)uploads.bytesOf(picture + "_b.jpg");
        if (!earlier.empty()) {
            FUZZ_CHECK(uploads.record(earlier, 5).has_value());
            FUZZ_CHECK(uploads.bytesOf(earlier + "_b.jpg") == upload);
        }
        const auto record = uploads.add(5, upload, 1, 1);
        FUZZ_CHECK(record.has_value());
        earlier = record->value("picid", "");
        FUZZ_CHECK(given.insert(earlier).second);
    }
    FUZZ_CHECK(std::filesystem::exists(folder / (picture + ".jpg")));
    platform::Log::clearCaptured();
    return 0;
}
