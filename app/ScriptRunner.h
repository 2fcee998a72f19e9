#pragma once
// The entry's command interpreter: touch input and inspection of the running application, one
// command a line (see ScriptCommand for the commands), from a script file, embedded text or the
// console.
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptCommand.h"

namespace platform::ui {
class View;
}

class ScriptRunner {
public:
    // `relaunch` runs the application's launch again; `screenshots` is where `shot` writes; what the
    // commands print goes to `out`.
    ScriptRunner(std::filesystem::path screenshots, std::function<void()> relaunch, std::ostream& out);

    // Runs one line; false on `quit`. A wrong line or a command that can't be carried out is
    // reported (and remembered as a failure); the script goes on.
    bool runCommand(const std::string& line);
    // Runs every line until the end or `quit`; with `echo`, each command is printed ("> LINE")
    // before it runs. False when a line failed. Without `readAhead` (the console, where a person
    // types the next line only after seeing what the last one did) each line runs as soon as it has
    // come: no line is read before the one before it has run, so the shot checks judge only that
    // a shot follows its await.
    bool runScript(std::istream& in, bool echo, bool readAhead = true);
    // The same with the lines given one at a time by `read` (false once there are none left).
    using LineReader = std::function<bool(std::string& line)>;
    bool runLines(LineReader read, bool echo, bool readAhead = true);
    // Whether a line said `quit`.
    bool quitAsked() const { return quitAsked_; }
    bool hadFailure() const { return !failures_.empty(); }

    // A command that failed: its line (counted over every line run, blank lines and comments
    // included), the line as written and what went wrong.
    struct Failure {
        int line = 0;
        std::string command;
        std::string message;
    };
    const std::vector<Failure>& failures() const { return failures_; }
    // The failed commands, one a line under a heading; empty when none failed.
    std::string failureReport() const;
    // Screenshots written so far.
    int screenshotsWritten() const { return screenshotsWritten_; }
    // The longest an await, await-gone or settle waits, in seconds (changed by `timeout`).
    static constexpr double kDefaultTimeout = 10;

    // Sets the embedded API server's page delay in seconds; false, with `error` saying why, when it
    // can't (the server is an outside one). Without it, `server page-delay` is refused.
    using PageDelaySetter = std::function<bool(double seconds, std::string& error)>;
    void setPageDelaySetter(PageDelaySetter setter) { pageDelay_ = std::move(setter); }
    // The same for the chapters' page lists; without it, `server list-delay` is refused.
    void setListDelaySetter(PageDelaySetter setter) { listDelay_ = std::move(setter); }
    // Makes the embedded API server refuse an action or a path ("off": refuse nothing again); false,
    // with `error`, when it can't (the server is an outside one). Without it, `server refuse` is refused.
    using RefusalSetter = std::function<bool(const std::string& what, std::string& error)>;
    void setRefusalSetter(RefusalSetter setter) { refusal_ = std::move(setter); }
    const std::filesystem::path& screenshotFolder() const { return screenshots_; }

    // What starts the application (the key exchange, the launch). When set, the next run calls it
    // once: before its first line that is neither blank, a comment nor a set-up line (`network`,
    // `server ...`), or at its end. So the leading set-up lines are in place before the
    // application's first transfer: a download the launch takes up again meets the server slowed or
    // refusing, or no network, from its first request. A start that fails (false) ends the run,
    // which returns false.
    using Start = std::function<bool()>;
    void setStart(Start start) { start_ = std::move(start); }

    // The walk of every screen built so far.
    static const char* defaultScript();

private:
    void fail(const std::string& text);
    void run(const ScriptCommand& command);
    void tapAt(double x, double y);
    // Taps the view where a finger would; false (reported) when it can't be touched.
    bool tapView(const std::shared_ptr<platform::ui::View>& view);
    // `tap TEXT`, `tap #TAG` and `tap @NAME`.
    void tapFound(const ScriptCommand& command);
    void tapItem(const std::string& side);
    // The text input of the key window that has the keyboard, or none (reported).
    std::shared_ptr<platform::ui::View> keyboardInput();
    void typeText(const std::string& text);
    void pressReturn();
    bool onScreen(double x, double y);
    // `await` (`gone` false) and `await-gone`, for a text, a tag or a name.
    void await(const ScriptCommand& command, bool gone);
    void settle();
    // With shot checks on: the shot comes right after an await.
    void checkShotFollowsAwait(const ScriptCommand& shot);
    // With shot checks on, right after a shot: reads ahead to the next shot, and fails when every
    // await since the last touch before it already passes now.
    void checkNextShotsAwaits(const ScriptCommand& shot);
    // Before a shot: runs the application until no view on the screen waits for a picture it asked
    // for; fails, naming one, after the time-out.
    void awaitPictures(const ScriptCommand& shot);
    // Keeps the awaits since the last command that acts on the application.
    void noteAwait(const ScriptCommand& command);
    // With shot checks on: every message (toast, head-up display) on the screen at a shot is named
    // by one of the awaits since the last touch.
    void checkMessagesAwaited(const ScriptCommand& shot);
    // The next line of the script being run (one read ahead first); false at its end.
    bool nextLine(std::string& line);
    void writeTree(const std::string& name);
    std::filesystem::path screenshots_;
    std::function<void()> relaunch_;
    PageDelaySetter pageDelay_;
    PageDelaySetter listDelay_;
    RefusalSetter refusal_;
    Start start_;
    std::ostream& out_;
    std::vector<Failure> failures_;
    bool quitAsked_ = false;
    int line_ = 0;
    std::string command_;
    double timeout_ = kDefaultTimeout;
    int screenshotsWritten_ = 0;
    bool shotChecks_ = false;
    bool readAhead_ = true;
    int lastKind_ = 0;  // the kind of the last command run that is not a blank line, comment or tree
    LineReader read_;                 // the lines being run
    std::deque<std::string> ahead_;  // its lines read ahead
    std::vector<ScriptCommand> awaitsSinceTouch_;  // the awaits and await-selecteds since the last touch
};
