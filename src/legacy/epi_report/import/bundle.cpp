// Fetch bundles: several CSV exports in one text, each under a line
// "#### FILE: <name>".
#include "legacy/epi_report/import/ingest.hpp"

#include <cstring>
#include <utility>

#include "base/unicode.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace {

// Bytes that may open a line break: the breaks of one byte, and the lead
// bytes of U+0085, U+2028 and U+2029.
struct BreakLeads {
    bool lead[256] = {};
    constexpr BreakLeads() {
        for (unsigned char c : {'\n', '\v', '\f', '\r', '\x1c', '\x1d', '\x1e'}) lead[c] = true;
        lead[0xC2] = true;
        lead[0xE2] = true;
    }
};
constexpr BreakLeads BUNDLE_BREAK_LEADS;

// The length of the line break at text[i], or 0 when none stands there.
std::size_t break_at(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
    case '\n':
    case '\v':
    case '\f':
    case 0x1c:
    case 0x1d:
    case 0x1e: return 1;
    case '\r': return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    case 0xC2: return i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85 ? 2 : 0;
    case 0xE2:
        return i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)
                   ? 3
                   : 0;
    default: return 0;
    }
}

// Whether a stretch holds a byte, LF aside, that may open a line break.
// Written without an early exit, so that the compiler checks many bytes a
// step: most lines of a bundle hold none.
bool other_break_lead(const char* p, std::size_t len) {
    unsigned found = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        found |= static_cast<unsigned>(c >= '\v' && c <= '\r') | static_cast<unsigned>(c >= 0x1c && c <= 0x1e) |
                 static_cast<unsigned>(c == 0xC2) | static_cast<unsigned>(c == 0xE2);
    }
    return found != 0;
}

// Where the line that opens at `start` ends, and the length of the break
// that ends it (0 at the end of the text).
std::pair<std::size_t, std::size_t> line_end(std::string_view text, std::size_t start) {
    const std::size_t n = text.size();
    const void* lf = std::memchr(text.data() + start, '\n', n - start);
    const std::size_t until = lf == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    if (!other_break_lead(text.data() + start, until - start)) return {until, lf == nullptr ? 0 : 1};
    for (std::size_t end = start;; ++end) {
        while (end < n && !BUNDLE_BREAK_LEADS.lead[static_cast<unsigned char>(text[end])]) ++end;
        if (end >= n) return {n, 0};
        if (const std::size_t brk = break_at(text, end); brk != 0) return {end, brk};
    }
}

// The lines of one section's body, gathered as they come. While each line
// follows the one before it in the text after a single LF, the body is the
// stretch of text from its first line to its last, and nothing is copied;
// the first line that does not (another break before it, a bundle line
// left out) makes the body a text of its own.
class BodyLines {
public:
    explicit BodyLines(std::string_view text) : text_(text) {}

    bool empty() const { return !has_lines_; }

    void add(std::size_t start, std::size_t end) {
        if (!has_lines_) {
            first_ = start;
            last_ = end;
            has_lines_ = true;
            return;
        }
        if (!owned_ && start == last_ + 1 && text_[last_] == '\n') {
            last_ = end;
            return;
        }
        if (!owned_) {
            own_.assign(text_.substr(first_, last_ - first_));
            owned_ = true;
        }
        own_.push_back('\n');
        own_.append(text_.substr(start, end - start));
    }

    SectionBody take() {
        SectionBody body = owned_ ? SectionBody(std::move(own_)) : SectionBody(text_.substr(first_, last_ - first_));
        own_.clear();
        owned_ = has_lines_ = false;
        return body;
    }

private:
    std::string_view text_;
    std::size_t first_ = 0, last_ = 0;
    bool has_lines_ = false;
    bool owned_ = false;
    std::string own_;
};

}  // namespace

base::OrderedMap<SectionBody> bundle_sections(std::string_view text) {
    base::OrderedMap<SectionBody> sections;
    // No section line anywhere: a plain export, read whole by the import.
    if (text.find(FILE_MARKER) == std::string_view::npos) return sections;

    std::optional<std::string> name;
    BodyLines body(text);
    const auto close = [&] {
        if (name && !name->empty() && !body.empty()) sections.set(*name, body.take());
    };
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        const auto [end, brk] = line_end(text, start);
        const std::string_view line = text.substr(start, end - start);
        const std::size_t line_start = start;
        start = end + brk;
        // Most lines are rows: their first byte tells them from a marker.
        const bool marked = !line.empty() && line.front() == '#';
        if (marked && line.starts_with(FILE_MARKER)) {
            close();
            name = base::strip(line.substr(FILE_MARKER.size()));
            body.take();
        } else if (marked && line.starts_with(BUNDLE_MARKER)) {
            continue;
        } else if (name) {
            body.add(line_start, end);
        }
    }
    close();
    return sections;
}

base::OrderedMap<std::string> split_bundle(std::string_view text) {
    base::OrderedMap<std::string> out;
    for (const auto& [name, body] : bundle_sections(text)) out.set(name, std::string(body.text()));
    return out;
}

}  // namespace corvane::legacy::epi_report::ingest_epi
