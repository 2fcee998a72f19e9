#pragma once
class PersonSelectView;

// Told by the tab strip when tab 0 or tab 1 becomes the selected one. Both answers are optional.
class PersonSelectViewDelegate {
public:
    virtual ~PersonSelectViewDelegate() = default;
    // `toSecond`: true when tab 1 became selected, false for tab 0.
    virtual void selectViewDidChangeSelectedView(PersonSelectView&, bool toSecond) { (void)toSecond; }
    // Declared for owners that want the old and new index; the strip does not send it.
    virtual void selectViewDidSelectedButtonFrom(PersonSelectView&, long long from, long long to) { (void)from; (void)to; }
};
