// Pipe tables of the report Markdown as Word tables: header row, right
// alignment from the separator row, grade fills and inks, summary tiles,
// gaps to fill in, rows that repeat and never split, and symbol grids.
#include <algorithm>
#include <map>
#include <set>

#include "core/render/docx.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "office/text_measure.hpp"
#include "office/xml.hpp"

namespace corvane::core::render::docx {

namespace {


std::size_t count_of(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, start)) {
        out.append(text.substr(start, at - start));
        out.append(with);
        start = at + what.size();
    }
    out.append(text.substr(start));
    return out;
}

constexpr double kMatrixSize = 6.5;
constexpr std::size_t kWideColumns = 8;
constexpr std::size_t kFrozenRows = 200;

// A cell's text as it is shown: no grade marker, no stars, the longest of
// its lines.
std::string shown_line(std::string_view value) {
    if (auto m = value.starts_with("{{") ? GRADE_RX().match(value) : std::nullopt) value.remove_prefix(m->end());
    const std::string text = replace_all(value, "**", "");
    std::string_view rest = text, longest;
    for (std::size_t at = rest.find("<br>");; at = rest.find("<br>")) {
        const std::string_view line = rest.substr(0, at);
        if (line.size() > longest.size()) longest = line;
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 4);
    }
    return base::strip(longest);
}

// The few longest texts seen, by length (a stand-in for the widest: only
// these are measured, so a table of thousands of rows costs a few
// measurements a column).
struct Longest {
    static constexpr std::size_t kKept = 3;
    std::vector<std::string> texts;
    void offer(std::string_view text) {
        if (text.empty()) return;
        if (texts.size() == kKept && text.size() <= texts.back().size()) return;
        auto at = std::find_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.size() < text.size(); });
        texts.insert(at, std::string(text));
        if (texts.size() > kKept) texts.pop_back();
    }
};

// Cell margins on both sides and a little room for the word processor's
// own spacing, in twips.
constexpr double kCellPadding = 240;
constexpr double kSlack = 1.06;

// The widths an ordinary table starts with, for word processors that keep
// them rather than fitting the columns themselves: each column as wide as
// its longest text; when those do not fit in `usable` twips, every column
// keeps at least its longest word (so no word is broken inside) and the
// rest of the width goes to the columns by how much more their texts need.
// Columns whose texts fit are widened in proportion to fill the width.
// Empty when the text cannot be measured (the equal start widths stay).
std::vector<long long> content_widths(const std::vector<std::vector<std::string>>& rows, std::size_t columns,
                                      const std::string& font, double size, long long usable) {
    static const office::TextMeasurer* measurer = []() -> const office::TextMeasurer* {
        try {
            return &office::text_measurer();
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    if (!measurer || columns == 0 || usable <= 0) return {};
    auto offer_words = [](const std::string& line, Longest& words) {
        std::string_view rest = line;
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            words.offer(rest.substr(0, blank));
            if (blank == std::string_view::npos) break;
            rest.remove_prefix(blank + 1);
        }
    };
    auto widest = [&](const Longest& l, bool bold) {
        const office::TextFont f{font, size, bold, false};
        double w = kCellPadding;
        for (const auto& t : l.texts) w = std::max(w, measurer->width(t, f) * 20 * kSlack + kCellPadding);
        return w;
    };
    std::vector<double> need(columns, 0), floor(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) {
        Longest texts, words, head_words;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (c >= rows[r].size()) continue;
            const std::string line = shown_line(rows[r][c]);
            texts.offer(line);
            offer_words(line, words);
        }
        // The header, set in bold, may wrap between its words: only its
        // longest word bounds the column.
        if (!rows.empty() && c < rows[0].size()) offer_words(shown_line(rows[0][c]), head_words);
        floor[c] = std::max(widest(words, false), widest(head_words, true));
        need[c] = std::max(widest(texts, false), floor[c]);
    }
    double total_need = 0, total_floor = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        total_need += need[c];
        total_floor += floor[c];
    }
    const double room = static_cast<double>(usable);
    std::vector<double> width(columns);
    if (total_need <= room) {
        for (std::size_t c = 0; c < columns; ++c) width[c] = need[c] * room / total_need;
    } else if (total_floor <= room) {
        const double spare = room - total_floor, wanted = total_need - total_floor;
        for (std::size_t c = 0; c < columns; ++c) width[c] = floor[c] + (need[c] - floor[c]) * spare / wanted;
    } else {
        for (std::size_t c = 0; c < columns; ++c) width[c] = floor[c] * room / total_floor;
    }
    std::vector<long long> out(columns);
    for (std::size_t c = 0; c < columns; ++c) out[c] = std::max<long long>(1, static_cast<long long>(width[c]));
    return out;
}

}  // namespace

void Renderer::table(const std::vector<std::string>& rows, const std::optional<std::string>& caption, bool matrix,
                     bool legend) {
    std::vector<std::vector<std::string>> grid;
    grid.reserve(rows.size());
    for (const std::string& row : rows) grid.push_back(markdown::split_cells(row));

    // The first separator row decides which columns are right-aligned;
    // every separator row is then dropped.
    std::set<std::size_t> right;
    bool seen_separator = false;
    std::vector<std::vector<std::string>> kept;
    kept.reserve(grid.size());
    for (auto& cells : grid) {
        if (markdown::is_separator(cells)) {
            if (!seen_separator)
                for (std::size_t c = 0; c < cells.size(); ++c)
                    if (cells[c].ends_with(":") && !cells[c].starts_with(":")) right.insert(c);
            seen_separator = true;
            continue;
        }
        kept.push_back(std::move(cells));
    }
    if (kept.empty()) return;

    if (caption && !caption->empty()) this->caption(i18n::language(), "Table", *caption);
    // Two tables with nothing between them are drawn as one.
    if (document_.ends_in_table()) document_.add_paragraph().set_space_after(2);

    std::size_t width = 1;
    for (const auto& cells : kept) width = std::max(width, cells.size());

    // A symbol grid is filled in the tree and fitted once whole; the rows of
    // any other table go into it as their text (a review's list of findings
    // runs to tens of thousands of rows, whose nodes would hold several
    // times the document's size in memory and take most of its time).
    od::Table t = document_.add_table(matrix ? static_cast<int>(kept.size()) : 0, static_cast<int>(width));
    t.set_style(profile_.table_style);
    t.set_autofit(true);

    const double size = matrix ? kMatrixSize : width > kWideColumns ? profile_.table_size_wide : profile_.table_size;
    if (!matrix) {
        // The start widths follow the text (the table is made at the text
        // width in equal columns); the rows take them as they are added.
        long long usable = 0;
        for (od::Emu w : t.column_widths()) usable += dxa(w);
        const std::vector<long long> widths = content_widths(kept, width, profile_.table_font, size, usable);
        if (!widths.empty()) {
            std::vector<od::Emu> emu;
            for (long long w : widths) emu.push_back(static_cast<od::Emu>(w) * od::kEmuPerTwip);
            t.set_column_widths(emu);
        }
    }
    // A cell as it is set: its text as shown and what marks it.
    struct Look {
        std::string text;  // no grade marker, no stars, line breaks for <br>
        std::optional<char> grade;
        bool tile = false;  // a graded figure over its label
        std::string figure, label;
        bool bold = false, absent = false;
    };
    auto look_of = [&](std::string value, bool header) {
        Look look;
        if (auto m = value.starts_with("{{") ? GRADE_RX().match(value) : std::nullopt) {
            look.grade = m->str(1).front();
            value.erase(0, m->end());
        }
        if (!header && look.grade && count_of(value, "<br>") == 1) {
            const std::size_t at = value.find("<br>");
            look.tile = true;
            look.figure = base::strip(replace_all(value.substr(0, at), "**", ""));
            look.label = base::strip(replace_all(value.substr(at + 4), "**", ""));
            return look;
        }
        look.bold = header || value.find("**") != std::string::npos;
        look.absent = value.starts_with("[") && value.ends_with("]");
        look.text = replace_all(replace_all(value, "**", ""), "<br>", "\n");
        return look;
    };
    auto fill = [&](od::Row row, const std::vector<Look>& looks, std::size_t r) {
        const std::vector<od::Cell> cells = row.cells();
        const bool header = r == 0;
        for (std::size_t c = 0; c < width; ++c) {
            const od::Cell& cell = cells[c];
            const Look& look = looks[c];
            if (look.tile) {
                paint_tile(cell, look.figure, look.label, profile_.table_font, GRADE_INK.at(*look.grade));
                shade(cell, GRADE_FILL.at(*look.grade));
                continue;
            }
            // A new cell holds one empty paragraph: the text goes into it.
            od::Cell target = cell;
            od::Paragraph para = target.first_paragraph();
            od::Run run = para.add_run();
            run.add_text(look.text);

            if (look.grade)
                shade(cell, GRADE_FILL.at(*look.grade));
            else if (header && !profile_.header_fill.empty())
                shade(cell, profile_.header_fill);
            if (matrix) target.set_vertical_alignment(od::VAlign::center);

            // The cell holds this one paragraph and this one run.
            if (matrix) {
                para.set_space_before(0);
                para.set_space_after(0);
                if (c > 0) para.set_alignment(od::Align::center);
            } else if (!header && right.count(c)) {
                para.set_alignment(od::Align::right);
            }
            // The last row keeps with the legend under the table, so that
            // the legend never stands alone at the top of a page.
            if (legend && r + 1 == kept.size() && kept.size() > 1) para.set_keep_with_next(true);
            run.set_font(profile_.table_font);
            run.set_size(size);
            run.set_bold(look.bold || (look.grade && GRADE_BOLD.count(*look.grade)));
            if (look.grade) {
                run.set_color(GRADE_INK.at(*look.grade).hex());
            } else if (look.absent) {
                run.set_color(RED.hex());
                run.set_italic(true);
            } else if (header) {
                run.set_color(profile_.header_ink.hex());
            }
        }
        if (header) row.set_header(true);
        row.set_cant_split(true);
    };

    const std::vector<od::Row> matrix_rows = matrix ? t.rows() : std::vector<od::Row>{};
    // The rows of any other table are written as text straight away. A
    // body row is built in the tree once for each shape (the grades, stars
    // and gaps of its cells), with a mark where each text goes; every row
    // of that shape is then its markup with the texts put in. Rows that
    // shape cannot hold (the header, tiles, breaks, kept spaces) are built
    // whole. The text goes into the table a batch of rows at a time.
    constexpr std::string_view kMark = "\uE000";
    std::map<std::string, std::vector<std::string>> stamps;  // shape -> markup around the texts
    std::string batch;
    std::size_t batched = 0;
    auto written = [&](od::Row row) {
        batch += office::xml::markup(row.node());
        xmlUnlinkNode(row.node());
        xmlFreeNode(row.node());
    };
    auto stamp_of = [&](const std::vector<Look>& looks, std::size_t r) -> const std::vector<std::string>& {
        std::string shape;
        for (const Look& look : looks) {
            shape += look.grade.value_or('-');
            shape += look.bold ? 'b' : '-';
            shape += look.absent ? 'a' : '-';
            shape += look.text.empty() ? '0' : '1';
        }
        auto it = stamps.find(shape);
        if (it != stamps.end()) return it->second;
        std::vector<Look> marked = looks;
        std::size_t marks = 0;
        for (Look& look : marked) {
            if (look.text.empty()) continue;
            look.text = kMark;
            ++marks;
        }
        od::Row row = t.add_row();
        fill(row, marked, r);
        const std::string text = office::xml::markup(row.node());
        xmlUnlinkNode(row.node());
        xmlFreeNode(row.node());
        std::vector<std::string> pieces;
        std::size_t from = 0;
        for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, from)) {
            pieces.push_back(text.substr(from, at - from));
            from = at + kMark.size();
        }
        pieces.push_back(text.substr(from));
        if (pieces.size() != marks + 1) pieces.clear();  // built whole
        return stamps.emplace(std::move(shape), std::move(pieces)).first->second;
    };
    for (std::size_t r = 0; r < kept.size(); ++r) {
        std::vector<Look> looks;
        looks.reserve(width);
        for (std::size_t c = 0; c < width; ++c) looks.push_back(look_of(c < kept[r].size() ? kept[r][c] : "", r == 0));
        if (matrix) {
            fill(matrix_rows[r], looks, r);
            continue;
        }
        const bool stamped = r > 0 && !(legend && r + 1 == kept.size() && kept.size() > 1) &&
                             std::all_of(looks.begin(), looks.end(), [](const Look& look) {
                                 return !look.tile && (look.text.empty() || od::Run::is_plain(look.text));
                             });
        const std::vector<std::string>* pieces = stamped ? &stamp_of(looks, r) : nullptr;
        if (pieces && !pieces->empty()) {
            batch += pieces->front();
            std::size_t next = 1;
            for (const Look& look : looks) {
                if (look.text.empty()) continue;
                office::xml::append_escaped(batch, look.text);
                batch += (*pieces)[next++];
            }
        } else {
            od::Row row = t.add_row();
            fill(row, looks, r);
            written(row);
        }
        if (++batched == kFrozenRows || r + 1 == kept.size()) {
            office::xml::append_markup(t.node(), batch);
            batch.clear();
            batched = 0;
        }
    }

    // The section the table was appended to closes the body.
    if (matrix) fit_symbol_matrix(t, od::Section(&document_, office::xml::get_or_add(document_.body(), "w:sectPr"), 0));
}

}  // namespace corvane::core::render::docx
