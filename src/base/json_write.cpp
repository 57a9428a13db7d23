/*
 * Turns decoded JSON values into text: on one line, on indented lines, or in the wording of
 * reports. One loop, write_nested, walks arrays and objects for the whole-value functions; it is
 * given two callables and a layout, so the styles differ just in how scalars and keys are spelled
 * and where lines break. DataTreeWriter produces the data tree layout call by call from its own
 * stack of open brackets, and hands whole values to the same loop, telling it how deep they sit.
 * Its output goes to a string the caller owns, which must outlive the writer.
 */
#include "base/json_write.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"

namespace corvane::base {

namespace {

void hex4(std::string& out, unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", v & 0xFFFFu);
    out += buf;
}

void write_string(std::string& out, std::string_view text, bool ensure_ascii) {
    out.push_back('"');
    if (!ensure_ascii) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A run of characters written as they are goes in one piece.
            std::size_t end = i;
            // Bytes from 0x80 up do not stop the run, so UTF-8 sequences pass through undivided.
            while (end < text.size()) {
                const auto u = static_cast<unsigned char>(text[end]);
                if (u < 0x20 || u == '"' || u == '\\') break;
                ++end;
            }
            if (end > i) {
                out.append(text.substr(i, end - i));
                // The loop's own ++i then lands on the byte that stopped the run: for ab"c the run
                // ends at 2, i becomes 1, and the next pass escapes the quote at 2.
                i = end - 1;
                continue;
            }
            const char ch = text[i];
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    hex4(out, c);
                } else {
                    out.push_back(ch);
                }
            }
        }
    } else {
        // The escapes are numbered by code point, not by byte, so the text is decoded before it is
        // looked at.
        for (char32_t c : to_u32(text)) {
            switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\b': out += "\\b"; break;
            case U'\f': out += "\\f"; break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0xFFFF)) {
                    hex4(out, static_cast<unsigned>(c));
                } else if (c > 0xFFFF) {
                    const char32_t v = c - 0x10000;
                    hex4(out, static_cast<unsigned>(0xD800 + (v >> 10)));
                    hex4(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
                } else {
                    out.push_back(static_cast<char>(c));
                }
            }
        }
    }
    out.push_back('"');
}

using Json = nlohmann::ordered_json;

// How containers are laid out: on one line (", " between items), or with
// every item on a line of its own, indented by `indent` blanks per level.
struct Layout {
    // Zero is not the same as -1: it still breaks lines, with no blanks before them. The other two
    // fields matter only when lines are broken.
    int indent = -1;  // -1: one line
    std::string_view line_end = "\n";
    std::size_t depth = 0;  // of the value written, inside others
};

// Writes a value with a stack of its own rather than by recursion, so that
// however deep a value nests, writing it takes one frame of the call stack:
// `scalar` writes what is neither array nor object, `key` an object's key.
template <class Scalar, class Key>
void write_nested(std::string& out, const Json& root, const Scalar& scalar, const Key& key, const Layout& layout = {}) {
    // An array or object whose opening bracket is written and whose closing one is not, with the
    // item to write next. It points into `root`, which must not change while the loop runs.
    struct Open {
        const Json* container;
        Json::const_iterator next;
    };
    std::vector<Open> open;
    const auto new_line = [&](std::size_t depth) {
        out += layout.line_end;
        out.append((layout.depth + depth) * static_cast<std::size_t>(layout.indent), ' ');
    };
    // A container is only opened here and its items are left to the loop below; a scalar is
    // finished at once and leaves the stack as it was.
    const auto start = [&](const Json& v) {
        if (v.is_array() || v.is_object()) {
            out.push_back(v.is_array() ? '[' : '{');
            open.push_back({&v, v.cbegin()});
        } else {
            scalar(out, v);
        }
    };
    start(root);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.container->cend()) {
            const bool empty = top.container->empty();
            const char close = top.container->is_array() ? ']' : '}';
            open.pop_back();
            // After the pop the stack size is the level of the line that opened this container, so
            // the closing bracket lines up with it. An empty one gets no line break and stays []
            // or {}.
            if (layout.indent >= 0 && !empty) new_line(open.size());
            out.push_back(close);
            continue;
        }
        // When a line break follows, the comma goes without its blank, so no line ends in one.
        if (top.next != top.container->cbegin()) out += layout.indent >= 0 ? "," : ", ";
        if (layout.indent >= 0) new_line(open.size());
        // Moved on before the item is written, so that the loop resumes at the next sibling once a
        // nested item has been closed.
        const auto item = top.next++;
        if (top.container->is_object()) {
            key(out, item.key());
            out += ": ";
        }
        start(*item);  // may grow `open`: `top` is not used after
    }
}

// NaN and the infinities have no form in standard JSON; these are the words parse_json_nan
// accepts.
void write_number(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "NaN";
    } else if (std::isinf(d)) {
        out += d < 0 ? "-Infinity" : "Infinity";
    } else {
        out += shortest_float_text(d);
    }
}

void write_scalar(std::string& out, const Json& v, bool ensure_ascii) {
    using T = Json::value_t;
    switch (v.type()) {
    case T::null: out += "null"; break;
    case T::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case T::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    // Kept apart from the signed case because values above the largest int64_t, such as
    // 18446744073709551615, fit only the unsigned type.
    case T::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case T::number_float: write_number(out, v.get<double>()); break;
    case T::string: write_string(out, v.get_ref<const std::string&>(), ensure_ascii); break;
    case T::array:
    case T::object:
    case T::binary:
    case T::discarded:
        // write_nested opens arrays and objects itself and never passes them here; binary and
        // discarded values do come this way and are written as null.
        out += "null";
        break;
    }
}

}  // namespace

std::string json_line(const nlohmann::ordered_json& value, bool ensure_ascii) {
    std::string out;
    write_nested(
        out, value, [ensure_ascii](std::string& o, const Json& v) { write_scalar(o, v, ensure_ascii); },
        [ensure_ascii](std::string& o, const std::string& k) { write_string(o, k, ensure_ascii); });
    return out;
}

std::string json_indented(const nlohmann::ordered_json& value, int indent, std::string_view line_end,
                                   bool ensure_ascii) {
    std::string out;
    // A negative indent is raised to 0, since -1 in the layout would mean a single line.
    write_nested(
        out, value, [ensure_ascii](std::string& o, const Json& v) { write_scalar(o, v, ensure_ascii); },
        [ensure_ascii](std::string& o, const std::string& k) { write_string(o, k, ensure_ascii); },
        Layout{indent < 0 ? 0 : indent, line_end});
    return out;
}

std::string data_tree_json(const nlohmann::ordered_json& value) {
    std::string out;
    DataTreeWriter(out).value(value);
    return out;
}

// The item is started before the bracket is pushed, so its line is indented for the parent's
// level.
void DataTreeWriter::begin(char bracket) {
    start_item();
    out_.push_back(bracket);
    open_.push_back({bracket == '{' ? '}' : ']', true});
}

// Needs an object or array still open. The entry is copied because the pop destroys it, and the
// pop comes first so that the bracket gets the parent's indent.
void DataTreeWriter::end() {
    const Open closed = open_.back();
    open_.pop_back();
    if (!closed.empty) {
        out_ += TEXT_LINE_END;
        out_.append(open_.size(), ' ');
    }
    out_.push_back(closed.close);
}

void DataTreeWriter::start_item() {
    // A value after its key stays on the key's line: key() has already written the comma, line end
    // and indent for both.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (open_.empty()) return;
    if (!open_.back().empty) out_.push_back(',');
    // Cleared by the first item, which makes later items write a comma and end() put its bracket
    // on a new line.
    open_.back().empty = false;
    out_ += TEXT_LINE_END;
    out_.append(open_.size(), ' ');
}

void DataTreeWriter::key(std::string_view key) {
    start_item();
    write_string(out_, key, false);
    out_ += ": ";
    after_key_ = true;
}

// The number of open brackets is passed as the starting depth: [1] as a member of the outermost
// object has its 1 indented by two blanks and its closing bracket by one.
void DataTreeWriter::value(const nlohmann::ordered_json& value) {
    start_item();
    write_nested(
        out_, value, [](std::string& o, const Json& v) { write_scalar(o, v, false); },
        [](std::string& o, const std::string& k) { write_string(o, k, false); }, Layout{1, TEXT_LINE_END, open_.size()});
}

void DataTreeWriter::text(std::string_view text) {
    start_item();
    write_string(out_, text, false);
}

void DataTreeWriter::number(double number) {
    start_item();
    write_number(out_, number);
}

void DataTreeWriter::count(std::size_t count) {
    start_item();
    out_ += std::to_string(count);
}

namespace {
// A value inside a list or map: a text quoted (quote_text), anything else
// as value_text writes it.
void write_quoted_scalar(std::string& out, const Json& value) {
    using T = Json::value_t;
    switch (value.type()) {
    case T::string: out += quote_text(value.get_ref<const std::string&>()); return;
    case T::null: out += "None"; return;
    case T::boolean: out += value.get<bool>() ? "True" : "False"; return;
    case T::number_integer:
    case T::number_unsigned: out += value.dump(); return;
    case T::number_float: out += shortest_float_text(value.get<double>()); return;
    case T::array:
    case T::object:
    case T::binary:
    case T::discarded: out += "None"; return;
    }
}
}  // namespace

std::string value_text(const nlohmann::ordered_json& value) {
    // A text alone is written as it is; inside a list or map, quoted.
    if (value.is_string()) return value.get<std::string>();
    std::string out;
    // The default layout keeps everything on one line, and keys are quoted like texts.
    write_nested(out, value, write_quoted_scalar, [](std::string& o, const std::string& k) { o += quote_text(k); });
    return out;
}

}  // namespace corvane::base
