// The regional review against every district's own, over the sample
// region's 2025 from one store: the regional document's every table is read
// from the document itself, and each of its rows (a district's row, or a
// facility's, found under its district) is compared with the district
// document's figure of the same definition, every column; the columns that
// have no counterpart in a district's document are named in one list with
// the reason. The regional totals are recomputed from the store's file by a
// few queries of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <future>
#include <iostream>
#include <map>
#include <set>

#include "base/files.hpp"
#include "core/dhis2/reference.hpp"
#include "core/render/markdown.hpp"
#include "core/store/sqlite.hpp"
#include "support/support.hpp"
#include "products/dqr_run/region_runs.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace markdown = corvane::core::render::markdown;

namespace {

using Row = std::vector<std::string>;

const std::string DASH = "\u2014";
const std::string PERIOD = "2025";

// One table of a review document, with the headings it stands under.
struct Table {
    std::string section;  // the "## " heading above it
    std::string heading;  // the "### " heading above it within the section, or ""
    Row header;
    std::vector<Row> rows;
};

// Every table of a document, in order.
std::vector<Table> tables_of(const std::string& md) {
    std::vector<Table> out;
    std::string section, heading;
    const auto lines = markdown::split_lines(md);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("## ")) {
            section = line.substr(3);
            heading.clear();
        } else if (line.starts_with("### ")) {
            heading = line.substr(4);
        }
        if (!line.starts_with("|")) continue;
        Table table{section, heading, markdown::split_cells(line), {}};
        i += 2;  // the header and the alignment row
        for (; i < lines.size() && lines[i].starts_with("|"); ++i) table.rows.push_back(markdown::split_cells(lines[i]));
        out.push_back(std::move(table));
    }
    return out;
}

// One review document, read back.
struct Document {
    std::string md;
    std::vector<Table> tables;

    // The tables under this header, of this heading when one is given.
    std::vector<const Table*> find(const Row& header, const std::string& heading = "") const {
        std::vector<const Table*> out;
        for (const auto& table : tables)
            if (table.header == header && (heading.empty() || table.heading == heading)) out.push_back(&table);
        return out;
    }
};

Document read_document(const fs::path& path) {
    Document d;
    d.md = t::unix_lines(corvane::base::read_file(path));
    d.tables = tables_of(d.md);
    return d;
}

// A count cell as a number; a dash counts nothing.
long count_of(const std::string& cell) {
    if (cell == DASH) return 0;
    std::string digits;
    for (char c : cell)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? 0 : std::stol(digits);
}

// A figure cell as a number ("1,944.0" -> 1944.0); nullopt for a dash.
std::optional<double> figure_of(const std::string& cell) {
    if (cell == DASH) return std::nullopt;
    std::string plain;
    for (char c : cell)
        if (c != ',') plain += c;
    return std::stod(plain);
}

std::string count_cell(long n, bool any) { return any ? std::to_string(n) : DASH; }

const Row SCOPE{"Month", "Districts reporting", "Not represented"};
const Row COMPLETENESS{"Indicator", "Facilities reporting", "Total", "Element read"};
const Row FINDINGS{"Unit", "Month", "Check", "Observation"};
const Row BY_UNIT{"Unit", "Findings", "Checks involved"};
const Row NOT_ASSESSED{"Check", "Why it did not run"};
const Row ELEMENTS{"Indicator", "Element read", "Facility-months", "Not read"};
const Row MEASURE{"District", "Value", "Same period last year", "Change", "Against target",
                  "Facilities left out (unreliable)"};
const Row SHORT_OF_TARGET{"Facility", "District", "Value", "Same period last year"};
const Row REPEATED{"Facility", "Measures whose target is missed"};

// The readings of section 2, whose total is no sum: the highest (true) or
// the lowest (false) of the facilities' readings, so of the districts' own.
const std::map<std::string, bool> READINGS{{"Highest temperature recorded", true},
                                           {"Lowest temperature recorded", false}};

// The regional columns that no district's document holds a figure of the
// same definition for, each with the reason; every other column of every
// regional table is compared below.
const std::map<std::string, std::string> NO_DISTRICT_COUNTERPART{
    {"Not assessed: Why it did not run",
     "a check the region could not run is the region's own verdict over its whole data; a district's document "
     "says which checks it could not run over its own"},
    {"Findings: scope rows",
     "a finding about the whole scope (unit REGION) weighs the region's own total; each district's document holds "
     "the same check about itself, over its own total"},
};

// The key a facility bears in the regional document: its name, or
// "name (district)" where two districts hold a facility of that name.
std::pair<std::string, std::string> split_key(const std::string& key, const std::vector<std::string>& districts) {
    for (const auto& d : districts) {
        const std::string tail = " (" + d + ")";
        if (key.size() > tail.size() && key.ends_with(tail)) return {key.substr(0, key.size() - tail.size()), d};
    }
    return {key, ""};
}

// The text under a heading line, up to the next heading of any level.
std::string part_under(const std::string& md, const std::string& heading) {
    const auto at = md.find("\n" + heading + "\n");
    if (at == std::string::npos) return {};
    const auto start = at + heading.size() + 2;
    const auto end = md.find("\n#", start);
    return md.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

TEST(DqrAgreement, RegionYearAgainstEveryDistrictsOwn) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const fs::path home = t::dqr::region_home("region-agreement");
    const auto districts = corvane::core::dhis2::reference::district_names();
    ASSERT_EQ(districts.size(), 21u);

    // The regional review and every district's.
    const auto scopes = t::dqr::region_scopes();
    ASSERT_NO_FATAL_FAILURE(t::dqr::run_reviews(home, scopes, PERIOD));
    std::map<std::string, Document> docs;
    for (const auto& scope : scopes) {
        std::string part = scope;
        std::replace(part.begin(), part.end(), ' ', '_');
        docs[scope] = read_document(home / "reports" / ("DQR_epi_" + part + "_" + PERIOD + "_en.md"));
    }
    const Document& region = docs.at("REGION");
    std::vector<std::string> failures;
    std::size_t compared = 0;
    auto expect_same = [&](const std::string& what, const std::string& regional, const std::string& own) {
        ++compared;
        if (regional != own && failures.size() < 200) failures.push_back(what + ": region " + regional + ", own " + own);
    };
    auto fail = [&](const std::string& what) {
        if (failures.size() < 200) failures.push_back(what);
    };

    // Facility names -> the districts whose own documents name them.
    std::map<std::string, std::set<std::string>> named_in;
    for (const auto& d : districts)
        for (const auto& table : docs.at(d).tables)
            if (table.header == FINDINGS || table.header == SHORT_OF_TARGET || table.header == REPEATED)
                for (const auto& row : table.rows) named_in[row[0]].insert(d);
    // A regional facility key as (district, the name its own document gives).
    auto place = [&](const std::string& key) -> std::pair<std::string, std::string> {
        auto [name, district] = split_key(key, districts);
        if (!district.empty()) return {district, name};
        const auto it = named_in.find(key);
        if (it == named_in.end() || it->second.size() != 1) return {"", key};
        return {*it->second.begin(), key};
    };

    std::set<std::string> kinds;
    std::size_t other_element = 0;
    // A regional column left uncompared names its reason in the list, and
    // every reason of the list is one a table met: a stale entry fails.
    std::set<std::string> reasons_met;
    auto uncompared = [&](const std::string& reason) {
        if (!NO_DISTRICT_COUNTERPART.contains(reason)) fail("left uncompared without a listed reason: " + reason);
        reasons_met.insert(reason);
    };
    for (const Table& table : region.tables) {
        const std::string where = table.section + (table.heading.empty() ? "" : " / " + table.heading);
        if (table.header == SCOPE) {
            // A month's districts: those whose own review holds the month.
            kinds.insert("scope");
            for (const auto& row : table.rows) {
                std::vector<std::string> missing;
                for (const auto& d : districts)
                    if (docs.at(d).md.find("**The store holds no data for") != std::string::npos &&
                        docs.at(d).md.find(row[0]) != std::string::npos)
                        missing.push_back(d);
                expect_same(where + " " + row[0] + ": districts reporting", row[1],
                            std::to_string(districts.size() - missing.size()));
                std::string names;
                for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
                expect_same(where + " " + row[0] + ": not represented", row[2], names);
            }
        } else if (table.header == COMPLETENESS) {
            // An indicator's facilities and total: the districts' own, added
            // (a reading's total: the highest or lowest of theirs); the
            // element read: each district's own where it reports it.
            kinds.insert("completeness");
            for (const auto& row : table.rows) {
                long facilities = 0;
                double total = 0;
                bool any = false, same_element = true;
                for (const auto& d : districts) {
                    const auto own = docs.at(d).find(COMPLETENESS);
                    if (own.size() != 1) {
                        fail(d + ": no completeness table");
                        continue;
                    }
                    const Row* mine = nullptr;
                    for (const auto& r : own.front()->rows)
                        if (r[0] == row[0]) mine = &r;
                    if (mine == nullptr) {
                        fail(d + ": no completeness row for " + row[0]);
                        continue;
                    }
                    if ((*mine)[1] == DASH) continue;
                    const double own_total = figure_of((*mine)[2]).value_or(0);
                    const auto reading = READINGS.find(row[0]);
                    if (reading == READINGS.end()) total += own_total;
                    else if (!any) total = own_total;
                    else total = reading->second ? std::max(total, own_total) : std::min(total, own_total);
                    any = true;
                    facilities += count_of((*mine)[1]);
                    same_element = same_element && (*mine)[3] == row[3];
                }
                if (!same_element) {
                    uncompared("Completeness: an element some districts do not read");
                    ++other_element;
                    continue;
                }
                expect_same(where + " " + row[0] + ": facilities reporting", row[1], count_cell(facilities, any));
                const auto regional = figure_of(row[2]);
                if (!any) expect_same(where + " " + row[0] + ": total", row[2], DASH);
                else if (!regional || *regional != total)
                    fail(where + " " + row[0] + ": total " + row[2] + ", the districts' own give " +
                         std::to_string(total));
                else ++compared;
            }
        } else if (table.header == FINDINGS) {
            // Each regional finding is its facility's finding in its own
            // district's document, in the same subsection, every cell alike.
            kinds.insert("findings");
            std::multiset<Row> own;
            for (const auto& d : districts)
                for (const Table* mine : docs.at(d).find(FINDINGS, table.heading))
                    for (const auto& r : mine->rows)
                        if (r[0] != d) own.insert({d, r[0], r[1], r[2], r[3]});
            for (const auto& row : table.rows) {
                if (row[0] == "REGION") {
                    uncompared("Findings: scope rows");
                    continue;
                }
                const auto [district, name] = place(row[0]);
                std::string observation = row[3];
                if (name != row[0])
                    for (auto at = observation.find(row[0]); at != std::string::npos; at = observation.find(row[0], at))
                        observation.replace(at, row[0].size(), name);
                const auto it = own.find({district, name, row[1], row[2], observation});
                ++compared;
                if (it == own.end()) fail(where + ": " + row[0] + " | " + row[1] + " | " + row[2] + " not in its district's own");
                else own.erase(it);
            }
            if (!own.empty())
                fail(where + ": " + std::to_string(own.size()) + " district findings missing from the region, first " +
                     (*own.begin())[0] + " " + (*own.begin())[1] + " " + (*own.begin())[3]);
        } else if (table.header == BY_UNIT) {
            // A unit's findings and checks: those of its own district's
            // findings tables.
            kinds.insert("by unit");
            for (const auto& row : table.rows) {
                if (row[0] == "REGION") continue;
                const auto [district, name] = place(row[0]);
                if (district.empty()) {
                    fail(where + ": " + row[0] + " is named in no single district's document");
                    continue;
                }
                long n = 0;
                std::set<std::string> checks;
                for (const Table* mine : docs.at(district).find(FINDINGS))
                    for (const auto& r : mine->rows)
                        if (r[0] == name) {
                            ++n;
                            checks.insert(r[2]);
                        }
                std::string joined;
                for (const auto& c : checks) joined += (joined.empty() ? "" : ", ") + c;
                expect_same(where + " " + row[0] + ": findings", row[1], std::to_string(n));
                expect_same(where + " " + row[0] + ": checks involved", row[2], joined);
            }
        } else if (table.header == NOT_ASSESSED) {
            // Which checks could not run: every district's own says so too.
            kinds.insert("not assessed");
            uncompared("Not assessed: Why it did not run");
            for (const auto& row : table.rows)
                for (const auto& d : districts) {
                    bool found = false;
                    for (const Table* mine : docs.at(d).find(NOT_ASSESSED))
                        for (const auto& r : mine->rows) found = found || r[0] == row[0];
                    ++compared;
                    if (!found) fail(where + ": " + row[0] + " ran in " + d);
                }
        } else if (table.header == ELEMENTS) {
            // The element read is each district's own; its facility-months
            // are the districts' own, added, where each names them.
            kinds.insert("elements");
            for (const auto& row : table.rows) {
                long months = 0;
                bool all_named = true, same_element = true;
                for (const auto& d : districts) {
                    const Row* mine = nullptr;
                    for (const Table* own : docs.at(d).find(ELEMENTS))
                        for (const auto& r : own->rows)
                            if (r[0] == row[0]) mine = &r;
                    if (mine == nullptr) {
                        all_named = false;
                        continue;
                    }
                    same_element = same_element && (*mine)[1] == row[1];
                    months += count_of((*mine)[2]);
                }
                if (!same_element) {
                    uncompared("Completeness: an element some districts do not read");
                    ++other_element;
                    continue;
                }
                if (all_named) expect_same(where + " " + row[0] + ": facility-months", row[2], std::to_string(months));
            }
        } else if (table.header == MEASURE) {
            // A district's row is its own document's row, every column.
            kinds.insert("measure");
            for (const auto& row : table.rows) {
                const Document& own = docs.at(row[0]);
                const auto mine = own.find(MEASURE, table.heading);
                if (mine.size() != 1) {
                    fail(where + ": " + row[0] + "'s own document has no such table");
                    continue;
                }
                const Row* same = nullptr;
                for (const auto& r : mine.front()->rows)
                    if (r[0] == row[0]) same = &r;
                if (same == nullptr) {
                    fail(where + ": no row of " + row[0] + " in its own document");
                    continue;
                }
                for (std::size_t c = 1; c < MEASURE.size(); ++c)
                    expect_same(where + " " + row[0] + ": " + MEASURE[c], row[c], (*same)[c]);
            }
        } else if (table.header == SHORT_OF_TARGET) {
            // A facility short of target is so in its own district's
            // document, with the same figures.
            kinds.insert("short of target");
            // The list says which side of the target its facilities lie,
            // and each lies there: above it for a measure where lower is
            // better (children lost to follow-up), below it otherwise.
            const std::string part = part_under(region.md, "### " + table.heading);
            const bool above = part.find(", facilities above target*") != std::string::npos;
            const bool lower_is_better = table.heading.find("lost to follow-up") != std::string::npos;
            expect_same(where + ": the list's side of the target", above ? "above" : "below",
                        lower_is_better ? "above" : "below");
            const auto target_at = part.find("Target: ");
            ASSERT_NE(target_at, std::string::npos) << where;
            const double target = *figure_of(part.substr(target_at + 8, part.find(" (", target_at) - target_at - 8));
            for (const auto& row : table.rows) {
                const double value = *figure_of(row[2]);
                ++compared;
                if (above ? value <= target : value >= target)
                    fail(where + ": " + row[0] + " " + row[2] + " listed " + (above ? "above" : "below") + " the target");
            }
            for (const auto& row : table.rows) {
                const auto [district, name] = place(row[0]);
                expect_same(where + " " + row[0] + ": district", row[1], district);
                if (!docs.contains(row[1])) continue;
                bool found = false;
                for (const Table* own : docs.at(row[1]).find(SHORT_OF_TARGET, table.heading))
                    for (const auto& r : own->rows) found = found || r == Row{name, row[1], row[2], row[3]};
                ++compared;
                if (!found) fail(where + ": " + row[0] + " " + row[2] + " not in " + row[1] + "'s own");
            }
        } else if (table.header == REPEATED) {
            kinds.insert("repeated");
            for (const auto& row : table.rows) {
                const auto [district, name] = place(row[0]);
                bool found = false;
                if (docs.contains(district))
                    for (const Table* own : docs.at(district).find(REPEATED))
                        for (const auto& r : own->rows) found = found || r == Row{name, row[1]};
                ++compared;
                if (!found) fail(where + ": " + row[0] + " (" + row[1] + ") not in its own district's");
            }
        } else {
            fail(where + ": a table the test does not know: " + table.header.front());
        }
    }
    // The count of graded facilities under each measure: the districts'
    // own counts, added.
    for (const Table& table : region.tables) {
        if (table.header != MEASURE) continue;
        std::array<long, 3> sum{0, 0, 0}, regional{-1, -1, -1};
        // "Facilities: 12 at or above target, 3 below, 1 not graded ...":
        // its three numbers.
        auto counts = [&](const Document& d) {
            const std::string part = part_under(d.md, "### " + table.heading);
            std::array<long, 3> out{-1, -1, -1};
            const auto at = part.find("Facilities: ");
            if (at == std::string::npos) return out;
            std::size_t i = at, n = 0;
            const auto end = part.find('\n', at);
            while (n < 3 && i < end) {
                if (part[i] < '0' || part[i] > '9') {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < end && part[j] >= '0' && part[j] <= '9') ++j;
                out[n++] = std::stol(part.substr(i, j - i));
                i = j;
            }
            return out;
        };
        regional = counts(region);
        if (regional[0] < 0) continue;  // a measure without a target grades nobody
        const bool lower_is_better = table.heading.find("lost to follow-up") != std::string::npos;
        const std::string said = part_under(region.md, "### " + table.heading);
        ++compared;
        if (said.find(lower_is_better ? " at or below target, " : " at or above target, ") == std::string::npos)
            fail(table.heading + ": the facility counts say the wrong side of the target");
        for (const auto& d : districts) {
            const auto own = counts(docs.at(d));
            for (int i = 0; i < 3; ++i) sum[i] += std::max(own[i], 0L);
        }
        static const char* WHAT[] = {"met", "short of target", "not graded"};
        for (int i = 0; i < 3; ++i)
            expect_same(table.heading + ": facilities " + WHAT[i], std::to_string(regional[i]), std::to_string(sum[i]));
    }
    // The regional totals of three vaccines, recomputed from the store
    // itself: the routine doses (the 0-11 months categories, no nomadic or
    // vulnerable population) of the element the document names (a name cut
    // short with "..." by its start) over the year's months, and the org
    // units holding one.
    {
        corvane::core::store::Connection conn(home / "corvane.db");
        const auto completeness = region.find(COMPLETENESS);
        ASSERT_EQ(completeness.size(), 1u);
        std::size_t recomputed = 0;
        for (const auto& row : completeness.front()->rows) {
            if (row[0] != "BCG" && row[0] != "Penta 1" && row[0] != "Penta 3") continue;
            auto st = conn.prepare(
                "SELECT COUNT(DISTINCT v.orgunit_id), SUM(v.value) FROM data_value v JOIN element e ON e.id = v.element_id "
                "JOIN combo c ON c.id = v.combo_id WHERE substr(e.name, 1, length(?1)) = ?1 "
                "AND v.month BETWEEN '202501' AND '202512' AND v.value IS NOT NULL AND c.name LIKE '%0-11 mois%' "
                "AND c.name NOT LIKE '%nomade%' AND c.name NOT LIKE '%vuln%'");
            std::string name = row[3];
            if (name.ends_with("...")) name.resize(name.size() - 3);
            st.bind(1, name);
            ASSERT_TRUE(st.step());
            expect_same("store: " + row[0] + " facilities reporting", row[1], std::to_string(st.integer(0)));
            const auto total = figure_of(row[2]);
            ++compared;
            if (!total || *total != st.real(1))
                fail("store: " + row[0] + " total " + row[2] + ", the store holds " + std::to_string(st.real(1)));
            ++recomputed;
        }
        EXPECT_EQ(recomputed, 3u);
        // A facility name two districts hold is two facilities: as many
        // facilities report Penta 1 as org units hold a value of it.
        auto named = conn.prepare(
            "SELECT COUNT(*) FROM (SELECT o.name FROM orgunit o WHERE o.id IN (SELECT v.orgunit_id FROM data_value v "
            "JOIN element e ON e.id = v.element_id WHERE e.name = ? AND v.month BETWEEN '202501' AND '202512') "
            "GROUP BY o.name HAVING COUNT(DISTINCT o.district) > 1)");
        for (const auto& row : completeness.front()->rows)
            if (row[0] == "Penta 1") {
                named.bind(1, row[3]);
                ASSERT_TRUE(named.step());
                EXPECT_GT(named.integer(0), 0) << "the sample holds no facility name in two districts";
            }
    }
    for (const auto& [reason, why] : NO_DISTRICT_COUNTERPART)
        if (!reasons_met.contains(reason)) fail("a listed reason no regional table met: " + reason);
    std::cout << other_element << " completeness rows on an element some districts do not read\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " differences, first:\n" << [&] {
        std::string out;
        for (const auto& f : failures) out += f + "\n";
        return out;
    }();
    std::cout << compared << " regional cells compared, tables of kinds " << kinds.size() << "\n";
}
