/*
 * Reads one line of a touch script or the console into a ScriptCommand, and prints the help from
 * the same table that drives the reading. parse trims the line, splits off its first word, finds
 * the first table row of that name and gives the rest of the line to the row's reader, which
 * checks the arguments and fills the command's kind, text, numbers, tag or count. Nothing is
 * carried out here: a reader reports only through its return value, the command and the error
 * text. A command that failed halfway may be partly filled, so parse drops it.
 */
#include "app/ScriptCommand.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

using Kind = ScriptCommand::Kind;

std::string trimmedLine(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // A blank string has no first character to keep, and substr would throw for npos.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word read as a number (NaN and infinities included, so that they can be refused by
// name); nothing when any of it is not part of the number.
std::optional<double> number(const std::string& word) {
    double value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // from_chars takes no leading space or plus sign and stops at the first character it can't
    // use, so "+5" and "12px" are refused while "-3.5" and "1e3" are read; a value too large for a
    // double comes back as an error too.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// All words as finite numbers; nothing, with `error`, when one is not a number or not finite.
std::optional<std::vector<double>> finiteNumbers(const std::vector<std::string>& ws, const std::string& usage,
                                                 std::string& error) {
    std::vector<double> out;
    for (const auto& w : ws) {
        auto n = number(w);
        // number lets "nan" and "inf" through, so the finite test is what keeps them out of the
        // points.
        if (!n || !std::isfinite(*n)) {
            error = "not a number: " + w + " (" + usage + ")";
            return std::nullopt;
        }
        out.push_back(*n);
    }
    return out;
}

std::string numberText(double value) {
    std::ostringstream text;
    // A stream writes 3600 as "3600", where std::to_string would give "3600.000000".
    text << value;
    return text.str();
}

// The only word as a number of seconds from 0 (above 0 without `zeroAllowed`) to `most`; nothing,
// with `why` saying what is wrong with the words (missing, too many, not a number, out of range),
// when they are not such a number.
std::optional<double> secondsUpTo(const std::vector<std::string>& ws, double most, bool zeroAllowed, std::string& why) {
    if (ws.size() != 1) {
        why = ws.empty() ? "it is missing" : "there are " + std::to_string(ws.size()) + " words";
        return std::nullopt;
    }
    auto seconds = number(ws[0]);
    // The finite test stands first because NaN fails each comparison below it and would be
    // returned as a good value. With a limit of 60, "61" gives "61 is more than 60" and "-1" gives
    // "-1 is less than 0"; 0 gets through only with `zeroAllowed`.
    if (!seconds || !std::isfinite(*seconds)) why = "\"" + ws[0] + "\" is not a number";
    else if (*seconds > most) why = ws[0] + " is more than " + numberText(most);
    else if (*seconds < 0) why = ws[0] + " is less than 0";
    else if (*seconds == 0 && !zeroAllowed) why = ws[0] + " is not above 0";
    else return seconds;
    return std::nullopt;
}

// The orientations `orientation N` takes, as the help and its error name them.
constexpr const char* kOrientations = "(1 portrait, 2 upside down, 3 and 4 landscape, 5 face up, 6 face down)";

// A plain name of a file in the screenshot folder: one word, no path, not hidden.
bool isPlainName(const std::string& name) {
    // The word count comes first: it is 0 for an empty name, so name[0] is read only when there is
    // a character. "home.1" passes; "a b", "../a" and ".a" don't.
    return words(name).size() == 1 && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name[0] != '.';
}

// One row of the command table, serving both parse, which uses `name` and `read`, and helpText,
// which prints `syntax` and `description`. Several rows may share a name to list several forms,
// but parse stops at the first of them, so they all need a reader that understands each form.
struct Entry {
    const char* name;
    const char* syntax;
    std::string description;
    // Reads the arguments (the rest of the line, trimmed) into the command; false with `error`.
    std::function<bool(const std::string& rest, ScriptCommand& command, std::string& error)> read;
};

// A command without arguments.
Entry plain(const char* name, const char* description, Kind kind) {
    // The lambda keeps the `name` pointer, not the characters, so the text has to live as long as
    // the table; the string literals passed below do.
    return Entry{name, name, description, [name, kind](const std::string& rest, ScriptCommand& c, std::string& error) {
                     if (!rest.empty()) {
                         error = std::string(name) + " takes no arguments";
                         return false;
                     }
                     c.kind = kind;
                     return true;
                 }};
}

// `#TAG` as a tag: false, with `error`, when what follows # is no whole number.
bool readTag(const std::string& command, const std::string& rest, long& tag, std::string& error) {
    const char* begin = rest.data() + 1;
    const char* end = rest.data() + rest.size();
    auto [ptr, ec] = std::from_chars(begin, end, tag);
    // A lone # gives an empty range, "#12a" stops before the end, and a number too big for a long
    // sets `ec`; "#-5" is read as -5.
    if (begin == end || ec != std::errc() || ptr != end) {
        error = command + " #TAG needs a whole number after #: " + rest;
        return false;
    }
    return true;
}

// `@NAME` as a class or picture name: one word after @.
bool readName(const std::string& command, const std::string& rest, std::string& name, std::string& error) {
    name = rest.substr(1);
    // The word count refuses "@" and "@A B"; the comparison refuses "@ A", which has one word but
    // a space after the @.
    if (words(name).size() != 1 || name != trimmedLine(name)) {
        error = command + " @NAME needs one class or picture name after @: " + rest;
        return false;
    }
    return true;
}

bool readTap(const std::string& rest, ScriptCommand& c, std::string& error) {
    const char* usage = "tap TEXT, tap #TAG, tap @NAME or tap X Y";
    if (rest.empty()) {
        error = std::string("tap needs what to tap: ") + usage;
        return false;
    }
    // The first character picks the form, so a text starting with # or @ is never looked up as
    // text; ~ has no special meaning here, unlike in readAwait.
    if (rest[0] == '#') {
        if (!readTag("tap", rest, c.tag, error)) return false;
        c.kind = Kind::TapTag;
        return true;
    }
    if (rest[0] == '@') {
        if (!readName("tap", rest, c.text, error)) return false;
        c.kind = Kind::TapNamed;
        return true;
    }
    const auto ws = words(rest);
    bool allNumbers = true;
    // One word that is no number makes the whole line a text: "10 20" is a point, "10 px" a text.
    for (const auto& w : ws) allNumbers = allNumbers && number(w).has_value();
    // One number is a text (a label may show "1"); two or more are meant as a point.
    if (allNumbers && ws.size() >= 2) {
        if (ws.size() != 2) {
            error = "tap X Y takes two numbers, not " + std::to_string(ws.size());
            return false;
        }
        // "tap nan 5" gets this far because number accepts nan, and is refused here instead of
        // being looked up as a text.
        auto point = finiteNumbers(ws, "tap X Y", error);
        if (!point) return false;
        c.kind = Kind::TapPoint;
        c.numbers = *point;
        return true;
    }
    c.kind = Kind::TapText;
    // The text is taken from `rest`, not from the words, so spaces inside it stay as written.
    c.text = rest;
    return true;
}

bool readItem(const std::string& rest, ScriptCommand& c, std::string& error) {
    if (rest != "left" && rest != "right") {
        error = "item needs left or right";
        return false;
    }
    c.kind = Kind::Item;
    c.text = rest;
    return true;
}

using Reader = std::function<bool(const std::string&, ScriptCommand&, std::string&)>;

// swipe and drag both take two points: a swipe lifts the finger moving, a drag rests before lifting.
Reader readStroke(const char* name, Kind kind) {
    return [name, kind](const std::string& rest, ScriptCommand& c, std::string& error) {
        const std::string form = std::string(name) + " X1 Y1 X2 Y2";
        const auto ws = words(rest);
        if (ws.size() != 4) {
            error = std::string(name) + " needs four numbers: " + form;
            return false;
        }
        auto points = finiteNumbers(ws, form, error);
        if (!points) return false;
        c.kind = kind;
        c.numbers = *points;
        return true;
    };
}

bool readType(const std::string& rest, ScriptCommand& c, std::string& error) {
    if (rest.empty()) {
        error = "type needs the text to type: type TEXT";
        return false;
    }
    c.kind = Kind::Type;
    c.text = rest;
    return true;
}

bool readKey(const std::string& rest, ScriptCommand& c, std::string& error) {
    if (rest != "return") {
        error = "key needs the key to press: key return";
        return false;
    }
    c.kind = Kind::Key;
    c.text = rest;
    return true;
}

// A command of one number of seconds up to an hour: `wait` from 0, `timeout` above 0.
Reader readSeconds(Kind kind, const char* usage, bool zeroAllowed) {
    return [kind, usage, zeroAllowed](const std::string& rest, ScriptCommand& c, std::string& error) {
        std::string why;
        // The limit is also written out in the usage texts and the table below, so a change of
        // kLongestWait has to be made there too.
        auto seconds = secondsUpTo(words(rest), ScriptCommand::kLongestWait, zeroAllowed, why);
        if (!seconds) {
            // `usage` is the first half of the message: "wait ten" ends in `: "ten" is not a
            // number`.
            error = std::string(usage) + ": " + why;
            return false;
        }
        c.kind = kind;
        c.numbers = {*seconds};
        return true;
    };
}

bool readLink(const std::string& rest, ScriptCommand& c, std::string& error) {
    if (words(rest).size() != 1) {
        error = "link needs one address (without spaces)";
        return false;
    }
    c.kind = Kind::Link;
    c.text = rest;
    return true;
}

bool readOrientation(const std::string& rest, ScriptCommand& c, std::string& error) {
    const auto ws = words(rest);
    // -1 stands for "no number read" and falls outside 1 to 6, so a missing word, a second word
    // and a bad number share the one error below.
    int value = -1;
    if (ws.size() == 1) {
        const char* begin = ws[0].data();
        const char* end = begin + ws[0].size();
        auto [ptr, ec] = std::from_chars(begin, end, value);
        // "2.5" leaves 2 in `value` with the rest unread, so it has to be put back to -1 or it
        // would pass as 2.
        if (ec != std::errc() || ptr != end) value = -1;
    }
    if (value < 1 || value > 6) {
        error = std::string("orientation needs one whole number from 1 to 6 ") + kOrientations;
        return false;
    }
    c.kind = Kind::Orientation;
    c.numbers = {static_cast<double>(value)};
    return true;
}

bool readNetwork(const std::string& rest, ScriptCommand& c, std::string& error) {
    if (rest != "none" && rest != "wifi" && rest != "mobile") {
        // The parentheses keep the choice to the ending alone: a bare "network" gets no ", not"
        // part.
        error = "network needs none, wifi or mobile" + (rest.empty() ? std::string() : ", not \"" + rest + "\"");
        return false;
    }
    c.kind = Kind::Network;
    c.text = rest;
    return true;
}

bool readServer(const std::string& rest, ScriptCommand& c, std::string& error) {
    const auto ws = words(rest);
    if (!ws.empty() && ws[0] == "refuse") {
        // An action's name is letters, digits and underscores; a path starts with "/" and holds no spaces.
        const bool name = ws.size() == 2 && std::all_of(ws[1].begin(), ws[1].end(), [](unsigned char ch) {
            // isalnum is defined only for unsigned char values and EOF, so the parameter is
            // unsigned for bytes above 127, as in UTF-8 text.
            return std::isalnum(ch) || ch == '_';
        });
        // A lone "/" is refused: as a beginning it would fit every path.
        const bool path = ws.size() == 2 && ws[1].size() > 1 && ws[1].front() == '/';
        if (!name && !path) {
            error = "server refuse needs one API action's name, one path starting with / or off";
            return false;
        }
        c.kind = Kind::ServerRefuse;
        // "off" passes the name test and is stored like an action's name, so whoever carries the
        // command out has to tell it apart.
        c.text = ws[1];
        return true;
    }
    if (ws.empty() || (ws[0] != "page-delay" && ws[0] != "list-delay")) {
        error = "server needs what to set: server page-delay SECONDS, server list-delay SECONDS or server refuse "
                "NAME|/PATH|off";
        if (!ws.empty()) error += ", not \"" + rest + "\"";
        return false;
    }
    std::string why;
    // The setting's own name is left out, so "server page-delay" alone gives "it is missing" and
    // "server page-delay 1 2" gives "there are 2 words".
    auto seconds = secondsUpTo({ws.begin() + 1, ws.end()}, ScriptCommand::kLongestPageDelay, true, why);
    if (!seconds) {
        error = "server " + ws[0] + " needs one number of seconds from 0 to 60 (0 for at once): " + why;
        return false;
    }
    c.kind = ws[0] == "page-delay" ? Kind::ServerPageDelay : Kind::ServerListDelay;
    c.numbers = {*seconds};
    return true;
}

bool readShot(const std::string& rest, ScriptCommand& c, std::string& error) {
    // A plain name, so that the picture lands in the screenshot folder and nowhere else.
    if (!isPlainName(rest)) {
        error = "shot needs one plain name (no spaces, no /, not starting with .)";
        return false;
    }
    c.kind = Kind::Shot;
    c.text = rest;
    return true;
}

bool readShotChecks(const std::string& rest, ScriptCommand& c, std::string& error) {
    if (rest != "on" && rest != "off") {
        error = "shot-checks needs on or off" + (rest.empty() ? std::string() : ", not \"" + rest + "\"");
        return false;
    }
    c.kind = Kind::ShotChecks;
    c.text = rest;
    return true;
}

bool readTree(const std::string& rest, ScriptCommand& c, std::string& error) {
    // Empty is tested first since isPlainName refuses it; an empty text then means that no name
    // was given.
    if (!rest.empty() && !isPlainName(rest)) {
        error = "tree takes nothing or one plain name (no spaces, no /, not starting with .)";
        return false;
    }
    c.kind = Kind::Tree;
    c.text = rest;
    return true;
}

// The `xN` after `await @NAME`: how many views on the screen show the name, a whole number from 0.
bool readCount(const std::string& word, ScriptCommand& c, std::string& error) {
    int count = -1;
    const char* begin = word.data() + 1;
    const char* end = word.data() + word.size();
    // Without an x in front or a digit after it `count` stays -1 and fails the range test; "x0" is
    // allowed and "x-2" falls below 0.
    if (word.size() >= 2 && word[0] == 'x') {
        auto [ptr, ec] = std::from_chars(begin, end, count);
        if (ec != std::errc() || ptr != end) count = -1;
    }
    if (count < 0 || count > ScriptCommand::kMostViewsCounted) {
        error = "await @NAME xN needs after the name x and a whole number of views from 0 to " +
                std::to_string(ScriptCommand::kMostViewsCounted) + ": " + word;
        return false;
    }
    c.count = count;
    return true;
}

// `await TEXT` and `await-gone TEXT`, or a #TAG or @NAME instead of the text; `await @NAME xN`.
Reader readAwait(const char* name, Kind kind) {
    return [name, kind](const std::string& rest, ScriptCommand& c, std::string& error) {
        if (rest.empty()) {
            error = std::string(name) + " needs the text to wait for: " + name + " TEXT, " + name + " #TAG or " +
                    name + " @NAME";
            return false;
        }
        c.kind = kind;
        if (rest[0] == '#') {
            c.target = ScriptCommand::Target::Tag;
            return readTag(name, rest, c.tag, error);
        }
        if (rest[0] == '@') {
            c.target = ScriptCommand::Target::Name;
            const auto ws = words(rest);
            // Only plain await counts views: for await-gone and await-selected, "@A x2" falls to
            // the next line, where readName refuses it for its two words. The && leaves the count
            // unread when the name is wrong.
            if (ws.size() == 2 && kind == Kind::Await) return readName(name, ws[0], c.text, error) && readCount(ws[1], c, error);
            return readName(name, rest, c.text, error);
        }
        if (rest[0] == '~') {
            c.target = ScriptCommand::Target::PartOfText;
            // Spaces after the ~ are dropped, and "~" alone is refused, since an empty part is
            // held by every text.
            c.text = trimmedLine(rest.substr(1));
            if (c.text.empty()) error = std::string(name) + " ~ needs the part of the text to wait for";
            return !c.text.empty();
        }
        c.text = rest;
        return true;
    };
}

const std::vector<Entry>& entries() {
    // Built on the first call and kept for the rest of the run. The order is the order of the
    // help, and rows of one name carry the same reader, which parse relies on when it takes the
    // first.
    static const std::vector<Entry> table = {
        {"tap", "tap TEXT", "tap the front-most visible view showing TEXT (a button's title, a label), or the front alert's or action sheet's button of that title", readTap},
        {"tap", "tap #TAG", "tap the front-most visible view with the tag", readTap},
        {"tap", "tap @NAME", "tap the front-most visible view of the class NAME or showing the picture NAME", readTap},
        {"tap", "tap X Y",
         "tap the point X, Y in points of the 375 x 667 screen (a screenshot has two pixels a point: halve what a "
         "PNG shows)",
         readTap},
        {"item", "item left|right", "tap the top screen's left or right navigation-bar item", readItem},
        {"swipe", "swipe X1 Y1 X2 Y2", "drag a finger from one point to the other and lift it moving (a list flung goes on)",
         readStroke("swipe", Kind::Swipe)},
        {"drag", "drag X1 Y1 X2 Y2",
         "drag a finger from one point to the other and rest before lifting (a list moves exactly that far)",
         readStroke("drag", Kind::Drag)},
        {"type", "type TEXT", "type the text into the input that has the keyboard, one character at a time", readType},
        {"key", "key return", "press the keyboard's return key", readKey},
        {"wait", "wait SECONDS", "run the application for that long (0 to 3600)",
         readSeconds(Kind::Wait, "wait needs one number of seconds from 0 to 3600", true)},
        {"await", "await TEXT",
         "run the application until a view showing TEXT is seen (as tap TEXT finds it; also await #TAG, await "
         "@NAME, and await ~TEXT for a text that holds TEXT); fails after the time-out",
         readAwait("await", Kind::Await)},
        {"await", "await @NAME xN",
         "run the application until exactly N views of the class NAME or showing the picture NAME are seen (a "
         "view inside one that shows the same is part of it, as a button's picture is); fails after the time-out",
         readAwait("await", Kind::Await)},
        {"await-selected", "await-selected TEXT",
         "run the application until a view showing TEXT is seen in its selected state (a selected button, "
         "control or cell, or one inside it; a tab strip's label over its mark; also #TAG and @NAME); fails "
         "after the time-out",
         readAwait("await-selected", Kind::AwaitSelected)},
        {"await-gone", "await-gone TEXT",
         "run the application until no visible view shows TEXT (or #TAG, @NAME); fails after the time-out",
         readAwait("await-gone", Kind::AwaitGone)},
        plain("settle",
              "run the application until it is quiet: no API call or picture load waiting for its answer, no view "
              "on the screen waiting for a picture it asked for, no animation, scrolling, tap gesture waiting for a "
              "further tap or screen coming or going, no message shown for a while; fails after the time-out naming "
              "what still runs",
              Kind::Settle),
        {"timeout", "timeout SECONDS", "how long await, await-gone and settle wait at most from now on (10 at start)",
         readSeconds(Kind::Timeout, "timeout needs one number of seconds above 0, up to 3600", false)},
        plain("back", "pop the top screen of the navigation stack", Kind::Back),
        plain("background", "send the application to the background", Kind::Background),
        plain("foreground", "bring it back and make it active", Kind::Foreground),
        {"link", "link URL", "open a link as another application would", readLink},
        {"orientation", "orientation N", std::string("turn the device ") + kOrientations, readOrientation},
        {"network", "network none|wifi|mobile",
         "the device's network: none cuts it (every request fails at once), wifi or mobile brings it back",
         readNetwork},
        {"server", "server page-delay SECONDS",
         "every page picture the embedded API server sends comes that much later (0 to 60; 0 for at once)",
         readServer},
        {"server", "server list-delay SECONDS",
         "every chapter's page list the embedded API server sends comes that much later (0 to 60; 0 for at once)",
         readServer},
        {"server", "server refuse NAME|/PATH|off",
         "the embedded API server refuses every request of the API action NAME, or whose path starts with /PATH, "
         "without acting on it; off ends every refusal",
         readServer},
        {"shot", "shot NAME",
         "write the screen to NAME.png in the screenshot folder once no view on the screen waits for a picture it "
         "asked for (fails after the time-out naming one, and writes the screen all the same)",
         readShot},
        {"shot-checks", "shot-checks on|off",
         "from now on, check each shot against what comes before it: it comes right after an await, one of the "
         "awaits since the last touch names what did not show yet right after the shot before (in a script; the "
         "console reads no line ahead), and those awaits name each message (toast, head-up display) on the screen",
         readShotChecks},
        {"tree", "tree [NAME]",
         "print the key window's view tree and what is in front of its screens, or write them to NAME.txt in the "
         "screenshot folder",
         readTree},
        plain("relaunch", "start the application again (a second launch)", Kind::Relaunch),
        plain("help", "list the commands", Kind::Help),
        plain("quit", "stop", Kind::Quit),
        plain("exit", "stop", Kind::Quit),
    };
    return table;
}

}  // namespace

std::optional<ScriptCommand> ScriptCommand::parse(const std::string& rawLine, std::string& error) {
    ScriptCommand command;
    const std::string line = trimmedLine(rawLine);
    // A blank line or a comment is no error: the command comes back as it was built, with no
    // reader having touched it. A # counts here only at the start of a line; in "tap #5" it
    // belongs to the argument.
    if (line.empty() || line[0] == '#') return command;
    const auto space = line.find_first_of(" \t");
    // With no space in the line `space` is npos and substr takes the whole line: "back" gives the
    // name "back" and an empty rest, "tap  Sign in" gives "tap" and "Sign in".
    const std::string name = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : trimmedLine(line.substr(space));
    for (const auto& entry : entries()) {
        if (name != entry.name) continue;
        // A refused argument ends the search, so the reader's own message stays instead of
        // "unknown command".
        if (!entry.read(rest, command, error)) return std::nullopt;
        return command;
    }
    error = "unknown command: " + name + " (help lists the commands)";
    return std::nullopt;
}

// Tells the commands that change the network or the embedded server's behaviour from those that
// drive or watch the application. The kinds are listed by hand, so a new command of this sort is
// left out until it is added here.
bool ScriptCommand::setsUpSurroundings() const {
    return kind == Kind::Network || kind == Kind::ServerPageDelay || kind == Kind::ServerListDelay ||
           kind == Kind::ServerRefuse;
}

std::string ScriptCommand::helpText() {
    // The descriptions start in one column, wrapped at the line's width; a syntax too long for the
    // first column puts its description on the lines below.
    constexpr std::size_t kColumn = 22;
    constexpr std::size_t kWidth = 100;
    std::string out = "commands (one a line; lines starting with # are skipped):\n";
    for (const auto& entry : entries()) {
        std::string line = "  " + std::string(entry.syntax);
        // The 1 keeps a space before the description: "await-selected TEXT" with its two-space
        // indent is 21 wide and just fits, while "server page-delay SECONDS" is 27 and takes a
        // line of its own.
        if (line.size() + 1 > kColumn) {
            out += line + "\n";
            line.clear();
        }
        line.resize(kColumn, ' ');
        std::istringstream words(entry.description);
        bool first = true;
        for (std::string word; words >> word; first = false) {
            // The 1 is the space that would go before the word. The first word of a line is put
            // down whatever its length, so an overlong word can't bring out empty lines.
            if (!first && line.size() + 1 + word.size() > kWidth) {
                out += line + "\n";
                line.assign(kColumn, ' ');
                // Set so that no space goes before this word at the column; the loop's step clears
                // it again afterwards.
                first = true;
            }
            if (!first) line += ' ';
            line += word;
        }
        out += line + "\n";
    }
    return out;
}
