// The one JSON reader: what it refuses and with which words, and that a
// value at its depth limit is read and written back whole.
#include <gtest/gtest.h>

#include <string>

#include "base/error.hpp"
#include "base/json_read.hpp"
#include "base/pyjson.hpp"

using corvane::base::JSON_MAX_DEPTH;
using corvane::base::parse_json;
using corvane::base::py_json_dumps;
using corvane::base::py_str;
using corvane::base::ValueError;

namespace {

// Arrays `levels` deep around one number, or objects when `objects`.
std::string nested(int levels, bool objects = false) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += objects ? "{\"k\": " : "[";
    text += "1";
    for (int i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text;
}

std::string refusal(const std::string& text) {
    try {
        parse_json(text, "probe.json");
    } catch (const ValueError& e) {
        return e.what();
    }
    return "read";
}

}  // namespace

TEST(JsonRead, RefusesEachBadFileWithItsNameAndReason) {
    const std::string deep = "probe.json: JSON nested deeper than 200 levels";
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"arrays one level past the limit", nested(JSON_MAX_DEPTH + 1), deep},
        {"objects one level past the limit", nested(JSON_MAX_DEPTH + 1, true), deep},
        {"a hundred thousand levels", nested(100000), deep},
        {"opened and never closed", std::string(100000, '['), deep},
        {"deep inside a member", R"({"a": [1, 2, )" + nested(300) + "]}", deep},
        {"a number too large for a double", R"({"n": 1e99999})", "probe.json: number out of range: 1e99999"},
        {"a negative one", "[-1e99999]", "probe.json: number out of range: -1e99999"},
        {"cut short", "{\n  \"a\": [1,\n  2",
         "probe.json: not JSON at line 3, column 4: syntax error while parsing array - unexpected end of input; "
         "expected ']'"},
        {"a bad word on line 2", "{\n  \"a\": tru }",
         "probe.json: not JSON at line 2, column 11: syntax error while parsing value - invalid literal; last read: "
         "'\"a\": tru '"},
        {"empty", "",
         "probe.json: not JSON at line 1, column 1: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.message) << c.what;
}

TEST(JsonRead, ReadsAValueAtTheLimitAndWritesItBack) {
    for (const bool objects : {false, true}) {
        for (const int levels : {JSON_MAX_DEPTH - 1, JSON_MAX_DEPTH}) {
            const std::string text = nested(levels, objects);
            const auto value = parse_json(text, "probe.json");
            EXPECT_EQ(py_json_dumps(value), text) << levels;
            const auto copy = value;
            EXPECT_EQ(copy, value);
        }
    }
    EXPECT_EQ(parse_json(R"({"b": [1, {"c": null}], "a": 2.5})", "x.json").dump(), R"({"b":[1,{"c":null}],"a":2.5})");
}

TEST(JsonRead, WritersTakeNoStackPerLevel) {
    // A value built in code, far deeper than any file may be: both writers
    // keep their own stack.
    nlohmann::ordered_json value = 1;
    for (int i = 0; i < 100000; ++i) value = nlohmann::ordered_json::array({std::move(value), "x"});
    const std::string dumped = py_json_dumps(value);
    EXPECT_EQ(dumped.substr(0, 4), "[[[[");
    EXPECT_EQ(dumped.size(), 100000 * std::string("[, \"x\"]").size() + 1);
    const std::string text = py_str(value);
    EXPECT_EQ(text.substr(text.size() - 12), ", 'x'], 'x']");
    EXPECT_EQ(py_str(nlohmann::ordered_json::parse(R"({"k": ["a", null, true, 2, 1.0], "e": {}})")),
              "{'k': ['a', None, True, 2, 1.0], 'e': {}}");
    EXPECT_EQ(py_str(nlohmann::ordered_json("plain")), "plain");
}
