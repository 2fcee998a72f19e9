#pragma once
// Reading a request's body as it arrives. Every way a client may send one (with a length, in
// chunks, or until it closes the connection) goes through the same count, so that no body grows
// past the server's limit in memory. Included only where the HTTP library is.
#include <cstddef>
#include <map>
#include <string>

#include <httplib.h>

#include "tools/apiserver/ApiRequest.h"

namespace apiserver {

class RequestBodyReader {
public:
    explicit RequestBodyReader(std::size_t maxBytes);

    // Reads the whole body: multipart fields into form(), anything else into body(). False when it
    // is larger than the limit (status() 413) or could not be read whole (400).
    bool read(const httplib::Request& request, const httplib::ContentReader& reader);

    std::string& body() { return body_; }
    std::map<std::string, FormField>& form() { return form_; }
    int status() const { return status_; }

private:
    // Takes `length` more bytes into `target`, unless that would pass the limit.
    bool take(std::string& target, const char* data, std::size_t length);

    const std::size_t maxBytes_;
    std::size_t received_ = 0;
    bool tooLarge_ = false;
    int status_ = 200;
    std::string body_;
    std::map<std::string, FormField> form_;
};

}  // namespace apiserver
