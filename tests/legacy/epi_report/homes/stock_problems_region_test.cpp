// Every district of the region home for 2026Q2, against the home's raw dose
// and stock files read here (one live line per DHIS2 key: a later file's
// line replaces an earlier one, a deleted line takes it out) and the
// shipped element names and org-unit tree: each facility-vaccine with more
// doses given (every dose line of the vaccine, every category) than its
// card's quantity used, for every vaccine with a stock card, and each stock
// figure below zero, is named in every list of problems of the district (its
// report's problem table, the deck's problem slides and priority actions,
// the conclusion, the recommendations and the action plan); and a stock
// figure below zero marks its vaccine on every stock table and slide (the
// district's stock table, the deck's vaccine-management slides, the
// regional table of district stock levels).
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
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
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

const std::string PERIOD = "2026Q2";
const std::vector<std::string> MONTHS{"202604", "202605", "202606"};

// A whole number as the English documents print it: "3,776", "-46".
std::string grouped(double value) {
    const long long whole = std::llround(value);
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return (whole < 0 ? "-" : "") + digits;
}

// An English month label: "202604" -> "April 2026".
std::string month_label(const std::string& month) {
    static const std::array<const char*, 12> names{"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};
    return std::string(names.at(static_cast<std::size_t>(std::atoi(month.substr(4).c_str()) - 1))) + " " +
           month.substr(0, 4);
}

// One vaccine with a stock card: the card's key (as the stock table names
// it), the label the lists of doses given above used give it, its stock
// line's code and its dose lines' codes, as DHIS2 names them.
struct Vaccine {
    const char* key;
    const char* label;
    const char* stock;
    std::vector<const char*> doses;
};
const std::vector<Vaccine>& vaccines() {
    static const std::vector<Vaccine> all{
        {"BCG", "B.C.G.", "RMA2024_7.3_1.", {"RMA2024_4.2_23."}},
        {"OPV", "OPV", "RMA2024_7.3_2.", {"RMA2024_4.2_25.", "RMA2024_4.2_26.", "RMA2024_4.2_27.", "RMA2024_4.2_28."}},
        {"HepB0", "HepB0", "RMA2024_7.3_3.", {"RMA2024_4.2_24."}},
        {"Penta", "Penta", "RMA2024_7.3_4.", {"RMA2024_4.2_34.", "RMA2024_4.2_35.", "RMA2024_4.2_36."}},
        {"PCV", "PCV", "RMA2024_7.3_5.", {"RMA2024_4.2_37.", "RMA2024_4.2_38.", "RMA2024_4.2_39."}},
        {"Rota", "Rota", "RMA2024_7.3_6.", {"RMA2024_4.2_40.", "RMA2024_4.2_41.", "RMA2024_4.2_42."}},
        {"IPV", "IPV", "RMA2024_7.3_7.", {"RMA2024_4.2_29.", "RMA2024_4.2_30."}},
        {"MR", "MR", "RMA2024_7.3_8.", {"RMA2024_4.2_43.", "RMA2024_4.3_51."}},
        {"YF", "YF", "RMA2024_7.3_9.", {"RMA2024_4.2_44."}},
        {"MenA", "MenA", "RMA2024_7.3_10.", {}},
        {"Td", "Td", "RMA2024_7.3_11.",
         {"RMA2026_4.5_64", "RMA2026_4.5_65", "RMA2026_4.5_66", "RMA2026_4.5_67", "RMA2026_4.5_68", "RMA2026.4.5_64",
          "RMA2026.4.5_65", "RMA2026.4.5_66", "RMA2026.4.5_67", "RMA2026.4.5_68"}},
        {"HPV", "HPV", "RMA2024_7.3_12.", {"RMA2026_4.4_60", "RMA2026_4.4_61"}},
        {"Malaria", "Malaria Vaccine (VAP)", "RMA2024_7.3_14.",
         {"RMA2024_4.2_31.", "RMA2024_4.2_32.", "RMA2024_4.2_33.", "RMA2026_4.3_59"}},
    };
    return all;
}

// One stock cell below zero: its facility, vaccine, month, movement
// ("opening", "closing", "other") and value.
struct BelowZero {
    std::string unit;
    std::size_t vaccine = 0;
    std::string month;
    std::string movement;
    double value = 0;
};

struct Quarter {
    struct Unit {
        std::string name, district;
    };
    std::map<std::string, Unit> units;  // org-unit id -> name and district (facilities of the tree)
    std::map<std::pair<std::string, std::size_t>, double> given, used;
    std::set<std::string> reporters;  // org units with a dose line in the quarter
    std::vector<BelowZero> below_zero;
};

Quarter read_quarter(const fs::path& epi_home) {
    Quarter q;
    const t::epi::raw::Names names = t::epi::raw::source_names();
    std::map<std::string, std::string> elements = names.elements, combos = names.combos;
    for (const auto& [id, unit] : names.units) q.units[id] = {unit.name, unit.district};
    const auto live = t::epi::raw::live_values(epi_home, MONTHS);
    // A line restating doses of another band or population on its own
    // element is not the antigen's own line.
    static const corvane::base::Regex restated("vuln[ée]rab|\\((?:12-23|12-59|24-35|24-59)\\s*mois\\)",
                                               corvane::base::Regex::IGNORECASE);
    const auto starts = [](const std::string& name, const std::vector<const char*>& codes) {
        return std::any_of(codes.begin(), codes.end(), [&](const char* code) { return name.rfind(code, 0) == 0; });
    };
    for (const auto& [key, text] : live) {
        const auto& [element_id, month, unit, combo_id, attribute] = key;
        if (std::find(MONTHS.begin(), MONTHS.end(), month) == MONTHS.end() || !q.units.contains(unit)) continue;
        const std::string& element = elements[element_id];
        const std::string& combo = combos[combo_id];
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') continue;
        for (std::size_t v = 0; v < vaccines().size(); ++v) {
            const Vaccine& vaccine = vaccines()[v];
            if (starts(element, vaccine.doses)) {
                q.reporters.insert(unit);
                if (!restated.contains(element)) q.given[{unit, v}] += value;
            }
            if (element.rfind(vaccine.stock, 0) != 0) continue;
            if (combo.find("consomm") != std::string::npos) q.used[{unit, v}] += value;
            if (value < 0)
                q.below_zero.push_back({unit, v, month,
                                        combo.find("fin du mois") != std::string::npos     ? "closing"
                                        : combo.find("début du mois") != std::string::npos ? "opening"
                                                                                            : "other",
                                        value});
        }
    }
    return q;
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

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::string slides_text(const fs::path& file, std::size_t slides) {
    std::string text;
    for (std::size_t s = 1; s <= slides; ++s)
        text += t::epi::slide_paragraphs(t::ooxml::Xml(file, "ppt/slides/slide" + std::to_string(s) + ".xml"));
    return text;
}

Rows slides_rows(const fs::path& file, std::size_t slides) {
    Rows rows;
    for (std::size_t s = 1; s <= slides; ++s)
        for (Row& row : t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide" + std::to_string(s) + ".xml")))
            rows.push_back(std::move(row));
    return rows;
}

}  // namespace

TEST(EpiRegionStockProblems, EveryStockProblemIsNamedInEveryListAndMarksItsVaccine) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    HomeRun run;
    const Quarter q = read_quarter(t::epi::epi_region_home());
    std::set<std::string> confirmed;  // the facilities confirmed not to vaccinate, case-folded
    for (const Json& name :
         Json::parse(corvane::base::read_file(t::source_dir() / "metadata" / "non_vaccinating.json")))
        if (name.is_string()) confirmed.insert(corvane::base::casefold(corvane::base::strip(name.get<std::string>())));
    // The facilities a district's lists name: those that gave a dose in the
    // quarter, not confirmed as not vaccinating, of a name no other
    // facility of the district carries.
    const auto named_in_lists = [&](const std::string& unit) {
        const auto& at = q.units.at(unit);
        if (!q.reporters.contains(unit) || confirmed.contains(corvane::base::casefold(corvane::base::strip(at.name))))
            return false;
        int same = 0;
        for (const auto& [id, other] : q.units)
            same += other.name == at.name && corvane::base::casefold(other.district) == corvane::base::casefold(at.district);
        return same == 1;
    };

    const epi_data::Model& region = run.memo.model("REGION", PERIOD);
    const targets::Targets region_targets = targets::load(targets::MICROPLAN, "REGION", "2026");
    const ctxns::Context region_ctx = context_in(run, region, region_targets);
    const std::vector<std::string> districts = regional::_districts(region_ctx);
    ASSERT_EQ(districts.size(), 21u);
    const Rows levels = t::epi::rows_under_caption(regional::_logistics(region_ctx), "Vaccine stock levels in health districts");
    // The regional table's columns, by card key.
    const std::map<std::string, std::size_t> region_columns{{"BCG", 1}, {"OPV", 2}, {"Penta", 3}, {"PCV", 4},
                                                             {"Rota", 5}, {"MR", 6},  {"YF", 7},    {"IPV", 8},
                                                             {"HPV", 9},  {"Malaria", 10}, {"Td", 11}};
    // The vaccine-management slides' columns, by card key: quantity used,
    // doses recorded, wastage, on one of the two pages.
    const std::map<std::string, std::size_t> management_columns{{"BCG", 0}, {"OPV", 1}, {"Penta", 2},
                                                                 {"MR", 3},  {"HPV", 4}, {"Malaria", 5}};
    const fs::path out = t::own_output_dir("epi/region-stock-problems");

    int above = 0, unshown_above = 0, below = 0, opening_below = 0, marked = 0;
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        const std::string key = corvane::base::casefold(district);
        const epi_data::Model model = epi_data::build(run.cache, district, PERIOD);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, district, "2026");
        const ctxns::Context ctx = context_in(run, model, denominators);
        const std::string file_key = corvane::base::safe_file_part(key);

        const dq::ProblemTable problems = dq::problem_table(ctx, run.cache);
        pptx::Deck problem_deck;
        pptx::_problem_slides(problem_deck, ctx, problems);
        const Rows problem_slides =
            problem_deck.slide_count() == 0
                ? Rows{}
                : slides_rows(problem_deck.save(out / ("problems_" + file_key + ".pptx")), problem_deck.slide_count());
        pptx::Deck actions_deck;
        pptx::_priority_actions(actions_deck, ctx);
        const std::string actions =
            slides_text(actions_deck.save(out / ("actions_" + file_key + ".pptx")), actions_deck.slide_count());
        pptx::Deck management_deck;
        pptx::_vaccine_management_slides(management_deck, ctx);
        management_deck.save(out / ("management_" + file_key + ".pptx"));
        const auto items = sections3::collect_findings(ctx);
        const std::string conclusion = joined(sections3::conclusion(ctx, items));
        const std::string recommendations = joined(sections3::recommendations(ctx, items));
        const std::string plan = joined(sections3::action_plan(ctx, items));
        const Rows stock_table = t::epi::rows_under_caption(sections3::stocks(ctx), "Vaccine stock management, ");
        const Row* region_row = nullptr;
        for (const Row& row : levels)
            if (row.at(0) == district) region_row = &row;
        ASSERT_NE(region_row, nullptr);

        // A row naming the figure; on a slide, whose spaces between a word
        // and a number do not break, a figures cell cut short ("and 2 more")
        // stands for the rest, which the report lists.
        const auto in_problems = [&](const Rows& rows, const std::string& facility, const std::string& month,
                                     const std::string& problem, const std::string& figure, bool cut) {
            for (const Row& held : rows) {
                Row row = held;
                for (std::string& cell : row)
                    for (std::size_t at = cell.find("\u00a0"); at != std::string::npos; at = cell.find("\u00a0", at))
                        cell.replace(at, 2, " ");
                if (row.size() >= 4 && row[0] == facility && row[1] == month && row[2] == problem &&
                    (row[3].find(figure) != std::string::npos || (cut && row[3].find(" more") != std::string::npos)))
                    return true;
            }
            return false;
        };

        // More doses given than used, every vaccine with a card.
        for (const auto& [at, given] : q.given) {
            const auto& [unit, v] = at;
            if (corvane::base::casefold(q.units.at(unit).district) != key || !named_in_lists(unit)) continue;
            const auto used = q.used.find(at);
            if (used == q.used.end() || used->second == 0 || !(given > used->second)) continue;
            // A card holding a cell below zero other than a closing has no
            // quantity used to set the doses against: its cells are named.
            if (std::any_of(q.below_zero.begin(), q.below_zero.end(), [&](const BelowZero& cell) {
                    return cell.unit == unit && cell.vaccine == v && cell.movement != "closing";
                }))
                continue;
            ++above;
            if (!management_columns.contains(vaccines()[v].key)) ++unshown_above;
            const std::string facility = q.units.at(unit).name;
            const std::string label = vaccines()[v].label;
            const std::string where = facility + " " + label + " " + grouped(given) + " given, " + grouped(used->second) + " used";
            const std::string figure = label + " " + grouped(given) + " given, " + grouped(used->second) + " used";
            EXPECT_TRUE(in_problems(problems.rows, facility, "Quarter 2 2026", "Doses given above doses used", figure, false))
                << where << ": not in the report's list of problems";
            EXPECT_TRUE(in_problems(problem_slides, facility, "Quarter 2 2026", "Doses given above doses used", figure, true))
                << where << ": not on the deck's problem slides";
            const std::string observation = facility + ": " + label + " doses given exceed doses consumed (" +
                                            grouped(given) + " given, " + grouped(used->second) + " used)";
            EXPECT_NE(actions.find(observation + ". Reconcile the stock card with the register."), std::string::npos)
                << where << ": not among the priority actions";
            EXPECT_NE(conclusion.find("- " + observation + ".\n"), std::string::npos) << where << ": not in the conclusion";
            EXPECT_NE(recommendations.find(". At " + facility + ", reconcile the stock card with the register \u2014 *"),
                      std::string::npos)
                << where << ": not among the recommendations";
            EXPECT_NE(plan.find("| " + observation + " |"), std::string::npos) << where << ": not in the action plan";
        }

        // Stock figures below zero.
        std::set<std::tuple<std::string, std::size_t, std::string>> closed_below;
        for (const BelowZero& cell : q.below_zero)
            if (cell.movement == "closing") closed_below.emplace(cell.unit, cell.vaccine, cell.month);
        // (facility, card key) -> whether a cell other than a closing is below zero.
        std::map<std::pair<std::string, std::string>, bool> cards;
        for (const BelowZero& cell : q.below_zero) {
            if (corvane::base::casefold(q.units.at(cell.unit).district) != key) continue;
            const Vaccine& vaccine = vaccines()[cell.vaccine];
            const std::string facility = q.units.at(cell.unit).name;
            const std::string where = facility + " " + vaccine.key + " " + cell.movement + " " + grouped(cell.value) +
                                      " in " + cell.month;
            // Every stock table and slide marks the vaccine.
            for (const Row& row : stock_table)
                if (row.at(0) == vaccine.key)
                    EXPECT_NE(std::find(row.begin(), row.end(), "{{R}}To validate"), row.end())
                        << where << ": the stock table's row is not marked";
            if (const auto column = region_columns.find(vaccine.key); column != region_columns.end())
                EXPECT_EQ(region_row->at(column->second), "{{R}}To validate")
                    << where << ": the regional stock levels are not marked";
            if (!named_in_lists(cell.unit)) continue;
            // An opening carried from the quarter's month before that closed
            // below zero is that closing, named under its month.
            if (cell.movement == "opening") {
                const int month = std::atoi(cell.month.substr(4).c_str());
                const std::string before = cell.month.substr(0, 4) + (month - 1 < 10 ? "0" : "") + std::to_string(month - 1);
                if (closed_below.contains({cell.unit, cell.vaccine, before})) {
                    cards.emplace(std::pair{facility, std::string(vaccine.key)}, false);
                    continue;
                }
                ++opening_below;
            }
            // A closing below zero leaves the card's quantity used; any other
            // cell below zero leaves no figure of it.
            if (cell.movement == "closing") cards.emplace(std::pair{facility, std::string(vaccine.key)}, false);
            else cards[{facility, std::string(vaccine.key)}] = true;
            ++below;
            // "Penta -204" for a closing, "Penta (opening stock) -46" for an
            // opening; another movement's words are not read here.
            const std::string shown = cell.movement == "closing"   ? std::string(vaccine.key) + " " + grouped(cell.value)
                                      : cell.movement == "opening" ? std::string(vaccine.key) + " (opening stock) " +
                                                                         grouped(cell.value)
                                                                   : std::string(vaccine.key) + " (";
            EXPECT_TRUE(in_problems(problems.rows, facility, month_label(cell.month), "Stock below zero", shown, false))
                << where << ": not in the report's list of problems";
            EXPECT_TRUE(in_problems(problem_slides, facility, month_label(cell.month), "Stock below zero", shown, true))
                << where << ": not on the deck's problem slides";
            const std::string named = shown + (cell.movement == "other" ? "" : " in " + month_label(cell.month));
            const std::string observation = facility + ": stock below zero on the stock card (";
            const auto names = [&](const std::string& text, const std::string& lead) {
                for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
                    const std::size_t end = text.find('\n', at);
                    if (text.substr(at, end == std::string::npos ? std::string::npos : end - at).find(named) !=
                        std::string::npos)
                        return true;
                }
                return false;
            };
            EXPECT_TRUE(names(actions, observation)) << where << ": not among the priority actions";
            EXPECT_TRUE(names(conclusion, "- " + observation)) << where << ": not in the conclusion";
            EXPECT_NE(recommendations.find(". At " + facility + ", check the doses used and received against the stock card"),
                      std::string::npos)
                << where << ": not among the recommendations";
            EXPECT_TRUE(names(plan, "| " + observation)) << where << ": not in the action plan";
        }

        // The vaccine-management cells of a card holding a stock figure
        // below zero read "To validate": its wastage, where it has a
        // quantity used, and that quantity too where the figure is not a
        // closing.
        for (std::size_t slide = 1; slide <= management_deck.slide_count(); ++slide) {
            const Rows table = t::epi::table_rows(
                t::ooxml::Xml(out / ("management_" + file_key + ".pptx"), "ppt/slides/slide" + std::to_string(slide) + ".xml"));
            ASSERT_FALSE(table.empty());
            const bool first_page = table[0].at(1).rfind("B.C.G.", 0) == 0;
            for (std::size_t r = 1; r < table.size(); ++r)
                for (const auto& [vaccine, column] : management_columns) {
                    if ((column < 3) != first_page) continue;
                    const auto card = cards.find({table[r].at(0), vaccine});
                    if (card == cards.end()) continue;
                    ++marked;
                    const std::size_t g = column % 3;
                    const std::string& used = table[r].at(1 + 3 * g);
                    const std::string& wastage = table[r].at(3 + 3 * g);
                    const std::string where = table[r][0] + " " + vaccine;
                    if (card->second) {
                        EXPECT_EQ(used, "To validate") << where << ": quantity used";
                        EXPECT_EQ(wastage, "To validate") << where << ": wastage";
                    } else if (used != "\u2014") {
                        EXPECT_EQ(wastage, "To validate") << where << ": wastage";
                    }
                }
        }
    }
    // The quarter holds such figures: Thornwick's IPV, YF, PCV, Rota and Td
    // cells, and Coronki's Penta opening of -46.
    EXPECT_GT(above, 0);
    EXPECT_GT(unshown_above, 0);
    EXPECT_GT(below, 0);
    EXPECT_GT(opening_below, 0);
    EXPECT_GT(marked, 0);
}
