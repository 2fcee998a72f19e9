#include "tools/apiserver/RequestBodyReader.h"

namespace apiserver {

RequestBodyReader::RequestBodyReader(std::size_t maxBytes) : maxBytes_(maxBytes) {}

bool RequestBodyReader::take(std::string& target, const char* data, std::size_t length) {
    if (length > maxBytes_ - received_) {
        tooLarge_ = true;
        return false;  // the library stops reading the connection
    }
    received_ += length;
    target.append(data, length);
    return true;
}

bool RequestBodyReader::read(const httplib::Request& request, const httplib::ContentReader& reader) {
    bool whole = false;
    if (request.is_multipart_form_data()) {
        FormField* field = nullptr;
        whole = reader(
            [&](const httplib::MultipartFormData& header) {
                // A repeated name keeps its last field, as the library's own form reading does.
                field = &form_[header.name];
                *field = FormField{{}, header.filename, header.content_type};
                return true;
            },
            [&](const char* data, std::size_t length) { return field && take(field->content, data, length); });
    } else {
        whole = reader([&](const char* data, std::size_t length) { return take(body_, data, length); });
    }
    if (whole) return true;
    // The library answers 413 itself for an announced length over its own limit (the same).
    status_ = tooLarge_ ? 413 : 400;
    return false;
}

}  // namespace apiserver
