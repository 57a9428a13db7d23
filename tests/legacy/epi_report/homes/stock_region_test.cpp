// Every district of the region home and the region itself for 2026Q1,
// against the home's raw dose and stock files read here (one live line per
// DHIS2 key: a later file's line replaces an earlier one, a deleted line
// takes it out), the shipped element names and org-unit tree: the deck's
// vaccine-management cells (every dose given of the vaccine against the
// quantity used, more given than used "To validate", and named in the
// district's list of problems and in the priority actions), and the
// district report's stock table (the opening and closing leave out the
// facilities that sent no report in the quarter and whose card did not
// move, and name them) and its cold-chain table (each facility's last
// count of equipment, a part past its whole marked in its cells); and each
// health area's
// completeness on the district deck, against the rates export's expected
// reports; and the girls' HPV coverage of every document, against the CIS
// extract's girls aged nine, read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/homes/raw_lines.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace {

namespace fs = std::filesystem;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace sections2 = corvane::legacy::epi_report::epi_sections2;
namespace sections3 = corvane::legacy::epi_report::epi_sections3;
namespace regional = corvane::legacy::epi_report::epi_regional;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace dq = corvane::legacy::epi_report::dq_ranking;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace t = corvane::testing;
using Json = nlohmann::json;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

const std::string PERIOD = "2026Q1";
const std::vector<std::string> MONTHS{"202601", "202602", "202603"};

// A whole number as the English documents print it: "3,776", "-8".
std::string grouped(double value) {
    const long long whole = std::llround(value);
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return (whole < 0 ? "-" : "") + digits;
}

// One vaccine of the deck's vaccine-management pages: its stock line (the
// name's code) and its dose lines (their codes), as DHIS2 names them.
struct Vaccine {
    const char* label;  // the column's label on an English deck
    const char* stock;  // the stock line's code, "RMA2024_7.3_1."
    std::vector<const char*> doses;
};
const std::vector<Vaccine>& vaccines() {
    static const std::vector<Vaccine> all{
        {"B.C.G.", "RMA2024_7.3_1.", {"RMA2024_4.2_23."}},
        {"OPV", "RMA2024_7.3_2.", {"RMA2024_4.2_25.", "RMA2024_4.2_26.", "RMA2024_4.2_27.", "RMA2024_4.2_28."}},
        {"Penta", "RMA2024_7.3_4.", {"RMA2024_4.2_34.", "RMA2024_4.2_35.", "RMA2024_4.2_36."}},
        {"MR", "RMA2024_7.3_8.", {"RMA2024_4.2_43.", "RMA2024_4.3_51."}},
        {"HPV", "RMA2024_7.3_12.", {"RMA2026_4.4_60", "RMA2026_4.4_61"}},
        {"Malaria Vaccine (VAP)", "RMA2024_7.3_14.",
         {"RMA2024_4.2_31.", "RMA2024_4.2_32.", "RMA2024_4.2_33.", "RMA2026_4.3_59"}},
    };
    return all;
}

// The quarter as the raw files give it, per org unit.
struct Quarter {
    struct Unit {
        std::string name, district;
    };
    std::map<std::string, Unit> units;  // org-unit id -> name and district (facilities of the tree)
    // (org unit, vaccine) -> doses given on the vaccine's own dose lines,
    // every category; quantity used; (org unit, vaccine, month) -> levels.
    std::map<std::pair<std::string, std::size_t>, double> given, used, received, lost;
    std::map<std::tuple<std::string, std::size_t, std::string>, double> opening, closing;
    std::set<std::string> reporters;                 // org units with a dose line in the quarter
    std::set<std::pair<std::string, std::string>> dose_months;  // (org unit, month) with a dose line
    std::set<std::string> with_stock;                // org units with a stock line in the quarter
    std::map<std::string, double> hpv_girls;         // org unit -> girls vaccinated against HPV, every category
    // Org units whose card moved in the quarter: a quantity received, used
    // or lost, or days out of stock, of any vaccine.
    std::set<std::string> moved;
    std::set<std::pair<std::string, std::string>> moved_months;  // (org unit, month) the card moved in
};

std::string starts(const std::string& name, const std::vector<const char*>& codes) {
    for (const char* code : codes)
        if (name.rfind(code, 0) == 0) return code;
    return {};
}

Quarter read_quarter(const fs::path& epi_home) {
    Quarter q;
    const t::epi::raw::Names names = t::epi::raw::source_names();
    std::map<std::string, std::string> elements = names.elements, combos = names.combos;
    for (const auto& [id, unit] : names.units) q.units[id] = {unit.name, unit.district};

    // The live lines, in the order the home imported its files.
    const auto live = t::epi::raw::live_values(epi_home, MONTHS);
    static const corvane::base::Regex restated("vuln[ée]rab|\\((?:12-23|12-59|24-35|24-59)\\s*mois\\)",
                                               corvane::base::Regex::IGNORECASE);
    for (const auto& [key, text] : live) {
        const auto& [element_id, month, unit, combo_id, attribute] = key;
        if (std::find(MONTHS.begin(), MONTHS.end(), month) == MONTHS.end() || !q.units.contains(unit)) continue;
        const std::string& element = elements[element_id];
        const std::string& combo = combos[combo_id];
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') continue;
        if (element.rfind("RMA2024_4.2_", 0) == 0 || element.rfind("RMA2024_4.3_51", 0) == 0 ||
            element.rfind("RMA2026_4.3_59", 0) == 0 || element.rfind("RMA2026_4.4_6", 0) == 0 ||
            element.rfind("RMA2026_4.5_6", 0) == 0)
        {
            q.reporters.insert(unit);
            q.dose_months.emplace(unit, month);
        }
        if (element.rfind("RMA2024_7.3_", 0) == 0 &&
            (combo.find("consomm") != std::string::npos || combo.find("reçue") != std::string::npos ||
             combo.find("perdu") != std::string::npos || combo.find("jours de rupture") != std::string::npos)) {
            q.moved.insert(unit);
            q.moved_months.emplace(unit, month);
        }
        if (element.rfind("RMA2026_4.4_60", 0) == 0) q.hpv_girls[unit] += value;
        for (std::size_t v = 0; v < vaccines().size(); ++v) {
            const Vaccine& vaccine = vaccines()[v];
            if (!starts(element, vaccine.doses).empty() && !restated.contains(element)) q.given[{unit, v}] += value;
            if (element.rfind(vaccine.stock, 0) != 0) continue;
            q.with_stock.insert(unit);
            if (combo.find("consomm") != std::string::npos) q.used[{unit, v}] += value;
            else if (combo.find("reçue") != std::string::npos) q.received[{unit, v}] += value;
            else if (combo.find("perdu") != std::string::npos) q.lost[{unit, v}] += value;
            else if (combo.find("début du mois") != std::string::npos) q.opening[{unit, v, month}] += value;
            else if (combo.find("fin du mois") != std::string::npos) q.closing[{unit, v, month}] += value;
        }
    }
    return q;
}

const Quarter& quarter() {
    static const Quarter q = read_quarter(t::epi::epi_region_home());
    return q;
}

// What a unit's vaccine-management cell must read: the quantity used, every
// dose given of the vaccine, and the wastage between them.
struct Expected {
    std::optional<double> used, given;
    bool below_zero = false;
};
Row expected_cells(const Expected& e) {
    const std::string dash = "\u2014";
    Row cells{e.used ? grouped(*e.used) : dash, e.given ? grouped(*e.given) : dash};
    if (!e.used || *e.used == 0 || !e.given) cells.push_back(dash);
    else if (*e.given > *e.used || e.below_zero) cells.push_back("To validate");
    else {
        const double rate = (*e.used - *e.given) / *e.used * 100.0;
        cells.push_back(corvane::base::format_fixed(rate, 0));
    }
    return cells;
}

// A facility's stock counts unless it sent no report in the quarter and its
// card moved in none of the quarter's months.
bool stock_counts(const std::string& unit) { return quarter().reporters.contains(unit) || quarter().moved.contains(unit); }

// Whether the org unit reported in the month: a dose line, or its card moved.
bool reported_in(const std::string& unit, const std::string& month) {
    return quarter().dose_months.contains({unit, month}) || quarter().moved_months.contains({unit, month});
}

// The org units of a district's facilities that the stock figures add.
std::vector<std::string> stock_units_of(const std::string& district) {
    std::vector<std::string> out;
    for (const auto& [id, unit] : quarter().units)
        if (corvane::base::casefold(unit.district) == corvane::base::casefold(district) && stock_counts(id))
            out.push_back(id);
    return out;
}

Expected expected_of(const std::vector<std::string>& units, std::size_t v) {
    Expected e;
    const Quarter& q = quarter();
    for (const auto& unit : units) {
        if (const auto found = q.used.find({unit, v}); found != q.used.end()) e.used = e.used.value_or(0) + found->second;
        if (const auto found = q.given.find({unit, v}); found != q.given.end())
            e.given = e.given.value_or(0) + found->second;
        for (const auto& month : MONTHS)
            if (const auto found = q.closing.find({unit, v, month}); found != q.closing.end() && found->second < 0)
                e.below_zero = true;
    }
    return e;
}

struct HomeRun {
    std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache> cache = t::epi::home_cache(t::epi::epi_region_home());
    ctxns::Memo memo{cache};
};

ctxns::Context context_in(HomeRun& run, const epi_data::Model& model, const targets::Targets& denominators) {
    ctxns::Context ctx = t::epi::context_of(model, &denominators, "en");
    ctx.memo = &run.memo;
    return ctx;
}

}  // namespace

// Each unit's cells on the vaccine-management slides: a district deck's
// facilities and a regional deck's districts, every dose given against the
// quantity used; each cell with more given than used is named in the
// district's list of problems and among the priority actions.
TEST(EpiRegionStock, WastageCountsEveryDoseGivenWhereverItStands) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    HomeRun run;
    const targets::Targets region_targets = targets::load(targets::MICROPLAN, "REGION", "2026");
    std::vector<std::string> scopes = regional::_districts(context_in(run, run.memo.model("REGION", PERIOD), region_targets));
    ASSERT_EQ(scopes.size(), 21u);
    const std::vector<std::string> districts = scopes;
    scopes.push_back("REGION");
    int above = 0;
    for (const std::string& scope : scopes) {
        SCOPED_TRACE(scope);
        const bool region = scope == "REGION";
        const epi_data::Model model = epi_data::build(run.cache, scope, PERIOD);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, scope, "2026");
        const ctxns::Context ctx = context_in(run, model, denominators);
        const std::string key = corvane::base::casefold(scope);
        const std::string file_key = corvane::base::safe_file_part(key);
        pptx::Deck deck;
        pptx::_vaccine_management_slides(deck, ctx);
        const fs::path file = deck.save(t::own_output_dir("epi/region-stock") / ("management_" + file_key + ".pptx"));
        pptx::Deck actions_deck;
        pptx::_priority_actions(actions_deck, ctx);
        const fs::path actions_file = actions_deck.save(t::own_output_dir("epi/region-stock") / ("actions_" + file_key + ".pptx"));
        std::string actions;
        for (std::size_t s = 1; s <= actions_deck.slide_count(); ++s)
            actions += t::epi::slide_paragraphs(t::ooxml::Xml(actions_file, "ppt/slides/slide" + std::to_string(s) + ".xml"));
        const dq::ProblemTable problems = region ? dq::ProblemTable{} : dq::problem_table(ctx, run.cache);

        ASSERT_GT(deck.slide_count(), 0u);
        for (std::size_t s = 1; s <= deck.slide_count(); ++s) {
            const Rows table = t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide" + std::to_string(s) + ".xml"));
            ASSERT_FALSE(table.empty());
            ASSERT_EQ(table[0].size(), 10u);
            // The slide's page: its first vaccine column names it.
            const std::size_t first = table[0][1].rfind("B.C.G.", 0) == 0 ? 0 : 3;
            for (std::size_t r = 1; r < table.size(); ++r) {
                const Row& row = table[r];
                ASSERT_EQ(row.size(), 10u);
                // The unit's org units: a regional deck's district adds its
                // reporting facilities; a district deck's facility is one
                // (two of one name are told apart elsewhere).
                std::vector<std::string> units;
                if (region) {
                    if (std::find(districts.begin(), districts.end(), row[0]) == districts.end()) continue;
                    units = stock_units_of(row[0]);
                } else {
                    for (const auto& [id, unit] : quarter().units)
                        if (unit.name == row[0] && corvane::base::casefold(unit.district) == key) units.push_back(id);
                    if (units.size() != 1) continue;
                }
                for (std::size_t g = 0; g < 3; ++g) {
                    const std::size_t v = first + g;
                    const std::string label = vaccines()[v].label;
                    const Expected e = expected_of(units, v);
                    const Row cells(row.begin() + 1 + 3 * static_cast<std::ptrdiff_t>(g),
                                    row.begin() + 4 + 3 * static_cast<std::ptrdiff_t>(g));
                    EXPECT_EQ(cells, expected_cells(e)) << row[0] << " " << label;
                    if (!e.used || *e.used == 0 || !e.given || !(*e.given > *e.used)) continue;
                    ++above;
                    EXPECT_NE(actions.find(row[0] + ": " + label + " doses given exceed doses consumed"), std::string::npos)
                        << row[0] << " " << label << ": not among the priority actions";
                    if (region) continue;
                    bool listed = false;
                    for (const Row& problem : problems.rows)
                        listed |= problem.at(0) == row[0] && problem.at(2) == "Doses given above doses used" &&
                                  problem.at(3).find(label + " " + grouped(*e.given) + " given, " + grouped(*e.used) +
                                                     " used") != std::string::npos;
                    EXPECT_TRUE(listed) << row[0] << " " << label << ": not in the list of problems";
                }
            }
        }
    }
    // The region holds such cells (Hollin's LMF Health Centre Wildo, OPV).
    EXPECT_GT(above, 0);
}

// Each district report's stock table: the opening and closing leave out
// the facilities that sent no report in the quarter and whose card moved in
// none of its months (a balance from before the quarter), as the note under
// it says, naming each; the regional table of closing stocks gives each
// district the same closing and names them with their district.
namespace {

// Each district's equipment recounted from the raw lines of the quarter:
// each facility's count at its own last month (a facility that left the
// last month blank keeps its figure), the approved units from the monthly
// report, the functional ones from the management form where the district
// fills it, else from the monthly report.
struct Equipment {
    double approved = 0, functional = 0;
    bool management = false;
};
std::map<std::string, Equipment> equipment_by_district() {
    const auto names = corvane::testing::epi::raw::source_names();
    // (district, which count, form, unit) -> (month, count); which: 0 approved, 1 functional.
    std::map<std::tuple<std::string, int, int, std::string>, std::pair<std::string, double>> last;
    for (const auto& [key, value] : corvane::testing::epi::raw::live_values(t::epi::epi_region_home(), MONTHS)) {
        const auto unit = names.units.find(std::get<2>(key));
        if (unit == names.units.end()) continue;
        const std::string& element = names.elements.at(std::get<0>(key));
        int which = -1, form = 0;
        if (element.starts_with("RMA2024_4.7_71")) which = 0;
        else if (element.starts_with("RMA2024_4.7_72")) which = 1;
        else if (element.starts_with("PEV_GAS_DS.Nombre d'\u00e9quipements")) which = 1, form = 1;
        if (which < 0 || value.empty()) continue;
        auto& held = last[{corvane::base::casefold(unit->second.district), which, form, std::get<2>(key)}];
        if (std::get<1>(key) >= held.first) held = {std::get<1>(key), std::stod(value)};
    }
    std::map<std::string, std::array<double, 2>> functional;
    std::map<std::string, Equipment> out;
    for (const auto& [where, held] : last) {
        Equipment& e = out[std::get<0>(where)];
        if (std::get<1>(where) == 0) e.approved += held.second;
        else functional[std::get<0>(where)][std::get<2>(where)] += held.second, e.management |= std::get<2>(where) == 1;
    }
    for (auto& [district, e] : out) e.functional = functional[district][e.management ? 1 : 0];
    return out;
}

// The cold-chain table's value cell: the mark on both counts of a part
// past its whole.
std::string equipment_cell(double count, bool marked) {
    return marked ? "{{R}}" + grouped(count) + " (to validate)" : grouped(count);
}

}  // namespace

TEST(EpiRegionStock, BalancesLeaveOutTheCardsOfFacilitiesWithoutAReport) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    HomeRun run;
    const epi_data::Model& region = run.memo.model("REGION", PERIOD);
    const targets::Targets region_targets = targets::load(targets::MICROPLAN, "REGION", "2026");
    const ctxns::Context region_ctx = context_in(run, region, region_targets);
    const std::vector<std::string> districts = regional::_districts(region_ctx);
    ASSERT_EQ(districts.size(), 21u);
    const auto logistics = regional::_logistics(region_ctx);
    const Rows levels = t::epi::rows_under_caption(logistics, "Vaccine stock levels in health districts");
    ASSERT_EQ(levels.size(), districts.size());
    std::string region_text;
    for (const auto& line : logistics) region_text += line + "\n";
    // Regional columns read against the stock lines' vaccines.
    const std::map<std::string, std::size_t> columns{{"BCG", 0}, {"OPV", 1}, {"MR", 3}};
    int silent = 0;
    // The cold chain of the same sections: equipment at each facility's last
    // count, a part past its whole marked in both its cells, each count's form
    // named; the region adds its districts.
    const std::map<std::string, Equipment> equipment = equipment_by_district();
    double region_approved = 0, region_functional = 0;
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        const epi_data::Model model = epi_data::build(run.cache, district, PERIOD);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, district, "2026");
        const ctxns::Context ctx = context_in(run, model, denominators);
        const auto lines = sections3::stocks(ctx);
        const Rows table = t::epi::rows_under_caption(lines, "Vaccine stock management, ");
        ASSERT_FALSE(table.empty());
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        {
            const auto held = equipment.find(corvane::base::casefold(district));
            const Equipment e = held == equipment.end() ? Equipment{} : held->second;
            region_approved += e.approved;
            region_functional += e.functional;
            const Rows cold = t::epi::rows_under_caption(lines, "Cold chain and injection safety, ");
            ASSERT_GE(cold.size(), 2u);
            const bool marked = e.functional > e.approved;
            EXPECT_EQ(cold[0].at(1), equipment_cell(e.approved, marked));
            EXPECT_EQ(cold[1].at(1), equipment_cell(e.functional, marked));
            EXPECT_NE(text.find(e.management ? "(GAS-PEV), Quarter 1 2026 (functional equipment" : "(approved equipment"),
                      std::string::npos);
        }
        // The facilities with a stock line and no report: named, and left out.
        const std::vector<std::string> counted_units = stock_units_of(district);
        for (const auto& [id, unit] : quarter().units) {
            if (corvane::base::casefold(unit.district) != corvane::base::casefold(district)) continue;
            if (!quarter().with_stock.contains(id) || stock_counts(id)) continue;
            ++silent;
            EXPECT_NE(text.find(unit.name), std::string::npos) << unit.name << ": not named under the stock table";
            EXPECT_NE(region_text.find(unit.name + " (" + district + ")"), std::string::npos)
                << unit.name << ": not named under the regional table";
        }
        const Row* region_row = nullptr;
        for (const Row& row : levels)
            if (row.at(0) == district) region_row = &row;
        ASSERT_NE(region_row, nullptr);
        for (const auto& [key, v] : columns) {
            const Row* row = nullptr;
            for (const Row& r : table)
                if (r.at(0) == key) row = &r;
            ASSERT_NE(row, nullptr) << key;
            // The first month and the last month any reporter's card gives.
            std::optional<std::string> first, last;
            double received = 0, used = 0, lost = 0;
            bool below_zero = false;
            for (const auto& unit : counted_units) {
                for (const auto& month : MONTHS) {
                    const bool level = quarter().opening.contains({unit, v, month}) || quarter().closing.contains({unit, v, month});
                    if (level && !first) first = month;
                    if (level && (!last || month > *last)) last = month;
                    if (const auto c = quarter().closing.find({unit, v, month}); c != quarter().closing.end() && c->second < 0)
                        below_zero = true;
                }
                if (const auto f = quarter().received.find({unit, v}); f != quarter().received.end()) received += f->second;
                if (const auto f = quarter().used.find({unit, v}); f != quarter().used.end()) used += f->second;
                if (const auto f = quarter().lost.find({unit, v}); f != quarter().lost.end()) lost += f->second;
            }
            ASSERT_TRUE(first && last) << key;
            // The card adds up over every counted facility; the levels
            // shown are those of the facilities that reported in the first
            // and the last month, a card of a month without report carrying
            // another month's balance.
            double opening = 0, closing = 0, opening_reported = 0, closing_reported = 0;
            bool any_opening = false, any_closing = false;
            for (const auto& unit : counted_units) {
                if (const auto f = quarter().opening.find({unit, v, *first}); f != quarter().opening.end()) {
                    opening += f->second;
                    if (reported_in(unit, *first)) opening_reported += f->second, any_opening = true;
                }
                if (const auto f = quarter().closing.find({unit, v, *last}); f != quarter().closing.end()) {
                    closing += f->second;
                    if (reported_in(unit, *last)) closing_reported += f->second, any_closing = true;
                }
            }
            const bool adds_up = std::fabs(opening + received - used - lost - closing) < 0.51 - 1e-9;
            const std::string dash = "\u2014";
            EXPECT_EQ(row->at(1), adds_up && any_opening ? grouped(opening_reported) : dash) << key << " opening";
            const std::string shown =
                below_zero ? "{{R}}To validate" : adds_up && any_closing ? grouped(closing_reported) : dash;
            EXPECT_EQ(row->at(4), shown) << key << " closing";
            EXPECT_EQ(region_row->at(1 + (key == "BCG" ? 0 : key == "OPV" ? 1 : 5)), shown) << key << " regional closing";
        }
    }
    // The region holds such facilities (Pellham's Morre and Naleba).
    EXPECT_GT(silent, 0);
    const Rows regional_cold = t::epi::rows_under_caption(logistics, "General status of cold-chain equipment");
    ASSERT_GE(regional_cold.size(), 2u);
    const bool region_marked = region_functional > region_approved;
    EXPECT_EQ(regional_cold[0].at(1), equipment_cell(region_approved, region_marked));
    EXPECT_EQ(regional_cold[1].at(1), equipment_cell(region_functional, region_marked));
    // The facilities silent in the last or the first month and counted
    // otherwise: named under each district's table, counted by district
    // under the regional one.
    int closing_left_out = 0, opening_left_out = 0;
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        const epi_data::Model model = epi_data::build(run.cache, district, PERIOD);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, district, "2026");
        const auto lines = sections3::stocks(context_in(run, model, denominators));
        std::string closing_note, opening_note;
        for (const auto& line : lines) {
            if (line.starts_with("The closing stock leaves out ")) closing_note = line;
            if (line.starts_with("The opening stock leaves out ")) opening_note = line;
        }
        int at_end = 0, at_start = 0;
        for (const auto& unit : stock_units_of(district)) {
            const std::string& name = quarter().units.at(unit).name;
            bool held_last = false, held_first = false;
            for (std::size_t v = 0; v < vaccines().size(); ++v) {
                held_last |= quarter().closing.contains({unit, v, MONTHS.back()});
                held_first |= quarter().opening.contains({unit, v, MONTHS.front()});
            }
            if (held_last && !reported_in(unit, MONTHS.back())) {
                ++at_end;
                EXPECT_NE(closing_note.find(name + " (last report "), std::string::npos) << name << ": " << closing_note;
            }
            if (held_first && !reported_in(unit, MONTHS.front())) {
                ++at_start;
                EXPECT_NE(opening_note.find(name + " (first report "), std::string::npos) << name << ": " << opening_note;
            }
        }
        EXPECT_EQ(closing_note.empty(), at_end == 0) << closing_note;
        EXPECT_EQ(opening_note.empty(), at_start == 0) << opening_note;
        if (at_end > 0)
            EXPECT_NE(region_text.find(district + " (" + std::to_string(at_end) + ")"), std::string::npos) << district;
        closing_left_out += at_end;
        opening_left_out += at_start;
    }
    EXPECT_GT(closing_left_out + opening_left_out, 0);
}

// The rates export's reports of the vaccination form (RMA III) that each
// facility was expected to send in the quarter: (org unit, month) pairs.
std::set<std::pair<std::string, std::string>> expected_reports(const fs::path& epi_home) {
    const std::string rma(corvane::core::dhis2::reference::dataset_uid("rma_iii"));
    std::set<std::pair<std::string, std::string>> out;
    for (const auto& entry : fs::directory_iterator(epi_home / "data" / "raw")) {
        const std::string name = corvane::base::path_text(entry.path().filename());
        if (!name.starts_with("rates_") || !name.ends_with(".csv")) continue;
        const Rows rows = corvane::base::read_csv(corvane::base::read_file(entry.path()));
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const Row& c = rows[r];
            if (c.size() != 5 || c[0] != rma + ".EXPECTED_REPORTS") continue;
            if (std::find(MONTHS.begin(), MONTHS.end(), c[1]) == MONTHS.end()) continue;
            if (std::strtod(c[4].c_str(), nullptr) > 0) out.emplace(c[2], c[1]);
        }
    }
    return out;
}

// Each health area's completeness on its district's deck counts the reports
// the district's does: every facility of the area DHIS2 expected a report
// from, whether it sent one or not (Pellham's Fenerba 14 of 24, Pelare 19
// of 27, with the silent Morre and Naleba).
TEST(EpiRegionStock, AreaCompletenessCountsTheExpectedReports) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    HomeRun run;
    const auto expected = expected_reports(t::epi::epi_region_home());
    ASSERT_FALSE(expected.empty());
    // Facility -> its health area, from the tree (its parent's name, "AS " taken out).
    const fs::path metadata = t::source_dir() / "metadata";
    std::map<std::string, Json> tree;
    for (const Json& u : Json::parse(corvane::base::read_file(metadata / "orgunit_tree_LM.json")))
        tree[u["id"].get<std::string>()] = u;
    std::map<std::string, std::string> area_of;
    for (const auto& [id, u] : tree) {
        if (!u.contains("level") || u["level"] != 5 || !u.contains("parent")) continue;
        const auto parent = tree.find(u["parent"]["id"].get<std::string>());
        if (parent == tree.end() || parent->second["level"] != 4) continue;
        std::string area = parent->second["name"].get<std::string>();
        if (area.rfind("AS ", 0) == 0) area.erase(0, 3);
        area_of[id] = area;
    }
    std::set<std::string> confirmed;  // the facilities confirmed not to vaccinate, case-folded
    for (const Json& name : Json::parse(corvane::base::read_file(metadata / "non_vaccinating.json")))
        if (name.is_string()) confirmed.insert(corvane::base::casefold(corvane::base::strip(name.get<std::string>())));

    const targets::Targets region_targets = targets::load(targets::MICROPLAN, "REGION", "2026");
    const std::vector<std::string> districts =
        regional::_districts(context_in(run, run.memo.model("REGION", PERIOD), region_targets));
    ASSERT_EQ(districts.size(), 21u);
    int silent_areas = 0;
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        // Area -> (expected, received), the expected facility-months of the
        // area's facilities and those that carried a dose line.
        std::map<std::string, std::pair<int, int>> counted;
        std::set<std::string> with_silent;
        for (const auto& [unit, month] : expected) {
            const auto at = quarter().units.find(unit);
            if (at == quarter().units.end() || corvane::base::casefold(at->second.district) != corvane::base::casefold(district))
                continue;
            if (confirmed.contains(corvane::base::casefold(corvane::base::strip(at->second.name))) || !area_of.contains(unit))
                continue;
            auto& [e, r] = counted[area_of[unit]];
            ++e;
            if (quarter().dose_months.contains({unit, month})) ++r;
            if (!quarter().reporters.contains(unit)) with_silent.insert(area_of[unit]);
        }
        const epi_data::Model model = epi_data::build(run.cache, district, PERIOD);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, district, "2026");
        const ctxns::Context ctx = context_in(run, model, denominators);
        pptx::Deck deck;
        pptx::_performance(deck, ctx);
        const std::string file_key = corvane::base::safe_file_part(corvane::base::casefold(district));
        const fs::path file = deck.save(t::own_output_dir("epi/region-stock") / ("performance_" + file_key + ".pptx"));
        int rows = 0;
        for (std::size_t s = 1; s <= deck.slide_count(); ++s)
            for (const Row& row : t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide" + std::to_string(s) + ".xml"))) {
                if (row.size() < 2) continue;
                std::string area = row[0];
                if (area.rfind("AS ", 0) == 0) area.erase(0, 3);
                const auto found = counted.find(area);
                if (found == counted.end()) continue;
                ++rows;
                const auto [e, r] = found->second;
                EXPECT_EQ(row[1], corvane::base::format_fixed(100.0 * r / e, 0) + "%")
                    << row[0] << ": " << r << " of " << e;
                if (with_silent.contains(area)) ++silent_areas;
            }
        EXPECT_GT(rows, 0);
    }
    // Areas with a facility that sent nothing (Pellham's Fenerba and Pelare).
    EXPECT_GT(silent_areas, 0);
}

namespace {

// The cohort of girls aged nine of every district and health area, as the
// CIS extract of the year holds it: (district, area) -> girls, the district's
// own figure under an empty area. Area labels lose their "AS ".
std::map<std::pair<std::string, std::string>, double> girls_of_nine(const std::string& year) {
    const Json doc = Json::parse(corvane::base::read_file(t::source_dir() / "metadata" / ("cis_population_" + year + ".json")));
    const std::string element = "Population_Filles de 9 ans";
    std::map<std::pair<std::string, std::string>, double> out;
    for (const auto& [key, record] : doc.items()) {
        if (key == "REGION" || !record.is_object()) continue;
        std::string district = key;
        if (district.rfind("District ", 0) == 0) district.erase(0, 9);
        if (record.contains(element)) out[{district, ""}] = record[element].get<double>();
        if (!record.contains("_health_areas")) continue;
        for (const auto& [label, area] : record["_health_areas"].items()) {
            std::string name = label;
            if (name.rfind("AS ", 0) == 0) name.erase(0, 3);
            if (area.contains(element)) out[{district, name}] = area[element].get<double>();
        }
    }
    return out;
}

// A cell's text without its grade marker ("{{Y}}63.1%" -> "63.1%").
std::string ungraded(const std::string& cell) {
    if (cell.rfind("{{", 0) == 0 && cell.size() > 5 && cell.compare(3, 2, "}}") == 0) return cell.substr(5);
    return cell;
}

// The quarter's girls of each health area as the documents print them and
// divide by: the district's quarter rounded (half to even), shared among
// its areas in proportion to their cohorts, each its whole units first,
// then one more each to the largest fractions left, the earlier area of
// the extract on a tie.
std::map<std::pair<std::string, std::string>, double> printed_quarters(const std::string& year) {
    using Ordered = nlohmann::ordered_json;
    const Ordered doc =
        Ordered::parse(corvane::base::read_file(t::source_dir() / "metadata" / ("cis_population_" + year + ".json")));
    const std::string element = "Population_Filles de 9 ans";
    std::map<std::pair<std::string, std::string>, double> out;
    for (const auto& [key, record] : doc.items()) {
        if (key == "REGION" || !record.is_object() || !record.contains("_health_areas")) continue;
        std::string district = key;
        if (district.rfind("District ", 0) == 0) district.erase(0, 9);
        std::vector<std::pair<std::string, double>> parts;
        double sum = 0;
        for (const auto& [label, area] : record["_health_areas"].items()) {
            if (!area.contains(element)) continue;
            std::string name = label;
            if (name.rfind("AS ", 0) == 0) name.erase(0, 3);
            parts.emplace_back(name, area[element].get<double>() * 3.0 / 12.0);
            sum += parts.back().second;
        }
        if (parts.empty() || sum <= 0) continue;
        const double whole =
            std::nearbyint(record.contains(element) ? record[element].get<double>() * 3.0 / 12.0 : sum);
        std::vector<std::pair<double, std::size_t>> fractions;
        double given = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const double quota = parts[i].second * whole / sum;
            out[{district, parts[i].first}] = std::floor(quota);
            given += std::floor(quota);
            fractions.emplace_back(quota - std::floor(quota), i);
        }
        std::stable_sort(fractions.begin(), fractions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t k = 0; given < whole && k < fractions.size(); ++k, given += 1)
            out[{district, parts[fractions[k].second].first}] += 1;
    }
    return out;
}

// The girls' yearly target and coverage over a quarter, as the documents
// print them: the cohort and the doses over the quarter's target (a
// district's share unrounded, a health area's as printed).
Row girls_cells(double cohort, double doses, double quarter) {
    return {grouped(cohort), corvane::base::format_fixed(doses / quarter * 100.0, 1) + "%"};
}

}  // namespace

// HPV is given to girls of nine: every district's girls' coverage, in its
// own report (its row and each health area's), on its deck, in the regional
// report and on the regional deck, is the girls vaccinated (the dose line,
// read here) over the quarter's share of the CIS extract's girls aged nine
// (a health area's as printed, its part of its district's rounded share),
// the population the note under each table names; the boys, whom the
// extract holds no cohort of, have no denominator.
TEST(EpiRegionHpv, GirlsAgainstTheCohortOfNineTheDocumentsName) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    HomeRun run;
    const auto cohort = girls_of_nine("2026");
    ASSERT_FALSE(cohort.empty());
    const auto printed = printed_quarters("2026");
    std::map<std::pair<std::string, std::string>, double> doses;  // (district, area) -> girls vaccinated
    {
        const fs::path metadata = t::source_dir() / "metadata";
        std::map<std::string, Json> tree;
        for (const Json& u : Json::parse(corvane::base::read_file(metadata / "orgunit_tree_LM.json")))
            tree[u["id"].get<std::string>()] = u;
        for (const auto& [unit, girls] : quarter().hpv_girls) {
            const auto& facility = quarter().units.at(unit);
            doses[{facility.district, ""}] += girls;
            const auto parent = tree.find(tree.at(unit)["parent"]["id"].get<std::string>());
            if (parent == tree.end()) continue;
            std::string area = parent->second["name"].get<std::string>();
            if (area.rfind("AS ", 0) == 0) area.erase(0, 3);
            doses[{facility.district, area}] += girls;
        }
    }
    // The note names the extract the girls are read from, by its year and file.
    const std::string note = "The girls' target is the population of girls aged 9 of the 2026 CIS population extract "
                             "(cis_population_2026.json)";
    const std::string no_boys = "No source carries a cohort of boys aged 9, so the boys' coverage has no denominator";
    const auto expect_row = [&](const Row& row, const std::string& district, const std::string& area,
                                const std::string& where) {
        ASSERT_GE(row.size(), 9u) << where;
        const auto held = cohort.find({district, area});
        ASSERT_NE(held, cohort.end()) << where << ": no cohort in the extract";
        const auto given = doses.find({district, area});
        if (given == doses.end()) return;
        const auto share = printed.find({district, area});
        const double quarter = area.empty() || share == printed.end() ? held->second * 3.0 / 12.0 : share->second;
        if (!area.empty()) EXPECT_NE(share, printed.end()) << where;
        EXPECT_EQ((Row{row[2], ungraded(row.back())}), girls_cells(held->second, given->second, quarter)) << where;
        EXPECT_EQ(row[1], "[not in DHIS2 export]") << where << ": boys' target";
    };

    const targets::Targets region_targets = targets::load(targets::MICROPLAN, "REGION", "2026");
    const ctxns::Context region_ctx = context_in(run, run.memo.model("REGION", PERIOD), region_targets);
    const std::vector<std::string> districts = regional::_districts(region_ctx);
    ASSERT_EQ(districts.size(), 21u);
    const auto save = [](pptx::Deck& deck, const std::string& name) {
        return deck.save(t::own_output_dir("epi/region-hpv") / (name + ".pptx"));
    };
    const auto deck_rows = [](const fs::path& file, std::size_t slides) {
        Rows rows;
        for (std::size_t s = 1; s <= slides; ++s)
            for (Row& row : t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide" + std::to_string(s) + ".xml")))
                rows.push_back(std::move(row));
        return rows;
    };
    const auto deck_text = [](const fs::path& file, std::size_t slides) {
        std::string text;
        for (std::size_t s = 1; s <= slides; ++s)
            text += t::epi::slide_paragraphs(t::ooxml::Xml(file, "ppt/slides/slide" + std::to_string(s) + ".xml"));
        return text;
    };

    // The regional report and deck: one row a district.
    {
        const auto lines = regional::_vaccination(region_ctx);
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        EXPECT_NE(text.find(note), std::string::npos) << "regional report";
        EXPECT_NE(text.find(no_boys), std::string::npos) << "regional report";
        const Rows table = t::epi::rows_under_caption(lines, "HPV Vaccination, ");
        ASSERT_EQ(table.size(), districts.size() + 1);
        for (std::size_t d = 0; d < districts.size(); ++d) {
            ASSERT_EQ(table[d][0], districts[d]);
            expect_row(table[d], districts[d], "", "regional report: " + districts[d]);
        }
        pptx::Deck deck;
        pptx::_hpv_slide(deck, region_ctx);
        const fs::path file = save(deck, "hpv_region");
        EXPECT_NE(deck_text(file, deck.slide_count()).find(note), std::string::npos) << "regional deck";
        int rows = 0;
        for (const Row& row : deck_rows(file, deck.slide_count()))
            if (std::find(districts.begin(), districts.end(), row[0]) != districts.end()) {
                ++rows;
                expect_row(row, row[0], "", "regional deck: " + row[0]);
            }
        EXPECT_EQ(rows, 21);
    }

    // Each district's report and deck: its own row and its health areas'.
    int areas = 0;
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        const epi_data::Model model = epi_data::build(run.cache, district, PERIOD);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, district, "2026");
        const ctxns::Context ctx = context_in(run, model, denominators);
        const std::string upper = corvane::base::to_upper(district);
        const auto lines = sections2::hpv(ctx);
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        EXPECT_NE(text.find(note), std::string::npos) << "district report";
        const Rows table = t::epi::rows_under_caption(lines, "HPV Vaccination, ");
        ASSERT_FALSE(table.empty());
        ASSERT_EQ(table.back()[0], upper);
        expect_row(table.back(), district, "", "district report");
        for (std::size_t r = 0; r + 1 < table.size(); ++r) {
            std::string area = table[r][0];
            if (area.rfind("AS ", 0) == 0) area.erase(0, 3);
            if (table[r][2] == "[not in DHIS2 export]") continue;
            ++areas;
            expect_row(table[r], district, area, "district report: " + area);
        }
        pptx::Deck deck;
        deck.total_label = upper;  // as the district deck's build labels its total rows
        pptx::_hpv_slide(deck, ctx);
        const fs::path file = save(deck, "hpv_" + corvane::base::safe_file_part(corvane::base::casefold(district)));
        EXPECT_NE(deck_text(file, deck.slide_count()).find(note), std::string::npos) << "district deck";
        bool total = false;
        for (const Row& row : deck_rows(file, deck.slide_count()))
            if (row[0] == upper) {
                total = true;
                expect_row(row, district, "", "district deck");
            }
        EXPECT_TRUE(total) << "district deck: no row " << upper;
    }
    // The health areas carry the cohort too.
    EXPECT_GT(areas, 0);
}
