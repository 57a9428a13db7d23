/*
 * Makes texts fit for one line or one table cell of Markdown, and writes figure lines together
 * with the patterns that match them. The choice figure_line makes between a plain and a bracketed
 * path follows what those patterns can match, so the three must change together.
 */
#include "base/markdown_safe.hpp"

namespace corvane::base {

// Gives the length in bytes of the line boundary at `i`, or 0 if there is none; `i` must be inside
// the text. The two bytes of "\r\n" count as one boundary, so line_safe turns them into one blank.
// The longer forms are U+0085, U+2028 and U+2029 in UTF-8.
std::size_t line_boundary_at(std::string_view text, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f' || c == 0x1C || c == 0x1D || c == 0x1E) return 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        const unsigned char d = static_cast<unsigned char>(text[i + 2]);
        if (d == 0xA8 || d == 0xA9) return 3;
    }
    return 0;
}

std::string line_safe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = line_boundary_at(text, i)) {
            out += ' ';
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string cell_safe(std::string_view text) {
    std::string line = line_safe(text);
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '|')
            out += kBarStandIn;
        else
            out += c;
    }
    return out;
}

std::optional<std::string> figure_line(std::string_view caption, std::string_view path) {
    // A plain path ends at its first ")", so a_(1).png needs brackets. A path already inside < and
    // > gets a second pair, or its own would be taken for the markup.
    const bool bracketed = path.find(')') != std::string_view::npos ||
                           (path.size() >= 2 && path.front() == '<' && path.back() == '>');
    // The bracketed form ends at the first ">)", so a path containing that has no form that reads
    // back whole.
    if (bracketed && path.find(">)") != std::string_view::npos) return std::nullopt;
    std::string line = "![";
    line += caption;
    line += bracketed ? "](<" : "](";
    line += path;
    line += bracketed ? ">)" : ")";
    return line;
}

const Regex& FIGURE_BRACKETED_RX() {
    static const Regex rx{R"(^!\[(?P<caption>[^\]]*)\]\(<(?P<path>(?:(?!>\)).)+)>\)\s*$)"};
    return rx;
}

// Also matches bracketed lines, keeping < and > in the path, so the bracketed pattern has to be
// tried first.
const Regex& FIGURE_PLAIN_RX() {
    static const Regex rx{R"(^!\[(?P<caption>[^\]]*)\]\((?P<path>[^)]+)\)\s*$)"};
    return rx;
}

}  // namespace corvane::base
