/*
 * Checks py_json_dumps on ordered JSON values: one mixed document for spacing, number text and
 * escapes, then single values for the ASCII-only flag and the non-finite numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/pyjson.hpp"

using corvane::base::py_json_dumps;
using Json = nlohmann::ordered_json;

TEST(PyJson, LayoutAndEscapes) {
    const Json value = Json::parse(R"({"b": 1, "a": [true, false, null, -3, 18446744073709551615],
        "f": [1.0, 0.1, 1e16, 1e-05, -2.5], "s": "t\u00e9l\"\\\n\t\u0001\u007f\ud83d\ude00", "e": {}, "l": []})");
    EXPECT_EQ(py_json_dumps(value, false),
              "{\"b\": 1, \"a\": [true, false, null, -3, 18446744073709551615], "
              "\"f\": [1.0, 0.1, 1e+16, 1e-05, -2.5], "
              "\"s\": \"t\u00e9l\\\"\\\\\\n\\t\\u0001\u007f\U0001F600\", \"e\": {}, \"l\": []}");
    // With true as the second argument the output is pure ASCII, so U+1F600 becomes the surrogate
    // pair d83d, de00.
    EXPECT_EQ(py_json_dumps(Json("t\u00e9l\u007f\U0001F600"), true), "\"t\\u00e9l\\u007f\\ud83d\\ude00\"");
    EXPECT_EQ(py_json_dumps(Json(std::nan("")), true), "NaN");
    EXPECT_EQ(py_json_dumps(Json(-HUGE_VAL), true), "-Infinity");
}
