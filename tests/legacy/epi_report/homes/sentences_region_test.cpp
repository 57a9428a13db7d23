// The sentences of each district's report count what their tables hold,
// over every district of the whole region's sample home (2026Q1, native
// only): the facilities that held fewer fixed sessions than planned and
// those that reported in some months only, each named or counted among
// "and N more"; the health areas of section 11's area faults, the sentence
// saying which faults it counts and where the problems by facility and
// month stand; and the under-vaccinated total of the zero-dose table, which
// adds the areas' positive gaps only, said beside it with every area left
// out; the target and zero-dose columns adding up to their totals on the
// printed figures, and every target column of every table with a total row
// (or the note under it saying what the total is), each area's coverage of
// its printed target; and the months a facility did not send, named beside
// its area's figures, against the "No report" rows of the same report's
// problem list, and in the footers of the district deck's area slides
// against the rates export and the tree read here. Each count is made again
// from the tables' own rows.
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

#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/homes/deck_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace i18n = corvane::legacy::epi_report::i18n;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::markdown_lines;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace report_context = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace ooxml = corvane::testing::ooxml;
using Named = std::map<std::string, std::set<std::string>>;  // area -> "facility / month"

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

// Every table of a document: its caption, header and body rows, and the
// lines under it up to the next caption or heading.
struct Table {
    std::string caption;
    Texts header;
    std::vector<Texts> rows;
    Texts under;
};
std::vector<Table> tables_of(const Texts& lines) {
    std::vector<Table> tables;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].starts_with("*Table: ") || !lines[i + 1].starts_with("|")) continue;
        Table table{lines[i], cells_of(lines[i + 1]), {}, {}};
        std::size_t at = i + 3;
        for (; at < lines.size() && lines[at].starts_with("|"); ++at) table.rows.push_back(cells_of(lines[at]));
        for (; at < lines.size() && !lines[at].starts_with("*Table: ") && !lines[at].starts_with("#"); ++at)
            table.under.push_back(lines[at]);
        tables.push_back(std::move(table));
    }
    return tables;
}

// Whether a first cell is a district table's total row: "**Total**",
// "TOTAL", or the district's own name in capitals (with " HD" after it).
bool total_row(const std::string& cell, const std::string& district) {
    const std::string upper = corvane::base::to_upper(district);
    return cell == "**Total**" || cell == "TOTAL" || cell == upper || cell == upper + " HD";
}

// ---- the tree and the rates export, read here

// Facility id -> its name, its health area's (the tree's level 4, "AS "
// taken off) and its district's ("District " taken off), from the source
// metadata.
struct Placed {
    std::string name, area, district;
};
std::map<std::string, Placed> facility_areas() {
    using Json = nlohmann::json;
    std::map<std::string, Json> tree;
    for (const Json& u : Json::parse(corvane::base::read_file(t::source_dir() / "metadata" / "orgunit_tree_LM.json")))
        tree[u["id"].get<std::string>()] = u;
    std::map<std::string, Placed> out;
    for (const auto& [id, u] : tree) {
        if (!u.contains("level") || u["level"] != 5 || !u.contains("parent")) continue;
        const auto area = tree.find(u["parent"]["id"].get<std::string>());
        if (area == tree.end() || area->second["level"] != 4 || !area->second.contains("parent")) continue;
        const auto district = tree.find(area->second["parent"]["id"].get<std::string>());
        if (district == tree.end()) continue;
        std::string name = area->second["name"].get<std::string>();
        if (name.starts_with("AS ")) name.erase(0, 3);
        std::string in = district->second["name"].get<std::string>();
        if (in.starts_with("District ")) in.erase(0, 9);
        out[id] = {u["name"].get<std::string>(), name, in};
    }
    return out;
}

// The months of `months` in which the rates export of the home expects a
// monthly vaccination activity report (RMA III) of a facility and records
// none received: (facility id, month). A figure given twice counts once.
std::set<std::pair<std::string, std::string>> not_received(const fs::path& epi_home, const Texts& months) {
    const std::string rma(corvane::core::dhis2::reference::dataset_uid("rma_iii"));
    std::map<std::pair<std::string, std::string>, double> expected, received;
    for (const auto& entry : fs::directory_iterator(epi_home / "data" / "raw")) {
        const std::string name = corvane::base::path_text(entry.path().filename());
        if (!name.starts_with("rates_") || !name.ends_with(".csv")) continue;
        const auto records = corvane::base::read_csv(corvane::base::read_file(entry.path()));
        for (std::size_t r = 1; r < records.size(); ++r) {
            const auto& c = records[r];
            if (c.size() != 5 || !c[3].empty() || std::find(months.begin(), months.end(), c[1]) == months.end()) continue;
            if (c[0] == rma + ".EXPECTED_REPORTS") expected[{c[2], c[1]}] = std::stod(c[4]);
            if (c[0] == rma + ".ACTUAL_REPORTS") received[{c[2], c[1]}] = std::stod(c[4]);
        }
    }
    std::set<std::pair<std::string, std::string>> out;
    for (const auto& [key, count] : expected)
        if (count > 0 && (!received.contains(key) || received.at(key) <= 0)) out.insert(key);
    return out;
}

// What a slide's note names: each area after "...counted in them as no
// children: " with the facility-months in its parentheses ("F sent no
// report in January and March; G sent no report in February").
Named named_on_slide(const std::string& texts, const std::map<std::string, std::string>& month_of_name) {
    Named out;
    const std::string lead = " figures lack a month a facility did not send, counted in them as no children: ";
    const std::size_t at = texts.find(lead);
    if (at == std::string::npos) return out;
    std::size_t i = at + lead.size();
    while (i < texts.size()) {
        const std::size_t open = texts.find(" (", i);
        if (open == std::string::npos) break;
        const std::string area = texts.substr(i, open - i);
        int depth = 0;
        std::size_t close = open + 1;
        for (; close < texts.size(); ++close) {
            if (texts[close] == '(') ++depth;
            if (texts[close] == ')' && --depth == 0) break;
        }
        const std::string inside = texts.substr(open + 2, close - open - 2);
        for (std::size_t b = 0; b < inside.size();) {
            const std::size_t e = std::min(inside.find("; ", b), inside.size());
            const std::string clause = inside.substr(b, e - b);
            const std::size_t sent = clause.find(" sent no report in ");
            if (sent != std::string::npos)
                for (const auto& [month_name, code] : month_of_name)
                    if (clause.find(month_name, sent) != std::string::npos)
                        out[area].insert(clause.substr(0, sent) + " / " + code);
            b = e + 2;
        }
        if (close + 1 >= texts.size() || texts.compare(close + 1, 2, ", ") != 0) break;
        i = close + 3;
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
    int targets_added = 0, target_tables = 0, own_totals = 0;
    // The deck's area slides, district by district, against the tree and
    // the rates export read here.
    const Texts quarter{"202601", "202602", "202603"};
    const std::map<std::string, std::string> month_of_name{
        {"January", "202601"}, {"February", "202602"}, {"March", "202603"}};
    const auto placed = facility_areas();
    const auto missing = not_received(t::epi::epi_region_home(), quarter);
    report_context::Memo memo(cache);
    long deck_named = 0;
    int deck_slides = 0;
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
        // Every target column of a table with a total row adds up to it on
        // the printed figures, or the note under the table says what its
        // total is (a district whose own figure its areas do not make); the
        // coverages by health area are of the printed targets.
        for (const Table& table : tables_of(lines)) {
            std::vector<std::size_t> columns;
            for (std::size_t c = 1; c < table.header.size(); ++c)
                if (corvane::base::to_upper(table.header[c]).find("TARGET") != std::string::npos) columns.push_back(c);
            const auto total = std::find_if(table.rows.begin(), table.rows.end(),
                                            [&](const Texts& row) { return total_row(row.at(0), district); });
            if (columns.empty() || total == table.rows.end()) continue;
            SCOPED_TRACE(table.caption);
            const bool own_total = std::any_of(table.under.begin(), table.under.end(), [](const std::string& l) {
                return l.starts_with("The total row's target is ");
            });
            if (own_total) {
                ++own_totals;
                continue;
            }
            for (const std::size_t c : columns) {
                std::optional<double> added;
                for (auto row = table.rows.begin(); row != total; ++row)
                    if (!row->at(0).empty() && !row->at(0).starts_with("**"))
                        if (const auto target = figure(row->at(c))) added = added.value_or(0) + *target;
                EXPECT_EQ(figure(total->at(c)), added) << table.header[c];
            }
            ++target_tables;
        }
        for (const Texts& row : table_rows(lines, "*Table: Penta 1 and Penta 3 by health area")) {
            const auto target = figure(row.at(1));
            const auto penta1 = figure(row.at(2));
            const std::string cell = row.at(3).substr(0, row.at(3).find('%'));
            const auto shown = figure(cell);
            if (row.at(0).starts_with("**") || !target || !penta1 || *target <= 0 || !shown) continue;
            EXPECT_EQ(shown, std::round(*penta1 / *target * 1000.0) / 10.0) << row.at(0) << " " << row.at(3);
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

        // Each area slide of the district's deck names, for the areas its
        // table shows, exactly the facility-months the rates export expects
        // and lacks; an area lacking none is not named.
        {
            Named lacking;
            for (const auto& [facility, month] : missing)
                if (const auto found = placed.find(facility); found != placed.end() && found->second.district == district)
                    lacking[found->second.area].insert(found->second.name + " / " + month);
            const targets::Targets& denominators = memo.targets(targets::MICROPLAN, district, "2026");
            const report_context::Context ctx{.model = memo.model(district, "2026Q1"),
                                              .targets = &denominators,
                                              .findings = nullptr,
                                              .figures = nullptr,
                                              .scope = district,
                                              .period = "2026Q1",
                                              .lang = "en",
                                              .history = {},
                                              .memo = &memo};
            pptx::Deck deck;
            t::epi::set_district_labels(deck, ctx);
            pptx::_performance(deck, ctx);
            pptx::_hpv_slide(deck, ctx);
            pptx::_pregnant_women_slide(deck, ctx);
            pptx::_unvaccinated_slide(deck, ctx);
            if (corvane::legacy::epi_report::epi_reference_tables::introduced_malaria_vaccine(district))
                pptx::_malaria_slide(deck, ctx);
            const fs::path file = out / ("areas-" + district + ".pptx");
            deck.save(file);
            for (std::size_t n = 1; n <= deck.slide_count(); ++n) {
                const ooxml::Xml slide(file, "ppt/slides/slide" + std::to_string(n) + ".xml");
                Named shown;
                for (const Texts& row : t::epi::table_rows(slide))
                    if (!row.empty())
                        if (const auto found = lacking.find(row.front()); found != lacking.end())
                            shown.insert(*found);
                const Named named = named_on_slide(t::epi::slide_paragraphs(slide), month_of_name);
                EXPECT_EQ(named, shown) << "slide " << n;
                for (const auto& [area, months] : named) deck_named += static_cast<long>(months.size());
                ++deck_slides;
            }
        }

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
    // Each district's Penta, HPV and Td tables at least; Dunor's areas do
    // not make its own figure.
    EXPECT_GE(target_tables, 3 * 20);
    EXPECT_GT(own_totals, 0);
    EXPECT_GE(deck_slides, 21 * 4);
    EXPECT_GT(deck_named, 0);
    EXPECT_GT(districts_with_gaps, 0);
    EXPECT_GT(missing_named, 0);
    RecordProperty("mostly_missing_areas", static_cast<int>(mostly_marked));
    // The home holds the cases the sentences are read for.
    EXPECT_GT(sessions_cut, 0);
    EXPECT_GT(partial_cut, 0);
    EXPECT_GT(areas_left_out, 0);
}
