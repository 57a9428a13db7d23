// Fetch bundles: several CSV exports in one text, each under a line
// "#### FILE: <name>".
#include "legacy/epi_report/ingest_epi.hpp"

#include "base/unicode.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace {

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

}  // namespace

base::OrderedMap<std::string> split_bundle(std::string_view text) {
    base::OrderedMap<std::string> sections;
    // No section line anywhere: a plain export, read whole by the import.
    if (text.find(FILE_MARKER) == std::string_view::npos) return sections;

    std::optional<std::string> name;
    std::string body;
    bool has_lines = false;
    const auto close = [&] {
        if (name && !name->empty() && has_lines) sections.set(*name, body);
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start, brk = 0;
        while (end < text.size() && (brk = break_at(text, end)) == 0) ++end;
        const std::string_view line = text.substr(start, end - start);
        start = end + brk;
        if (line.starts_with(FILE_MARKER)) {
            close();
            name = base::strip(line.substr(FILE_MARKER.size()));
            body.clear();
            has_lines = false;
        } else if (line.starts_with(BUNDLE_MARKER)) {
            continue;
        } else if (name) {
            if (has_lines) body.push_back('\n');
            body.append(line);
            has_lines = true;
        }
    }
    close();
    return sections;
}

}  // namespace corvane::legacy::epi_report::ingest_epi
