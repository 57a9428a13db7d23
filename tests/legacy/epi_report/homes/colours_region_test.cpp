// One colour per figure: every district of the whole region's sample home
// and the region itself (2026Q1, English, native only), each built once
// into its Markdown and its deck. Every graded cell is read back: from the
// Markdown, whose grade markers the Word document shades, and from the
// deck's table cells, whose fill gives the grade. A figure is its column
// (the Penta 1 to Penta 3 dropout and the session rates named alike
// whichever table or slide prints them), its row and its value: wherever
// one figure stands it carries one colour. And the dropout and session
// rates, each one figure a row, print one value wherever they stand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ooxml = corvane::testing::ooxml;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::markdown_lines;

namespace {

// Spaces of every width one space, the ends trimmed.
std::string spaced(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "\u00a0") == 0) {
            out += ' ';
            i += 2;
        } else if (text.compare(i, 3, "\u202f") == 0) {
            out += ' ';
            i += 3;
        } else {
            out += text[i++];
        }
    }
    const auto b = out.find_first_not_of(' ');
    const auto e = out.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
}

// One graded cell as a document prints it.
struct Cell {
    std::string where;   // document and table or slide
    std::string column;  // the header, as printed
    std::string row;     // the row's first cell, stars and spaces folded
    double value = 0;
    int decimals = 0;
    char grade = 0;
};

// The figure a cell prints ("7.9%", "1,234"), with its decimals; none for a
// dash, a word or a share below its smallest step.
std::optional<std::pair<double, int>> figure_of(const std::string& visible) {
    std::string digits;
    for (const char c : spaced(visible))
        if (c != ',' && c != '%' && c != ' ') digits += c;
    if (digits.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return std::nullopt;
    const auto point = digits.find('.');
    return std::pair(value, point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1));
}

std::string row_label(std::string text) {
    text = fmt::split_grade(text).second;
    std::string out;
    for (const char c : text)
        if (c != '*') out += c;
    return corvane::base::casefold(spaced(out));
}

// The table or slide a cell stands in, without its page number.
std::string table_of(const Cell& cell) {
    std::string where = cell.where;
    const auto open = where.rfind(" (");
    if (open != std::string::npos && where.ends_with("))")) where = where.substr(0, open) + ")";
    return where;
}

// The figure a column holds, the same name for the same figure whatever
// the table or slide calls it: the Penta 1 to Penta 3 dropout (the
// performance grid's SDOR, the tables' dropout and the share of children
// under-vaccinated), the fixed and the outreach session rates (the deck's
// realisation on the slide of that strategy) and an antigen's coverage.
// Any other column is a figure of its own table.
std::string figure_name(const Cell& cell) {
    const std::string h = corvane::base::to_upper(spaced(cell.column));
    if (h == "SDOR" || h == "DROPOUT" || h == "% OF UNDER VACCINATED") return "penta dropout";
    if (h == "FIXED RATE") return "fixed session rate";
    if (h == "OUTREACH RATE") return "outreach session rate";
    if (h == "% REALIZATION")
        return cell.where.find("Fixed") != std::string::npos ? "fixed session rate" : "outreach session rate";
    std::string code;
    for (const char c : h)
        if (c != ' ') code += c;
    if (code.ends_with("COVERAGE")) code.resize(code.size() - 8);
    if (code.ends_with("%")) code.pop_back();
    static const corvane::base::Regex antigen(R"(^(BCG|OPV[0-3]|PENTA[1-3]|PCV[1-3]|ROTA[1-3]|MR[12]|YF|IPV[12]|VAP[1-4]|TD[1-5])$)");
    if (antigen.search(code)) return "coverage " + code;
    return table_of(cell) + " / " + h;
}

// The figures that are one a row: each prints one value wherever it stands.
bool one_a_row(const std::string& figure) {
    return figure == "fixed session rate" || figure == "outreach session rate";
}

// The pipe cells of a Markdown table line, trimmed.
Texts pipe_cells(const std::string& line) {
    Texts cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|' && line[i - 1] != '\\') {
            cells.push_back(spaced(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

void markdown_cells(const Texts& lines, const std::string& document, std::vector<Cell>& out) {
    std::string caption;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].starts_with("*Table: ")) caption = lines[i];
        if (!lines[i].starts_with("|") || !lines[i + 1].starts_with("|---")) continue;
        const Texts headers = pipe_cells(lines[i]);
        std::size_t r = i + 2;
        for (; r < lines.size() && lines[r].starts_with("|"); ++r) {
            const Texts cells = pipe_cells(lines[r]);
            if (cells.empty()) continue;
            for (std::size_t c = 1; c < cells.size() && c < headers.size(); ++c) {
                const auto [grade, visible] = fmt::split_grade(cells[c]);
                const auto figure = figure_of(visible);
                if (!grade || !figure) continue;
                out.push_back({document + ", " + caption, headers[c], row_label(cells[0]), figure->first,
                               figure->second, *grade});
            }
        }
        i = r - 1;
    }
}

// The grade letter of a deck cell's fill; 0 for none of the grades'.
char grade_of_fill(const std::string& fill) {
    for (const auto& [letter, hex] : fmt::GRADE_FILL)
        if (corvane::base::to_upper(fill) == hex) return letter;
    return 0;
}

void deck_cells(const fs::path& pptx, const std::string& document, std::vector<Cell>& out) {
    for (const std::string& name : ooxml::zip_names(pptx)) {
        if (!name.starts_with("ppt/slides/slide") || !name.ends_with(".xml")) continue;
        const ooxml::Xml slide(pptx, name);
        const Texts texts = slide.strs("//a:t");
        const std::string where = document + ", " + name + " (" + (texts.empty() ? "" : texts.front()) + ")";
        for (xmlNodePtr table : slide.nodes("//a:tbl")) {
            const auto rows = slide.nodes("a:tr", table);
            if (rows.size() < 2) continue;
            Texts headers;
            for (xmlNodePtr tc : slide.nodes("a:tc", rows.front())) headers.push_back(slide.str("string(.)", tc));
            for (std::size_t r = 1; r < rows.size(); ++r) {
                const auto cells = slide.nodes("a:tc", rows[r]);
                if (cells.empty()) continue;
                const std::string label = row_label(slide.str("string(.)", cells.front()));
                for (std::size_t c = 1; c < cells.size() && c < headers.size(); ++c) {
                    const char grade = grade_of_fill(slide.str("string(a:tcPr/a:solidFill/a:srgbClr/@val)", cells[c]));
                    const auto figure = figure_of(slide.str("string(.)", cells[c]));
                    if (!grade || !figure) continue;
                    out.push_back({where, headers[c], label, figure->first, figure->second, grade});
                }
            }
        }
    }
}

// Two printed figures that can be one value: each within the rounding of
// the other's decimals.
bool same_figure(const Cell& a, const Cell& b) {
    const double step = 0.5 * std::pow(10.0, -std::min(a.decimals, b.decimals));
    return std::abs(a.value - b.value) <= step + 1e-9;
}

std::string described(const Cell& cell) {
    return cell.where + " | " + cell.column + " | " + cell.row + " | " + std::to_string(cell.value) + " " +
           std::string(1, cell.grade);
}

}  // namespace

TEST(EpiColoursRegion, EveryFigureHasOneValueAndOneColour) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::own_output_dir("epi/colours");
    const t::epi::ReportsIn reports(out / "reports");

    Texts scopes;
    for (const auto& [district, uid] : voc::_all_districts()) scopes.push_back(district);
    scopes.emplace_back("REGION");
    long graded = 0;
    long compared = 0;
    for (const std::string& scope : scopes) {
        const auto built = epi_report::generate(cache, scope, "2026Q1", "en", "microplan", false, {"pptx"});
        i18n::set_lang("en");
        ASSERT_TRUE(built.pptx) << scope;
        std::vector<Cell> cells;
        markdown_cells(markdown_lines(built.markdown), scope + " document", cells);
        const std::size_t in_document = cells.size();
        deck_cells(*built.pptx, scope + " deck", cells);
        EXPECT_GT(in_document, 0u) << scope;
        EXPECT_GT(cells.size(), in_document) << scope;
        graded += static_cast<long>(cells.size());

        // Figure and row -> the cells that print it.
        std::map<std::pair<std::string, std::string>, std::vector<const Cell*>> by_figure;
        for (const Cell& cell : cells) by_figure[{figure_name(cell), cell.row}].push_back(&cell);
        for (const auto& [key, printed] : by_figure) {
            for (std::size_t i = 0; i < printed.size(); ++i)
                for (std::size_t j = i + 1; j < printed.size(); ++j) {
                    const Cell& a = *printed[i];
                    const Cell& b = *printed[j];
                    if (one_a_row(key.first))
                        EXPECT_TRUE(same_figure(a, b)) << scope << ": one figure, two values:\n  " << described(a)
                                                       << "\n  " << described(b);
                    if (!same_figure(a, b)) continue;
                    ++compared;
                    EXPECT_EQ(a.grade, b.grade) << scope << ": one figure, two colours:\n  " << described(a)
                                                << "\n  " << described(b);
                }
        }
        // A dropout rate is never green above its limit: the limit the
        // objective row and the findings hold it against.
        for (const Cell& cell : cells)
            if (figure_name(cell) == "penta dropout" && cell.grade == 'G')
                EXPECT_LE(cell.value, 7.0) << scope << ": green above the limit: " << described(cell);
    }
    EXPECT_GT(graded, 1000);
    EXPECT_GT(compared, 100);
}
