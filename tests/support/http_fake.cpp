/*
 * Speaks just enough HTTP/1.1 over plain sockets to play a script back to a client on the loopback
 * interface. The constructor binds and listens, so the port is known before the serving thread
 * exists; that thread then accepts a connection, reads and parses one request, records it, sends
 * the chosen reply and closes. The recorded requests are shared with the test's thread under the
 * mutex, while an atomic stop flag is checked between short polls so that the destructor can join
 * the thread.
 */
#include "support/http_fake.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using socket_t = SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using socket_t = int;
#endif

namespace corvane::testing {

namespace {

socket_t as_socket(std::intptr_t s) { return static_cast<socket_t>(s); }

void close_socket(std::intptr_t s) {
#ifdef _WIN32
    ::closesocket(as_socket(s));
#else
    ::close(as_socket(s));
#endif
}

// SOCKET is unsigned on Windows, so a sign test would not do there; the value is compared with
// INVALID_SOCKET instead.
bool valid(std::intptr_t s) {
#ifdef _WIN32
    return as_socket(s) != INVALID_SOCKET;
#else
    return s >= 0;
#endif
}

// Waits up to `ms` for the socket to become readable.
bool readable(std::intptr_t s, int ms) {
#ifdef _WIN32
    WSAPOLLFD fd{as_socket(s), POLLRDNORM, 0};
    return ::WSAPoll(&fd, 1, ms) > 0;
#else
    pollfd fd{as_socket(s), POLLIN, 0};
    return ::poll(&fd, 1, ms) > 0;
#endif
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

std::string FakeRequest::header(const std::string& name) const {
    const auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

HttpFake::HttpFake(std::vector<FakeReply> script) : script_(std::move(script)) {
    // Keeps the script non-empty, which answer() relies on when it computes size() - 1; an empty
    // script therefore answers 200 with an empty body.
    if (script_.empty()) script_.push_back({});
#ifdef _WIN32
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const socket_t s = ::socket(AF_INET, SOCK_STREAM, 0);
    listener_ = static_cast<std::intptr_t>(s);
    if (!valid(listener_)) throw std::runtime_error("HttpFake: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 8) != 0)
        throw std::runtime_error("HttpFake: cannot listen on 127.0.0.1");
    // Reads back the port the system picked for port 0, since url() needs it.
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
}

HttpFake::~HttpFake() {
    stopping_ = true;
    woken_.notify_all();
    // The thread uses the listener, so it is joined before the socket is closed. It isn't joinable
    // if start() was never called.
    if (thread_.joinable()) thread_.join();
    close_socket(listener_);
#ifdef _WIN32
    ::WSACleanup();
#endif
}

// Call at most once: assigning to a std::thread that is still joinable ends the program.
void HttpFake::start() { thread_ = std::thread([this] { serve(); }); }

std::string HttpFake::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<FakeRequest> HttpFake::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpFake::serve() {
    while (!stopping_) {
        // accept() could block forever, so the 50 ms poll gives the loop a regular chance to see
        // stopping_.
        if (!readable(listener_, 50)) continue;
        const socket_t client = ::accept(as_socket(listener_), nullptr, nullptr);
        if (!valid(static_cast<std::intptr_t>(client))) continue;
        answer(static_cast<std::intptr_t>(client));
        close_socket(static_cast<std::intptr_t>(client));
    }
}

void HttpFake::answer(std::intptr_t client) {
    // The head, then as many body bytes as Content-Length says.
    std::string data;
    std::size_t head_end = std::string::npos;
    std::size_t wanted = 0;
    FakeRequest request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        // The 4 is the blank line's "\r\n\r\n". A bare "GET / HTTP/1.1" has head_end 14 and is
        // complete at 18 bytes.
        if (head_end != std::string::npos && data.size() >= head_end + 4 + wanted) break;
        if (!readable(client, 50)) continue;
        char buffer[8192];
        const auto got = ::recv(as_socket(client), buffer, sizeof buffer, 0);
        if (got <= 0) return;
        data.append(buffer, static_cast<std::size_t>(got));
        // Searches all of the data, not just the new bytes, because the terminator may be split
        // across two reads. The head is parsed once.
        if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
            std::size_t line_start = 0;
            bool first = true;
            while (line_start < head_end) {
                std::size_t line_end = data.find("\r\n", line_start);
                const std::string line = data.substr(line_start, line_end - line_start);
                line_start = line_end + 2;
                if (first) {
                    const std::size_t a = line.find(' ');
                    const std::size_t b = line.find(' ', a + 1);
                    request.method = line.substr(0, a);
                    // For "GET /v1?x=1 HTTP/1.1", a is 3 and b is 11, giving the 7 characters
                    // "/v1?x=1".
                    request.target = line.substr(a + 1, b - a - 1);
                    first = false;
                    continue;
                }
                const std::size_t colon = line.find(':');
                if (colon == std::string::npos) continue;
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                // Names are stored in lower case to match the lookup in header(); a repeated
                // header keeps its last value.
                request.headers[lower(line.substr(0, colon))] = value;
            }
            const std::string length = request.header("content-length");
            wanted = length.empty() ? 0 : std::stoul(length);
        }
    }
    if (head_end == std::string::npos) return;
    request.body = data.substr(head_end + 4, wanted);
    request.raw = data;
    FakeReply reply;
    {
        std::unique_lock lock(mutex_);
        // The size before push_back is this request's zero-based index. With two replies, the
        // third request gets min(2, 1), the second reply again.
        reply = script_[std::min(requests_.size(), script_.size() - 1)];
        // Recorded before the delay, and wait_for releases the mutex, so requests() can show this
        // request while its reply is still pending.
        requests_.push_back(request);
        if (reply.delay_ms > 0)
            woken_.wait_for(lock, std::chrono::milliseconds(reply.delay_ms), [this] { return stopping_.load(); });
    }
    if (stopping_) return;
    const std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                            "\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    std::size_t sent = 0;
    // send() may take only part of the data, so the loop continues from what has gone out.
    while (sent < out.size()) {
        const auto n = ::send(as_socket(client), out.data() + sent, static_cast<int>(out.size() - sent), 0);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace corvane::testing
