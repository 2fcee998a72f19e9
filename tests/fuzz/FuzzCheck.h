#pragma once
// A property a fuzz target checks on every input: when it does not hold, the input is a finding,
// so the process aborts (libFuzzer keeps the input; the corpus replay fails on it).
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)
