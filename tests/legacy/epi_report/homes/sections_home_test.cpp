// The district sections 1 to 4.1.2 on the shared sample homes, the context
// made as the report driver makes it (the model build, the denominators'
// loader, the same period of earlier years in the history): Dunor's
// 2026Q1 under the microplan in English, January 2026 under the CIS
// population in French and 2025 in English, and a district of the region
// with a closed facility. Every block shows its content, not its empty
// branch. The sections are kept under build/test-output/epi/.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace targets = corvane::legacy::epi_report::targets;
namespace config = corvane::legacy::epi_report::epi_config;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using corvane::testing::epi::read_back;
using corvane::testing::epi::ReportLanguage;
using Texts = std::vector<std::string>;

namespace {

// One report build's sections 1 to 4.1.2 for a scope, period, source and
// language.
struct SectionsRun {
    std::string scope;
    std::string period;
    std::string lang;
    epi_data::Model model;
    targets::Targets denominators;
    Texts background, objectives, communication, completeness, sessions;

    SectionsRun(const std::shared_ptr<ingest::Cache>& cache, std::string scope_, std::string period_,
                std::string_view source, std::string lang_)
        : scope(std::move(scope_)),
          period(std::move(period_)),
          lang(std::move(lang_)),
          model(epi_data::build(cache, scope, period)),
          denominators(targets::load(source, scope, std::string(period.substr(0, 4)))) {
        ReportLanguage language(lang.c_str());
        ctxns::Memo memo(cache);
        ctxns::Context ctx = corvane::testing::epi::context_of(model, &denominators, lang);
        ctx.memo = &memo;
        ctx.history = epi_report::build_history(memo, scope, period);
        background = sections::background(ctx);
        objectives = sections::objectives(ctx);
        communication = sections::communication(ctx);
        completeness = sections::completeness(ctx);
        sessions = sections::sessions(ctx);
        std::string text;
        for (const Texts* block : {&background, &objectives, &communication, &completeness, &sessions})
            for (const auto& line : *block) text += line + "\n";
        corvane::base::write_file_atomic(
            corvane::testing::own_output_dir("epi") / ("sections_" + scope + "_" + period + "_" + lang + ".md"), text);
    }
};

bool has_line(const Texts& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}
std::string line_with(const Texts& lines, const std::string& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) return line;
    return {};
}
bool fr(const SectionsRun& run) { return run.lang == "fr"; }

// Section 1: both tables and the reporting sentence with a count.
void background_shows_everything(const SectionsRun& run) {
    EXPECT_TRUE(has_line(run.background, fr(run) ? "*Table: Population cible, " : "*Table: Target population, "));
    EXPECT_TRUE(has_line(run.background, fr(run) ? "*Table: Population cible par aire de sant\u00e9, "
                                                 : "*Table: Target population by health area, "));
    const std::string reported =
        line_with(run.background, fr(run) ? " formations sanitaires ont rapport\u00e9" : " health facilities reported");
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.find(" 0 "), std::string::npos) << reported;
}

// Section 3: the seven activity rows and the rumours request.
void communication_shows_everything(const SectionsRun& run) {
    EXPECT_EQ(read_back(run.communication).size(), 8u);
    EXPECT_TRUE(has_line(run.communication, fr(run)
                                                ? "**[\u00c0 compl\u00e9ter par le Service PEV : ajouter les rumeurs"
                                                : "**[For the EPI Unit: add the rumours recorded"));
}

// Section 4.1.1: the grid, the awaiting and partial lists (the partial one
// where the period has months to miss), the summary's on-time over basis;
// no closed or deleted unit named as awaiting confirmation.
void completeness_shows_everything(const SectionsRun& run) {
    // Every facility whose reports are expected, DHIS2's silent ones too.
    const auto facilities = run.model.expected_facilities(run.scope);
    ASSERT_FALSE(facilities.empty());
    const auto rows = read_back(run.completeness);
    // Two tables of a header, the facilities and a total each.
    ASSERT_EQ(rows.size(), 2 * (facilities.size() + 2));
    EXPECT_EQ(rows[0].size(), run.model.months.size() + 1);
    // The awaiting list where the tree holds facilities neither in the data
    // nor expected by DHIS2; those DHIS2 expected and that sent nothing are
    // rows of the tables, named in their own sentence.
    const auto awaiting_names = run.model.facilities_awaiting_confirmation(run.scope);
    const std::string awaiting =
        line_with(run.completeness, fr(run) ? " de l'arbre des unit\u00e9s d'organisation " : " in the org unit tree ");
    EXPECT_EQ(awaiting.empty(), awaiting_names.empty());
    for (const auto& name : awaiting_names) EXPECT_NE(awaiting.find(name), std::string::npos) << name;
    const std::string silent = line_with(run.completeness, fr(run) ? " dont DHIS2 attendait des rapports "
                                                                   : " sent none in the period; ");
    for (std::size_t r = facilities.size() + 3; r + 1 < rows.size(); ++r)
        if (rows[r][2] == "0") EXPECT_NE(silent.find(rows[r][0]), std::string::npos) << rows[r][0];
    EXPECT_EQ(awaiting.find("(Closed)"), std::string::npos) << awaiting;
    EXPECT_EQ(awaiting.find("(del)"), std::string::npos) << awaiting;
    if (run.model.months.size() > 1)
        EXPECT_FALSE(line_with(run.completeness, fr(run) ? " rapport\u00e9 certains mois et pas d'autres : "
                                                         : " reported in some months and not others: ")
                         .empty());
    const auto& total = rows.back();
    ASSERT_EQ(total.size(), 7u);
    EXPECT_NE(total[3].find(" / "), std::string::npos) << total[3];
    int over_basis = 0;
    for (std::size_t r = facilities.size() + 3; r + 1 < rows.size(); ++r)
        over_basis += rows[r][3].find(" / ") != std::string::npos;
    EXPECT_GT(over_basis, 0);
}

// Section 4.1.2: the table of every facility and both name lists.
void sessions_show_everything(const SectionsRun& run) {
    EXPECT_EQ(read_back(run.sessions).size(), run.model.facility_names().size() + 2);
    EXPECT_FALSE(
        line_with(run.sessions, fr(run) ? " moins de s\u00e9ances fixes que pr\u00e9vu : " : " fixed sessions than ")
            .empty());
    EXPECT_FALSE(line_with(run.sessions, fr(run) ? " n'ont enregistr\u00e9 aucun plan de s\u00e9ances fixes : "
                                                 : " recorded no fixed session plan at all: ")
                     .empty());
}

void every_block_shows_its_content(const SectionsRun& run) {
    SCOPED_TRACE(run.scope + " " + run.period + " " + run.lang);
    background_shows_everything(run);
    EXPECT_EQ(read_back(run.objectives).size(), 21u);  // the header and an antigen a row
    communication_shows_everything(run);
    completeness_shows_everything(run);
    sessions_show_everything(run);
}

}  // namespace

TEST(EpiSectionsHome, DunorQuarterUnderTheMicroplan) {
    every_block_shows_its_content(
        SectionsRun(corvane::testing::epi::dunor_cache(), "Dunor", "2026Q1", targets::MICROPLAN, "en"));
}

TEST(EpiSectionsHome, DunorJanuaryUnderTheCisPopulationInFrench) {
    every_block_shows_its_content(
        SectionsRun(corvane::testing::epi::dunor_cache(), "Dunor", "202601", targets::CIS, "fr"));
}

TEST(EpiSectionsHome, DunorYear) {
    every_block_shows_its_content(
        SectionsRun(corvane::testing::epi::dunor_cache(), "Dunor", "2025", targets::MICROPLAN, "en"));
}

namespace {

// The districts of the tree that hold a closed or deleted facility, in
// tree order.
std::vector<std::string> districts_with_a_closed_facility() {
    const auto tree =
        nlohmann::json::parse(corvane::base::read_file(config::folders().METADATA / "orgunit_tree_LM.json"));
    std::map<std::string, const nlohmann::json*> by_id;
    for (const auto& unit : tree) by_id[unit.value("id", "")] = &unit;
    const auto parent_of = [&](const nlohmann::json& unit) -> const nlohmann::json* {
        if (!unit.contains("parent") || !unit["parent"].is_object()) return nullptr;
        const auto found = by_id.find(unit["parent"].value("id", ""));
        return found == by_id.end() ? nullptr : found->second;
    };
    std::vector<std::string> districts;
    for (const auto& unit : tree) {
        const std::string name = unit.value("name", "");
        if (unit.value("level", 0) != 5 ||
            (name.find("(Closed)") == std::string::npos && name.find("(del)") == std::string::npos))
            continue;
        const nlohmann::json* area = parent_of(unit);
        const nlohmann::json* district = area ? parent_of(*area) : nullptr;
        if (!district) continue;
        std::string label = district->value("name", "");
        if (label.starts_with("District ")) label.erase(0, 9);
        if (std::find(districts.begin(), districts.end(), label) == districts.end()) districts.push_back(label);
    }
    return districts;
}

}  // namespace

// Pellham, a district of the region whose tree holds a facility that has
// closed: every block shows its content, and the closed unit is never asked
// about.
TEST(EpiSectionsHome, ARegionDistrictWithAClosedFacility) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = corvane::testing::epi::home_cache(corvane::testing::epi::epi_region_home());
    const auto districts = districts_with_a_closed_facility();
    ASSERT_NE(std::find(districts.begin(), districts.end(), "Pellham"), districts.end());
    every_block_shows_its_content(SectionsRun(cache, "Pellham", "2026Q1", targets::MICROPLAN, "en"));
}
