// The sentences of each district's report count what their tables hold,
// over every district of the whole region's sample home (2026Q1, native
// only): the facilities that held fewer fixed sessions than planned and
// those that reported in some months only, each named or counted among
// "and N more"; the health areas of section 11's area faults, the sentence
// saying which faults it counts and where the problems by facility and
// month stand; and the under-vaccinated total of the zero-dose table, which
// adds the areas' positive gaps only, said beside it with every area left
// out; the target and zero-dose columns adding up to their totals on the
// printed figures; and the months a facility did not send, named beside
// its area's figures, against the "No report" rows of the same report's
// problem list. Each count is made again from the tables' own rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace i18n = corvane::legacy::epi_report::i18n;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::markdown_lines;

namespace {

// The cells of a pipe row, trimmed.
Texts cells_of(const std::string& line) {
    Texts cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            const auto b = cell.find_first_not_of(' ');
            const auto e = cell.find_last_not_of(' ');
            cells.push_back(b == std::string::npos ? std::string() : cell.substr(b, e - b + 1));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// The body rows of the table under the caption that starts with `caption`.
std::vector<Texts> table_rows(const Texts& lines, const std::string& caption) {
    std::vector<Texts> rows;
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(caption); });
    if (at == lines.end()) return rows;
    for (auto it = at + 3; it != lines.end() && it->starts_with("|"); ++it) rows.push_back(cells_of(*it));
    return rows;
}

// A cell's figure ("1,234" read as 1234, "{{R}}40 (to validate)" as 40);
// none for a dash or a marker alone.
std::optional<double> figure(std::string cell) {
    if (cell.starts_with("{{")) cell = cell.substr(cell.find("}}") + 2);
    if (cell.ends_with(" (to validate)")) cell.resize(cell.size() - 14);
    std::string digits;
    for (const char c : cell)
        if (c != ',') digits += c;
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.back())))) return std::nullopt;
    return std::strtod(digits.c_str(), nullptr);
}

// The line that starts with `prefix`-after-a-count: its count, the names it
// lists and the "and N more" it ends with (0 without one).
struct Listed {
    long count = -1;
    long named = 0;
    long more = 0;
};
Listed listed(const Texts& lines, const std::string& words) {
    Listed out;
    for (const std::string& line : lines) {
        const std::size_t at = line.find(words);
        if (at == std::string::npos || line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        out.count = std::strtol(line.c_str(), nullptr, 10);
        std::string names = line.substr(at + words.size());
        if (names.ends_with(".")) names.pop_back();
        const std::size_t more = names.find(", and ");
        if (more != std::string::npos) {
            out.more = std::strtol(names.c_str() + more + 6, nullptr, 10);
            names = names.substr(0, more);
        }
        out.named = static_cast<long>(std::count(names.begin(), names.end(), ',')) + 1;
        return out;
    }
    return out;
}

}  // namespace

TEST(EpiSentencesRegion, SentencesCountWhatTheirTablesHold) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::own_output_dir("epi/sentences");
    const t::epi::ReportsIn reports(out / "reports");
    int districts = 0, sessions_cut = 0, partial_cut = 0, areas_left_out = 0, zero_added = 0, districts_with_gaps = 0;
    int targets_added = 0;
    long missing_named = 0, mostly_marked = 0;
    for (const auto& [district, uid] : voc::_all_districts()) {
        SCOPED_TRACE(district);
        const auto built = epi_report::generate(cache, district, "2026Q1", "en", "microplan", false, {});
        const Texts lines = markdown_lines(built.markdown);
        ++districts;

        // Fewer fixed sessions than planned: the session table's rows.
        long short_of_plan = 0;
        for (const Texts& row : table_rows(lines, "*Table: Session planning by health facility")) {
            const auto planned = figure(row.at(1));
            const auto held = figure(row.at(2));
            if (row.at(0) != corvane::base::to_upper(district) && planned && *planned > 0 && held && *held < *planned)
                ++short_of_plan;
        }
        const Listed sessions = listed(lines, " held fewer fixed sessions than they planned: ");
        if (short_of_plan > 1) {
            EXPECT_EQ(sessions.count, short_of_plan);
            EXPECT_EQ(sessions.named + sessions.more, short_of_plan);
            if (sessions.more > 0) ++sessions_cut;
        }

        // Reported in some months only: the completeness table's rows.
        long partial = 0;
        for (const Texts& row : table_rows(lines, "*Table: Completeness and timeliness by health facility")) {
            const auto expected = figure(row.at(1));
            const auto received = figure(row.at(2));
            if (row.at(0) != corvane::base::to_upper(district) && expected && received && *received > 0 &&
                *received < *expected)
                ++partial;
        }
        const Listed some_months = listed(lines, " facilities reported in some months and not others: ");
        if (partial > 1) {
            EXPECT_EQ(some_months.count, partial);
            EXPECT_EQ(some_months.named + some_months.more, partial);
            if (some_months.more > 0) ++partial_cut;
        }

        // Section 11: the areas of its fault tables, counted once each.
        std::set<std::string> faulty;
        bool in_quality = false;
        std::string problems_heading;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.starts_with("## 11.")) in_quality = true;
            if (line.starts_with("### 11.") &&
                (line.ends_with(" Where the problems fall") || line.ends_with(" Data quality ranking by health facility")))
                in_quality = false;
            if (line.starts_with("### 11.") && line.ends_with(" Data quality problems by facility and month"))
                problems_heading = line.substr(4, line.find(' ', 4) - 4);
            if (in_quality && line.starts_with("| ") && !line.starts_with("| Health area"))
                faulty.insert(cells_of(line).at(0));
        }
        const auto where = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(" at least one of the area faults listed above (") != std::string::npos;
        });
        if (!faulty.empty()) {
            ASSERT_NE(where, lines.end());
            EXPECT_EQ(std::strtol(where->c_str(), nullptr, 10), static_cast<long>(faulty.size())) << *where;
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                "The problems by facility and month are counted apart, in " + problems_heading + "."),
                      lines.end())
                << problems_heading;
        }

        // The under-vaccinated total adds the positive gaps; the areas with
        // more Penta 3 than Penta 1 (from the Penta table) are named.
        std::vector<std::string> negative;
        for (const Texts& row : table_rows(lines, "*Table: Penta 1 and Penta 3 by health area")) {
            const auto penta1 = figure(row.at(2));
            const auto penta3 = figure(row.at(4));
            if (!row.at(0).starts_with("**") && penta1 && penta3 && *penta3 > *penta1) negative.push_back(row.at(0));
        }
        const std::vector<Texts> zero = table_rows(lines, "*Table: Zero-dose and under-vaccinated children");
        double positive = 0;
        for (std::size_t r = 0; r + 1 < zero.size(); ++r)
            if (const auto under = figure(zero[r].at(5)); under && *under > 0) positive += *under;
        // Where an area is left out, the total is no count: it and its share
        // read "To validate", and the sentence giving it carries the mark;
        // the area's own count and share are red dashes.
        const auto note = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("he under-vaccinated total (") != std::string::npos;
        });
        if (negative.empty()) {
            if (!zero.empty()) EXPECT_EQ(figure(zero.back().at(5)).value_or(0), positive);
            EXPECT_EQ(note, lines.end());
        } else {
            ASSERT_FALSE(zero.empty());
            EXPECT_EQ(zero.back().at(5), "{{R}}To validate");
            EXPECT_EQ(zero.back().at(6), "{{R}}To validate");
            for (const Texts& row : zero)
                if (std::find(negative.begin(), negative.end(), row.at(0)) != negative.end()) {
                    EXPECT_EQ(row.at(5), "{{R}}\u2014") << row.at(0);
                    EXPECT_EQ(row.at(6), "{{R}}\u2014") << row.at(0);
                }
            ASSERT_NE(note, lines.end());
            const std::string lead = "To validate: the under-vaccinated total (";
            ASSERT_TRUE(note->starts_with(lead)) << *note;
            std::string counted = note->substr(lead.size(), note->find(')') - lead.size());
            std::erase(counted, ',');
            EXPECT_EQ(std::strtod(counted.c_str(), nullptr), positive) << *note;
            ++areas_left_out;
            for (const std::string& area : negative) EXPECT_NE(note->find(area + " (-"), std::string::npos) << *note;
        }
        // The target column adds up to its total on the printed figures,
        // whatever the district's own target rounds to.
        if (!zero.empty()) {
            std::optional<double> targets;
            for (std::size_t r = 0; r + 1 < zero.size(); ++r)
                if (const auto target = figure(zero[r].at(1))) targets = targets.value_or(0) + *target;
            EXPECT_EQ(figure(zero.back().at(1)), targets) << zero.back().at(0);
            if (targets) ++targets_added;
        }
        // The zero-dose column adds up to its total on the printed figures,
        // and each share is of the printed target.
        if (!zero.empty() && zero.back().at(3) != "{{R}}To validate") {
            double shortfalls = 0;
            for (std::size_t r = 0; r + 1 < zero.size(); ++r) {
                const auto target = figure(zero[r].at(1));
                const auto count = figure(zero[r].at(3));
                if (!count || zero[r].at(3).starts_with("{{R}}\u2014")) continue;
                shortfalls += *count;
                if (target && *target > 0 && *count > 0)
                    EXPECT_EQ(figure(zero[r].at(4).substr(0, zero[r].at(4).find('%'))), std::round(*count / *target * 1000.0) / 10.0)
                        << zero[r].at(0) << " " << zero[r].at(4);
            }
            EXPECT_EQ(figure(zero.back().at(3)).value_or(0), shortfalls);
            ++zero_added;
        }

        // The months a facility did not send, named beside its area's
        // figures, are the "No report" rows of the same report's problem
        // list (which reads the rates export), and every such row whose
        // facility is filed under an area is named there.
        std::set<std::string> no_report;
        for (const Texts& row : table_rows(lines, "*Table: Data quality problems by facility and month"))
            if (row.at(2) == "No report") no_report.insert(row.at(0) + " / " + row.at(1));
        const auto gaps = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(" figures lack a month a facility did not send, counted in them as no children: ") !=
                   std::string::npos;
        });
        // The months named after "F sent no report in " (their names, to the
        // clause's end), for each facility the list holds.
        const std::string marker = " sent no report in ";
        std::set<std::string> listed_facilities;
        for (const Texts& row : table_rows(lines, "*Table: Data quality problems by facility and month"))
            listed_facilities.insert(row.at(0));
        std::set<std::string> named_months;
        if (gaps != lines.end()) {
            ++districts_with_gaps;
            for (const std::string& facility : listed_facilities) {
                const std::size_t at = gaps->find(facility + marker);
                if (at == std::string::npos) continue;
                const std::size_t from = at + facility.size() + marker.size();
                const std::string months = gaps->substr(from, gaps->find_first_of(";)", from) - from);
                for (const char* month : {"January", "February", "March"})
                    if (months.find(month) != std::string::npos)
                        named_months.insert(facility + " / " + month + " 2026");
            }
        }
        // A facility the list holds (one that reported some month) is named
        // with the months the list gives it as "No report"; one that sent
        // nothing in the period is named too, and the list leaves it to the
        // facilities awaiting confirmation.
        EXPECT_EQ(named_months, no_report);
        missing_named += static_cast<long>(named_months.size());

        // An area most of whose reports were not received, as the note
        // names it, reads "(to validate)" in each figure of its zero-dose
        // row; every other area's row carries no such mark.
        std::set<std::string> mostly;
        if (gaps != lines.end()) {
            const std::string lead = " To validate: most of the period's reports of ";
            if (const std::size_t at = gaps->find(lead); at != std::string::npos) {
                const std::size_t from = at + lead.size();
                const std::string names = gaps->substr(from, gaps->find(" were not received", from) - from);
                for (std::size_t b = 0; b <= names.size();) {
                    const std::size_t e = std::min(names.find(", ", b), names.size());
                    mostly.insert(names.substr(b, e - b));
                    b = e + 2;
                }
            }
        }
        for (std::size_t r = 0; r + 1 < zero.size(); ++r) {
            const bool marked = mostly.contains(zero[r].at(0));
            for (std::size_t c = 2; c < zero[r].size(); ++c) {
                const std::string& cell = zero[r].at(c);
                if (marked && figure(cell)) EXPECT_TRUE(cell.ends_with(" (to validate)")) << zero[r].at(0) << " " << cell;
                if (!marked) EXPECT_FALSE(cell.ends_with(" (to validate)")) << zero[r].at(0) << " " << cell;
            }
        }
        mostly_marked += static_cast<long>(mostly.size());
    }
    i18n::set_lang("en");
    EXPECT_EQ(districts, 21);
    EXPECT_GT(zero_added, 0);
    EXPECT_EQ(targets_added, 21);
    EXPECT_GT(districts_with_gaps, 0);
    EXPECT_GT(missing_named, 0);
    RecordProperty("mostly_missing_areas", static_cast<int>(mostly_marked));
    // The home holds the cases the sentences are read for.
    EXPECT_GT(sessions_cut, 0);
    EXPECT_GT(partial_cut, 0);
    EXPECT_GT(areas_left_out, 0);
}
