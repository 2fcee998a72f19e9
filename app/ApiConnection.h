#pragma once
// The program entry's connection to an API server: the embedded stand-in server by default (on a
// free loopback port, its key pair in the home folder, its public key copied into the
// installation's resources), or an outside server given with `--api-base URL`. Points the client's
// service addresses at it and runs the key exchange, so that encrypted actions can be sent.
#include <memory>
#include <string>

namespace apiserver {
class ApiServer;
}

class ApiConnection {
public:
    ApiConnection();
    ~ApiConnection();  // stops the embedded server
    ApiConnection(const ApiConnection&) = delete;
    ApiConnection& operator=(const ApiConnection&) = delete;

    // Reads `--api-base URL` from the arguments, starts the embedded server when there is none and
    // points the service addresses at the server; prints what it did. False (with a message on
    // standard error) when the server can't be used.
    bool open(int argc, char** argv);
    // Runs the key and token exchange on the main loop, waiting up to `timeoutSeconds`; prints
    // whether the sealed channel is up.
    bool bringUpSealedChannel(double timeoutSeconds = 20.0);

    std::string baseUrl() const { return base_; }
    bool isEmbedded() const { return server_ != nullptr; }

private:
    bool startEmbeddedServer();
    std::unique_ptr<apiserver::ApiServer> server_;
    std::string base_;
};
