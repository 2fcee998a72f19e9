/*
 * Reads the port file under a size limit and accepts only a decimal in the port range; text that
 * fails this is passed over with a reason.
 */
#include "app/KeptPort.h"

#include "platform/foundation/DecimalText.h"
#include "platform/foundation/StoredFile.h"

std::optional<int> KeptPort::read(const std::filesystem::path& file) {
    const auto text = platform::StoredFile::read(file, kMaxBytes);
    if (!text) return std::nullopt;
    const auto port = platform::decimalValue(*text);
    if (port && *port > 0 && *port <= 65535) return static_cast<int>(*port);
    platform::StoredFile::passOver(file, "it names no port");
    return std::nullopt;
}
