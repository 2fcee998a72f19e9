#pragma once
// Which answer of a paged community list reaches the list. An answer is applied only to the request
// it answers: page 1 replaces the list; page n is appended only while the list ends at page n − 1;
// anything else (a page that arrives after a later one, a page answered twice, a page whose
// predecessor was dropped, an answer asked before the list started again from page 1) is dropped.
// An empty page counts as applied: the list then ends there. When a dropped answer was its latest
// request, the owner asks next for the page after `endPage()`. Main thread only.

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
    // requests are dropped.
    void restart() {
        ++start_;
        endPage_ = 0;
    }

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

private:
    long long endPage_ = 0;
    unsigned long long start_ = 0;
};
