#pragma once
// Names of sticker-pack files and folders taken from addresses. A name is the text after the
// address's last "/" (query and fragment dropped first, then percent-decoded once) when it is a
// plain name of 1 to 64 characters of [A-Za-z0-9._-] other than "." and ".."; otherwise the MD5
// of the whole address stands in, so that no address can name a path outside its folder.
#include <string>

namespace stamp {

// The file name for the address's file ("…/abc.png" → "abc.png").
std::string fileNameFromUrl(const std::string& url);
// The pack folder's name from the pack's icon address: its file name without the extension
// ("…/abc.png" → "abc"), or the MD5 of the address when that is not a plain name.
std::string packFolderNameFromUrl(const std::string& iconUrl);
// True for a plain name as above.
bool isPlainFileName(const std::string& name);

}  // namespace stamp
