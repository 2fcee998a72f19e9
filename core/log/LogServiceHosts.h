#pragma once
// The addresses of the log services (scheme, host and port, no path). They come from the resource
// list "LogService.plist" (keys "logConfigHost", "logUploadHost", "logTestUploadHost"), unless the
// program sets them, as the program entry does to use its embedded server and tests do to use the
// stand-in on loopback.
#include <optional>
#include <string>

struct LogServiceHosts {
    std::string configHost;      // "/mereth/getlogconfig"
    std::string uploadHost;      // "/api/LogApi/Put"
    std::string testUploadHost;  // uploads while "isHttpTest" of "ComicConfig" is on

    // The hosts in use: those set by the program, else those of the resource list (each missing
    // entry stays empty, and a request to it fails).
    static LogServiceHosts current();
    // Sets the hosts to use instead of the resource list's; nothing goes back to the list.
    static void setOverride(std::optional<LogServiceHosts> hosts);
    // All three services on one host ("http://127.0.0.1:8080/" and the like; a final "/" is dropped).
    static LogServiceHosts onOneHost(const std::string& baseUrl);
    // The host text joined with an absolute path without doubling the "/".
    static std::string join(const std::string& host, const std::string& path);
};
