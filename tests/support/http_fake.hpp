#pragma once
// A scripted HTTP server on 127.0.0.1 for tests of the programs' outside
// calls: it records every request and answers the n-th with the n-th
// scripted reply (the last one again once the script runs out).
//
//   HttpFake fake({{200, R"({"content": []})"}});
//   ScopedEnv url("CORVANE_AI_URL", fake.url("/v1/messages"));
//   fake.start();
//   ... the code under test posts ...
//   EXPECT_EQ(fake.requests().at(0).header("x-api-key"), "k");
//
// The port is chosen by the system (port 0) when the object is made;
// start() begins serving on a thread of its own, so that a test sets its
// environment before any second thread runs. One connection at a time,
// each closed after its answer.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::testing {

struct FakeReply {
    int status = 200;
    std::string body;
    // Waits this long before answering (a hung service); the wait ends
    // early when the fake goes away.
    int delay_ms = 0;
};

struct FakeRequest {
    std::string method;
    std::string target;                          // path and query
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::string raw;                             // the request's bytes as received
    std::string header(const std::string& name) const;
};

class HttpFake {
public:
    explicit HttpFake(std::vector<FakeReply> script);
    ~HttpFake();
    HttpFake(const HttpFake&) = delete;
    HttpFake& operator=(const HttpFake&) = delete;

    void start();
    int port() const { return port_; }
    // http://127.0.0.1:<port> followed by `path`.
    std::string url(const std::string& path = "/") const;
    // The requests read so far, in order of arrival.
    std::vector<FakeRequest> requests() const;

private:
    void serve();
    void answer(std::intptr_t client);

    std::vector<FakeReply> script_;
    std::intptr_t listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    std::vector<FakeRequest> requests_;
};

}  // namespace corvane::testing
