// The report Markdown dialect: its patterns, the safe forms of outside
// text, and the walk that turns the lines of a report into the body of a
// Word document.
#include "core/render/markdown.hpp"

#include <algorithm>
#include <optional>

#include "base/error.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/render/docx.hpp"

namespace corvane::core::render {

namespace markdown {

// Each pattern is a function-local static: it is compiled once, at first use, and does not depend
// on the order in which files initialise their globals.
const base::Regex& CAPTION_RX() {
    static const base::Regex rx{R"(^\*Table:\s*(?P<text>.+?)\*\s*$)"};
    return rx;
}
const base::Regex& EMPHASIS_RX() {
    // The text may not begin with a blank or a star, so a "* item" bullet and a line opening with
    // "**bold**" do not match. The optional group lets a single character through, as in "*a*".
    static const base::Regex rx{R"(^\*(?P<text>[^*\s](?:.*[^*\s])?)\*$)"};
    return rx;
}
const base::Regex& INLINE_EMPHASIS_RX() {
    // A bold span inside ("*Source: **[...]***") is part of the text.
    static const base::Regex rx{
        R"((?<![*\w])\*(?P<text>(?:[^*\s]|\*\*[^*]+\*\*)(?:(?:[^*]|\*\*[^*]+\*\*)*(?:[^*\s]|\*\*[^*]+\*\*))?)\*(?![*\w]))"};
    return rx;
}
const base::Regex& BREAK_RX() {
    static const base::Regex rx{R"(^\[\[BREAK\]\]$)"};
    return rx;
}
const base::Regex& PAGE_RX() {
    static const base::Regex rx{R"(^\[\[PAGE:(?P<orientation>PORTRAIT|LANDSCAPE)\]\]$)"};
    return rx;
}
const base::Regex& MATRIX_RX() {
    static const base::Regex rx{R"(^\[\[MATRIX\]\]$)"};
    return rx;
}
// The figure lines are read as base reads them, the district tool too.
const base::Regex& IMAGE_RX() { return base::FIGURE_PLAIN_RX(); }
const base::Regex& IMAGE_BRACKETED_RX() { return base::FIGURE_BRACKETED_RX(); }
const base::Regex& RICH_RX() {
    // Group 1 is the bold text without its stars; group 2 is a bracketed span with its brackets
    // kept. One match sets only one of them.
    static const base::Regex rx{R"(\*\*(.+?)\*\*|(\[[^\]]+\]))"};
    return rx;
}
const base::Regex& NUMBERED_RX() {
    // The blank after the dot is required, so a line that starts with "3.5" is no list item.
    static const base::Regex rx{R"(^\d+\.\s)"};
    return rx;
}
const base::Regex& NUMBERED_MARKER_RX() {
    static const base::Regex rx{R"(^\d+\.\s*)"};
    return rx;
}

namespace {

const base::Regex& separator_cell_rx() {
    // There are no anchors here because is_separator() uses fullmatch; "---" and ":---:" pass,
    // "--" does not.
    static const base::Regex rx{R"(:?-{3,}:?)"};
    return rx;
}

}  // namespace

std::string figure_line(std::string_view caption, std::string_view path) {
    // An empty result means that the pair cannot be written as a figure line, which is turned into
    // an error the user can read.
    if (auto line = base::figure_line(caption, path)) return *line;
    throw base::ValueError(i18n::T("The picture path " + std::string(path) + " cannot be written into a report.",
                                   "Le chemin d'image " + std::string(path) +
                                       " ne peut pas \u00EAtre \u00E9crit dans un rapport."));
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A boundary can take more than one byte; its length n is skipped so that none of it ends
        // up in the next line.
        if (std::size_t n = base::line_boundary_at(text, i)) {
            out.emplace_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    // A boundary at the very end adds no empty last line: "a\n" gives one line, "a\n\nb" gives
    // three, and an empty text none.
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

std::vector<std::string> split_cells(std::string_view row) {
    std::string line = base::strip(row);
    // `inner` is a view into `line`, so `line` must stay alive and unchanged until the cells are
    // copied out.
    std::string_view inner = line;
    while (!inner.empty() && inner.front() == '|') inner.remove_prefix(1);
    while (!inner.empty() && inner.back() == '|') inner.remove_suffix(1);
    std::vector<std::string> cells;
    std::size_t start = 0;
    // There is always at least one cell, an empty one for a blank row. "| a | | b |" gives "a", ""
    // and "b": an empty cell between bars keeps its column.
    while (true) {
        std::size_t bar = inner.find('|', start);
        cells.push_back(base::strip(inner.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return cells;
}

bool is_separator(const std::vector<std::string>& cells) {
    // all_of is true for an empty list, so a row without cells is ruled out first.
    if (cells.empty()) return false;
    return std::all_of(cells.begin(), cells.end(),
                       [](const std::string& c) { return separator_cell_rx().fullmatch(c).has_value(); });
}

}  // namespace markdown

namespace docx {

namespace {


// A line that body() writes as a plain paragraph: no heading, table,
// marker, picture, caption, box or list item.
bool plain_paragraph(std::string_view line) {
    namespace md = markdown;
    // These tests follow the branches of body() and must be changed along with them. They lean
    // towards no: any line opening with "[" is refused, even one that body() would write as plain
    // text.
    const std::string text = base::strip(line);
    if (text.empty()) return false;
    if (std::string_view("#|[!>").find(text.front()) != std::string_view::npos) return false;
    if (text.front() == '*' && md::CAPTION_RX().search(text)) return false;
    if (text.starts_with("- ") || text.starts_with("* ")) return false;
    return !md::NUMBERED_RX().search(text);
}

}  // namespace

od::Paragraph Renderer::heading(std::string_view text, int depth) {
    od::Paragraph p = document_.add_paragraph({}, "Heading " + std::to_string(depth));
    // An empty text leaves a paragraph without runs, so the loop below has nothing to style.
    if (!text.empty()) p.add_run(text);
    auto look = profile_.headings.find(depth);
    // A depth without an entry in the profile keeps the plain look of its Word style.
    if (look == profile_.headings.end()) return p;
    for (od::Run& r : p.runs()) {
        r.set_font(profile_.heading_font);
        r.set_size(look->second.size);
        r.set_color(look->second.colour.hex());
        r.set_bold(look->second.bold);
    }
    return p;
}

void Renderer::body(const std::vector<std::string>& lines) {
    namespace md = markdown;
    std::size_t index = 0;
    // The caption and the matrix flag wait for the next table, across blank lines and other text.
    // A second caption line replaces the first, and a figure discards the caption but not the
    // flag.
    std::optional<std::string> pending_caption;
    bool pending_matrix = false;
    bool first_heading_used = false;
    bool legend_next = false;  // the paragraph about to come is a table's legend

    while (index < lines.size()) {
        // Only the end is stripped. The block markers below are tested in the first column, while
        // list items may be indented.
        const std::string line = base::rstrip(lines[index]);
        ++index;

        if (line.empty()) continue;

        // (Each pattern is tried only on lines that can begin like it.)
        const char first = line.front();
        if (first == '*') {
            // The caption has to be tried before the emphasis, because "*Table: Sales*" fits both
            // patterns.
            if (auto m = md::CAPTION_RX().search(line)) {
                pending_caption = m->str("text");
                continue;
            }
            // A line the products write as a remark (the generation line,
            // a note on what a table leaves out) reads in italics.
            if (auto m = md::EMPHASIS_RX().search(line)) {
                od::Paragraph p = document_.add_paragraph();
                rich(p, m->str("text"));
                // Italics are set after rich() has made the runs, so bold spans inside the remark
                // become italic as well.
                for (od::Run& r : p.runs()) r.set_italic(true);
                continue;
            }
        }
        if (first == '[') {
            if (md::BREAK_RX().search(line)) {
                document_.add_page_break();
                continue;
            }
            if (auto m = md::PAGE_RX().search(line)) {
                page_section(m->str("orientation"));
                continue;
            }
            if (md::MATRIX_RX().search(line)) {
                pending_matrix = true;
                continue;
            }
        }
        if (first == '!') {
            // An image line that fits neither form is not lost: it falls through to the plain
            // paragraph at the end.
            auto m = md::IMAGE_BRACKETED_RX().search(line);
            if (!m) m = md::IMAGE_RX().search(line);
            if (m) {
                figure(m->str("caption"), m->str("path"));
                pending_caption.reset();
                continue;
            }
        }
        if (line.front() == '|') {
            // `index` already points past the current line, hence the - 1. The rows end at the
            // first line that does not start with a bar, so a blank line splits a table in two.
            std::vector<std::string> rows{lines[index - 1]};
            while (index < lines.size() && base::strip(lines[index]).starts_with("|")) rows.push_back(lines[index++]);
            // A plain paragraph right under a table is its legend: it keeps
            // its lines together and the table's last row keeps with it.
            std::size_t next = index;
            while (next < lines.size() && base::strip(lines[next]).empty()) ++next;
            // The look ahead skips blank lines but does not move `index`. It has to come before
            // table(), which needs the answer while it writes the last row.
            legend_next = next < lines.size() && plain_paragraph(lines[next]);
            table(rows, pending_caption, pending_matrix, legend_next);
            pending_caption.reset();
            pending_matrix = false;
            continue;
        }
        if (line.front() == '#') {
            // A line made only of "#" has no other character to find, so its full length is the
            // level and the text is empty.
            const std::size_t level = line.find_first_not_of('#') == std::string::npos ? line.size()
                                                                                      : line.find_first_not_of('#');
            const std::string text = base::strip(std::string_view(line).substr(level));
            // Only the first single-# heading is left out of the body, even when deeper headings
            // came before it.
            if (level == 1 && !first_heading_used) {
                first_heading_used = true;
                continue;
            }
            // "##" gives depth 1 and "###" depth 2, up to 4 for five or more. A later single "#"
            // would give 0 and is raised to 1.
            const int depth = static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(level - 1, 4)));
            heading(text, depth);
            continue;
        }
        if (line.starts_with(">! ")) {
            box(std::string_view(line).substr(3), "action");
            continue;
        }
        if (line.starts_with("> ")) {
            box(std::string_view(line).substr(2), "note");
            continue;
        }
        const std::string left = base::lstrip(line);
        // The blank after the marker is part of the test, so a paragraph that opens with
        // "**bold**" is not taken for a bullet.
        if (left.starts_with("- ") || left.starts_with("* ")) {
            rich(document_.add_paragraph({}, "List Bullet"), base::strip(std::string_view(left).substr(2)));
            continue;
        }
        if (md::NUMBERED_RX().search(left)) {
            // The typed number is removed, since the list style supplies its own: "7. Check" is
            // written as "Check".
            rich(document_.add_paragraph({}, "List Number"), md::NUMBERED_MARKER_RX().sub("", left, 1));
            continue;
        }
        od::Paragraph p = document_.add_paragraph();
        if (legend_next) p.set_keep_together(true);
        // Cleared here so that the paragraphs after the legend may again break across pages.
        legend_next = false;
        rich(p, line);
    }
}

}  // namespace docx

}  // namespace corvane::core::render
