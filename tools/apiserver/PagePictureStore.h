#pragma once
// The page pictures the stand-in server hands out, generated on first request and kept for the
// life of the store: a picture is the same for every chapter, so the store holds one per size,
// format, grain and page number. Safe from any thread; requests for the same picture wait for one
// generation, others go on meanwhile.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "tools/apiserver/ReaderCatalogue.h"

namespace apiserver {

class PagePictureStore {
public:
    // The file bytes (JPEG, or PNG for `picture.png`) of the picture showing `pageNumber`; null
    // for the HTML page or a size that is not positive, or when encoding fails.
    std::shared_ptr<const std::string> picture(const PagePicture& picture, int pageNumber);
    // How many pictures have been generated so far.
    std::size_t generatedCount() const;

private:
    struct Entry {
        std::once_flag once;
        std::shared_ptr<const std::string> bytes;
    };
    using Key = std::tuple<int, int, bool, bool, int>;
    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<Entry>> entries_;
    std::size_t generated_ = 0;
};

}  // namespace apiserver
