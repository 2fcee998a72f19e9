#pragma once
// What a (result, error text) completion received, and how often.
#include <optional>
#include <string>

namespace testsupport {

template <class Result>
struct Received {
    int calls = 0;
    Result result{};
    std::optional<std::string> error;

    auto block() {
        return [this](const Result& r, const std::optional<std::string>& e) {
            ++calls;
            result = r;
            error = e;
        };
    }
};

}  // namespace testsupport
