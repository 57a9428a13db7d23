/*
 * Sends one blocking POST through libcurl and hands back the status and body, raising HttpError
 * for whatever stops the exchange. The address is checked first by http_url_allowed, which cuts
 * the host out of the URL text and lets plain http through only to a loopback host. The headers
 * are then gathered in a list that libcurl, as with the request's body, reads by pointer during
 * the transfer, so both must live until it ends. Each call has a handle of its own; only libcurl's
 * global start is shared.
 */
#include "base/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace corvane::base {

namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// 127.0.0.0/8 written as four decimal parts.
bool loopback_v4(std::string_view host) {
    int parts = 0;
    std::size_t i = 0;
    while (i <= host.size()) {
        const std::size_t end = std::min(host.find('.', i), host.size());
        const std::string_view part = host.substr(i, end - i);
        const bool digits = std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        // At most three digits, which also keeps std::stoi below within range.
        if (part.empty() || part.size() > 3 || !digits) return false;
        if (std::stoi(std::string(part)) > 255) return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        i = end + 1;
    }
    return parts == 4;
}

bool loopback_host(std::string_view host) {
    const std::string h = lower_ascii(host);
    return h == "localhost" || h == "[::1]" || loopback_v4(h);
}

// The host of scheme://[user@]host[:port][/...], brackets kept for IPv6.
std::string url_host(std::string_view url) {
    const std::size_t start = url.find("://");
    if (start == std::string_view::npos) return {};
    std::string_view rest = url.substr(start + 3);
    rest = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // Without a closing bracket npos + 1 wraps to 0 and the host comes out empty, which
    // http_url_allowed refuses.
    if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, std::min(rest.find(':'), rest.size())));
}

// A line break would start a further header, and a NUL would cut the line short where it is passed
// on as a C string.
bool clean_header_text(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// libcurl takes a return other than the full byte count as a write failure and ends the transfer.
size_t collect(char* data, size_t size, size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

// At least 1, since libcurl reads 0 as its default or as no limit: 0.0004 s is cut to 0 and raised
// to 1.
long milliseconds(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0)); }

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

bool http_url_allowed(const std::string& url) {
    const std::string scheme = lower_ascii(url.substr(0, std::min(url.find("://"), url.size())));
    if (url.find("://") == std::string::npos) return false;
    const std::string host = url_host(url);
    if (host.empty()) return false;
    if (scheme == "https") return true;
    return scheme == "http" && loopback_host(host);
}

HttpReply http_post(const HttpRequest& request) {
    if (!http_url_allowed(request.url))
        throw HttpError(HttpError::Kind::REFUSED,
                        "only https, or plain http to this computer, may be asked for: " + request.url);
    // Thread-safe once (a static's start); libcurl's own set-up is not.
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK) throw HttpError(HttpError::Kind::CONNECTION, curl_easy_strerror(global));
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw HttpError(HttpError::Kind::CONNECTION, "the HTTP client could not be made");

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto add_header = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) throw HttpError(HttpError::Kind::CONNECTION, "out of memory for a request header");
        // Appending to a list returns the same head, so the old pointer is released, not freed,
        // before `grown` is taken. A failed append has thrown by now, with the old list still
        // owned.
        headers.release();
        headers.reset(grown);
    };
    for (const auto& [name, value] : request.headers) {
        if (!clean_header_text(name) || !clean_header_text(value) || name.find(':') != std::string::npos)
            throw HttpError(HttpError::Kind::REFUSED, "a request header holds a line break: " + name);
        add_header(name + ": " + value);
    }
    // No "Expect: 100-continue" round trip before the body.
    add_header("Expect:");

    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // A redirect would lead to an address http_url_allowed has not seen.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connect_timeout_s));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, milliseconds(request.total_timeout_s));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer; the size is given apart so that a NUL byte does not end the
    // body.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        // The buffer starts empty and stays so when libcurl has no detail to add; the general text
        // for the code is used then.
        const std::string text = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
        throw HttpError(code == CURLE_OPERATION_TIMEDOUT ? HttpError::Kind::TIMEOUT : HttpError::Kind::CONNECTION,
                        text);
    }
    HttpReply reply;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(body);
    return reply;
}

}  // namespace corvane::base
