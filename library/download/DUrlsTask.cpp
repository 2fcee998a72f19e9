/*
 * Asks for a chapter's page list and turns the sealed reply into page models. Creation builds the
 * address from the input and, along with it, fills in the ids and the encrypted post body. When
 * the reply arrives, parsing decrypts its `info`, hands the list to the cache and stores the pages
 * as output. The reply's code is stored even when the reply is refused.
 */
#include "library/download/DUrlsTask.h"

#include "core/net/BodyEnvelope.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"

std::shared_ptr<DUrlsTask> DUrlsTask::initWithInputInfo(const platform::Value& input) {
    std::shared_ptr<DUrlsTask> task(new DUrlsTask());
    // Runs after construction, so the base's virtual call to `obtainUrlString` reaches this class;
    // passing no address is what triggers that call.
    task->initWithUrlString(std::nullopt, input);
    return task;
}

std::optional<std::string> DUrlsTask::obtainUrlString() {
    const platform::Value input = inputInfo ? *inputInfo : platform::Value();
    platform::Value params = NetHTTPServer::addCommomParamsWithDic(nullptr);
    // Kept on the task as well as sent: `parserWithData` later puts these ids on the pages and the
    // cached list.
    bookID = longValue(input, kInputBookID);
    partID = longValue(input, kInputPartID);

    platform::Value body = platform::Value::object();
    body["bookid"] = std::to_string(bookID);
    body["partid"] = std::to_string(partID);
    body["parturl"] = Tool::encodeToPercentEscapeString(strValue(input, kInputPartUrl, ""));
    body["partversion"] = strValue(input, kInputPartVersion, "");

    // Must come before the query is built below: the token travels in the address, not in the
    // encrypted body.
    if (auto token = EncryptionManager::token()) params["token"] = *token;
    postData = aesEncrypt(platform::jsonText(body, 2), EncryptionManager::aesKey().value_or(""),
                          EncryptionManager::aesIv().value_or(""));
    const std::string query = NetHTTPServer::getParamsStrByDict(params);
    return NetHTTPServer::encryptionUrlWithUrlString(kAction, NetHTTPServer::kEncryptOptionSealed) +
           (query.empty() ? "" : "?" + query);
}

std::optional<std::vector<DPageModel>> DUrlsTask::pagesFromReply(const std::string& data, long long bookId,
                                                                 long long partId, std::optional<long long>* code) {
    const platform::Value reply = platform::parseJson(data);
    if (reply.is_discarded() || !reply.is_object()) return std::nullopt;
    const long long replyCode = intValue(reply, "code");
    // Reported before the checks that follow, so a caller learns the code of a refused reply; it
    // stays unset when the data is not a JSON object.
    if (code) *code = replyCode;
    if (replyCode != 200) return std::nullopt;
    const auto info = strValue(reply, "info");
    if (!info) return std::nullopt;
    const auto list = aesDecrypt(*info, EncryptionManager::aesKey().value_or(""), EncryptionManager::aesIv().value_or(""));
    if (!list || !list->is_array() || list->empty()) return std::nullopt;

    // Not waited for: the pages below come from the list itself, and a reader's later read of the
    // cached copy runs after the write on the cache's queue.
    ComicCacheManager::cacheBookPartImageUrlsWithoutWaiting(*list, std::to_string(bookId), std::to_string(partId));
    std::vector<DPageModel> pages;
    pages.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const platform::Value& entry = (*list)[i];
        DPageModel page;
        page.bookID = bookId;
        page.partID = partId;
        page.url = strValue(entry, "imgurl", "");
        page.referUrl = strValue(entry, "referer", "");
        // The id counts from 0 and the number from 1: the first entry gets "0" and 1, the third
        // "2" and 3.
        page.pageID = std::to_string(i);
        page.pageNumber = static_cast<long long>(i) + 1;
        pages.push_back(std::move(page));
    }
    return pages;
}

bool DUrlsTask::parserWithData(const std::string& data) {
    std::optional<long long> code;
    auto pages = pagesFromReply(data, bookID, partID, &code);
    if (outputInfo && code) (*outputInfo)[kOutputCode] = *code;
    if (!pages) return false;
    if (!outputInfo) outputInfo = std::make_shared<DTaskInfo>();
    (*outputInfo)[kOutputPages] = std::move(*pages);
    return true;
}

bool DUrlsTask::parserBackgroundSessionData(const std::string& data) { return parserWithData(data); }
