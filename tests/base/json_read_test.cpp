// The one JSON reader: what it refuses and with which words, and that a
// value at its depth limit is read and written back whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"

using corvane::base::JSON_MAX_DEPTH;
using corvane::base::parse_json;
using corvane::base::json_line;
using corvane::base::value_text;
using corvane::base::ValueError;

namespace {

// Arrays `levels` deep around one number, or objects when `objects`.
std::string nested(int levels, bool objects = false) {
    std::string text;
    // Two levels give [[1]] or {"k": {"k": 1}}. The blank after the colon is the one json_line
    // writes, so a test can compare this text with the written one directly.
    for (int i = 0; i < levels; ++i) text += objects ? "{\"k\": " : "[";
    text += "1";
    for (int i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text;
}

// Gives the words of the refusal, or "read" when the text was accepted, so that a wrongly accepted
// text shows up as a plain mismatch in the table. Only ValueError is caught: another exception
// type leaves the function and fails the test.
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
    // The 200 is spelled out here while the nesting is built from JSON_MAX_DEPTH, so a change of
    // the limit has to be made in this text too.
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
        // One level below the limit and the limit itself; the refusal table above has the first
        // depth past it, so the two tests fix the border from both sides.
        for (const int levels : {JSON_MAX_DEPTH - 1, JSON_MAX_DEPTH}) {
            const std::string text = nested(levels, objects);
            const auto value = parse_json(text, "probe.json");
            EXPECT_EQ(json_line(value), text) << levels;
            // Copying and comparing go down through all the levels as well, so a value at the
            // limit has to survive both, not only reading and writing.
            const auto copy = value;
            EXPECT_EQ(copy, value);
        }
    }
    // "b" stands before "a" in the result: members keep the order of the text and are not sorted.
    EXPECT_EQ(parse_json(R"({"b": [1, {"c": null}], "a": 2.5})", "x.json").dump(), R"({"b":[1,{"c":null}],"a":2.5})");
}

TEST(JsonRead, WritersTakeNoStackPerLevel) {
    // A value built in code, far deeper than any file may be: both writers
    // keep their own stack.
    nlohmann::ordered_json value = 1;
    // Each round wraps the value so far as the first item of a new two-item array. Moving it keeps
    // a round cheap; a copy would walk all the levels built before.
    for (int i = 0; i < 100000; ++i) value = nlohmann::ordered_json::array({std::move(value), "x"});
    const std::string dumped = json_line(value);
    EXPECT_EQ(dumped.substr(0, 4), "[[[[");
    // Each level adds the seven characters of [, "x"] around the one before, and the innermost
    // number adds one: 100000 * 7 + 1 = 700001.
    EXPECT_EQ(dumped.size(), 100000 * std::string("[, \"x\"]").size() + 1);
    const std::string text = value_text(value);
    // The last twelve characters are the ends of the two outermost levels, six each. value_text
    // puts strings in single quotes where json_line uses double ones.
    EXPECT_EQ(text.substr(text.size() - 12), ", 'x'], 'x']");
    EXPECT_EQ(value_text(nlohmann::ordered_json::parse(R"({"k": ["a", null, true, 2, 1.0], "e": {}})")),
              "{'k': ['a', None, True, 2, 1.0], 'e': {}}");
    // A string that is the whole value comes out bare; the quotes appear only around strings
    // inside an array or object.
    EXPECT_EQ(value_text(nlohmann::ordered_json("plain")), "plain");
}

TEST(JsonReadNan, ReadsTheWordsForNonFiniteNumbersAsTheWriterWritesThem) {
    using corvane::base::parse_json_nan;
    // Puts the reader's special cases into one text: the words NaN and Infinity, numbers too large
    // or too small for a double, a repeated key, a surrogate pair, an escaped slash, empty
    // containers, and white space on both sides of the document.
    const auto v = parse_json_nan(
        " {\"a\": NaN, \"b\": [Infinity, -Infinity, 1e999, -1e999, 1e-999], \"c\": 12.0, \"d\": 7, \"e\": -0.0,"
        " \"f\": 18446744073709551615, \"g\": 1e20, \"s\": \"t\\u00e9\\ud83d\\ude00\\n\\/\", \"a\": 1, \"z\": null,"
        " \"t\": true, \"x\": {}, \"y\": []}\r\n",
        "doc.json");
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v.begin().key(), "a");  // the later "a" replaced NaN, in its place
    EXPECT_EQ(v["a"], 1);
    EXPECT_TRUE(std::isinf(v["b"][0].get<double>()) && v["b"][0].get<double>() > 0);
    EXPECT_TRUE(std::isinf(v["b"][1].get<double>()) && v["b"][1].get<double>() < 0);
    // Here 1e999 becomes infinity, whereas parse_json refuses a number out of range. In the same
    // way 1e-999 below becomes zero.
    EXPECT_TRUE(std::isinf(v["b"][2].get<double>()));
    EXPECT_TRUE(std::isinf(v["b"][3].get<double>()) && v["b"][3].get<double>() < 0);
    EXPECT_EQ(v["b"][4].get<double>(), 0.0);
    // 12.0 has to stay a floating number and 7 an integer. If the kind were lost, writing the
    // value back would change its text.
    EXPECT_TRUE(v["c"].is_number_float());
    EXPECT_EQ(v["c"].get<double>(), 12.0);
    EXPECT_TRUE(v["d"].is_number_integer());
    // -0.0 == 0.0 is true, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(v["e"].get<double>()));
    // 18446744073709551615 is 2^64 - 1, which fits only the unsigned kind; 1e20 in the next check
    // is past both integer kinds and is a double.
    EXPECT_TRUE(v["f"].is_number_unsigned());
    EXPECT_EQ(v["g"].get<double>(), 1e20);
    EXPECT_EQ(v["s"], "t\u00e9\U0001F600\n/");
    EXPECT_TRUE(v["z"].is_null());
    EXPECT_EQ(v["x"], nlohmann::ordered_json::object());
    EXPECT_EQ(v["y"], nlohmann::ordered_json::array());
    // NaN is unequal to itself, so an EXPECT_EQ could not prove this one.
    EXPECT_TRUE(std::isnan(parse_json_nan("[NaN]", "n.json")[0].get<double>()));
}

TEST(JsonReadNan, RefusesAMarkBadTextAndDeepNesting) {
    using corvane::base::parse_json_nan;
    using corvane::base::ValueError;
    struct Case {
        std::string text;
        std::string message_part;
    };
    // Each row names just the telling part of the message. In {"a": nan} the word starts at column
    // 7, after the brace, the quoted key, the colon and a blank; only the spelling NaN is taken.
    // In [01] the 0 is already a complete number, so the 1 stands where a comma or bracket should.
    // The byte C3 opens a two-byte UTF-8 sequence, and the quote after it cannot complete one.
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF{}", "doc.json: begins with a byte-order mark"},
        {"{\"a\": \"\xC3\"}", "doc.json: not UTF-8"},
        {"{\"a\": nan}", "not JSON at line 1, column 7"},
        {"{\"a\": 1,}", "expected a quoted key"},
        {"[1] 2", "text after the end"},
        {"{\"a\": \"x\ny\"}", "control character"},
        {"[01]", "expected ',' or ']'"},
        {"[1.]", "digits after its point"},
        {"\"\\ud800\"", "lone surrogate"},
        {"", "unexpected end"},
        {std::string(201, '[') + std::string(201, ']'), "nested deeper than 200 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_json_nan(c.text, "doc.json");
            ADD_FAILURE() << "read";
        } catch (const ValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
        }
    }
    // Exactly 200 levels are still read; with the row of 201 above this fixes the border.
    EXPECT_NO_THROW(parse_json_nan(std::string(200, '[') + std::string(200, ']'), "doc.json"));
}

TEST(JsonReadNan, ReadsBackWhatTheDataTreeWriterWrote) {
    // The string needs three kinds of care: a letter outside ASCII, a quote and backslash, and a
    // control character. The numbers include a whole-valued double and both exponent forms, where
    // the written text could lose the kind or digits.
    nlohmann::ordered_json doc = {{"t", "\u00e9\"\\\x01"}, {"v", {0.1, 12.0, 1e16, 1e-05, -2.5}}, {"i", 3}};
    doc["n"] = std::nan("");
    const auto back = corvane::base::parse_json_nan(corvane::base::data_tree_json(doc), "doc.json");
    // The two texts are compared and not the values: the document holds a NaN, which would make
    // equal documents compare unequal.
    EXPECT_EQ(corvane::base::data_tree_json(back), corvane::base::data_tree_json(doc));
}

namespace {

// A value rebuilt through the cursor, every object and array walked member
// by member (a repeated key's value replaces the earlier one in its place).
nlohmann::ordered_json walk(corvane::base::JsonCursor& cursor) {
    // next_kind() only tells what comes next and the branch does the reading. For a container the
    // order is enter(), then next_key() or next_item() until it answers false, with each member's
    // value read whole in between. The recursion keeps to this, since every walk() takes exactly
    // one value.
    switch (cursor.next_kind()) {
    case '{': {
        auto object = nlohmann::ordered_json::object();
        cursor.enter();
        for (std::string_view key; cursor.next_key(key);) object[std::string(key)] = walk(cursor);
        return object;
    }
    case '[': {
        auto array = nlohmann::ordered_json::array();
        cursor.enter();
        while (cursor.next_item()) array.push_back(walk(cursor));
        return array;
    }
    // Numbers, strings, true, false, null and the non-finite words are taken in one step. Bad text
    // lands here as well, and value() then has to raise the refusal.
    default: return cursor.value();
    }
}

// The value, or the refusal's words, of a reading.
template <class Read>
std::string outcome(Read&& read) {
    // Turns a result or a refusal into one text, so that two ways of reading can be compared with
    // a single EXPECT_EQ. Going through the writer also lets documents with a NaN compare equal.
    try {
        return corvane::base::data_tree_json(read());
    } catch (const ValueError& e) {
        return std::string("refused: ") + e.what();
    }
}

}  // namespace

TEST(JsonCursor, WalksATextAsTheReaderReadsItWithTheSameRefusals) {
    // Readable documents come first, then texts broken in different places: before the first key,
    // after a key, between members, between items, inside a nested value and after the end. The
    // last two rows lie at the depth limit and one past it.
    const std::vector<std::string> texts = {
        " {\"a\": NaN, \"b\": [Infinity, -Infinity, 1e999, -0.0], \"a\": 1, \"k\\u00e9y\\n\": {\"x\": []},"
        " \"c\": {\"z\": 1, \"y\": {\"w\": [true, null, \"s\\\"\"]}, \"z\": 2}, \"e\": {}, \"f\": []}\r\n",
        "[1, [2, {\"a\": 3}], {}]",
        "7",
        "\xEF\xBB\xBF{}",
        "{\"a\": \"\xC3\"}",
        "{\"a\": 1,}",
        "{,}",
        "{\"a\" 1}",
        "{\"a\": 1 \"b\": 2}",
        "{\"a\": [1, {\"b\": }]}",
        "{\"k\\q\": 1}",
        "[1 2]",
        "[1,]",
        "[",
        "{",
        "{\"a\": 1}}",
        "",
        std::string(201, '[') + std::string(201, ']'),
        nested(JSON_MAX_DEPTH, true),
        nested(JSON_MAX_DEPTH + 1, true),
    };
    for (const std::string& text : texts) {
        // The cut keeps the deeply nested rows from flooding the failure output.
        SCOPED_TRACE(text.substr(0, 60));
        const std::string whole = outcome([&] { return corvane::base::parse_json_nan(text, "doc.json"); });
        // finish() has to follow the walk. In {"a": 1}} the walk is done at the first closing
        // brace, and only finish() can notice the second one, which the whole-text reader refuses.
        const std::string walked = outcome([&] {
            corvane::base::JsonCursor cursor(text, "doc.json");
            auto value = walk(cursor);
            cursor.finish();
            return value;
        });
        EXPECT_EQ(walked, whole);
    }
}
