#pragma once
// JSON text in the layout the data files have always had: one line, ", " between items and ": " between a key and its
// value, object members in their order, floats in their shortest
// round-trip form with at least one decimal digit ("1.0", "1e-05").
#include <string>
#include <string_view>
#include <vector>

#include "base/files.hpp"

#include <nlohmann/json.hpp>

namespace corvane::base {

// With ensure_ascii, every character outside ASCII is written as a \uXXXX
// escape (surrogate pairs above U+FFFF); without it, characters are written
// as they are (UTF-8). Control characters are always escaped.
std::string json_line(const nlohmann::ordered_json& value, bool ensure_ascii = true);
// The same with every item of an array or object on a line of its own,
// indented by `indent` blanks per level of nesting, "," at the end of every
// item but the last, a closing bracket on a line of its own indented like
// the line that opened it, [] and {} for empty ones; lines end with
// `line_end` and no line end follows the last bracket.
std::string json_indented(const nlohmann::ordered_json& value, int indent, std::string_view line_end,
                                   bool ensure_ascii = false);
// The layout of the district tool's data tree (indicator documents,
// denominators): one blank per level, the text files' line end
// (TEXT_LINE_END), characters outside ASCII as they are, NaN and Infinity
// as words. parse_json_nan (base/json_read.hpp) reads it back.
std::string data_tree_json(const nlohmann::ordered_json& value);
// The same layout written piece by piece, for a writer that has its values
// at hand rather than in a tree (a large document need not be built twice):
//
//   std::string text;
//   DataTreeWriter w(text);
//   w.begin_object();
//   w.key("total");
//   w.number(12.0);
//   w.end();
//
// Each key of an object is followed by exactly one value (or a nested
// object or array); the text is whole once every object and array begun has
// ended. data_tree_json(v) is DataTreeWriter(text).value(v).
class DataTreeWriter {
public:
    explicit DataTreeWriter(std::string& out) : out_(out) {}

    void begin_object() { begin('{'); }
    void begin_array() { begin('['); }
    // Ends the object or array begun last.
    void end();
    void key(std::string_view key);
    // Any value, nested ones whole.
    void value(const nlohmann::ordered_json& value);
    void text(std::string_view text);
    void number(double number);
    void count(std::size_t count);

private:
    struct Open {
        char close;
        bool empty;
    };
    void begin(char bracket);
    // What comes before an item: "," after another, its line and indent.
    void start_item();

    std::string& out_;
    std::vector<Open> open_;
    bool after_key_ = false;
};

// A decoded JSON value as the reports print it in a sentence or a cell: a
// text as it is, null "None", true "True", whole numbers as digits, other
// numbers in their shortest form ("1.0"), lists and maps with their texts
// quoted as quote_text quotes them ("[1, 'a', None]", "{'k': 2.5}").
std::string value_text(const nlohmann::ordered_json& value);

}  // namespace corvane::base
