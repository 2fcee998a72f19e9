#pragma once
// The embedded server's port as its folder keeps it ("port": the decimal number alone), so that the
// next launch on the same home takes it again when it is free and addresses the application stored
// still name the server.
#include <cstddef>
#include <filesystem>
#include <optional>

class KeptPort {
public:
    KeptPort() = delete;

    // The largest port file read: the program writes a port's five digits at most; a longer file
    // names no port and is not read.
    static constexpr std::size_t kMaxBytes = 16;

    // The kept port, 1 to 65535; nothing when the file is not there, or when it can't be read or
    // names no port (then it is passed over: said, and kept aside so that a fresh one is written).
    static std::optional<int> read(const std::filesystem::path& file);
};
