/*
 * Maps a request path to its body limit; exact paths are compared before the sealed prefix, so a
 * specific limit wins over the general one, and an unmatched path gets the small default.
 */
#include "tools/apiserver/RequestBodyLimits.h"

#include "tools/apiserver/Dispatcher.h"
#include "tools/apiserver/LogService.h"
#include "tools/apiserver/PictureUploads.h"

namespace apiserver {

std::size_t RequestBodyLimits::forPath(const std::string& path) {
    if (path == PictureUploads::kUploadPath) return kPicture;
    if (path == LogService::kUploadPath) return kLogRecord;
    const std::string plain = Dispatcher::kPlainPrefix;
    if (path == plain + "bigbookcollectadd" || path == plain + "comicsupdateinfo_sb") return kShelf;
    if (path.starts_with(Dispatcher::kSealedPrefix)) return kSealed;
    return kDefault;
}

}  // namespace apiserver
