#pragma once
// The files of the sample sticker packs: each pack's icon and its zip archive of small generated
// sticker pictures, served with byte ranges so that an interrupted download can resume.
#include <string>

#include "tools/apiserver/ApiRequest.h"
#include "tools/apiserver/ServerReply.h"

namespace apiserver {

class ApiServer;
class SampleCatalogue;

// The icon of pack `index` (from 0): a 60 × 60 PNG in the pack's colours.
std::string stickerPackIconPng(int index);
// The zip archive of pack `index`: a few 64 × 64 PNG stickers, made with minizip.
std::string stickerPackArchive(int index);
// The bytes as a reply to a GET that may ask for "Range: bytes=N-": the rest from N with 206 and
// "Content-Range", 416 when N is past the end, the whole with 200 otherwise (also when an
// "If-Range" names another version). Every reply carries the bytes' strong ETag.
ServerReply rangedReply(const std::string& bytes, const ApiRequest& request, const std::string& contentType);
// Routes for every pack's icon and archive of the catalogue.
void installStickerPackFiles(ApiServer& server, const SampleCatalogue& catalogue);

}  // namespace apiserver
