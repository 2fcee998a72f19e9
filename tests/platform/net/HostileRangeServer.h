#pragma once
// A file server on a loopback port that answers byte ranges as told: honestly (a "Range" is served
// as a 206 while its "If-Range" matches the file's strong ETag or its Last-Modified date, the whole
// file as a 200 otherwise), or with one of the wrong answers a download must not keep. It serves one
// file, which a test may replace (a new version with new validators, or a date that stays the same
// within one second), and records the range headers of every request.
#include <httplib.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class HostileRangeServer {
public:
    enum class Answer {
        Honest,         // 206 for a matching range, else 200 with the whole file
        CutShort,       // a 200 announcing the whole file, cut after `cutAt` bytes
        ShortRange,     // a 206 from the asked offset that ends halfway to the file's end
        EmptyPart,      // a 206 naming the rest of the file, without a byte of it
        NoContent,      // 204
        WrongTotal,     // a 206 from the asked offset of a file of another length
        IgnoreIfRange,  // a 206 of the current file whatever "If-Range" says
        IgnoreIfRangeBare,  // the same, with neither ETag nor Last-Modified on the part
        WrongStart,     // a 206 to the file's end that starts 100 bytes before the asked offset
        WholeAlways,    // a 200 with the whole file, whatever the request asks
    };
    struct Seen {
        std::string range, ifRange;
    };

    HostileRangeServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileRangeServer() {
        if (server_.is_running()) server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    std::string url(const std::string& path = "file.zip") const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    // The file and its validators (an empty one is not sent; an ETag may be weak, "W/...").
    void serve(std::string body, std::string etag, std::string lastModified = {}) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        etag_ = std::move(etag);
        lastModified_ = std::move(lastModified);
    }
    // How the next requests are answered.
    void answerWith(Answer answer, std::size_t cutAt = 0) {
        std::lock_guard lock(mutex_);
        answer_ = answer;
        cutAt_ = cutAt;
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    // The N of "bytes=N-", or -1.
    static long long offsetOf(const std::string& range) {
        constexpr std::string_view unit = "bytes=";
        if (!std::string_view(range).starts_with(unit)) return -1;
        long long n = -1;
        std::from_chars(range.data() + unit.size(), range.data() + range.size(), n);
        return n;
    }

    void part(httplib::Response& res, std::size_t from, std::size_t to, std::size_t total, const std::string& body) {
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(total));
        res.set_content(body, "application/zip");
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        // The answers below are the whole truth: the library must not cut the bodies again.
        const_cast<httplib::Request&>(req).ranges.clear();
        std::lock_guard lock(mutex_);
        const std::string range = req.get_header_value("Range"), ifRange = req.get_header_value("If-Range");
        seen_.push_back({range, ifRange});
        const long long asked = offsetOf(range);
        const std::size_t total = body_.size();
        if (answer_ != Answer::IgnoreIfRangeBare) {
            if (!etag_.empty()) res.set_header("ETag", etag_);
            if (!lastModified_.empty()) res.set_header("Last-Modified", lastModified_);
        }
        // A weak ETag never matches "If-Range"; a date does while it is the file's.
        const bool strong = !etag_.empty() && !etag_.starts_with("W/");
        const bool sameVersion = ifRange.empty() || (strong && ifRange == etag_) ||
                                 (!lastModified_.empty() && ifRange == lastModified_);
        const bool inside = asked >= 0 && static_cast<std::size_t>(asked) < total;
        const std::size_t from = inside ? static_cast<std::size_t>(asked) : 0;
        switch (answer_) {
            case Answer::Honest:
                if (inside && sameVersion) return part(res, from, total - 1, total, body_.substr(from));
                res.status = 200;
                return res.set_content(body_, "application/zip");
            case Answer::CutShort: {
                res.status = 200;
                const std::size_t cut = std::min(cutAt_, total);
                return res.set_content_provider(total, "application/zip",
                                                [body = body_, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                                    if (offset >= cut) return false;
                                                    return sink.write(body.data() + offset, cut - offset);
                                                });
            }
            case Answer::ShortRange: {
                const std::size_t to = from + (total - from) / 2;
                return part(res, from, to, total, body_.substr(from, to - from + 1));
            }
            case Answer::EmptyPart:
                return part(res, from, total - 1, total, "");
            case Answer::NoContent:
                res.status = 204;
                return;
            case Answer::WrongTotal: {
                const std::string longer = body_ + body_;
                return part(res, from, longer.size() - 1, longer.size(), longer.substr(from));
            }
            case Answer::IgnoreIfRange:
            case Answer::IgnoreIfRangeBare:
                return part(res, from, total - 1, total, body_.substr(from));
            case Answer::WrongStart: {
                const std::size_t start = from > 100 ? from - 100 : 0;
                return part(res, start, total - 1, total, body_.substr(start));
            }
            case Answer::WholeAlways:
                res.status = 200;
                return res.set_content(body_, "application/zip");
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string body_, etag_, lastModified_;
    Answer answer_ = Answer::Honest;
    std::size_t cutAt_ = 0;
    std::vector<Seen> seen_;
};

}  // namespace nettest
