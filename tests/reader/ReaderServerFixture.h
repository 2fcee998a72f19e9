#pragma once
// The reading state against the stand-in server on loopback (the detail page's fixture: sample
// catalogue, sealed channel open, a navigation stack), with the reading-state defaults of
// ReaderStateTest.
#include "tests/catalogue/DetailPageFixture.h"
#include "tests/reader/ReaderStateSupport.h"

namespace readertest {

class ReaderServerTest : public cataloguetest::DetailPageFixture {
protected:
    static constexpr const char* kPageListPath = "/comic_v2/comicsread_v3";

    void SetUp() override {
        DetailPageFixture::SetUp();
        manager().resetForTesting();
        writeDefaultSettings();
        downloads = recordingDownloads();
        delegate = std::make_shared<RecordingDelegate>();
    }
    void TearDown() override {
        manager().resetForTesting();
        ReaderDownloadManager::registerInstance(nullptr);
        DetailPageFixture::TearDown();
    }

    // The "partid" of every page-list request received, in arrival order.
    std::vector<std::string> requestedChapters() {
        std::vector<std::string> ids;
        for (const auto& request : server.script().requests(kPageListPath)) {
            const auto& body = request.body;
            if (body.is_object() && body.contains("partid")) ids.push_back(body["partid"].is_string() ? body["partid"].get<std::string>() : body["partid"].dump());
        }
        return ids;
    }

    std::shared_ptr<RecordingReaderDownloadManager> downloads;
    std::shared_ptr<RecordingDelegate> delegate;
};

}  // namespace readertest
