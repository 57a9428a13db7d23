// Every dose and stock line the report reads, changed at one facility of
// Dunor's January 2026, once to a value below zero and once to text that
// is no number (the cell the import keeps aside instead of a row), each in
// its own build over a second load of the Dunor home's parsed cache (one
// process, one load, the line put back after each build). The district
// document's Markdown is compared line by line with the build of the
// unchanged cache: in the sections that mark what is built on such a cell
// (listed in the test), every line that changed and holds a figure carries
// "To validate" or is the note naming the cell (line, facility, month,
// value as sent). The changed, unmarked lines of the other sections are
// counted and printed, not judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace config = corvane::legacy::epi_report::epi_config;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::markdown_lines;

namespace {

bool holds_digit(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numbered line without its number ("3. Trace ..." reads "#. Trace ..."):
// a list that loses or gains an entry renumbers the ones after it, which
// is no figure of theirs.
std::string unnumbered(const std::string& line) {
    const std::size_t digits = line.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || line.compare(digits, 2, ". ") != 0) return line;
    return "#" + line.substr(digits);
}

// A row of a ranking without its rank ("| 12 | Name |" reads "| # | Name |"):
// a unit left out of the ranking moves the places of the ones after it,
// which is no figure of theirs.
std::string unranked(const std::string& heading, const std::string& line) {
    if (heading.find(" ranking ") == std::string::npos || !line.starts_with("| ")) return line;
    const std::size_t end = line.find(" |", 2);
    if (end == std::string::npos || line.find_first_not_of("0123456789", 2) != end) return line;
    return "| #" + line.substr(end);
}

// The lines of `after` that `before` does not hold as often, each after
// the heading it stands under; numbered lines are compared without their
// numbers, a ranking's rows without their ranks.
Texts changed_lines(const Texts& before, const Texts& after) {
    std::map<std::string, long> held;
    std::string heading;
    for (const std::string& line : before) {
        if (line.starts_with("## ") || line.starts_with("### ")) heading = line;
        ++held[unranked(heading, unnumbered(line))];
    }
    Texts out;
    heading.clear();
    for (const std::string& line : after) {
        if (line.starts_with("## ") || line.starts_with("### ")) heading = line;
        const std::string compared = unranked(heading, unnumbered(line));
        if (held[compared]-- <= 0) out.push_back(heading + " \u2192 " + compared);
    }
    return out;
}

struct Line {
    std::size_t place;  // in the cache's value rows
    std::string name;   // element and category, for the messages
};

}  // namespace

TEST(EpiChangedLinesDunor, EveryChangedFigureOfADoseOrStockLineIsMarked) {
    CORVANE_MANY_BUILDS_NATIVE_ONLY();
    const auto started = std::chrono::steady_clock::now();
    const fs::path out = t::own_output_dir("epi/changed-lines");
    const t::epi::ReportsIn reports(out / "reports");

    const std::shared_ptr<ingest::Cache> cache = t::epi::loaded_cache(t::epi::epi_dunor_home());
    ASSERT_TRUE(cache->unread.empty());

    // The dose and stock lines of January 2026 by facility, one row a line
    // (an antigen, a vaccine's movement); the facility with the most.
    std::map<std::string, std::vector<Line>> by_facility;
    std::set<std::pair<std::string, std::string>> met;
    for (std::size_t i = 0; i < cache->values.size(); ++i) {
        const ingest::ValueRow& row = cache->values[i];
        if (cache->text(cache->month(row)) != "202601" || cache->text(cache->district(row)) != "Dunor") continue;
        const auto element = cache->maybe(cache->element(row));
        const auto antigen = config::indicator_for(element);
        const auto vaccine = config::stock_for(element);
        if (!antigen && !vaccine) continue;
        const std::string key =
            antigen ? *antigen : *vaccine + " " + config::stock_measure(cache->maybe(row.category)).value_or("");
        if (!met.emplace(std::string(cache->text(cache->orgunit_id(row))), key).second) continue;
        by_facility[std::string(cache->text(cache->orgunit_id(row)))].push_back(
            {i, std::string(element.value_or("")) + " / " + std::string(cache->text(row.category))});
    }
    ASSERT_FALSE(by_facility.empty());
    const auto most = std::max_element(by_facility.begin(), by_facility.end(),
                                       [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    const std::vector<Line>& lines = most->second;
    const std::string facility(cache->text(cache->facility(cache->values[lines.front().place])));

    const auto build = [&] {
        const auto built = epi_report::generate(cache, "Dunor", "202601", "en", "microplan", false, {});
        return markdown_lines(built.markdown);
    };
    const Texts plain = build();
    ASSERT_FALSE(plain.empty());

    // The sections that mark every figure built on the cell: coverage by
    // antigen and by area, the antigens of one contact, the zero-dose and
    // under-vaccinated children, the malaria vaccine, tetanus in pregnancy,
    // the performance by facility, HPV, Penta 3 across the years, the
    // tracer vaccines against earlier years, the stock, the conclusion,
    // recommendations and action plan drawn from them, and the data
    // quality: by area, the ranking by facility and the problems by
    // facility and month.
    const auto checked = [](const std::string& text) {
        return text.starts_with("### 4.1.3 ") || text.starts_with("### 4.1.4 ") || text.starts_with("### 4.1.5 ") ||
               text.starts_with("### 4.1.6 ") || text.starts_with("### 4.1.7 ") || text.starts_with("### 4.1.8 ") ||
               text.starts_with("### 4.1.9 ") || text.starts_with("### 4.1.11 ") ||
               text.starts_with("### 4.1.12 ") || text.starts_with("### 5.2 ") ||
               text.starts_with("## 8. ") || text.starts_with("## 9. ") || text.starts_with("## 10. ") ||
               text.starts_with("## 11. ") || text.starts_with("### 11.");
    };
    std::map<std::string, long> left;
    long runs = 0, failures = 0;
    for (const Line& line : lines) {
        const ingest::ValueRow kept = cache->values[line.place];
        for (const bool no_number : {false, true}) {
            std::string note;
            if (no_number) {
                cache->values.erase(cache->values.begin() + static_cast<std::ptrdiff_t>(line.place));
                cache->unread.push_back({kept, cache->names.intern("nan")});
                note = "was sent as \"nan\"";
            } else {
                cache->values[line.place].value = -5000;
                note = "reads -5,000";
            }
            const Texts changed = changed_lines(plain, build());
            ++runs;
            if (no_number) {
                cache->unread.clear();
                cache->values.insert(cache->values.begin() + static_cast<std::ptrdiff_t>(line.place), kept);
            } else {
                cache->values[line.place] = kept;
            }
            for (const std::string& text : changed) {
                const std::string shown = text.substr(text.find(" \u2192 ") + 5);
                if (!holds_digit(shown) || shown.starts_with("![")) continue;
                if (!checked(text)) {
                    ++left[text.substr(0, text.find(" \u2192 "))];
                    continue;
                }
                const bool marked = text.find("To validate") != std::string::npos ||
                                    (text.find(facility) != std::string::npos && text.find(note) != std::string::npos);
                if (marked) continue;
                ++failures;
                ADD_FAILURE() << line.name << (no_number ? " as nan" : " at -5000") << ", changed, unmarked: " << text;
                if (failures > 4000) return;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const auto& [section, n] : left) std::cout << "unchecked, changed and unmarked: " << n << " in " << section << "\n";
    std::cout << runs << " builds over " << lines.size() << " lines of " << facility << " in " << seconds << " s\n";
}
