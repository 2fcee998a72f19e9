/*
 * Registers one plain action that computes its whole answer from the id in the request, so nothing
 * is stored and the same id gets the same list each time.
 */
#include "tools/apiserver/DeliveryActions.h"

#include <string>

#include <nlohmann/json.hpp>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"

namespace apiserver {

void installDeliveryActions(ApiServer& server) {
    server.registerPlainAction("toudilist", [](const ApiRequest& request) {
        const auto id = args::text(request, "bigbookid");
        const auto number = id ? args::parseDecimal(*id) : std::nullopt;
        if (!number) return ApiReply::badRequest();
        nlohmann::json list = nlohmann::json::array();
        // Id 7 gives 7 % 4 + 1 = 4 entries; at most 4 keeps the days within 28 to 25 and the hours
        // within 20 to 23.
        const long long count = *number % 10 == 0 ? 0 : *number % 4 + 1;
        for (long long i = 0; i < count; ++i) {
            const long long day = 28 - i;
            list.push_back({{"name", "读者" + std::to_string(i + 1)},
                            {"partname", "第" + std::to_string(count - i) + "话"},
                            {"createtime", "2026-02-" + std::to_string(day) + " 2" + std::to_string(i) + ":30:00"},
                            {"userid", 1000 + i}});
        }
        return ApiReply::ok({{"toudi", list}});
    });
}

}  // namespace apiserver
