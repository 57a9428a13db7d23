// Sections 5 to 10 of the EPI report on the shared Dunor home, the context
// made as the report driver makes it (the model build, the microplan's
// denominators, the data-quality findings): the quarter 2026Q1 (English),
// its January (French) and the year 2025 (English). The quarter holds the
// sample's planted cold-chain, adverse-event and stock content. The
// Markdown is kept under the test output.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/homes/raw_lines.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace quality = corvane::legacy::epi_report::quality;
namespace targets = corvane::legacy::epi_report::targets;
namespace s3 = corvane::legacy::epi_report::epi_sections3;
using corvane::testing::epi::ReportLanguage;
using Texts = std::vector<std::string>;

namespace {

struct Built {
    std::string text;
    std::vector<s3::FindingItem> items;
};

// Sections 5 to 10 of Dunor for a period, in the driver's order, kept as
// build/test-output/epi/<test>/sections5_10_dunor_<period>_<lang>.md.
Built sections(const std::string& period, const char* lang) {
    ReportLanguage language(lang);
    const auto cache = corvane::testing::epi::dunor_cache();
    const epi_data::Model model = epi_data::build(cache, "Dunor", period);
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", period.substr(0, 4));
    const quality::Findings found = quality::assess(model, t);
    auto ctx = corvane::testing::epi::context_of(model, &t, lang);
    ctx.findings = &found;
    Texts lines = s3::stocks(ctx);
    for (auto* section : {&s3::surveillance, &s3::outbreak})
        for (auto& line : (*section)(ctx)) lines.push_back(std::move(line));
    Built built;
    built.items = s3::collect_findings(ctx);
    for (auto* section : {&s3::conclusion, &s3::recommendations, &s3::action_plan})
        for (auto& line : (*section)(ctx, built.items)) lines.push_back(std::move(line));
    for (const auto& line : lines) built.text += line + "\n";
    corvane::base::write_file_atomic(corvane::testing::own_output_dir("epi") /
                                         ("sections5_10_dunor_" + period + "_" + lang + ".md"),
                                     built.text);
    return built;
}

bool holds(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

}  // namespace

TEST(EpiDunorSections3, TheQuarterShowsItsPlantedContent) {
    const Built built = sections("2026Q1", "en");
    const std::string& text = built.text;
    // Cold chain: the table, the frozen fridge and its red note.
    EXPECT_TRUE(holds(text, "*Table: Cold chain and injection safety, Dunor Health District, Quarter 1 2026*"));
    // Equipment is each unit's count at its own last month of the quarter,
    // recounted here from the raw lines: the approved units from the
    // monthly report, the functional ones from the management form.
    const auto names = corvane::testing::epi::raw::source_names();
    std::map<std::pair<bool, std::string>, std::pair<std::string, double>> last;  // (approved?, unit)
    for (const auto& [key, value] : corvane::testing::epi::raw::live_values(
             corvane::testing::epi::epi_dunor_home(), {"202601", "202602", "202603"})) {
        const std::string& element = names.elements.at(std::get<0>(key));
        if (!element.starts_with("RMA2024_4.7_71") && !element.starts_with("PEV_GAS_DS.Nombre d'\u00e9quipements"))
            continue;
        auto& held = last[{element.starts_with("RMA2024_4.7_71"), std::get<2>(key)}];
        if (std::get<1>(key) >= held.first) held = {std::get<1>(key), std::stod(value)};
    }
    double approved = 0, functional = 0;
    for (const auto& [which, held] : last) (which.first ? approved : functional) += held.second;
    ASSERT_GT(approved, 0);
    ASSERT_GT(functional, 0);
    const auto figure = [](double n) { return corvane::legacy::epi_report::formatting::num(n); };
    EXPECT_TRUE(holds(text, "| Approved cold-chain equipment | " + figure(approved) + " |")) << approved;
    EXPECT_TRUE(holds(text, "| Of which functional | " + figure(functional) + " |")) << functional;
    EXPECT_TRUE(holds(text, "(functional equipment and alarms); DHIS2 monthly activity report, Quarter 1 2026 (approved "
                            "equipment and safety boxes); equipment: each unit's count at its last report of the "
                            "period*"));
    EXPECT_EQ(holds(text, "approved cold-chain units were functional"), functional <= approved);
    EXPECT_TRUE(holds(text, "Recorded temperatures ranged from -3 C to "));
    EXPECT_TRUE(holds(text, "At least one reading fell outside the +2 C to +8 C range"));
    EXPECT_TRUE(holds(text, "**[For the EPI Unit: identify the facilities where the temperature left the safe range"));
    // Adverse events: a severe one after MR, and its red note.
    EXPECT_TRUE(holds(text, "*Table: Adverse events following immunisation, Quarter 1 2026*"));
    EXPECT_TRUE(holds(text, "| MR | 1 | {{R}}1 |"));
    EXPECT_TRUE(holds(text, "1 severe adverse event was reported, following MR."));
    EXPECT_TRUE(holds(text, "**[For the EPI Unit: confirm that each severe adverse event above was investigated"));
    // Stock: the table, stock-outs, losses, the HPV card used beyond what
    // was available, the facilities, and the source after the findings.
    EXPECT_TRUE(holds(text, "*Table: Vaccine stock management, Quarter 1 2026*"));
    // A closing stock below zero (40 + 75 - 150) is no stock: it reads "To
    // validate", and the note under the table says why.
    EXPECT_TRUE(holds(text, "| HPV | 40 | 75 | 150 | {{R}}To validate |"));
    EXPECT_TRUE(holds(text, "A cell reading \"To validate\" holds a figure to check with the unit before it is read: a stock below zero"));
    EXPECT_TRUE(holds(text, "ran out at some point"));
    // The loss total counts MenA too, which has no row, and says so.
    EXPECT_TRUE(holds(text, " doses were recorded as lost ("));
    EXPECT_TRUE(holds(text, " of them MenA, which no row above shows), most in "));
    EXPECT_TRUE(holds(text, "1 vaccine records more doses used than were available: HPV used 150 against 115 available."));
    EXPECT_TRUE(holds(text, "Summed across vaccines, the stock-out falls most heavily on "));
    EXPECT_TRUE(holds(text, "*Source: DHIS2 monthly activity report, Quarter 1 2026*"));
    // Sections 6 and 7, then several findings items in 8 to 10.
    EXPECT_TRUE(holds(text, "| Disease | Cases 2025 | Cases 2026 |"));
    EXPECT_TRUE(holds(text, "## 7. Outbreak response"));
    EXPECT_GE(built.items.size(), 3u);
    EXPECT_TRUE(holds(text, "This review identified the following:"));
    EXPECT_TRUE(holds(text, "\n1. "));
    EXPECT_TRUE(holds(text, "*Table: Action plan, Quarter 1 2026*"));
    // The 6-week contact: the planted facility's Rota 1 lags its Penta 1.
    bool six_weeks = false;
    for (const auto& item : built.items)
        if (item.kind == "consistency" && holds(item.problem, "6-week")) {
            six_weeks = true;
            EXPECT_TRUE(holds(item.problem, "; Rota 1 is the lower count")) << item.problem;
        }
    EXPECT_TRUE(six_weeks);
}

TEST(EpiDunorSections3, JanuaryInFrench) {
    const Built built = sections("202601", "fr");
    const std::string& text = built.text;
    EXPECT_TRUE(holds(text, "## 5. Cha\u00eene du froid, s\u00e9curit\u00e9 des injections et MAPI"));
    EXPECT_TRUE(holds(text, "*Table: Cha\u00eene du froid et s\u00e9curit\u00e9 des injections, District de sant\u00e9 de Dunor, "
                            "janvier 2026*"));
    EXPECT_TRUE(holds(text, "Au moins un relev\u00e9 sort de la plage +2 C \u00e0 +8 C"));
    EXPECT_TRUE(holds(text, "MAPI grave a \u00e9t\u00e9 notifi\u00e9e, apr\u00e8s MR."));
    EXPECT_TRUE(holds(text, "*Table: Gestion des stocks de vaccins, janvier 2026*"));
    EXPECT_TRUE(holds(text, "*Source : rapport mensuel d'activit\u00e9s DHIS2, janvier 2026*"));
    EXPECT_TRUE(holds(text, "| Maladie | Cas 2025 | Cas 2026 |"));
    EXPECT_TRUE(holds(text, "## 10. Plan d'action"));
    EXPECT_FALSE(built.items.empty());
}

TEST(EpiDunorSections3, TheYear2025) {
    const Built built = sections("2025", "en");
    const std::string& text = built.text;
    EXPECT_TRUE(holds(text, "*Table: Cold chain and injection safety, Dunor Health District, 2025*"));
    EXPECT_TRUE(holds(text, "*Table: Adverse events following immunisation, 2025*"));
    EXPECT_TRUE(holds(text, "*Table: Vaccine stock management, 2025*"));
    EXPECT_TRUE(holds(text, "| Disease | Cases 2024 | Cases 2025 |"));
    EXPECT_TRUE(holds(text, "## 9. Recommendations"));
    EXPECT_FALSE(built.items.empty());
}

TEST(EpiDunorSections3, TheQuarterLeavesAntigenColumnsBlankAtReportingFacilities) {
    const epi_data::Model model = epi_data::build(corvane::testing::epi::dunor_cache(), "Dunor", "2026Q1");
    int blank = 0;
    for (const auto& facility : model.facility_names())
        if (model.facility(facility, "Penta1"))
            for (const char* antigen : {"YF", "IPV2", "Rota3"})
                if (!model.facility(facility, antigen)) ++blank;
    EXPECT_GE(blank, 3);
}
