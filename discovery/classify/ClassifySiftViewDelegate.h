#pragma once
// What the filter sheet tells its owner. Every operation is optional: the defaults do nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class ClassifySiftView;

class ClassifySiftViewDelegate {
public:
    virtual ~ClassifySiftViewDelegate() = default;

    // The subject-list request starts.
    virtual void classifyViewDidStartLoadData(ClassifySiftView& view, bool didStartLoadData) {
        (void)view, (void)didStartLoadData;
    }
    // The subject-list reply has been handled (sent last): the preset subject id as decimal text,
    // the preset subject name, and whether any reply arrived.
    virtual void classifyView(ClassifySiftView& view, const std::string& subid, const std::optional<std::string>& titleName,
                              bool didFinishedLoadDataSuccess) {
        (void)view, (void)subid, (void)titleName, (void)didFinishedLoadDataSuccess;
    }
    // The choice is applied: the request parameters, the chosen values' names and the chosen
    // subject's name.
    virtual void classifyView(ClassifySiftView& view, const platform::Value& didSelectedItems,
                              const std::vector<std::string>& withNames, const std::optional<std::string>& withSubject) {
        (void)view, (void)didSelectedItems, (void)withNames, (void)withSubject;
    }
    // The sheet became visible (true) or was closed by a tap beside the panel (false).
    virtual void classifyViewIsShowing(ClassifySiftView& view, bool isShowing) { (void)view, (void)isShowing; }
};
