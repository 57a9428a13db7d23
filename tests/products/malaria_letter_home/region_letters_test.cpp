// The regional malaria letter beside every district's own letter, on one
// home of the whole region (March 2026, with the two months before it): a
// district's row in the regional letter is the figure its own letter
// prints, and the region's totals are the store's, worked out here from
// the stored rows with a few lines of SQL.
//
// Every table of the regional letter is read from its Markdown twin. A table
// whose rows are districts is matched, row by row and column by column, with
// the table of the same definition in that district's letter; the tables
// that have no counterpart there stand in one list below, each with its
// reason, and a table of district rows that is in neither fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "base/files.hpp"
#include "core/dhis2/reference.hpp"
#include "core/i18n.hpp"
#include "core/store/db.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/review.hpp"
#include "support/labels.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace doc = corvane::products::malaria::document;
namespace review = corvane::products::malaria::review;
namespace db = corvane::core::store::db;
namespace ref = corvane::core::dhis2::reference;

namespace {

const fs::path kHome = fs::path(REGION_HOME) / "home";
constexpr const char* kMonth = "202603";

// One table of a Markdown letter: its caption (without "*Table: " or
// "*Figure: "), its header and its rows, every cell as printed.
struct Table {
    std::string caption;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    const std::vector<std::string>* row(const std::string& label) const {
        for (const auto& r : rows)
            if (!r.empty() && r[0] == label) return &r;
        return nullptr;
    }
};

// "| a | b |": cells between unescaped bars, trimmed.
std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells = corvane::testing::labels::detail::cells_of(line);
    for (std::string& cell : cells) {
        const auto a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        cell = a == std::string::npos ? "" : cell.substr(a, b - a + 1);
    }
    return cells;
}

std::vector<Table> tables_of(const std::vector<std::string>& md) {
    std::vector<Table> out;
    for (std::size_t i = 0; i + 2 < md.size(); ++i) {
        const std::string& line = md[i];
        std::string caption;
        for (const char* mark : {"*Table: ", "*Figure: "})
            if (line.starts_with(mark) && line.ends_with("*") && md[i + 1].starts_with("| "))
                caption = line.substr(std::string(mark).size(), line.size() - std::string(mark).size() - 1);
        if (caption.empty()) continue;
        Table table{caption, cells_of(md[i + 1]), {}};
        std::size_t k = i + 3;  // past the separator
        for (; k < md.size() && md[k].starts_with("| "); ++k) table.rows.push_back(cells_of(md[k]));
        out.push_back(std::move(table));
        i = k;
    }
    return out;
}

const Table* find_table(const std::vector<Table>& tables, const std::string& caption) {
    for (const auto& table : tables)
        if (table.caption == caption) return &table;
    return nullptr;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    if (auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// ---- The district letter's figure of the same definition ----------------------

// The regional tables whose district rows the district letters do not
// print: the caption's beginning and why.
const std::pair<std::string_view, std::string_view> kUnmatched[] = {
    {"VURU surveillance scorecard by facility, ",
     "a district's letter ranks its facilities and prints no row for the district as a whole: the district row, "
     "its facilities' counts added and its rates worked out again, is printed by the regional letter alone"},
    {"VURU surveillance scorecard as computed from DHIS2 lines, ",
     "the annex grid of the same rows as the scorecard, likewise"},
    {"Data quality ranking, ",
     "a district's letter ranks its facilities; the district's own mean scores and rank among the districts exist "
     "only across districts"},
};

// The regional tables whose rows are not districts: the region's own
// figures, which the tests below work out from the store where they are
// counts, or rows of facilities and actions.
const std::pair<std::string_view, std::string_view> kRegionOnly[] = {
    {"Key malaria service figures, Lowmarch Region, ", "the region's totals; its reports are checked against the store"},
    {"Facilities with recurring data-quality problems", "rows of facilities, each with its own history"},
    {"Programme signals derived from ", "the region's own ratios over every facility"},
    {"Action plan", "actions, no figures"},
};

bool region_only(const Table& table) {
    for (const auto& [start, reason] : kRegionOnly)
        if (table.caption.starts_with(start)) return true;
    return false;
}

// "A, B and C": the facilities a priority row of a district letter names.
std::size_t names_in(const std::string& list) {
    if (list.empty()) return 0;
    std::size_t n = 1;
    for (auto at = list.find(", "); at != std::string::npos; at = list.find(", ", at + 2)) ++n;
    if (list.rfind(" and ") != std::string::npos) ++n;
    return n;
}

bool unmatched(const Table& table) {
    for (const auto& [start, reason] : kUnmatched)
        if (table.caption.starts_with(start)) return true;
    return false;
}

// A findings detail as "n kind; n kind", the kinds in order of their
// count, most first, equal counts by kind.
std::string detail_of(const std::map<std::string, std::size_t>& by_kind) {
    std::vector<std::pair<std::size_t, std::string>> kinds;
    for (const auto& [kind, n] : by_kind) kinds.emplace_back(n, kind);
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string detail;
    for (const auto& [n, kind] : kinds) detail += (detail.empty() ? "" : "; ") + std::to_string(n) + " " + kind;
    return detail;
}

// A regional findings table counts, per district, the facilities with a
// finding and how many have each kind: the same counts made from the rows
// of the district's own findings table.
std::vector<std::string> findings_counts(const Table& own, bool completeness, bool clinical) {
    std::map<std::string, std::set<std::string>> by_kind;
    std::set<std::string> facilities;
    for (const auto& row : own.rows) {
        const std::string& facility = row.at(0);
        facilities.insert(facility);
        std::string kind;
        if (completeness && clinical) {
            const std::string& finding = row.at(1);
            if (finding.starts_with("\u201C")) kind = "with lines blank";
            else {
                const auto semi = finding.rfind(';');
                kind = semi == std::string::npos ? finding : finding.substr(semi + 2);
                std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
            }
        } else if (completeness) {
            kind = row.at(1).find('%') != std::string::npos ? "partially filled" : "every logistics line blank";
        } else {
            kind = row.at(1);  // the check; the letter adds whether it is incoherent or a gap
        }
        by_kind[kind].insert(facility);
    }
    std::map<std::string, std::size_t> counts;
    for (const auto& [kind, set] : by_kind) counts[kind] = set.size();
    return {std::to_string(facilities.size()), detail_of(counts)};
}

// A regional findings detail with each kind's "(incoherent)" and "(gap or
// blank)" counts added into one: the district letter tells the two apart by
// the row's shading, which its Markdown twin does not carry.
std::string without_state(const std::string& detail) {
    std::map<std::string, std::size_t> counts;
    std::size_t from = 0;
    while (from < detail.size()) {
        auto end = detail.find("; ", from);
        if (end == std::string::npos) end = detail.size();
        std::string piece = detail.substr(from, end - from);
        from = end + 2;
        for (const char* state : {" (incoherent)", " (gap or blank)"})
            if (piece.ends_with(state)) piece.resize(piece.size() - std::string(state).size());
        const auto space = piece.find(' ');
        counts[piece.substr(space + 1)] += std::stoul(piece.substr(0, space));
    }
    return detail_of(counts);
}

struct Letters {
    std::vector<std::string> districts;
    std::vector<Table> region;
    std::map<std::string, std::vector<Table>> own;
    std::map<std::string, std::string> text;  // each letter's Markdown, by scope
};

const Letters& letters() {
    static const Letters built = [] {
        Letters l;
        auto conn = db::connect(kHome / "corvane.db");
        auto q = conn.prepare("SELECT DISTINCT district FROM orgunit WHERE district IS NOT NULL AND district <> '' "
                              "ORDER BY district");
        while (q.step()) l.districts.push_back(q.text(0));
        // Every test of this file builds the letters in a process of its
        // own: each keeps its copies in a folder no other test writes.
        const fs::path out = t::own_output_dir("malaria/region-letters");
        auto lines_of = [&](const std::string& scope) {
            const auto md = doc::lines(review::run(scope, kMonth), "en");
            std::string text;
            for (const auto& line : md) text += line + "\n";
            corvane::base::write_file_atomic(out / (doc::file_stem(scope, kMonth, "en") + ".md"), text);
            l.text[scope] = text;
            return tables_of(md);
        };
        l.region = lines_of("REGION");
        for (const auto& d : l.districts) l.own[d] = lines_of(d);
        corvane::core::i18n::set_lang("en");
        doc::name_cap().reset();
        return l;
    }();
    return built;
}

// Section 4's rows of the clinical grid, read from the store: a district's
// reports received over reports expected, summed over its facilities and
// the three monthly report forms.
std::map<std::string, std::pair<double, double>> store_reports() {
    auto conn = db::connect(kHome / "corvane.db");
    auto q = conn.prepare(
        "SELECT o.district, SUM(CASE WHEN r.metric = 'ACTUAL_REPORTS' THEN r.value ELSE 0 END), "
        "SUM(CASE WHEN r.metric = 'EXPECTED_REPORTS' THEN r.value ELSE 0 END) FROM reporting_rate r JOIN orgunit o "
        "ON o.id = r.orgunit_id WHERE r.period = ?1 AND r.dataset_id IN (?2, ?3, ?4) AND o.district IS NOT NULL "
        "AND o.id <> o.district GROUP BY o.district");
    q.bind(1, kMonth);
    for (int i = 0; i < 3; ++i) q.bind(2 + i, ref::RMA_DATASETS[static_cast<std::size_t>(i)]);
    std::map<std::string, std::pair<double, double>> out;
    while (q.step()) out[q.text(0)] = {q.real(1), q.real(2)};
    return out;
}

// Section 2's confirmed cases beside their RDT and microscopy parts, read
// from the store: per facility-month, the combined simple (severe) line
// where it holds a value, else its parts; the parts' own totals; the cases
// of the facility-months that hold the combined line and none of its parts.
struct Confirmed {
    double confirmed = 0, rdt = 0, micro = 0, simple_only = 0, severe_only = 0;
};

Confirmed store_confirmed(const std::string& scope) {
    auto conn = db::connect(kHome / "corvane.db");
    auto q = conn.prepare(R"(
        WITH fm AS (
          SELECT v.orgunit_id, v.month,
            SUM(CASE WHEN e.name LIKE '%paludisme simple avec test positif' THEN v.value END) AS simple,
            SUM(CASE WHEN e.name LIKE '%simple avec TDR positif' OR e.name LIKE '%simple avec microscopie positive'
                THEN v.value END) AS simple_parts,
            SUM(CASE WHEN e.name LIKE '%paludisme grave confirm_' THEN v.value END) AS severe,
            SUM(CASE WHEN e.name LIKE '%grave confirm_ par TDR' OR e.name LIKE '%grave confirm_ par microscopie'
                THEN v.value END) AS severe_parts,
            SUM(CASE WHEN e.name LIKE '%simple avec TDR positif' OR e.name LIKE '%grave confirm_ par TDR'
                THEN v.value END) AS rdt,
            SUM(CASE WHEN e.name LIKE '%simple avec microscopie positive' OR e.name LIKE '%grave confirm_ par microscopie'
                THEN v.value END) AS micro
          FROM data_value v JOIN element e ON e.id = v.element_id JOIN orgunit o ON o.id = v.orgunit_id
          WHERE v.month = ?1 AND o.district IS NOT NULL AND o.id <> o.district AND (?2 = 'REGION' OR o.district = ?2)
          GROUP BY v.orgunit_id, v.month)
        SELECT SUM(COALESCE(simple, simple_parts, 0) + COALESCE(severe, severe_parts, 0)), SUM(COALESCE(rdt, 0)),
               SUM(COALESCE(micro, 0)), SUM(CASE WHEN simple_parts IS NULL THEN COALESCE(simple, 0) ELSE 0 END),
               SUM(CASE WHEN severe_parts IS NULL THEN COALESCE(severe, 0) ELSE 0 END) FROM fm)");
    q.bind(1, kMonth);
    q.bind(2, scope);
    Confirmed c;
    if (q.step()) c = {q.real(0), q.real(1), q.real(2), q.real(3), q.real(4)};
    return c;
}

// 12,345 as the English letter prints a count.
std::string count(double value) {
    std::string digits = std::to_string(static_cast<long long>(std::llround(std::abs(value))));
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

std::string one_decimal_pct(double received, double expected) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * received / expected + 1e-9);
    return text;
}

}  // namespace

// Every table of the regional letter whose rows are districts: each row is
// the district letter's own figure of the same definition, column by column.
TEST(MalariaRegionLetters, EachDistrictRowIsItsOwnLettersFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ASSERT_TRUE(fs::exists(fs::path(REGION_HOME) / "done"));
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(kHome));
    const Letters& l = letters();
    ASSERT_EQ(l.districts.size(), 21u);
    const std::set<std::string> districts(l.districts.begin(), l.districts.end());
    std::size_t compared = 0, matched_tables = 0;
    for (const Table& table : l.region) {
        SCOPED_TRACE(table.caption);
        // The column that names the row: the first, or the second after a rank.
        const std::size_t at = !table.header.empty() && table.header[0] == "Rank" ? 1 : 0;
        std::size_t district_rows = 0;
        for (const auto& row : table.rows)
            if (row.size() > at && districts.contains(row[at])) ++district_rows;
        if (table.caption == "Facility priority groups and follow-up") {
            // Rows of priorities, each cell "District: n; ...": n is the
            // number of facilities the district letter's row names.
            ++matched_tables;
            for (const auto& row : table.rows) {
                SCOPED_TRACE(row.at(0));
                std::map<std::string, std::string> counts;
                const std::string& cell = row.at(1);
                for (std::size_t from = 0; from < cell.size();) {
                    auto end = cell.find("; ", from);
                    if (end == std::string::npos) end = cell.size();
                    const std::string piece = cell.substr(from, end - from);
                    const auto colon = piece.rfind(": ");
                    counts[piece.substr(0, colon)] = piece.substr(colon + 2);
                    from = end + 2;
                }
                for (const auto& district : l.districts) {
                    const Table* own = find_table(l.own.at(district), table.caption);
                    ASSERT_TRUE(own) << district;
                    const auto* own_row = own->row(row.at(0));
                    const std::size_t n = own_row ? names_in(own_row->at(1)) : 0;
                    EXPECT_EQ(counts.contains(district) ? counts.at(district) : "0", std::to_string(n)) << district;
                    ++compared;
                }
            }
            continue;
        }
        if (district_rows == 0) {
            EXPECT_TRUE(region_only(table)) << "a table of the regional letter in no list";
            continue;
        }
        if (unmatched(table)) continue;
        ++matched_tables;
        const bool areas = table.caption.starts_with("Malaria incidence and deaths by district, ");
        const bool findings = !areas && table.caption.find(" by district, ") != std::string::npos;
        const bool completeness = table.caption.find("completeness findings by district") != std::string::npos;
        const std::string own_caption =
            completeness ? replaced(table.caption, " by district, ", " and actions, ")
            : findings   ? replaced(table.caption, " by district, ", ", ")
                         : replaced(table.caption, " by district, ", " by health area, ");
        for (const auto& row : table.rows) {
            if (row.size() <= at || !districts.contains(row[at])) continue;
            const std::string& district = row[at];
            SCOPED_TRACE(district);
            const Table* own = find_table(l.own.at(district), own_caption);
            if (findings) {
                // No findings table in the district letter: no facility had one.
                ASSERT_TRUE(own) << "no table \"" << own_caption << "\"";
                const auto counts = findings_counts(*own, completeness, table.caption.starts_with("Clinical"));
                EXPECT_EQ(row.at(1), counts[0]) << table.header.at(1);
                EXPECT_EQ(without_state(row.at(2)), counts[1]) << table.header.at(2);
                compared += 2;
                continue;
            }
            // Otherwise the district letter's total row, column by column.
            ASSERT_TRUE(own) << "no table \"" << own_caption << "\"";
            const auto* total = own->row("Grand total");
            if (!total) total = own->row("Total");
            ASSERT_TRUE(total) << own_caption;
            ASSERT_EQ(own->header.size(), table.header.size());
            for (std::size_t c = 0; c < table.header.size(); ++c) {
                if (c == at) continue;
                EXPECT_EQ(own->header[c], table.header[c]);
                EXPECT_EQ(row.at(c), total->at(c)) << table.header[c];
                ++compared;
            }
        }
    }
    // The grids of section 4 and 5, the findings by district and the area
    // rates: some hundreds of figures.
    EXPECT_GE(matched_tables, 14u);
    EXPECT_GT(compared, 21u * 20);
}

// The completeness grids' reporting rates, of every district and of the
// region, are the store's reports received over reports expected.
TEST(MalariaRegionLetters, ReportingRatesAreTheStores) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ASSERT_TRUE(fs::exists(fs::path(REGION_HOME) / "done"));
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(kHome));
    const Letters& l = letters();
    const auto reports = store_reports();
    double received = 0, expected = 0;
    for (const auto& [district, sums] : reports) {
        received += sums.first;
        expected += sums.second;
    }
    for (const char* caption : {"Completeness of clinical malaria variables by facility, March 2026",
                                "Completeness of malaria logistics variables by facility, March 2026"}) {
        SCOPED_TRACE(caption);
        const Table* grid = find_table(l.region, caption);
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->header.at(1), "RMA I\u2013III reports received");
        for (const auto& district : l.districts) {
            const auto* row = grid->row(district);
            ASSERT_TRUE(row) << district;
            EXPECT_EQ(row->at(1), one_decimal_pct(reports.at(district).first, reports.at(district).second)) << district;
        }
        ASSERT_TRUE(grid->row("Grand total"));
        EXPECT_EQ(grid->row("Grand total")->at(1), one_decimal_pct(received, expected));
    }
}

// Section 2's small print beside the RDT- and microscopy-confirmed rows, in
// two district letters and the regional one: the figures it gives are the
// store's, and it names the cases entered on the combined lines only.
TEST(MalariaRegionLetters, ConfirmedCasesBesideTheirPartsAreTheStores) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ASSERT_TRUE(fs::exists(fs::path(REGION_HOME) / "done"));
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(kHome));
    const Letters& l = letters();
    for (const char* scope : {"Kestrel Ford", "Pellham", "REGION"}) {
        SCOPED_TRACE(scope);
        const Confirmed c = store_confirmed(scope);
        ASSERT_GT(c.simple_only, 0);
        ASSERT_GT(c.severe_only, 0);
        const std::string& text = l.text.at(scope);
        const std::string parts = count(c.rdt) + " + " + count(c.micro) + " = " + count(c.rdt + c.micro);
        EXPECT_NE(text.find("| RDTs performed / RDT-confirmed | "), std::string::npos);
        EXPECT_NE(text.find("Confirmed cases (simple and severe, " + count(c.confirmed) + ")"), std::string::npos) << text;
        EXPECT_NE(text.find("confirmed cases above (" + parts + ") count those lines alone. The difference of " +
                            count(c.confirmed - c.rdt - c.micro) + " comes from " + count(c.simple_only) +
                            " cases entered on the combined simple-case line only and " + count(c.severe_only) +
                            " on the combined severe-case line only"),
                  std::string::npos)
            << text;
    }
}

// One label, one figure: wherever a label stands twice in the regional
// letter (two tables of the same period, a tile and a table), each
// district, and the region, reads one figure under it, in English and in
// French.
TEST(MalariaRegionLetters, EveryLabelThatStandsTwiceCarriesOneFigurePerDistrict) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ASSERT_TRUE(fs::exists(fs::path(REGION_HOME) / "done"));
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(kHome));
    const Letters& l = letters();
    const std::set<std::string> districts(l.districts.begin(), l.districts.end());
    // Columns each table counts for itself, under its caption or its
    // check's group header (which the Markdown twin does not carry).
    const std::map<std::string, std::string> own = {
        {"Facilities", "the facilities a findings table names, each table its own findings"},
        {"Formations", "as Facilities"},
        {"Findings, by number of facilities", "each findings table its own findings"},
        {"Constats, par nombre de formations", "as Findings, by number of facilities"},
        {"Value A", "a coherence dashboard's column under its check's group header"},
        {"Value B", "as Value A"},
        {"Ratio (B/A)", "as Value A"},
        {"Incoherence rate", "as Value A"},
        {"Valeur A", "as Value A"},
        {"Valeur B", "as Value A"},
        {"Taux d'incoh\u00E9rence", "as Value A"},
    };
    const auto review = review::run("REGION", kMonth);
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        std::string text;
        if (std::string(lang) == "en") {
            text = l.text.at("REGION");
        } else {
            for (const auto& line : doc::lines(review, lang)) text += line + "\n";
            corvane::core::i18n::set_lang("en");
            doc::name_cap().reset();
        }
        const std::string period = std::string(lang) == "en" ? "March 2026" : "mars 2026";
        const auto found = t::labels::clashes(text, {districts, {"Grand total", "Total g\u00E9n\u00E9ral"}, period, own, {}});
        EXPECT_TRUE(found.empty()) << t::labels::joined(found);
    }
}

namespace {

// A facility's two sides of one check whose part cannot exceed its whole,
// summed from the stored cells of the month: absent when it holds no cell
// of a side.
struct Sides {
    std::optional<double> a, b;
    bool both() const { return a && b; }
    // A part above its whole, or a part with no whole.
    bool past() const { return both() && (*b > *a + 1e-6 || (std::fabs(*a) < 1e-9 && std::fabs(*b) > 1e-9)); }
};

struct StoredFacility {
    std::string name, district;
    std::map<std::string, Sides> checks;  // by check key
};

// The shares of section 6, read from the store: ANC1 women and the MILDA
// issued to them, ANC visits and SP doses, the under-fives' confirmed
// simple cases (RDT and microscopy, the "<5" age bands) and those treated
// free (their age band where split, else the whole line). An antenatal
// visit line of the malaria form a facility left out is read from the
// monthly report's line of the same visit (the fifth visits and over with
// the fourth).
std::vector<StoredFacility> stored_shares() {
    auto conn = db::connect(kHome / "corvane.db");
    auto q = conn.prepare(R"(
        SELECT o.name, o.district,
          SUM(CASE WHEN e.name LIKE '%Consultation Pr_natale (CPN1)%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%CPN1 (1er contact)%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%Consultation Pr_natale (CPN2)%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE 'RMA%enregistr_es en CPN 2' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%Consultation Pr_natale (CPN3)%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE 'RMA%enregistr_es en CPN 3' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%Consultation Pr_natale (CPN4)%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE 'RMA%re_ues en CPN 4' OR e.name LIKE 'RMA%re_ues en CPN 5%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%(MILDA) distr%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%TPI _ en CPN%' OR e.name LIKE '%TPI 4 et plus en CPN%' THEN v.value END),
          SUM(CASE WHEN (e.name LIKE '%simple avec TDR positif' OR e.name LIKE '%simple avec microscopie positive')
                    AND c.name LIKE '<5%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%simple confirm_s et trait_s gratuitement%' AND c.name LIKE '<5%' THEN v.value END),
          SUM(CASE WHEN e.name LIKE '%simple confirm_s et trait_s gratuitement%' THEN v.value END)
        FROM data_value v JOIN element e ON e.id = v.element_id JOIN combo c ON c.id = v.combo_id
        JOIN orgunit o ON o.id = v.orgunit_id
        WHERE v.month = ?1 AND o.district IS NOT NULL AND o.id <> o.district GROUP BY o.id)");
    q.bind(1, kMonth);
    using Number = std::optional<double>;
    auto side = [&](int i) { return q.is_null(i) ? std::nullopt : Number(q.real(i)); };
    auto plus = [](Number x, Number y) { return x ? Number(*x + y.value_or(0)) : y; };
    std::vector<StoredFacility> out;
    while (q.step()) {
        Number anc1 = side(2) ? side(2) : side(3), visits;
        for (int i = 2; i <= 8; i += 2) visits = plus(visits, side(i) ? side(i) : side(i + 1));
        const Number free = side(13) ? side(13) : side(14);
        out.push_back({q.text(0), q.text(1), {{"c16", {anc1, side(10)}}, {"c15", {visits, side(11)}}, {"c17s", {side(12), free}}}});
    }
    return out;
}

// "Alpha HC": a facility's name as the letters print it.
std::string short_of(std::string name) {
    for (const auto& [from, to] : {std::pair{" Integrated Health Centre", " IHC"}, {" Integrated Health Center", " IHC"},
                                   {" Health Centre", " HC"}, {" Health Center", " HC"}})
        for (auto at = name.find(from); at != std::string::npos; at = name.find(from))
            name.replace(at, std::string(from).size(), to);
    const auto a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
    return name.substr(a, b - a + 1);
}

std::string whole_pct(double part, double whole) {
    return std::to_string(static_cast<long long>(std::floor(100 * part / whole + 0.5 + 1e-9))) + "%";
}

}  // namespace

// Every share of section 6 whose part cannot exceed its whole, in every
// district's letter and the regional one: where the store holds a
// facility whose part is above its whole, the facility's own figure is
// marked in section 5's findings, the district's (the region's) share in
// section 6 reads as a figure to validate naming the facility with its
// figures and giving the share without them, and section 5's totals line
// marks the same sum; where it holds none, neither is marked.
TEST(MalariaRegionLetters, EveryShareAboveItsWholeIsMarkedAtEveryLevel) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ASSERT_TRUE(fs::exists(fs::path(REGION_HOME) / "done"));
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(kHome));
    const Letters& l = letters();
    const auto facilities = stored_shares();
    struct Share {
        const char* key;
        const char* indicator;  // section 6's row
        const char* check;      // section 5's short label
    };
    const Share shares[] = {
        {"c17s", "Confirmed simple malaria in under-5s treated free", "U5 simple confirmed \u2192 treated free"},
        {"c16", "ANC1 women who received a MILDA", "ANC1 attendees \u2192 MILDA issued"},
        {"c15", "SP doses per ANC visit (IPTp)", "ANC visits \u2192 SP doses"},
    };
    std::vector<std::string> scopes = l.districts;
    scopes.push_back("REGION");
    std::size_t marked = 0, unmarked = 0, facility_rows = 0;
    for (const std::string& scope : scopes) {
        SCOPED_TRACE(scope);
        const bool regional = scope == "REGION";
        const std::vector<Table>& tables = regional ? l.region : l.own.at(scope);
        const std::string& text = l.text.at(scope);
        const Table* signals = find_table(tables, "Programme signals derived from the March 2026 figures");
        ASSERT_TRUE(signals);
        const Table* findings = find_table(tables, "IPTp, MILDA and free treatment: incoherences and gaps, March 2026");
        // Section 5.5's totals line.
        const std::string lead = regional ? "\nRegion: " : "\nDistrict: ";
        const auto line_at = text.find(lead + "ANC visits \u2192 SP doses ");
        ASSERT_NE(line_at, std::string::npos);
        const std::string totals = text.substr(line_at + 1, text.find('\n', line_at + 1) - line_at - 1);
        for (const Share& s : shares) {
            SCOPED_TRACE(s.key);
            std::vector<std::string> past;
            double a = 0, b = 0, rest_a = 0, rest_b = 0;
            for (const StoredFacility& f : facilities) {
                if (!regional && f.district != scope) continue;
                const Sides& sides = f.checks.at(s.key);
                if (!sides.both()) continue;
                a += *sides.a;
                b += *sides.b;
                const std::string label = (regional ? f.district + ": " : "") + short_of(f.name);
                if (!sides.past()) {
                    rest_a += *sides.a;
                    rest_b += *sides.b;
                    continue;
                }
                past.push_back(label + " (" + count(*sides.b) + " of " + count(*sides.a) + ")");
                if (!regional) {
                    // The facility's own figure, in section 5's findings.
                    ASSERT_TRUE(findings);
                    bool found = false;
                    for (const auto& row : findings->rows)
                        found |= row.size() > 3 && row[0] == label && row[1] == s.check && row[2] == count(*sides.a) &&
                                 row[3] == count(*sides.b);
                    EXPECT_TRUE(found) << label;
                    ++facility_rows;
                }
            }
            const std::vector<std::string>* own = nullptr;
            for (const auto& r : signals->rows)
                if (r.size() == 3 && r[1] == s.indicator) own = &r;
            ASSERT_TRUE(own);
            const std::string& detail = own->at(2);
            EXPECT_EQ(own->at(0), whole_pct(b, a));
            const auto piece_at = totals.find(s.check);
            ASSERT_NE(piece_at, std::string::npos) << totals;
            const std::string piece = totals.substr(piece_at, totals.find(')', piece_at) - piece_at + 1);
            if (past.empty()) {
                EXPECT_EQ(detail.find("to validate"), std::string::npos) << detail;
                EXPECT_EQ(piece.find("to validate"), std::string::npos) << piece;
                ++unmarked;
                continue;
            }
            ++marked;
            const bool over = b > a + 1e-6;
            EXPECT_NE(detail.find(over ? "Logically impossible, a figure to validate: it includes the figures found "
                                         "incoherent in section 5 at "
                                       : "A figure to validate: it includes the figures found incoherent in section 5 at "),
                      std::string::npos)
                << detail;
            // The free treatment's service question is asked of no share
            // to validate, above its whole or not.
            if (std::string(s.key) == "c17s")
                EXPECT_EQ(detail.find("a recording gap, or real charging?"), std::string::npos) << detail;
            EXPECT_NE(detail.find("Without them, " + count(rest_b) + " of " + count(rest_a) + " (" +
                                  whole_pct(rest_b, rest_a) + ")."),
                      std::string::npos)
                << detail;
            EXPECT_NE(piece.find(", to validate: it includes the incoherent figures at "), std::string::npos) << piece;
            // A regional list names eight and counts the others.
            const std::size_t named = regional ? std::min<std::size_t>(past.size(), 8) : past.size();
            std::size_t in_detail = 0;
            for (const std::string& item : past) in_detail += detail.find(item) != std::string::npos;
            EXPECT_EQ(in_detail, named) << detail;
            if (past.size() > named)
                EXPECT_NE(detail.find(" and " + std::to_string(past.size() - named) + " more."), std::string::npos)
                    << detail;
            std::size_t in_piece = 0;
            for (const std::string& item : past) in_piece += piece.find(item.substr(0, item.rfind(" ("))) != std::string::npos;
            EXPECT_GE(in_piece, named) << piece;
        }
    }
    // The sample holds such facilities in several districts, and shares
    // that hold none.
    EXPECT_GE(marked, 5u);
    EXPECT_GE(unmarked, 5u);
    EXPECT_GE(facility_rows, 5u);
}

namespace {

// The words of a text: runs of letters, lower-cased; a run holding a
// letter beyond ASCII is French (or a name) and left out, as no English
// word is written so.
std::set<std::string> english_like_words(std::string_view text) {
    std::set<std::string> out;
    std::string word;
    bool ascii = true;
    auto flush = [&] {
        if (!word.empty() && ascii) out.insert(word);
        word.clear();
        ascii = true;
    };
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalpha(c) && c < 0x80) word.push_back(static_cast<char>(std::tolower(c)));
        else if (c >= 0x80) {
            word.push_back(ch);
            ascii = false;
        } else flush();
    }
    flush();
    return out;
}

// Words the French letters share with the English ones and keep: French
// words English writes alike, and the names that stay.
const std::map<std::string_view, std::string_view> kKeptInFrench = {
    // Names that stay.
    {"hc", "a facility's short name: \"Health Centre\" as the abbreviations list gives it"},
    {"ihc", "as hc, \"Integrated Health Centre\""},
    {"anc", "the abbreviations list gives the English short form beside the French: \"ANC (CPN)\""},
    {"rdt", "as anc: \"RDT (TDR)\""},
    {"iptp", "as anc: \"IPTp (TPI)\""},
    {"mar", "as anc: \"MAR (RMA)\""},
    {"u", "as anc: \"U5\""},
    {"dhis", "DHIS2, the software's own name"},
    {"information", "as dhis: \"District Health Information Software 2\""},
    {"software", "as information"},
    {"kolvara", "the sample programme's acronym"},
    {"kelstow", "the regional office's town, where the letter is signed"},
    {"cis", "the population extract's name"},
    {"na", "a dashboard code, printed alike in both languages"},
    {"nd", "as na"},
    {"inj", "the stock lines' abbreviation of injectable, in both languages"},
    {"table", "the Markdown twin's caption marker (the Word document captions \"Tableau\")"},
    {"figure", "as table, the grids' marker; a French word too"},
    // French words English writes alike.
    {"acceptable", ""}, {"action", ""}, {"actions", ""}, {"admissions", ""}, {"applicable", ""},
    {"arrondissement", ""}, {"carte", ""}, {"case", ""}, {"classification", ""},
    {"confirmations", ""}, {"correction", ""}, {"corrections", ""}, {"date", ""}, {"focal", ""},
    {"hospitalisations", ""}, {"impossible", ""},
    {"incidence", ""}, {"insecticide", ""}, {"intermittent", ""}, {"national", ""}, {"note", ""},
    {"notes", ""}, {"observations", ""}, {"orange", ""}, {"organisation", ""}, {"patient", ""}, {"performance", ""},
    {"plan", ""}, {"point", ""}, {"programme", ""}, {"proportion", ""},
    {"ratio", ""}, {"score", ""}, {"section", ""}, {"service", ""}, {"source", ""}, {"sources", ""},
    {"surveillance", ""}, {"suspect", ""}, {"tests", ""}, {"variable", ""}, {"variables", ""},
};

}  // namespace

// Every French letter of the region (each district's and the region's) is
// written in French: none of its words is a word of the English letters,
// but for the names DHIS2 gives the facilities, lines and age bands, and
// the short list above.
TEST(MalariaRegionLetters, EveryFrenchLetterIsInFrench) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ASSERT_TRUE(fs::exists(fs::path(REGION_HOME) / "done"));
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(kHome));
    const Letters& l = letters();
    std::set<std::string> english;
    for (const auto& [scope, text] : l.text) {
        const auto words = english_like_words(text);
        english.insert(words.begin(), words.end());
    }
    std::set<std::string> names;
    {
        auto conn = db::connect(kHome / "corvane.db");
        for (const char* sql : {"SELECT name FROM orgunit", "SELECT name FROM element", "SELECT name FROM combo"}) {
            auto q = conn.prepare(sql);
            while (q.step()) {
                const auto words = english_like_words(q.text(0));
                names.insert(words.begin(), words.end());
            }
        }
    }
    std::vector<std::string> scopes = l.districts;
    scopes.push_back("REGION");
    const fs::path out = t::output_dir("malaria/region-letters-fr");
    std::set<std::string> kept_seen;
    for (const std::string& scope : scopes) {
        SCOPED_TRACE(scope);
        std::string text;
        for (const auto& line : doc::lines(review::run(scope, kMonth), "fr")) text += line + "\n";
        corvane::core::i18n::set_lang("en");
        doc::name_cap().reset();
        corvane::base::write_file_atomic(out / (doc::file_stem(scope, kMonth, "fr") + ".md"), text);
        std::vector<std::string> found;
        for (const std::string& word : english_like_words(text)) {
            if (!english.contains(word) || names.contains(word)) continue;
            if (kKeptInFrench.contains(word)) {
                kept_seen.insert(word);
                continue;
            }
            found.push_back(word);
        }
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    }
    // Every word of the list is met: the list holds no word left over.
    for (const auto& [word, reason] : kKeptInFrench) EXPECT_TRUE(kept_seen.contains(std::string(word))) << word;
}
