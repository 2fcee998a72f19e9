#pragma once
// The entry's command interpreter: touch input and inspection of the running application, one
// command a line, from a script file, embedded text or the console.
//
//   tap TEXT            tap the front-most visible view showing TEXT (a button's title, a label)
//   tap #TAG            tap the front-most visible view with the tag
//   tap X Y             tap the point
//   swipe X1 Y1 X2 Y2   drag a finger from one point to the other
//   wait SECONDS        run the application for that long
//   back                pop the top screen of the navigation stack
//   background          send the application to the background
//   foreground          bring it back and make it active
//   link URL            open a link as another application would
//   shot NAME           write the screen to NAME.png in the screenshot folder
//   tree                print the key window's view tree
//   relaunch            start the application again in this process (a second launch)
//   quit                stop
// Blank lines and lines starting with '#' are skipped.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

class ScriptRunner {
public:
    // `relaunch` runs the application's launch again; `screenshots` is where `shot` writes.
    ScriptRunner(std::filesystem::path screenshots, std::function<void()> relaunch);

    // Runs one command; false on `quit`. Problems are printed and the script goes on.
    bool runCommand(const std::string& line);
    // Runs every line; false when a command failed.
    bool runScript(std::istream& in, bool echo);
    bool hadFailure() const { return failed_; }
    const std::filesystem::path& screenshotFolder() const { return screenshots_; }

    // The walk of every screen built so far.
    static const char* defaultScript();

private:
    void fail(const std::string& text);
    std::filesystem::path screenshots_;
    std::function<void()> relaunch_;
    bool failed_ = false;
};
