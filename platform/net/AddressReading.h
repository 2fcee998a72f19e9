#pragma once
// An address as this device reads it, read in this one place. It is split as a transfer splits it
// (libcurl's own reader, with the options a transfer's address is read with: a missing scheme is
// taken as http, a percent-escaped host is unescaped), and its host is read as the system's
// resolver reads a numeric host: "127.1", "2130706433", "0x7f.1" and "017700000001" are all
// 127.0.0.1, "[::ffff:127.0.0.1]" is too; one final dot, the root of a name, is dropped first
// ("127.0.0.1." is 127.0.0.1, "localhost." is localhost). "localhost" and every name under it lead to
// this device whatever a resolver would say, as a transfer answers them itself. Nothing is looked
// up: any other name is only compared as written (lower case, no final dot). Percent-escaping an
// address for sending leaves its scheme and authority as written (see authorityEnd), so that the
// reading is the same before and after. Safe from any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

namespace platform::net {

struct AddressReading {
    std::string scheme;       // "http" or "https"
    // A numeric host in its usual text ("127.0.0.1", "::1": no brackets), else the name in lower
    // case without a final dot.
    std::string host;
    bool numeric = false;     // the host is a numeric address
    // The address leads to this device: a loopback or unspecified address (127.0.0.0/8, 0.0.0.0/8,
    // ::1, ::, and those as IPv4-mapped IPv6 addresses), "localhost" or a name under it.
    bool thisDevice = false;
    int port = 0;             // the one given (0 to 65535), else the scheme's (80, 443)
    std::string rest;         // "/PATH", then "?QUERY" and "#FRAGMENT" when given, as a transfer reads them

    // The reading of an http or https address, or nothing for a text a transfer would not take as
    // one (another scheme, a port past 65535, a host a transfer refuses, a space).
    static std::optional<AddressReading> read(std::string_view url);
    // The port of a socket's address (IPv4 or IPv6) that leads to this device, as above; nothing for
    // one elsewhere.
    static std::optional<int> portOnThisDevice(const sockaddr* address);

    // Where the part after the authority begins in `text` that starts with "SCHEME://": the first
    // "/", "?" or "#" after it, or the end. 0 when `text` starts with no scheme and "://".
    static std::size_t authorityEnd(std::string_view text);
};

}  // namespace platform::net
