#pragma once
// The one way a JSON file is read: every reader of a probe, a metadata
// bundle, a manifest, a definition or a settings file goes through
// parse_json(), so that each refuses a bad file with the same words and none
// can be made to overflow its stack.
//
//   const auto value = base::parse_json(text, base::path_text(path.filename()));
//
// Nesting deeper than JSON_MAX_DEPTH is refused while parsing, before any
// deeper value is built: the library copies, compares and writes values
// recursively, and a file nested a hundred thousand levels (a few hundred
// kilobytes) would otherwise overflow the stack of whoever walks it (1 MB
// on the Windows main thread). The deepest file the programs ship or write
// nests six levels.
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane::base {

// Arrays and objects inside one another: a file nesting this many levels is
// read, one more is refused.
inline constexpr int JSON_MAX_DEPTH = 200;

// The value of a JSON text read from the file `file` names (the name every
// message begins with). Throws base::ValueError:
//   "<file>: JSON nested deeper than 200 levels"
//   "<file>: number out of range: 1e99999"
//   "<file>: not JSON at line 3, column 7: <what the parser found>"
// A byte-order mark and bad UTF-8 are the caller's to refuse first (the
// readers differ on them); the parser itself steps over one mark.
nlohmann::ordered_json parse_json(std::string_view text, std::string_view file);

// The file read whole and parsed, named in messages by its path
// (path_text). A file that cannot be read throws std::system_error.
nlohmann::ordered_json read_json(const std::filesystem::path& path);

// A JSON text as the data files are read, those the JSON writer writes
// among them (json_line): the words NaN, Infinity and
// -Infinity are numbers; a number too large for a double is infinite, one
// too small zero; a later member of an object replaces an earlier one of the
// same key, in its place. Refused, with base::ValueError naming `file`: a
// byte-order mark ("<file>: begins with a byte-order mark"), bad UTF-8,
// anything that is not one JSON value with blanks around it, nesting past
// JSON_MAX_DEPTH.
nlohmann::ordered_json parse_json_nan(std::string_view text, std::string_view file);

// The same texts read piece by piece, for a reader that takes a few members
// of a large document without building the rest: objects and arrays are
// entered and walked one member or item at a time, and any value (nested
// ones whole) can be read as parse_json_nan gives it. Refusals are those of
// parse_json_nan, with its words, met as the walk reaches them.
//
//   JsonCursor cursor(text, file);
//   cursor.enter();                             // next_kind() == '{'
//   for (std::string_view key; cursor.next_key(key);)
//       if (key == "total") total = cursor.value(); else cursor.value();
//   cursor.finish();
//
// `text` and `file` must outlive the cursor. Texts handed out are views into
// `text`, or, for keys written with escapes, into copies the cursor keeps:
// they stay valid while both live.
class JsonCursor {
public:
    // Refuses a byte-order mark and bad UTF-8 at once.
    JsonCursor(std::string_view text, std::string_view file);

    // What the next value is: '{' or '[' for an object or array, 0 for any
    // other (or for the end of the text, which value() then refuses).
    char next_kind();
    // Steps into the object or array that comes next (next_kind() said it).
    void enter();
    // The next member of the object entered last: its key, the cursor then
    // standing before its value, which the caller reads or enters. False at
    // the end of the object, which is then left.
    bool next_key(std::string_view& key);
    // True before each item of the array entered last; false at its end,
    // which is then left.
    bool next_item();
    // The next value whole.
    nlohmann::ordered_json value();
    // Refuses anything but blanks after the outermost value.
    void finish();

private:
    [[noreturn]] void fail(const std::string& what) const;
    // Before the next member or item of the one entered last: false at its
    // closing bracket (which is then left), else past the "," after an
    // earlier one.
    bool step_inside(char close);
    void skip_blanks();
    bool take_word(std::string_view word);
    void refuse_depth(int depth) const;
    nlohmann::ordered_json read_value(int depth);
    nlohmann::ordered_json read_object(int depth);
    nlohmann::ordered_json read_array(int depth);
    unsigned hex4();
    std::string read_string();
    std::string_view read_key();
    nlohmann::ordered_json read_number();

    std::string_view text_;
    std::string_view file_;
    std::size_t pos_ = 0;
    int depth_ = 0;                 // objects and arrays entered and not yet left
    bool just_entered_ = false;     // nothing read yet of the one entered last
    std::deque<std::string> kept_;  // keys that needed unescaping
};

}  // namespace corvane::base
