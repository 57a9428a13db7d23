// A few dose and stock lines of one Dunor facility in January 2026 (Penta 1,
// BCG and one stock movement), each changed in turn in a second load of the
// region home's parsed cache, once to a value below zero and once to text
// that is no number, and the regional report and deck built over it in
// process (the line put back after each build). Compared with the builds
// of the unchanged cache:
// - the regional Markdown: every line that changed and holds a figure
//   carries "To validate" or is the note naming the cell; no row of a
//   district other than Dunor changes, and no table's rows change order;
// - the regional deck's slides, read back from the saved file (each
//   paragraph and each table row a line): the same;
// - the district's Word document, one build: every table row of the
//   Markdown that reads "To validate" reads so in the document's table.
// The district's own deck is compared the same way as the region's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace ooxml = corvane::testing::ooxml;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace config = corvane::legacy::epi_report::epi_config;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::markdown_lines;

namespace {

// A slide's page counter ("Priority actions (2/3)") is no figure: a list
// that gains an item named to validate renumbers its pages.
bool region_line_holds_digit(const std::string& line) {
    std::string_view shown = line;
    if (shown.ends_with(")"))
        if (const std::size_t open = shown.rfind(" ("); open != std::string_view::npos) {
            const std::string_view counter = shown.substr(open + 2, shown.size() - open - 3);
            const std::size_t slash = counter.find('/');
            const auto digits = [](std::string_view part) {
                return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
            };
            if (slash != std::string_view::npos && digits(counter.substr(0, slash)) && digits(counter.substr(slash + 1)))
                shown = shown.substr(0, open);
        }
    return std::any_of(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The lines of `after` that `before` does not hold as often, each after
// the heading it stands under.
Texts region_changed_lines(const Texts& before, const Texts& after) {
    std::map<std::string, long> held;
    for (const std::string& line : before) ++held[line];
    Texts out;
    std::string heading;
    for (const std::string& line : after) {
        if (line.starts_with("## ") || line.starts_with("### ") || line.starts_with("#### ") ||
            line.starts_with("@slide "))
            heading = line;
        if (held[line]-- <= 0) out.push_back(heading + " \u2192 " + line);
    }
    return out;
}

// A deck read back: every slide's heading as "@slide N heading", then its
// paragraphs outside tables and its table rows (cells joined by " | "),
// one a line.
Texts deck_lines(const fs::path& pptx, int slides) {
    Texts out;
    for (int n = 1; n <= slides; ++n) {
        const ooxml::Xml slide(pptx, "ppt/slides/slide" + std::to_string(n) + ".xml");
        const auto texts = slide.strs("//a:t");
        out.push_back("@slide " + (texts.empty() ? std::string() : texts.front()));
        for (xmlNodePtr p : slide.nodes("//a:p[not(ancestor::a:tbl)]")) {
            const std::string text = slide.str("string(.)", p);
            if (!text.empty()) out.push_back(text);
        }
        for (xmlNodePtr tr : slide.nodes("//a:tbl/a:tr")) {
            std::string row;
            for (xmlNodePtr tc : slide.nodes("a:tc", tr)) row += "| " + slide.str("string(.)", tc) + " ";
            out.push_back(row + "|");
        }
    }
    return out;
}

// The text with its no-break spaces (the writers' join of a label and its
// number, a figure and its sign) read as the spaces a reader sees.
std::string spaced(std::string text) {
    for (const std::string_view joint : {"\u00a0", "\u202f"})
        for (std::size_t at = text.find(joint); at != std::string::npos; at = text.find(joint, at))
            text.replace(at, joint.size(), " ");
    return text;
}

// The cells of a Markdown table row as a reader of the document sees them:
// the grade marker, bold and the escapes of the writer gone.
Texts markdown_cells(const std::string& row) {
    Texts out;
    std::string cell;
    const std::string inner = row.substr(2, row.size() - 4);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size()) {
            cell += inner[++i];
        } else if (inner.compare(i, 3, " | ") == 0) {
            out.push_back(cell);
            cell.clear();
            i += 2;
        } else {
            cell += inner[i];
        }
    }
    out.push_back(cell);
    for (std::string& text : out) {
        if (text.size() >= 5 && text.starts_with("{{") && text.compare(3, 2, "}}") == 0) text = text.substr(5);
        std::erase(text, '*');
    }
    return out;
}

// The first cell of a Markdown or deck table row, markers and bold gone.
std::string first_cell(const std::string& row) {
    if (!row.starts_with("| ")) return {};
    std::string cell = row.substr(2, row.find(" |", 2) - 2);
    if (cell.starts_with("{{") && cell.size() > 5) cell = cell.substr(5);
    std::erase(cell, '*');
    return cell;
}

// Whether the line carries the mark, at a cell's or a sentence's start or
// within a sentence (a denominator "to validate" is not it).
bool to_validate(const std::string& line) {
    return line.find("To validate") != std::string::npos || line.find(" is to validate") != std::string::npos;
}

// The data-quality ranking and problems count the changed cell itself as a
// problem: their figures move with it, as they should.
bool data_quality(const std::string& text) {
    return text.starts_with("### 6.3 ") || text.starts_with("### 6.4 ") ||
           text.starts_with("@slide Priority actions: data quality problems") ||
           text.starts_with("@slide Data quality");
}

// The first cells of every table row, in order, one list a table; the
// data-quality tables left out.
std::vector<Texts> row_orders(const Texts& lines) {
    std::vector<Texts> out;
    bool in = false;
    std::string heading;
    for (const std::string& line : lines) {
        if (line.starts_with("## ") || line.starts_with("### ") || line.starts_with("#### ") ||
            line.starts_with("@slide "))
            heading = line;
        const bool row = line.starts_with("| ") && !data_quality(heading);
        if (row && !in) out.emplace_back();
        if (row && line.find("---") == std::string::npos) out.back().push_back(first_cell(line));
        in = row;
    }
    return out;
}

struct Line {
    std::size_t place;  // in the cache's value rows
    std::string name;   // element and category, for the messages
};

}  // namespace

TEST(EpiChangedRegion, EveryChangedFigureOfTheRegionAndItsDeckIsMarked) {
    CORVANE_MANY_BUILDS_NATIVE_ONLY();
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto started = std::chrono::steady_clock::now();
    const fs::path out = t::own_output_dir("epi/changed-region");
    const t::epi::ReportsIn reports(out / "reports");

    const std::shared_ptr<ingest::Cache> cache = t::epi::loaded_cache(t::epi::epi_region_home());
    ASSERT_TRUE(cache->unread.empty());

    // Dunor's January 2026 lines by facility: Penta 1, BCG and the first
    // stock line met; the first facility that holds all three.
    std::map<std::string, std::map<std::string, Line>> by_facility;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < cache->values.size(); ++i) {
        const ingest::ValueRow& row = cache->values[i];
        if (cache->text(cache->month(row)) != "202601" || cache->text(cache->district(row)) != "Dunor") continue;
        const auto element = cache->maybe(cache->element(row));
        const auto antigen = config::indicator_for(element);
        const auto vaccine = config::stock_for(element);
        std::string key;
        if (antigen == std::optional<std::string>("Penta1") || antigen == std::optional<std::string>("BCG"))
            key = *antigen;
        else if (!antigen && vaccine)
            key = "stock";
        if (key.empty()) continue;
        const std::string facility(cache->text(cache->orgunit_id(row)));
        if (!by_facility.contains(facility)) order.push_back(facility);
        by_facility[facility].emplace(
            key, Line{i, std::string(element.value_or("")) + " / " + std::string(cache->text(row.category))});
    }
    std::vector<Line> lines;
    std::string facility;
    for (const std::string& id : order) {
        if (by_facility[id].size() < 3) continue;
        for (const auto& [key, line] : by_facility[id]) lines.push_back(line);
        facility = std::string(cache->text(cache->facility(cache->values[lines.front().place])));
        break;
    }
    ASSERT_EQ(lines.size(), 3u) << "no Dunor facility with Penta 1, BCG and a stock line in January 2026";

    struct Built {
        Texts markdown;
        Texts deck;
        Texts district_deck;
    };
    const auto build = [&] {
        const auto built = epi_report::generate(cache, "REGION", "202601", "en", "microplan", true, {"pptx"});
        const auto district = epi_report::generate(cache, "Dunor", "202601", "en", "microplan", true, {"pptx"});
        return Built{markdown_lines(built.markdown), deck_lines(*built.pptx, built.slides),
                     deck_lines(*district.pptx, district.slides)};
    };
    const Built plain = build();
    ASSERT_FALSE(plain.markdown.empty());
    ASSERT_FALSE(plain.deck.empty());
    std::cout << "unchanged builds in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";

    long failures = 0, runs = 0;
    for (const Line& line : lines) {
        const ingest::ValueRow kept = cache->values[line.place];
        for (const bool no_number : {false, true}) {
            std::string note;
            if (no_number) {
                cache->values.erase(cache->values.begin() + static_cast<std::ptrdiff_t>(line.place));
                cache->unread.push_back({kept, cache->names.intern("nan")});
                note = "\"nan\"";
            } else {
                cache->values[line.place].value = -5000;
                note = "-5,000";
            }
            const Built changed = build();
            if (no_number) {
                cache->unread.clear();
                cache->values.insert(cache->values.begin() + static_cast<std::ptrdiff_t>(line.place), kept);
            } else {
                cache->values[line.place] = kept;
            }
            const std::string what = line.name + (no_number ? " as nan" : " at -5000");
            // Every changed line of both documents, for the reader of a failure.
            std::string shown_all;
            for (const auto& [before, after] : {std::pair{&plain.markdown, &changed.markdown},
                                                std::pair{&plain.deck, &changed.deck},
                                                std::pair{&plain.district_deck, &changed.district_deck}})
                for (const std::string& text : region_changed_lines(*before, *after)) shown_all += text + "\n";
            corvane::base::write_file_atomic(out / ("changed-" + std::to_string(++runs) + ".txt"), what + "\n" + shown_all);
            for (const auto& [document, before, after] :
                 {std::tuple{"report", &plain.markdown, &changed.markdown},
                  std::tuple{"deck", &plain.deck, &changed.deck},
                  std::tuple{"district deck", &plain.district_deck, &changed.district_deck}}) {
                for (const std::string& text : region_changed_lines(*before, *after)) {
                    const std::string shown = text.substr(text.find(" \u2192 ") + 5);
                    // The mark is printed once, as a marker a writer reads, and
                    // no figure prints as the number that is not one.
                    EXPECT_EQ(shown.find(std::string(document) == "report" ? "}}{{" : "{{"), std::string::npos)
                        << what << ", " << document << ": " << text;
                    EXPECT_EQ(shown.find("nan%"), std::string::npos) << what << ", " << document << ": " << text;
                    EXPECT_EQ(shown.find("-nan"), std::string::npos) << what << ", " << document << ": " << text;
                    if (!region_line_holds_digit(shown) || shown.starts_with("![")) continue;
                    if (data_quality(text)) continue;
                    const bool marked = to_validate(text) ||
                                        (text.find(facility) != std::string::npos && text.find(note) != std::string::npos);
                    const std::string unit = first_cell(shown);
                    const bool other = !unit.empty() && unit != "Dunor" && !to_validate(text);
                    if (marked && !other) continue;
                    ++failures;
                    ADD_FAILURE() << what << ", " << document << (other ? ", another unit's row changed: " : ", changed, unmarked: ") << text;
                }
                const std::vector<Texts> orders_before = row_orders(*before), orders_after = row_orders(*after);
                EXPECT_EQ(orders_before.size(), orders_after.size()) << what << ": the tables of the " << document;
                for (std::size_t n = 0; n < std::min(orders_before.size(), orders_after.size()); ++n) {
                    if (orders_before[n] == orders_after[n]) continue;
                    std::string rows;
                    for (std::size_t r = 0; r < std::max(orders_before[n].size(), orders_after[n].size()); ++r)
                        rows += "\n  " + (r < orders_before[n].size() ? orders_before[n][r] : std::string()) + " / " +
                                (r < orders_after[n].size() ? orders_after[n][r] : std::string());
                    ADD_FAILURE() << what << ": the rows of table " << n + 1 << " of the " << document
                                  << " moved (before / after):" << rows;
                }
            }
            if (failures > 400) return;
        }
    }
    // The district's Word document over one changed cell (Penta 1 below
    // zero): every table row of its Markdown that reads "To validate" is a
    // row of the document's tables, cell for cell, and the document holds
    // as many cells reading so as the Markdown's tables.
    {
        const Line& penta = lines[std::find_if(lines.begin(), lines.end(), [](const Line& line) {
                                      return line.name.find("Penta 1") != std::string::npos;
                                  }) - lines.begin()];
        const ingest::ValueRow kept = cache->values[penta.place];
        cache->values[penta.place].value = -5000;
        const auto built = epi_report::generate(cache, "Dunor", "202601", "en", "microplan", true, {"docx"});
        cache->values[penta.place] = kept;
        ASSERT_TRUE(built.docx);
        std::vector<Texts> marked_rows;
        long markdown_marks = 0;
        for (const std::string& line : markdown_lines(built.markdown)) {
            if (!line.starts_with("| ") || line.starts_with("| ---")) continue;
            Texts cells = markdown_cells(line);
            for (std::string& cell : cells) cell = spaced(cell);
            markdown_marks += std::count(cells.begin(), cells.end(), "To validate");
            if (line.find("To validate") != std::string::npos) marked_rows.push_back(cells);
        }
        ASSERT_FALSE(marked_rows.empty());
        const ooxml::Xml document(*built.docx, "word/document.xml");
        std::vector<Texts> word_rows;
        long word_cells = 0;
        for (xmlNodePtr tr : document.nodes("//w:tbl/w:tr")) {
            Texts row;
            for (xmlNodePtr tc : document.nodes("w:tc", tr)) row.push_back(spaced(document.str("string(.)", tc)));
            word_cells += std::count(row.begin(), row.end(), "To validate");
            word_rows.push_back(std::move(row));
        }
        for (const Texts& row : marked_rows)
            EXPECT_NE(std::find(word_rows.begin(), word_rows.end(), row), word_rows.end())
                << "a marked row of the Markdown is no row of the Word document: " << ::testing::PrintToString(row);
        EXPECT_EQ(word_cells, markdown_marks);
        std::cout << marked_rows.size() << " marked rows, " << word_cells << " cells reading To validate\n";
    }
    std::cout << "builds done in " << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
              << " s\n";
}
