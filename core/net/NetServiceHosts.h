#pragma once
// The addresses of the services the API client talks to. The built-in ones are settings of the
// resource list "ServiceHosts" (looked up in the installation's overlay first, so that tests point
// them at a stand-in server by writing an overlay copy). The program entry sets the addresses of the
// server it started or was given for the process, so that what it uses never depends on a file of
// an earlier start (an overlay copy it could not rewrite names the server where it was then).
#include <map>
#include <optional>
#include <string>

class NetServiceHosts {
public:
    NetServiceHosts() = delete;

    static constexpr const char* kResourceName = "ServiceHosts";
    // Keys of the list.
    static constexpr const char* kApiBase = "apiBase";                      // built-in API host base
    static constexpr const char* kApiTestBase = "apiTestBase";              // test server
    static constexpr const char* kApiTestAuthorBase = "apiTestAuthorBase";  // test server, author search
    static constexpr const char* kKeyServiceBase = "keyServiceBase";        // key service host
    static constexpr const char* kKeyServiceTestBase = "keyServiceTestBase";
    static constexpr const char* kCellularProbeURL = "cellularProbeURL";    // page of the mobile-data probe
    static constexpr const char* kPicUploadBase = "picUploadBase";          // picture upload service host base
    static constexpr const char* kPicUploadTestBase = "picUploadTestBase";  // its test host ("isHttpTest")
    // The online parameter that may name the API host.
    static constexpr const char* kOnlineApiHostKey = "kPXJKDomainName";

    // The value set for the process, else the list's, or the empty text (with a log line) when it
    // is missing or not a usable address.
    static std::string setting(const std::string& key);
    // The values the process uses instead of the list's (none: the list's again). Safe from any
    // thread.
    static void setOverride(std::optional<std::map<std::string, std::string>> values);

    // The API host base: the online parameter "kPXJKDomainName" when it is a usable base, else the
    // built-in base.
    static std::string apiHostBase();

    // True for an absolute "http://" or "https://" address with a host, ending in "/", made of
    // printable ASCII without spaces.
    static bool isUsableBase(const std::string& base);
    // True for an absolute "http://" or "https://" address with a host (printable ASCII, no spaces).
    static bool isHttpAddress(const std::string& address);

    // Every service address of the list at `base`: the API, the key service, their test
    // counterparts, the probe page and the picture upload service.
    static std::map<std::string, std::string> everyServiceAt(const std::string& base);

    // Writes the overlay copy of the list: the shipped values with `values` set over them. For the
    // program entry (pointing the client at its server) and tests.
    [[nodiscard]] static bool writeOverlay(const std::map<std::string, std::string>& values);
};
