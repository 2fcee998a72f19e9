#pragma once
// The paging of every list the server gives page by page (topics, replies, boards, book lists), and
// of every tab over such a list. It decides which answer reaches the list and which page the next
// request asks; the owner keeps its page counter (the page it last asked) and its rows.
//
// An answer is applied only to the request it answers: page 1 replaces the list; page n is appended
// only while the list ends at page n − 1; anything else (a page that arrives after a later one, a
// page answered twice, a page whose predecessor was dropped, an answer asked before the list started
// again from page 1 or before its tab was shown again) is dropped. An empty list counts as applied:
// the list then ends there. A failure, and an answer that is no page (not a list, or a list with no
// record in it), leaves the list as it was. When the latest request failed, was no page or was
// dropped, the owner's page counter goes back to `settledPage()`, and a pull-up asks for `nextPage()`,
// so the page is asked again and a list that holds nothing from the server (a cache, an emptied list)
// starts from page 1.
//
// A screen with tabs over paged lists keeps, for each tab, the rows it shows and `endPage()`, the
// last page those rows hold — never a page still on its way — and shows a tab again with `showTab()`:
// a pull-up that was pending, failed or answered after the switch then changes nothing, and the next
// pull-up asks the page after the kept one. Main thread only.

class PagedAnswers {
public:
    enum class Use { Replace, Append, Drop };
    // What a request carries to its answer: its page and the list's start it was asked in.
    struct Ticket {
        long long page = 1;
        unsigned long long start = 0;
    };
    // What an answer does to the list, and the owner's page counter after it.
    struct Outcome {
        Use use = Use::Drop;
        long long counter = 1;
    };

    Ticket ticketFor(long long page) const { return {page, start_}; }
    // Whether the request was asked since the list last started again from page 1.
    bool current(const Ticket& ticket) const { return ticket.start == start_; }
    // The list starts again from page 1 (a pull-down, a refresh after a reply, another tab): answers to
    // earlier requests are dropped. The list keeps its pages until page 1 comes, so after a failed
    // restart the next pull-up still appends; an owner that empties its list says so with
    // `setEndPage(0)`.
    void restart() { ++start_; }

    // Takes the answer to `ticket` asked while the owner's counter was `counter`: `isPage` is false for
    // a failure and for an answer that is no page. Unless the answer is dropped, the list ends at its
    // page from now on.
    Outcome answer(const Ticket& ticket, long long counter, bool isPage) {
        // An answer to a request of an earlier start changes nothing: the start that dropped it set
        // the counter.
        if (!current(ticket)) return {Use::Drop, counter};
        const bool latest = ticket.page == counter;
        const Use use = isPage ? take(ticket.page) : Use::Drop;
        if (use == Use::Drop) return {Use::Drop, latest ? settledPage() : counter};
        return {use, counterAfter(use, counter, ticket.page)};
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
    void setEndPage(long long page) { endPage_ = page > 0 ? page : 0; }
    // The last page the list holds: what a tab keeps for its return.
    long long endPage() const { return endPage_; }

    // A tab is shown again with the rows it kept, which hold pages 1 to `keptEndPage`: answers to
    // requests asked before are dropped. Returns the owner's page counter.
    long long showTab(long long keptEndPage) {
        restart();
        setEndPage(keptEndPage);
        return settledPage();
    }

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
