#pragma once
// The screens of later parts of the application that the frame opens (advertisement targets,
// links): each is made by a factory that its own part registers under a screen kind, from a
// parameter dictionary. A kind without a factory gets a PlaceholderScreen that records what it was
// given. Actions on their shared state (resetting a list) are registered the same way, by name.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace platform::ui {
class ViewController;
}

// Screen kinds and the parameters each factory receives:
enum class ScreenKind {
    Search,              // {}
    ClassifyScreen,      // {"titleStr": text, "subjectId": integer, "isClassifyBtn": boolean}
    BooksList,           // {"specialId": text, "titleStr": text, "prePage": integer}
    ComicDetail,         // {"bigBookId": text, never empty}
    BookReader,          // the reader's inputs, as its part names them
    SpecialDetail,       // {"specialid": integer, "name": text} (a book-list model)
    SpecialList,         // {}
    BookListDetail,      // {"specialid": integer, "name": text} (a book-list model)
    BookList,            // {}
    DiscussDetail,       // {"adIdValue": text}: a community post by id (a listed topic opens its page
                         //  with the record itself, through DiscussDetailRouter)
    DiscussCircle,       // {"sectiontitle": text, "communityid": integer, "identifer": integer}
    WallPaperDIYDetail,  // {"idValue": text, "circleWallPaper": boolean}
    WallPaperOrDIYList,  // {"category": integer}
    PostBookComment,     // {"bookItem": {"bookId", "coverurl", "name", "author", "bigbookview"}, "request":
                         //  {"communityId", "communitysectionid", "goToDisscussVC"}}: the review composer
    DetailDownload,      // {"bookPartList": [chapter dictionaries], "bigBookId": integer, "bookId": integer,
                         //  "bookName", "sourceName", "partVersion", "updatePartName"}: the chapter chooser
    Feedback,            // {}: the feedback form
    Login,               // {}: the login screen
    ReaderEndPage,       // {"bigBookId": integer}: the reader's end-of-comic page (reader/state/ReaderEndPageHost.h)
    ComicCircle,         // {"bigBookId": integer}: the community circle of a comic (CircleListJumpHelper)
    PersonHomePage,      // {"item": topic dictionary (CommunityItem::toJson) or null, "replyItem": reply
                         //  dictionary (CircleReplyItem::toDict) or null}: a user's home page, whose user
                         //  is the topic's author, else the reply's (CircleListJumpHelper)
};

class ScreenRegistry {
public:
    using Factory = std::function<std::shared_ptr<platform::ui::ViewController>(const platform::Value& params)>;
    using Action = std::function<void(const platform::Value& params)>;

    // Resets the list state of one wallpaper and DIY category: {"category": integer}.
    static constexpr const char* kResetWallPaperOrDIYCategory = "WallPaperOrDIYManager.resetItemForCategory";

    ScreenRegistry() = delete;

    static void registerScreen(ScreenKind kind, Factory factory);
    static void unregisterScreen(ScreenKind kind);
    static bool hasScreen(ScreenKind kind);
    // The registered factory's screen, or a placeholder screen with the kind and parameters (also
    // when the factory answers none).
    static std::shared_ptr<platform::ui::ViewController> makeScreen(ScreenKind kind, const platform::Value& params);

    static void registerAction(const std::string& name, Action action);
    // Runs the action; false when none is registered (nothing happens then).
    static bool performAction(const std::string& name, const platform::Value& params);

    static const char* kindName(ScreenKind kind);
    // Tests: no screen, no action, and an empty topic page slot (DiscussDetailRouter).
    static void resetForTesting();
};
