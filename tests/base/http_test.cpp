// The HTTP POST helper against a scripted server on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "base/http.hpp"
#include "support/http_fake.hpp"

using corvane::base::http_post;
using corvane::base::http_url_allowed;
using corvane::base::HttpError;
using corvane::base::HttpRequest;
using corvane::testing::HttpFake;

// The table tries the URL rule by itself, and the last block then sends one refused URL through
// http_post, to show that the helper applies the rule and not only offers it.
TEST(Http, OnlyHttpsLeavesTheComputer) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.example.com/v1/messages", true},
        {"HTTPS://api.example.com", true},
        {"http://127.0.0.1:8080/v1/messages", true},
        {"http://127.4.5.6/", true},
        {"http://localhost:9/x", true},
        {"http://LOCALHOST/x", true},
        {"http://[::1]:8080/x", true},
        {"http://api.example.com/v1/messages", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"http://128.0.0.1/", false},
        {"http://127.0.0.256/", false},
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:80", false},
        {"https://", false},
    };
    for (const Case& c : cases) EXPECT_EQ(http_url_allowed(c.url), c.allowed) << c.url;

    try {
        http_post({"http://api.example.com/v1/messages", {}, "{}"});
        ADD_FAILURE() << "plain http off the computer was sent";
    } catch (const HttpError& e) {
        // REFUSED, and not CONNECTION, tells that the rule stopped the request and not a failed
        // connection.
        EXPECT_EQ(e.kind(), HttpError::Kind::REFUSED);
    }
}

TEST(Http, PostsTheBodyAndHeadersAndReturnsAnyStatus) {
    // One scripted answer for each of the two posts below, in that order. The 401 has to come back
    // as a reply like the 201; only a request without an answer throws.
    HttpFake fake({{201, "created"}, {401, "{\"error\": {}}"}});
    fake.start();
    HttpRequest request{fake.url("/api/x?y=1"), {{"x-api-key", "k1"}, {"content-type", "application/json"}},
                        std::string(5000, 'a')};
    auto reply = http_post(request);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, "created");
    reply = http_post(request);
    EXPECT_EQ(reply.status, 401);
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/x?y=1");
    EXPECT_EQ(requests[0].header("x-api-key"), "k1");
    // Some HTTP clients announce a large body with an Expect header and wait for leave to send it.
    // The 5000-byte body is there to bring that out.
    EXPECT_EQ(requests[0].header("expect"), "");
    EXPECT_EQ(requests[0].body, std::string(5000, 'a'));
}

TEST(Http, AHeaderWithALineBreakIsNeverSent) {
    HttpFake fake({});
    fake.start();
    // The first value would smuggle in a second header line. The last name holds no line break,
    // but its colon would move the border between name and value.
    for (const auto& header : {std::pair<std::string, std::string>{"x-api-key", "k\r\nx-other: 1"},
                               {"x-api-key", "k\n"},
                               {"x-a\nb", "v"},
                               {"x-a: b", "v"}}) {
        try {
            http_post({fake.url("/"), {header}, ""});
            ADD_FAILURE() << header.second;
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), HttpError::Kind::REFUSED);
            // The message may not repeat the value, which can be a key. In the last two rows the
            // value is "v", so that letter may not occur in the message at all.
            EXPECT_EQ(std::string(e.what()).find(header.second), std::string::npos);
        }
    }
    EXPECT_TRUE(fake.requests().empty());
}

TEST(Http, AnAnswerPastTheTimeOutEndsTheRequest) {
    HttpFake fake({{200, "late", 5000}});
    fake.start();
    try {
        http_post({fake.url("/"), {}, "{}", 10.0, 0.3});
        ADD_FAILURE() << "no time-out";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::TIMEOUT) << e.what();
    }
}

TEST(Http, NobodyListening) {
    std::string url;
    {
        // This fake is never started and is gone at the closing brace, so its address has no
        // listener when the post is made.
        HttpFake gone({});
        url = gone.url("/");
    }
    try {
        http_post({url, {}, "{}"});
        ADD_FAILURE() << "no failure";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::CONNECTION) << e.what();
    }
}
