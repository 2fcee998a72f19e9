/*
 * Connects the frame's two ways of opening a posting screen to the classes that build them; it has
 * to run before either is used. The chooser is shown directly, while the review composer is
 * assembled from a loosely typed parameter value. Missing or wrongly typed parameters are read as
 * absent, so a composer is still made.
 */
#include "community/post/PostScreens.h"

#include "community/post/PostBookComment.h"
#include "community/post/V3PostTopicView.h"
#include "core/net/PostNewTopicRequest.h"
#include "frame/PostTopicRouter.h"
#include "frame/ScreenRegistry.h"

namespace {

// Gives no value for a non-object, a missing key or a value that isn't a string, which keeps an
// absent field apart from an empty one.
std::optional<std::string> textAt(const platform::Value& dict, const char* key) {
    if (!dict.is_object()) return std::nullopt;
    const auto it = dict.find(key);
    if (it == dict.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

void registerPostScreens() {
    // A circle list's post button opens the post-type chooser over the list.
    PostTopicRouter::setShowPostTopicView(
        [](const std::shared_ptr<platform::ui::ViewController>& homeVC,
           const std::shared_ptr<PostNewTopicRequest>& request) {
            V3PostTopicView::showPostTopicViewWithHomeVc(homeVC, request);
        });
    // The review composer from the detail page's parameters. They carry no return screen: the
    // composer then returns to the screen under it.
    ScreenRegistry::registerScreen(ScreenKind::PostBookComment,
                                   [](const platform::Value& params) -> std::shared_ptr<platform::ui::ViewController> {
                                       // Declared ahead of the two references below because they
                                       // may bind to it, and both are read until the composer is
                                       // filled.
                                       const platform::Value empty = platform::Value::object();
                                       const auto& book = params.is_object() && params.contains("bookItem")
                                                              ? params["bookItem"] : empty;
                                       const auto& post = params.is_object() && params.contains("request")
                                                              ? params["request"] : empty;
                                       auto request = std::make_shared<PostNewTopicRequest>();
                                       request->communityId = textAt(post, "communityId");
                                       request->communitysectionid = textAt(post, "communitysectionid");
                                       const auto go = post.is_object() ? post.find("goToDisscussVC") : post.end();
                                       // Only a real boolean true counts: a missing key, the
                                       // number 1 or the text "true" all give false. A post that
                                       // isn't an object has already ended up at end() above.
                                       request->goToDisscussVC = go != post.end() && go->is_boolean() && go->get<bool>();
                                       auto composer = std::make_shared<PostBookComment>();
                                       // The item and the request go in before the composer is
                                       // handed out, because its form takes the title from the
                                       // item when the view loads.
                                       composer->setItem(SearchBookItem::initWithJson(book.is_object() ? book : empty));
                                       composer->setRequest(std::move(request));
                                       return composer;
                                   });
}
