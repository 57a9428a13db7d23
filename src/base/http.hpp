#pragma once
// One HTTP POST through libcurl, for the programs' few calls to an outside
// service.
//
//   auto reply = base::http_post({url, {{"content-type", "application/json"}}, body, 10.0, 120.0});
//   if (reply.status != 200) ...
//
// Every request is bounded: it fails with HttpError (kind TIMEOUT) when the
// connection is not made within `connect_timeout_s` or the whole exchange
// takes longer than `total_timeout_s`. Only https leaves the computer: plain
// http is refused unless the host is this computer (127.x.x.x, ::1,
// localhost), and no proxy is asked for such a host. Redirects are not
// followed. What the caller sends in headers never appears in an error text.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace corvane::base {

struct HttpRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    std::string body;
    double connect_timeout_s = 10.0;
    double total_timeout_s = 120.0;
};

struct HttpReply {
    long status = 0;
    std::string body;
};

class HttpError : public std::runtime_error {
public:
    enum class Kind {
        REFUSED,     // the address or a header is not allowed (scheme, host, a line break in a value)
        TIMEOUT,     // connect or total time-out
        CONNECTION,  // no connection, a broken transfer, TLS failures
    };
    HttpError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Whether `url` may be asked for: https to any host, http only to this
// computer. The scheme is compared without regard to case.
bool http_url_allowed(const std::string& url);

// Sends the POST and returns the answer, whatever its status. Throws
// HttpError as above.
HttpReply http_post(const HttpRequest& request);

}  // namespace corvane::base
