/*
 * Holds the JSON writers to their exact text, down to blanks, line ends and the spelling of
 * numbers. One test covers json_line and its switch for pure ASCII, the next the indented layout
 * with either line end. The last one builds a document step by step with DataTreeWriter and
 * compares it with what data_tree_json makes of the same value, so the two ways of writing cannot
 * drift apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/files.hpp"
#include "base/json_write.hpp"

using corvane::base::json_line;
using Json = nlohmann::ordered_json;

TEST(JsonWrite, LayoutAndEscapes) {
    const Json value = Json::parse(R"({"b": 1, "a": [true, false, null, -3, 18446744073709551615],
        "f": [1.0, 0.1, 1e16, 1e-05, -2.5], "s": "t\u00e9l\"\\\n\t\u0001\u007f\ud83d\ude00", "e": {}, "l": []})");
    EXPECT_EQ(json_line(value, false),
              "{\"b\": 1, \"a\": [true, false, null, -3, 18446744073709551615], "
              "\"f\": [1.0, 0.1, 1e+16, 1e-05, -2.5], "
              "\"s\": \"t\u00e9l\\\"\\\\\\n\\t\\u0001\u007f\U0001F600\", \"e\": {}, \"l\": []}");
    // With true everything outside printable ASCII is escaped, and U+1F600, being past U+FFFF,
    // needs the pair d83d de00. With false, as above, only quotes, backslashes and control
    // characters below U+0020 are.
    EXPECT_EQ(json_line(Json("t\u00e9l\u007f\U0001F600"), true), "\"t\\u00e9l\\u007f\\ud83d\\ude00\"");
    EXPECT_EQ(json_line(Json(std::nan("")), true), "NaN");
    EXPECT_EQ(json_line(Json(-HUGE_VAL), true), "-Infinity");
}

TEST(JsonWrite, DataTreeLayoutIndentsOneBlankAndEndsWithoutALineEnd) {
    const Json value = Json::parse(R"({"period": "202601", "n": 2, "list": [{"a": 12.0, "b": []}, 0.1], "m": {},
        "t": "Dunor \u00e9"})");
    struct Case {
        std::string_view line_end;
    };
    for (const Case& c : {Case{"\n"}, Case{"\r\n"}}) {
        const std::string nl(c.line_end);
        EXPECT_EQ(corvane::base::json_indented(value, 1, c.line_end),
                  "{" + nl + " \"period\": \"202601\"," + nl + " \"n\": 2," + nl + " \"list\": [" + nl + "  {" + nl +
                      "   \"a\": 12.0," + nl + "   \"b\": []" + nl + "  }," + nl + "  0.1" + nl + " ]," + nl +
                      " \"m\": {}," + nl + " \"t\": \"Dunor \u00e9\"" + nl + "}");
    }
    EXPECT_EQ(corvane::base::json_indented(Json::array(), 1, "\n"), "[]");
    EXPECT_EQ(corvane::base::json_indented(Json(std::nan("")), 1, "\n"), "NaN");
    // data_tree_json uses the line ends of the platform's text files, so the expected text is
    // converted the same way.
    EXPECT_EQ(corvane::base::data_tree_json(Json::parse(R"({"a": [1]})")),
              corvane::base::text_file_line_ends("{\n \"a\": [\n  1\n ]\n}"));
}

TEST(JsonWrite, DataTreeWriterWritesTheTreeLayoutPieceByPiece) {
    const Json value = Json::parse(R"({"period": "202601", "n": 2, "list": [{"a": 12.0, "b": []}, 0.1], "m": {},
        "t": "Dunor \u00e9\"", "x": [{"k": [1, {}]}, []], "z": 0.5})");
    std::string text;
    // The writer appends to the text it was given. Inside an object a key() goes before each
    // value, and end() closes whichever container was opened last.
    corvane::base::DataTreeWriter w(text);
    w.begin_object();
    w.key("period");
    w.text("202601");
    w.key("n");
    w.count(2);
    w.key("list");
    w.begin_array();
    w.value(Json::parse(R"({"a": 12.0, "b": []})"));
    w.number(0.1);
    w.end();
    w.key("m");
    w.begin_object();
    w.end();
    w.key("t");
    w.text("Dunor \u00e9\"");
    w.key("x");
    // A ready-made value may be written at any depth; its inner lines have to take up the
    // indentation of the place where it is put.
    w.value(value["x"]);
    w.key("z");
    w.number(0.5);
    w.end();
    EXPECT_EQ(text, corvane::base::data_tree_json(value));
    std::string nan;
    corvane::base::DataTreeWriter(nan).number(std::nan(""));
    EXPECT_EQ(nan, "NaN");
}
