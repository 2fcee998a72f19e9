#pragma once
// One line of a touch script or the console, read into a command with checked arguments. Reading
// does not touch the application, so a wrong line is caught before anything happens.
//
//   tap TEXT            tap the front-most visible view showing TEXT (a button's title, a label),
//                       or the front alert's or action sheet's button of that title
//   tap #TAG            tap the front-most visible view with the tag
//   tap @NAME           tap the front-most visible view of the class NAME or showing the picture NAME
//   tap X Y             tap the point X, Y in points of the 375 × 667 screen (screenshots have
//                       two pixels a point)
//   item left|right     tap the top screen's left or right navigation-bar item
//   swipe X1 Y1 X2 Y2   drag a finger from one point to the other
//   type TEXT           type the text into the input that has the keyboard, one character at a time
//   key return          press the keyboard's return key
//   wait SECONDS        run the application for that long (0 to 3600)
//   await TEXT          run the application until a visible view shows TEXT (matched as tap TEXT
//                       matches); fails after the time-out. `await #TAG` and `await @NAME` wait
//                       for a visible view found as `tap #TAG` and `tap @NAME` find it, and
//                       `await ~TEXT` for a view whose text holds TEXT
//   await @NAME xN      run it until exactly N views of the class NAME or showing the picture NAME
//                       are seen (a view inside one that shows the same is part of it: a button's
//                       picture in its image view); a state shown only by a picture, such as a
//                       rating's filled stars, is awaited so
//   await-selected TEXT run it until a view showing TEXT is seen in its selected state: a selected
//                       button, control or cell, or a view inside one, or a highlighted label (a tab
//                       strip marks its tab so); also #TAG and @NAME. A tab, a filter or a segment
//                       chosen shows itself so, where its text alone shows whichever is chosen
//   await-gone TEXT     run it until no visible view shows TEXT (or #TAG, @NAME); fails after the
//                       time-out
//   settle              run it until it is quiet (no API call or picture load waiting for its
//                       answer, no view on the screen waiting for a picture it asked for, no
//                       animation, scrolling, tap gesture waiting for a further tap or screen
//                       coming or going, no message shown for a while); fails after the time-out
//   timeout SECONDS     how long await, await-gone and settle wait at most from now on (10 at start)
//   back                pop the top screen of the navigation stack
//   background          send the application to the background
//   foreground          bring it back and make it active
//   link URL            open a link as another application would
//   network none|wifi|mobile  the device's network: none cuts it (every request fails at once),
//                       wifi and mobile bring it back (the status bar shows which)
//   server page-delay SECONDS  every page picture the embedded API server sends comes that much
//                       later (0 to 60; 0 for at once), so that a download shows part-way; a
//                       picture held when the delay changes goes out once held the new delay
//   server list-delay SECONDS  every chapter's page list the embedded API server sends comes that
//                       much later (0 to 60; 0 for at once), as over a slow network; a list
//                       held when the delay changes goes out once held the new delay
//   server refuse NAME|/PATH|off  the embedded API server refuses every request of the API action
//                       NAME, or every request whose path starts with /PATH, without acting on it;
//                       off ends every refusal
//   orientation N       turn the device: 1 portrait, 2 upside down, 3 and 4 landscape, 5 face up,
//                       6 face down
//   shot NAME           write the screen to NAME.png in the screenshot folder, once no view on the
//                       screen waits for a picture it asked for (fails after the time-out)
//   shot-checks on|off  from now on, check each shot against what comes before it: it comes right
//                       after an await, one of the awaits since the last touch names what did not
//                       show yet right after the shot before, and those awaits name each message
//                       on the screen
//   tree [NAME]         print the key window's view tree, or write it to NAME.txt beside the
//                       screenshots
//   relaunch            start the application again in this process (a second launch)
//   help                list the commands
//   quit                stop (also: exit)
// Blank lines and lines starting with '#' are skipped. A script's leading `network` and `server`
// lines run before the application starts (see ScriptRunner::setStart).
#include <optional>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind {
        None,  // a blank line or a comment
        TapText,
        TapTag,
        TapNamed,
        TapPoint,
        Item,
        Swipe,
        Drag,
        Type,
        Key,
        Wait,
        Await,
        AwaitGone,
        AwaitSelected,
        Settle,
        Timeout,
        Back,
        Background,
        Foreground,
        Link,
        Orientation,
        Network,
        ServerPageDelay,
        ServerListDelay,
        ServerRefuse,
        Shot,
        ShotChecks,
        Tree,
        Relaunch,
        Help,
        Quit,
    };

    // What `await` and `await-gone` look for: a text, a part of a text (`~TEXT`: a clock or a count
    // beside it), a tag or a class or picture name.
    enum class Target { Text, PartOfText, Tag, Name };

    Kind kind = Kind::None;
    std::string text;             // TapText's and Await's text, TapNamed's and Await's name, Item's
                                  // side, Link's address, Shot's and Tree's name, Type's text, Key's
                                  // key, Network's name, ShotChecks' on or off, ServerRefuse's
                                  // action, path or off
    long tag = 0;                 // TapTag's and Await's tag
    Target target = Target::Text;  // Await's and AwaitGone's
    int count = -1;               // Await's number of views seen with the name (`@NAME xN`); -1: at least one
    std::vector<double> numbers;  // TapPoint (x, y), Swipe and Drag (x1, y1, x2, y2), Wait and Timeout (seconds),
                                  // Orientation (the device's orientation value),
                                  // ServerPageDelay and ServerListDelay (seconds)

    static constexpr double kLongestWait = 3600;
    static constexpr double kLongestPageDelay = 60;
    static constexpr int kMostViewsCounted = 1000;

    // The command of one line; nothing, with `error` saying what is wrong and how the command is
    // written, when the line names no command or its arguments don't fit.
    static std::optional<ScriptCommand> parse(const std::string& line, std::string& error);
    // Whether the command sets up what is around the application rather than acting on it: the
    // device's network and the embedded server (`network`, `server ...`). A script's leading ones
    // are in place before the application starts.
    bool setsUpSurroundings() const;
    // Every command with its arguments and what it does, one a line.
    static std::string helpText();
};
