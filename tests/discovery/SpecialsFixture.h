#pragma once
// The specials and book-list screens against the stand-in server: the detail-page fixture (a key
// window with a navigation stack, the sample catalogue, the sealed channel open) with an application
// delegate owning the window (toasts land on it), replies scripted per action, and pictures served
// at the sizes a test names.
#include <memory>
#include <string>
#include <vector>

#include "core/util/CLMsgBox.h"
#include "core/util/ProgressHUD.h"
#include "platform/device/Device.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/Application.h"
#include "tests/catalogue/DetailPageFixture.h"
#include "tools/apiserver/ActionRegistry.h"
#include "tools/apiserver/LaunchActions.h"

namespace specialstest {

using cataloguetest::kOneStationComic;
using cataloguetest::kThreeStationComic;
using platform::Value;

constexpr const char* kSpecialsPath = "/comic/recommendspecial_sb";
constexpr const char* kDescPath = "/comic/specialdesc";
constexpr const char* kComicsPath = "/comic_v2/comicsfilterlist_v2";
constexpr const char* kDetailPath = "/comic_v2/comicsdetail_v2";

class SpecialsFixture : public cataloguetest::DetailPageFixture {
protected:
    struct Delegate : platform::ui::ApplicationDelegate {
        std::shared_ptr<platform::ui::Window> main;
        std::shared_ptr<platform::ui::Window> window() const override { return main; }
    };

    void SetUp() override {
        DetailPageFixture::SetUp();
        delegate = std::make_shared<Delegate>();
        delegate->main = window;
        platform::ui::Application::shared().setDelegate(delegate);
    }
    void TearDown() override {
        platform::ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        platform::Device::resetForTesting();
        DetailPageFixture::TearDown();
    }

    // A picture of width × height pixels served at "/pictures/<name>.png"; its address.
    std::string picture(const std::string& name, int width, int height) {
        const std::string path = "/pictures/" + name + ".png";
        server.actions().addRoute("GET", path, [width, height](const apiserver::ApiRequest&) {
            apiserver::ServerReply reply;
            reply.body = apiserver::generatedAdvertisementPng(7, width, height);
            reply.contentType = "image/png";
            return reply;
        });
        return url(path);
    }
    std::string url(const std::string& path) const {
        std::string base = server.baseUrl();
        while (!base.empty() && base.back() == '/') base.pop_back();
        return base + path;
    }

    // A comic row as "comicsfilterlist_v2" lists it.
    static Value comicRow(const Value& id, const std::string& name, long long progresstype = 1,
                          const std::string& lastpartname = "") {
        return Value{{"bigbook_id", id},           {"bigbook_name", name},  {"bigbook_author", "作者" + name},
                     {"coverurl", ""},             {"bigbookview", "1200"}, {"progresstype", progresstype},
                     {"lastpartname", lastpartname}, {"readernum", 3},      {"key_name", "k"},
                     {"subject_name", "s"}};
    }
    void scriptComics(const Value& rows) { scriptInfo(kComicsPath, Value{{"comicsList", rows}}); }
    void scriptBlocks(const Value& blocks) { scriptInfo(kDescPath, Value{{"specialdescription", blocks}}); }

    // The texts of the head-up messages in the view (a spinner without text gives an empty one).
    static std::vector<std::string> hudTexts(const std::shared_ptr<platform::ui::View>& view) {
        std::vector<std::string> texts;
        for (const auto& sub : view->subviews()) {
            if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) texts.push_back(hud->detailsLabelText());
        }
        return texts;
    }
    static int huds(const std::shared_ptr<platform::ui::View>& view) {
        int n = 0;
        for (const auto& sub : view->subviews()) n += std::dynamic_pointer_cast<ProgressHUD>(sub) ? 1 : 0;
        return n;
    }
    // The toast on the window, or empty.
    std::string toast() const {
        for (const auto& sub : window->subviews()) {
            if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(sub)) {
                std::string text = label->text();
                const auto first = text.find_first_not_of(' ');
                if (first == std::string::npos) return {};
                return text.substr(first, text.find_last_not_of(' ') - first + 1);
            }
        }
        return {};
    }

    std::shared_ptr<Delegate> delegate;
};

}  // namespace specialstest
