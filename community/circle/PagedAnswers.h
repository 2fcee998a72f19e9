#pragma once
// Which answer of a paged community list reaches the list. An answer is applied only to the request
// it answers: page 1 replaces the list; page n is appended only while the list ends at page n − 1;
// anything else (a page that arrives after a later one, a page answered twice, a page whose
// predecessor was dropped, an answer asked before the list started again from page 1) is dropped.
// An empty page counts as applied: the list then ends there. When the latest request failed or was
// dropped, the owner's page counter goes back to `settledPage()`, and a pull-up asks for
// `nextPage()`, so the page is asked again and a list that holds nothing from the server (a cache,
// an emptied list) starts from page 1. Main thread only.

class PagedAnswers {
public:
    enum class Use { Replace, Append, Drop };
    // What a request carries to its answer: its page and the list's start it was asked in.
    struct Ticket {
        long long page = 1;
        unsigned long long start = 0;
    };

    Ticket ticketFor(long long page) const { return {page, start_}; }
    // Whether the request was asked since the list last started again from page 1.
    bool current(const Ticket& ticket) const { return ticket.start == start_; }
    // The list starts again from page 1 (a pull-down, a refresh after a reply): answers to earlier
    // requests are dropped. The list keeps its pages until page 1 comes, so after a failed restart
    // the next pull-up still appends; an owner that empties its list says so with `setEndPage(0)`.
    void restart() { ++start_; }

    // What an answer for `page` does, without taking it.
    Use useFor(long long page) const {
        if (page == 1) return Use::Replace;
        return page > 1 && page == endPage_ + 1 ? Use::Append : Use::Drop;
    }
    // Takes an answer: unless it is dropped, the list ends at its page from now on.
    Use take(const Ticket& ticket) { return current(ticket) ? take(ticket.page) : Use::Drop; }
    Use take(long long page) {
        const Use use = useFor(page);
        if (use != Use::Drop) endPage_ = page;
        return use;
    }
    // The list holds pages 1 to `page` (0: nothing from the server, an emptied list or one shown
    // from a cache that page 1 replaces).
    void setEndPage(long long page) { endPage_ = page; }
    long long endPage() const { return endPage_; }
    // The page a pull-up asks for, after `counter`, the last page asked: page 1 while the list
    // holds nothing from the server, else the page after both.
    long long nextPage(long long counter) const { return endPage_ == 0 ? 1 : (counter > endPage_ ? counter : endPage_) + 1; }
    // The page counter after an answer for `page` was taken: 1 after a replacing page 1, else the
    // later of the two (a pull-up asked after this page keeps its place).
    static long long counterAfter(Use use, long long counter, long long page) {
        if (use == Use::Replace) return 1;
        return counter > page ? counter : page;
    }
    // The page counter after the latest request failed or was dropped: the last page the list
    // holds, never below 1.
    long long settledPage() const { return endPage_ > 1 ? endPage_ : 1; }

private:
    long long endPage_ = 0;
    unsigned long long start_ = 0;
};
