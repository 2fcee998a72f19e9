#include <memory>
#include <string>

#include "tools/apiserver/AccountStore.h"
#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/PngWriter.h"

namespace apiserver {

using nlohmann::json;

void installAccountActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    const auto& users = state->catalogue().users();
    const std::filesystem::path file =
        server.dataDir().empty() ? std::filesystem::path() : server.dataDir() / AccountStore::kFileName;
    auto store = std::make_shared<AccountStore>(file, users.at(0).userid, users.at(1).userid, server.journalCompactionFloor());
    // Sign-ins that outlived a restart are still valid.
    for (const auto& [userid, token] : store->loginTokens()) state->registerLogin(userid, token);

    // Every sample user's avatar, a generated picture.
    for (const auto& sample : users) {
        const long long id = sample.userid;
        server.actions().addRoute("GET", "/" + sample.avatarPath, [id](const ApiRequest&) {
            ServerReply reply;
            reply.body = generatedCoverPng(id, 80, 80);
            reply.contentType = "image/png";
            return reply;
        });
    }

    // The sign-in SDK's authorisation of both platforms: {"platformType", "account"} → the platform
    // user and a new token. QQ's user carries its larger avatar under "figureurl_qq_2".
    server.actions().addRoute("POST", "/sdk/authorize", [store](const ApiRequest& request) {
        const json& body = request.body;
        if (!body.is_object() || !body.value("platformType", json()).is_number_integer() ||
            !body.value("account", json()).is_string())
            return ServerReply::json(json{{"error", "bad request"}}, 400);
        const int type = body["platformType"].get<int>();
        auto granted = store->authorize(type, body["account"].get<std::string>());
        if (!granted) return ServerReply::json(json{{"error", "no such account"}}, 404);
        const std::string avatar = SampleCatalogue::absoluteUrl(args::host(request), granted->account.avatarPath);
        json raw = json::object();
        json user{{"uid", granted->account.netUid},
                  {"nickname", granted->account.nickname},
                  {"gender", granted->account.gender},
                  {"profileImage", avatar + "?size=40"}};
        if (type == AccountStore::kTypeQQ) raw["figureurl_qq_2"] = avatar;
        raw["nickname"] = granted->account.nickname;
        user["rawData"] = raw;
        return ServerReply::json(json{{"user", user}, {"token", granted->accessToken}});
    });

    // Sign-in ("islogout" "1") and sign-out ("0") of a platform user holding its current token. A
    // request answered with an error changes nothing that counts: the device's tie to the user is
    // kept first, then the account's token; when the token can't be kept, the device goes back to
    // whom it was tied to. Only then does the server take the new token.
    server.registerSealedAction("userlogin", [&server, store, state](const ApiRequest& request) {
        const std::string islogout = args::text(request, "islogout").value_or("");
        const std::string uid = args::text(request, "uid").value_or("");
        const std::string platform = args::text(request, "platform").value_or("");
        const std::string token = args::text(request, "access_token").value_or("");
        auto tie = [&server, &request](long long userid) {
            if (request.session) server.sessions().signIn(request.session->deviceId, userid);
        };
        auto untieOnFailure = [&](auto keep) {
            try {
                return keep();
            } catch (const std::exception&) {
                try {
                    tie(request.session ? request.session->userid : 0);
                } catch (const std::exception&) {
                    // The device stays tied to the user it proved it is; the error below is the answer.
                }
                throw;
            }
        };
        if (islogout == "1") {
            auto login = untieOnFailure(
                [&] { return store->login(uid, platform, token, args::text(request, "screen_name").value_or(""), tie); });
            if (!login) return ApiReply::failure(401, "登录已失效，请重新登录");
            state->registerLogin(login->userid, login->loginToken);
            return ApiReply::ok(json{{"id", login->userid},
                                     {"discusscount", "0"},
                                     {"rotateArgs", "r" + std::to_string(login->userid)},
                                     {"logintoken", login->loginToken}});
        }
        if (islogout == "0") {
            auto userid = untieOnFailure([&] { return store->logout(uid, platform, token, [&tie](long long) { tie(0); }); });
            if (!userid) return ApiReply::failure(401, "登录已失效，请重新登录");
            state->registerLogin(*userid, "");
            return ApiReply::ok(json{{"id", *userid}});
        }
        return ApiReply::badRequest();
    });
}

}  // namespace apiserver
