/*
 * Turns an address into a single file or folder name: the last path part is cut out, decoded,
 * checked, and replaced by a hash when the check fails. The check runs on the decoded text, so an
 * escaped slash counts as a slash: "a%2Fb.png" becomes "a/b.png" and falls to the MD5. The same
 * address gives the same name on each call.
 */
#include "diy/stamp/StampFileNames.h"

#include "platform/crypto/Digest.h"

namespace stamp {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape that is cut short or not hex stays as it is, and decoded output isn't read again:
// "%252F" gives "%2F", whose "%" then fails the plain check.
std::string percentDecodedOnce(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The address's last path part, before any decoding check.
std::string lastPart(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const auto slash = path.rfind('/');
    return percentDecodedOnce(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string fileNameFromUrl(const std::string& url) {
    std::string name = lastPart(url);
    return isPlainFileName(name) ? name : platform::crypto::md5Hex(url);
}

std::string packFolderNameFromUrl(const std::string& iconUrl) {
    const std::string name = lastPart(iconUrl);
    if (!isPlainFileName(name)) return platform::crypto::md5Hex(iconUrl);
    const auto dot = name.rfind('.');
    // A leading dot doesn't start an extension. "a.b.png" gives "a.b", while "...png" gives "..",
    // so the stem needs its own check.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return isPlainFileName(stem) ? stem : platform::crypto::md5Hex(iconUrl);
}

}  // namespace stamp
