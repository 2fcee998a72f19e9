// NetworkService: bullet comments of the reader's pages and the sticker packs of the DIY editor.
#include "core/net/NetHTTPServer.h"
#include "core/net/NetworkService.h"
#include "core/net/NetworkServiceSupport.h"
#include "core/util/ValuePath.h"

using platform::Value;
using namespace networkservice;

namespace {

// The bullet-comment calls send "userid" only for a signed-in user.
void putUserIfSignedIn(Value& params) {
    // The id is read while the request is being built, so signing in or out afterwards does not
    // change a request already sent.
    const std::string user = signedInUserId();
    if (!user.empty()) params["userid"] = user;
}

// Only an absent value is left out; an empty text that is present still goes into the request as
// "".
void putIfPresent(Value& params, const char* key, const std::optional<std::string>& value) {
    if (value) params[key] = *value;
}

}  // namespace

// Asks for one fixed page, number 1 with a size of 20, and never requests a second. The elements
// are mapped by hand because the reply's keys differ from the record's field names: "smallpicurl"
// goes to `icon`, "name" to `mainTitle`, "detail" to `subTitle`.
void NetworkService::getStampIconsCompleteBlock(ModelListBlock<TarnStampDownloadItem> completeBlock) {
    Value params = Value::object();
    params["pageno"] = "1";
    params["pagesize"] = "20";
    params["sort"] = "1";
    params["type"] = "1";
    putChannelId(params);
    send("getpicpackagelist", std::move(params), "GET", NetHTTPServer::kEncryptOptionPlain,
         [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
             if (!completeBlock) return;
             // Anything but an array delivers no list, along with the error. An empty array passes
             // this check and delivers an empty list, so the completion can tell the two apart.
             if (!info.is_array()) return completeBlock(std::nullopt, error);
             ModelList<TarnStampDownloadItem> packs;
             for (const auto& element : info) {
                 auto pack = std::make_shared<TarnStampDownloadItem>();
                 // A missing key gives "" and the pack is still added, so the list has one record
                 // per element, in reply order.
                 pack->icon = strValue(element, "smallpicurl", "");
                 pack->mainTitle = strValue(element, "name", "");
                 pack->subTitle = strValue(element, "detail", "");
                 pack->downloadUrl = strValue(element, "downloadurl", "");
                 packs.push_back(std::move(pack));
             }
             completeBlock(packs, error);
         });
}

void NetworkService::getComicPageDanKuMaDiscussListWithPageDanKuMaId(const std::optional<std::string>& pageDanKuMaId,
                                                                     const std::optional<std::string>& pageType,
                                                                     NetCompleteBlock completeBlock) {
    Value params = Value::object();
    putIfPresent(params, "pageid", pageDanKuMaId);
    putIfPresent(params, "pagetype", pageType);
    params["pageno"] = "1";
    params["pagesize"] = "200";
    putUserIfSignedIn(params);
    // A failure shows only as a page without comments: the error text is never passed on.
    send("pagediscusslist", std::move(params), "POST", NetHTTPServer::kEncryptOptionPlain,
         [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>&) {
             // `arrayOrNothing` also turns an empty array into an empty Value, so `[]` and a reply
             // that is no array look the same to the completion.
             if (completeBlock) completeBlock(arrayOrNothing(info), std::nullopt);
         });
}

// A null model ends the call before a request is built, and `completeBlock` is not called then.
// Otherwise the completion goes to `send` unwrapped, so it gets the reply without the array
// shaping of the list call.
void NetworkService::postComicPageDanMaku(const std::shared_ptr<PageDanMaKuModel>& model, NetCompleteBlock completeBlock) {
    if (!model) return;
    Value params = Value::object();
    putIfPresent(params, "pageid", model->pageid);
    putIfPresent(params, "pagetype", model->pagetype);
    params["pageno"] = "1";
    params["pagesize"] = "200";
    putIfPresent(params, "content", model->content);
    putIfPresent(params, "color", model->color);
    putIfPresent(params, "fontsize", model->fontsize);
    putIfPresent(params, "showtype", model->showtype);
    putUserIfSignedIn(params);
    // The sender hears whether the server kept the comment: a comment is shown only once it is kept.
    send("pagediscussadd", std::move(params), "POST", NetHTTPServer::kEncryptOptionSealed, std::move(completeBlock));
}
