// The stand-in's journal of changes read back at start (CatalogueState over the sample catalogue):
// any bytes as "changes.journal". Whatever a start keeps, every list and page it serves is made
// without an exception (a request would answer 500 on every call).
//
// Checked on every input: the start and every kind of list and page throw nothing (an escaping
// exception aborts the target).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzStoredFolder.h"
#include "tools/apiserver/CatalogueState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    static const auto catalogue = std::make_shared<const apiserver::SampleCatalogue>();
    const auto file = fuzzsupport::storedFile(apiserver::CatalogueState::kFileName,
                                              std::string_view(reinterpret_cast<const char*>(data), size));
    apiserver::CatalogueState state(catalogue, file);
    // Every topic is sorted in each order; the newest ones (where kept changes go) are opened.
    for (int sort : {1, 3, 4}) {
        apiserver::CatalogueState::TopicQuery query;
        query.sort = sort;
        query.isgood = sort == 1 ? 0 : 2;
        for (const auto& topic : state.topicList(query)) {
            const long long id = topic.value("id", 0LL);
            (void)state.topic(id, 1);
            (void)state.replies(id, 1, 100);
            (void)state.praisers(id, 1, 100);
        }
    }
    (void)state.bulletComments("1", 1, 1000);
    (void)state.feedback();
    (void)state.collectionOf("1");
    platform::Log::clearCaptured();
    return 0;
}
