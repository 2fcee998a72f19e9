#pragma once
#include <string>

class TarnLinkedLabel;

// Told which comic title a reader tapped in a linked label (the title without its brackets).
class TarnLinkedLabelDelegate {
public:
    virtual ~TarnLinkedLabelDelegate() = default;
    virtual void linkedLabel(TarnLinkedLabel& label, const std::string& clickedText) = 0;
};
