// Publishing in the community: the picture upload service, "adddiscuss_v2", and the pictures
// topics name (the seeded topics' generated pictures and the uploaded ones).
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/PictureUploads.h"

namespace apiserver {
namespace {

using nlohmann::json;

constexpr const char* kTopicPicturePrefix = "/images/topic/";

// The request-proof constant the server shares with its clients: the key exchange's, else the
// shipped resources' one.
std::string proofConstant(ApiServer& server) {
    if (auto* exchange = server.keyExchange()) return exchange->proofConstant();
    return KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist").value_or("");
}

// Whether `key` is the request proof of the user: the upper-case MD5 of the constant and the id.
bool isProofOf(ApiServer& server, const std::string& key, const std::string& userid) {
    return !userid.empty() && KeyExchangeService::isRequestProof(proofConstant(server), userid, key);
}

// The upload service's reply: {"code", "code_msg", "info"}.
ServerReply uploadReply(int code, const std::string& message, json info = nullptr) {
    return ServerReply::json(json{{"code", code}, {"code_msg", message}, {"info", std::move(info)}},
                             code == kCodeSuccess ? 200 : code);
}

json absolutePicture(json picture, const std::string& host) {
    for (const char* key : {"smallpicture", "bigpicture"})
        picture[key] = SampleCatalogue::absoluteUrl(host, picture.value(key, ""));
    return picture;
}

ServerReply jpegReply(std::string bytes) {
    ServerReply reply;
    reply.body = std::move(bytes);
    reply.contentType = "image/jpeg";
    return reply;
}

// The pictures of a post: the upload records named by their "picid", in the post's order; nothing
// when an entry names no picture the server gave out to the author.
std::optional<json> postedPictures(const PictureUploads& uploads, const json& list, long long author) {
    if (!list.is_array()) return std::nullopt;
    json pictures = json::array();
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("picid") || !entry["picid"].is_string()) return std::nullopt;
        auto record = uploads.record(entry["picid"].get<std::string>(), author);
        if (!record) return std::nullopt;
        record->erase("picid");
        pictures.push_back(std::move(*record));
    }
    return pictures;
}

}  // namespace

void installCommunityPostActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    auto uploads = std::make_shared<PictureUploads>(server.dataDir().empty() ? std::filesystem::path()
                                                                             : server.dataDir() / "uploads");

    // One picture of a post, as a multipart form: the post's text fields (with "userid" and its
    // "key") and the JPEG as a file part "picfile<index>". The user must be one the server knows,
    // and the picture must decode whole within the size caps; it is kept as that user's.
    server.actions().addRoute("POST", PictureUploads::kUploadPath, [&server, state, uploads](const ApiRequest& request) {
        auto field = [&request](const std::string& name) {
            auto it = request.form.find(name);
            return it == request.form.end() ? std::string() : it->second.content;
        };
        if (!isProofOf(server, field("key"), field("userid"))) return uploadReply(401, "校验失败");
        auto uploader = args::parseDecimal(field("userid"));
        if (!uploader || !state->isKnownUser(*uploader)) return uploadReply(401, "请先登录");
        const FormField* file = nullptr;
        for (const auto& [name, part] : request.form) {
            if (name.starts_with("picfile") && !part.fileName.empty()) {
                file = &part;
                break;
            }
        }
        if (!file) return uploadReply(400, "没有图片");
        if (file->content.size() > PictureUploads::kMaxPictureBytes) return uploadReply(413, "图片过大");
        auto size = PictureUploads::jpegSize(file->content);
        if (!size) return uploadReply(415, "图片格式错误");
        auto record = uploads->add(*uploader, file->content, size->first, size->second);
        if (!record) return uploadReply(500, "服务器错误");
        return uploadReply(kCodeSuccess, "成功", absolutePicture(std::move(*record), args::host(request)));
    });

    server.actions().addRoutePrefix("GET", PictureUploads::kPathPrefix, [uploads](const ApiRequest& request) {
        auto bytes = uploads->bytesOf(request.path.substr(std::string(PictureUploads::kPathPrefix).size()));
        if (!bytes) return ServerReply::text("not found", 404);
        return jpegReply(std::move(*bytes));
    });

    // The pictures the seeded topics name, "<topic id>/<index>_s.jpg" or "_b.jpg", generated at the
    // size their entry gives.
    server.actions().addRoutePrefix("GET", kTopicPicturePrefix, [state](const ApiRequest& request) {
        const std::string rest = request.path.substr(std::string(kTopicPicturePrefix).size());
        const auto slash = rest.find('/');
        const auto mark = rest.rfind('_');
        if (slash == std::string::npos || mark == std::string::npos || mark < slash) return ServerReply::text("not found", 404);
        auto topicId = args::parseDecimal(rest.substr(0, slash));
        auto index = args::parseDecimal(rest.substr(slash + 1, mark - slash - 1));
        const std::string suffix = rest.substr(mark);
        if (!topicId || !index || (suffix != "_s.jpg" && suffix != "_b.jpg")) return ServerReply::text("not found", 404);
        auto topic = state->topic(*topicId, 0);
        if (!topic || !(*topic)["picurls"].is_array() || *index >= static_cast<long long>((*topic)["picurls"].size()))
            return ServerReply::text("not found", 404);
        const json& entry = (*topic)["picurls"][static_cast<std::size_t>(*index)];
        const int width = entry.value("width", 0), height = entry.value("height", 0);
        const int number = static_cast<int>(*index) + 1;
        std::string jpeg = encodeJpegRgb(width, height, PagePainter::paint(width, height, number), 80);
        if (jpeg.empty()) return ServerReply::text("not found", 404);
        return jpegReply(std::move(jpeg));
    });

    // A new topic from the user signed in on the device, with the request proof of that user. The
    // pictures must be ones the upload service took from that user; the topic becomes the newest of
    // its circle.
    server.registerSealedAction("adddiscuss_v2", [&server, state, uploads](const ApiRequest& request) {
        auto user = args::sessionUser(request);
        if (!user) return ApiReply::failure(401, "请先登录");
        if (!isProofOf(server, args::text(request, "key").value_or(""), std::to_string(*user)))
            return ApiReply::failure(403, "校验失败");
        auto community = args::decimal(request, "communityid");
        if (!community || (*community < 1 || *community > 6 || *community == 5)) return ApiReply::badRequest();
        const std::string content = args::text(request, "content").value_or("");
        const std::string title = args::text(request, "title").value_or("");
        if (!args::withinUtf16Units(content, CatalogueState::kLongestTopicContent) ||
            !args::withinUtf16Units(title, CatalogueState::kLongestTopicTitle))
            return ApiReply::failure(413, "内容过长");
        const SampleUser* author = state->catalogue().user(*user);
        json topic{{"communityid", *community},
                   {"communitysectionid", args::number(request, "communitysectionid", 0)},
                   {"discusstype", args::number(request, "discusstype", 0)},
                   {"title", title},
                   {"content", content},
                   {"userid", *user},
                   {"screenname", author ? author->screenname : "读者" + std::to_string(*user)},
                   {"profileimageurl", author ? author->avatarPath : ""},
                   {"userlevel", author ? author->userlevel : 0},
                   {"isgood", 0},
                   {"toptype", 0},
                   {"supertoptype", 0},
                   {"istop", 0},
                   {"downloadnum", 0},
                   {"picurls", nullptr}};
        if (request.body.contains("listdiscusspic")) {
            auto pictures = postedPictures(*uploads, request.body["listdiscusspic"], *user);
            if (!pictures) return ApiReply::failure(400, "图片不存在");
            if (!pictures->empty()) topic["picurls"] = std::move(*pictures);
        }
        if (auto grade = args::decimal(request, "gradescore")) topic["gradescore"] = *grade;
        if (auto bigbookid = args::decimal(request, "communityvalue")) {
            if (const SampleComic* comic = state->catalogue().comic(*bigbookid)) {
                topic["bigbookid"] = comic->bigbookid;
                topic["bookname"] = comic->name;
                topic["coverurl"] = comic->coverPath;
                topic["keyword"] = comic->keyword;
                topic["bigbookscore"] = comic->score;
            }
        }
        json stored = state->addTopic(std::move(topic));
        return ApiReply::ok(json{{"id", stored["id"]}, {"createtime", stored["createtime"]}});
    });
}

}  // namespace apiserver
