#pragma once
// How the reading screen and its end-of-comic page meet without knowing each other's classes. The
// reading screen makes the page through the screen registry (ScreenKind::ReaderEndPage, from
// {"bigBookId": integer}), hands it itself as the host when the page answers ReaderEndPage, and
// pushes it. The page ends the reading through its host before it leaves the reader for good (to
// the book city or to another comic). Main thread only.
#include <memory>

// Implemented by the reading screen.
class ReaderEndPageHost {
public:
    virtual ~ReaderEndPageHost() = default;

    // Ends the reading: history written, timers stopped, downloads resumed.
    virtual void quitReader() = 0;
};

// Implemented by the end-of-comic page.
class ReaderEndPage {
public:
    virtual ~ReaderEndPage() = default;

    // The reading screen that pushed the page; held weakly, a host that is gone is not called.
    virtual void setHomeVC(std::weak_ptr<ReaderEndPageHost> homeVC) = 0;
};
