#pragma once
// The program entry's connection to an API server: the embedded stand-in server by default (on a
// free loopback port, its key pair in the home folder, its public key copied into the
// installation's resources), or an outside server given with `--api-base URL` (its public key given
// with `--api-key FILE`, or installed earlier). Points every service the client calls (the API, the
// key service, the probe page and the log services) at it for the process, routes every loopback
// address to it (platform::net::LoopbackRoute), and runs the key exchange, so that encrypted actions
// can be sent. Ending the connection ends all three.
#include <memory>
#include <string>

namespace apiserver {
class ApiServer;
}

class ApiConnection {
public:
    struct Settings {
        std::string apiBase;               // empty: the embedded server
        std::string apiKeyFile;            // the outside server's public key (PEM), or empty
        double probeTimeoutSeconds = 5.0;  // how long an outside server may take to answer at all
        bool offline = false;              // the device has no network: the outside server is not asked
    };

    ApiConnection();
    ~ApiConnection();  // stops the embedded server
    ApiConnection(const ApiConnection&) = delete;
    ApiConnection& operator=(const ApiConnection&) = delete;

    // Starts the embedded server, or checks that the outside one answers and that its key is
    // installed; then points the services at the server and prints which it is. False, with
    // error() naming the address and the cause, when the server can't be used.
    bool open(const Settings& settings);
    // Runs the key and token exchange on the main loop, waiting up to `timeoutSeconds`; prints
    // whether the sealed channel is up. False, with error() saying why, when it is not.
    bool bringUpSealedChannel(double timeoutSeconds = 20.0);

    // Every page picture the embedded server sends comes `seconds` later (0 for at once), as the
    // stand-in's --page-delay does, so that a download can be seen part-way. False, with error()
    // saying why, when the server is an outside one (its delays are its own).
    bool setPageDelay(double seconds);
    // Every chapter's page list the embedded server sends comes `seconds` later (0 for at once), as
    // over a slow network. False, with error(), for an outside server.
    bool setListDelay(double seconds);
    // The embedded server refuses every request of an API action, or of the paths under "/PATH",
    // without acting on it; "off" ends every refusal. False, with error(), for an outside server.
    bool setRefusal(const std::string& what);

    const std::string& error() const { return error_; }
    std::string baseUrl() const { return base_; }
    bool isEmbedded() const { return server_ != nullptr; }

    // `base` with a final "/" added to an http or https address that lacks one.
    static std::string withFinalSlash(const std::string& base);

private:
    // Replies under the path `prefix` come `seconds` later; `what` names the delay in the error.
    bool setDelay(const char* prefix, double seconds, const std::string& what);
    bool fail(std::string text);
    bool startEmbeddedServer();
    bool useOutsideServer(const Settings& settings);
    bool installKeyFile(const std::string& file);
    std::unique_ptr<apiserver::ApiServer> server_;
    std::string base_;
    std::string movedFrom_;  // the embedded server's address before this start, when it had to leave its port
    std::string error_;
};
