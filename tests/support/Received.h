#pragma once
// What a (result, error text) completion received, and how often.
//
// What the completion writes lives in a state that the completion shares with every copy of the
// `Received`: a reply that comes after its wait ran out (and after the frame that held the
// `Received` has ended) writes into that state, never into a finished stack frame.
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

template <class Result>
class Received {
    struct State {
        int calls = 0;
        Result result{};
        std::optional<std::string> error;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();

public:
    // The fields name the shared state; copies name the same one.
    int& calls = state_->calls;
    Result& result = state_->result;
    std::optional<std::string>& error = state_->error;

    Received() = default;
    Received(const Received& other) : state_(other.state_) {}
    Received& operator=(const Received&) = delete;

    auto block() const {
        return [state = state_](const Result& r, const std::optional<std::string>& e) {
            ++state->calls;
            state->result = r;
            state->error = e;
        };
    }
};

}  // namespace testsupport
