// The district report and the regional report on one small tree whose
// region documents are made from the districts' as the parse makes them
// (each district's total under its name): a staff line one month lacks, a
// finance entry past the plausibility bound and the LLINs given at ANC that
// two forms record, each taken by one rule in both reports and said on
// both pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
using t::Json;
using t::maternal::row;

namespace {

const std::string GP = "RMA2026_9.1_1.Medecin generaliste";
const std::string NURSE = "RMA2026_9.1_7.Infirmier Superieur";
const std::string FEES = "RMA2026_8.4.1_1.Consultations";
const std::string PHARMACY = "RMA2026_8.4.1_2.Pharmacie";
const std::string IN_POST = "En poste";

class OneRuleBothReports : public t::maternal::MaternalTree {
protected:
    // Each district's documents of a period, and the region's made from
    // them: one entry per line, each district's total under its name.
    void put_period(const std::string& period, const std::vector<std::pair<std::string, std::vector<Json>>>& districts,
                    int months) const {
        denominators(2026, t::maternal::bands({{t::maternal::FAP, 5000}}));
        Json region = {{"period", period}, {"orgunit", "Region Basmarche"}, {"level", "region"},
                       {"generated", "2026-07-02T10:00:00"}};
        if (months > 1) region["months_included"] = months;
        region["indicators"] = Json::array();
        for (const auto& [name, given] : districts) {
            std::vector<Json> entries = given;
            for (Json& e : entries) e["facilities_reporting"] = e["facilities"].size();
            Json doc = t::document("District " + name, entries, period);
            put_doc(period, "District_" + name, doc);
            for (const Json& e : entries) {
                auto at = std::find_if(region["indicators"].begin(), region["indicators"].end(), [&](const Json& r) {
                    return r["element"] == e["element"] && r["category"] == e["category"];
                });
                if (at == region["indicators"].end()) {
                    region["indicators"].push_back(
                        {{"element", e["element"]}, {"category", e["category"]}, {"total", 0.0}, {"districts", Json::object()}});
                    at = region["indicators"].end() - 1;
                }
                (*at)["total"] = (*at)["total"].get<double>() + e["total"].get<double>();
                (*at)["districts"]["District " + name] = e["total"];
                (*at)["districts_reporting"] = (*at)["districts"].size();
            }
        }
        put_doc(period, "REGION", region);
    }
    static std::vector<std::string> district_report(const std::string& period, const std::string& lang) {
        std::ostringstream out;
        halvern::report::Options options;
        options.profile_file = t::halvern::fixtures() / "report" / "no_such_profiles.json";
        halvern::report::main("District_Dunor", period, std::nullopt, lang, out, options);
        return t::halvern::file_lines(halvern::apppaths::data("reports") /
                                      ("District_Dunor_" + period + (lang == "fr" ? "_fr" : "") + ".md"));
    }
    static std::vector<std::string> regional_report(const std::string& period, const std::string& lang) {
        std::ostringstream out;
        halvern::regional_report::main(period, std::nullopt, lang, out);
        return t::halvern::file_lines(halvern::apppaths::data("reports") /
                                      ("REGION_" + period + (lang == "fr" ? "_fr" : "") + ".md"));
    }
    // The line after the first that starts with `head`, or "" when none.
    static std::string after(const std::vector<std::string>& lines, const std::string& head, std::size_t n = 1) {
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); });
        return at == lines.end() || lines.end() - at <= std::ptrdiff_t(n) ? "" : *(at + std::ptrdiff_t(n));
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}  // namespace

TEST_F(OneRuleBothReports, AStaffLineTheLastMonthLacksStandsAsOfItsLatestMonthInBoth) {
    // Dunor's general practitioners are recorded in April and May, not in
    // June: both reports take May's 30, as of May, beside June's nurses;
    // Ash Vale records both lines every month.
    const std::string months[] = {"202604", "202605", "202606"};
    const double gp[] = {28, 30, -1}, nurses[] = {10, 11, 12};
    for (int m = 0; m < 3; ++m) {
        std::vector<Json> dunor{row(NURSE, {{"CSI Alpha", nurses[m]}}, IN_POST)};
        if (gp[m] >= 0) dunor.push_back(row(GP, {{"CSI Alpha", gp[m] - 5}, {"CSI Beta", 5}}, IN_POST));
        put_period(months[m],
                   {{"Dunor", dunor},
                    {"Ash_Vale", {row(GP, {{"CSI Gamma", 4}}, IN_POST), row(NURSE, {{"CSI Gamma", 3}}, IN_POST)}}},
                   1);
    }
    // The quarter as the merge writes it: the months summed.
    put_period("2026Q2",
               {{"Dunor", {row(NURSE, {{"CSI Alpha", 33}}, IN_POST), row(GP, {{"CSI Alpha", 48}, {"CSI Beta", 10}}, IN_POST)}},
                {"Ash_Vale", {row(GP, {{"CSI Gamma", 12}}, IN_POST), row(NURSE, {{"CSI Gamma", 9}}, IN_POST)}}},
               3);
    struct Case {
        std::string lang, gp_row, nurse_row, district_note, region_note;
    };
    const std::vector<Case> cases = {
        {"en", "| General Practitioner | 30 | 2 |", "| Senior Nurse | 12 | 1 |",
         "_Staffing as of Jun 2026; a category that recorded none then shows its latest month: General Practitioner "
         "(May 2026)._",
         "_Staff, stocks, needs, balances and the active file: as of Jun 2026; a district that recorded none then "
         "shows its latest month: Dunor (May 2026)._"},
        {"fr", "| Medecin generaliste | 30 | 2 |", "| Infirmier Superieur | 12 | 1 |",
         "_Effectif en date de juin 2026 ; une catégorie qui n'en a rien enregistré montre son dernier mois : "
         "Medecin generaliste (mai 2026)._",
         "_Effectifs, stocks, besoins, soldes et file active : situation de juin 2026 ; un district qui n'en a rien "
         "enregistré montre son dernier mois : Dunor (mai 2026)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> district = district_report("2026Q2", c.lang);
        EXPECT_TRUE(has(district, c.gp_row)) << "no row " << c.gp_row;
        EXPECT_TRUE(has(district, c.nurse_row)) << "no row " << c.nurse_row;
        EXPECT_TRUE(has(district, c.district_note)) << "no note " << c.district_note;
        const std::string sentence = after(district, c.lang == "fr" ? "### Ressources humaines" : "### Human Resources");
        EXPECT_TRUE(sentence.find(c.lang == "fr" ? "**42** personnels de santé (effectif en date de juin 2026)"
                                                 : "**42** health personnel (staffing as of Jun 2026)") !=
                    std::string::npos)
            << sentence;
        // The region's row adds Dunor's 30 of May and Ash Vale's 4 of June.
        const std::vector<std::string> region = regional_report("2026Q2", c.lang);
        const std::string gp_region = c.lang == "fr" ? "| Medecin generaliste | 34 | 2 |" : "| General Practitioner | 34 | 2 |";
        EXPECT_TRUE(has(region, gp_region)) << "no row " << gp_region;
        EXPECT_TRUE(has(region, c.region_note)) << "no note " << c.region_note;
    }
}

TEST_F(OneRuleBothReports, AFinanceEntryPastTheBoundIsNamedBesideBothTotals) {
    // Dunor's consultation fees were keyed at 2 x 10^12 FCFA: both reports
    // leave the entry out of their sums and name it, with the bound.
    put_period("202606",
               {{"Dunor", {row(FEES, {{"CSI Alpha", 2e12}}), row(PHARMACY, {{"CSI Alpha", 40000}})}},
                {"Ash_Vale", {row(FEES, {{"CSI Gamma", 15000}})}}},
               1);
    struct Case {
        std::string lang, district_note, region_note, district_revenue, region_revenue;
    };
    const std::vector<Case> cases = {
        {"en",
         "_Left out of these sums as a probable keying error (an entry of 1,000,000,000,000 FCFA or more): "
         "Consultations (2,000,000,000,000 FCFA)._",
         "_Left out of these sums as a probable keying error (an entry of 1,000,000,000,000 FCFA or more): Dunor, "
         "Consultations (2,000,000,000,000 FCFA)._",
         "total revenue of **40,000 FCFA**", "total revenue of **55,000 FCFA**"},
        {"fr",
         "_" + t::nb("Écartée de ces sommes comme erreur de saisie probable (une entrée de 1_000_000_000_000 FCFA ou "
                     "plus) : Consultations (2_000_000_000_000 FCFA)") + "._",
         "_" + t::nb("Écartée de ces sommes comme erreur de saisie probable (une entrée de 1_000_000_000_000 FCFA ou "
                     "plus) : Dunor, Consultations (2_000_000_000_000 FCFA)") + "._",
         t::nb("recettes totales de **40_000 FCFA**"), t::nb("recettes totales de **55_000 FCFA**")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> district = district_report("202606", c.lang);
        const std::string heading = "## 20. ";
        const std::string paragraph = after(district, heading);
        EXPECT_NE(paragraph.find(c.district_revenue), std::string::npos) << paragraph;
        EXPECT_EQ(after(district, heading, 3), c.district_note);
        const std::vector<std::string> region = regional_report("202606", c.lang);
        EXPECT_NE(after(region, heading).find(c.region_revenue), std::string::npos) << after(region, heading);
        EXPECT_EQ(after(region, heading, 3), c.region_note);
    }
}

TEST_F(OneRuleBothReports, TheLlinsGivenAtAncAreOneFigureInBoth) {
    // The malaria form's line and the monthly report's antenatal line both
    // record the nets given to pregnant women at ANC: Dunor's larger record
    // is the antenatal line's (80 nets), Ash Vale's the malaria form's (45).
    // Each district's malaria share and its regional row read the same one.
    const std::string anc1 = "RMA2026_2.1_1.Nombre de femmes enceintes enregistrées en CPN1";
    const std::string suspected = "VURU_2.1.Nombre de cas suspects de paludisme (simple ou grave)";
    const std::string malaria_form = "VURU_1.5.Nombre de moustiquaires (MILDA) distribuées aux femmes enceintes";
    const std::string antenatal = "RMA2026_3.1.1_1.8.Nombre de MILDA remises aux femmes enceintes en CPN";
    put_period("202606",
               {{"Dunor",
                 {row(anc1, {{"CSI Alpha", 60}, {"CSI Beta", 40}}), row(suspected, {{"CSI Alpha", 30}}),
                  row(malaria_form, {{"CSI Alpha", 40}, {"CSI Beta", 20}}),
                  row(antenatal, {{"CSI Alpha", 50}, {"CSI Beta", 30}})}},
                {"Ash_Vale",
                 {row(anc1, {{"CSI Gamma", 50}}), row(suspected, {{"CSI Gamma", 20}}), row(malaria_form, {{"CSI Gamma", 45}}),
                  row(antenatal, {{"CSI Gamma", 30}})}}},
               1);
    const std::vector<std::string> district = district_report("202606", "en");
    EXPECT_TRUE(has(district, "| LLIN distributed in ANC | {{G}}80.0% | ≥80% |"));
    const std::vector<std::string> region = regional_report("202606", "en");
    const auto head = std::find_if(region.begin(), region.end(), [](const std::string& l) {
        return l.starts_with("| DISTRICT |") && l.find("LLINs given to pregnant women at ANC") != std::string::npos;
    });
    ASSERT_NE(head, region.end());
    // The column of the nets, in the rows of the two districts.
    std::size_t column = 0;
    for (std::size_t at = 0; at < head->find("LLINs given to pregnant women at ANC"); ++at) column += (*head)[at] == '|';
    const auto cell = [&](const std::string& name) {
        const auto line = std::find_if(head, region.end(), [&](const std::string& l) { return l.starts_with("| " + name + " |"); });
        if (line == region.end()) return std::string();
        std::size_t at = 0;
        for (std::size_t bars = 0; bars < column; ++at) bars += (*line)[at] == '|';
        return line->substr(at + 1, line->find('|', at) - at - 2);
    };
    EXPECT_EQ(cell("Dunor"), "80");
    EXPECT_EQ(cell("Ash_Vale"), "45");
}

TEST_F(OneRuleBothReports, AFacilityMonthHoldingOnlyAnotherFormsSuspectedLineLacksTheSuspectedCasesInBoth) {
    // CSI Beta's June form holds the monthly report's own suspected line
    // alone, which the suspected cases do not count: the district's lists
    // and the region's ranking name that month alike, and a value of that
    // line that cannot be (below zero) marks neither report's suspected
    // cases.
    const std::string suspected = "VURU_2.1.Nombre de cas suspects de paludisme (simple ou grave)";
    const std::string own_line = "RMA2026_6.1_1.Nombre de cas suspects de paludisme";
    for (const double own : {25.0, -5.0}) {
        SCOPED_TRACE(own);
        const std::string months[] = {"202604", "202605", "202606"};
        for (const std::string& month : months) {
            std::vector<Json> dunor{row(suspected, month == "202606"
                                                       ? t::maternal::Values{{"CSI Alpha", 30}}
                                                       : t::maternal::Values{{"CSI Alpha", 30}, {"CSI Beta", 20}})};
            if (month == "202606") dunor.push_back(row(own_line, {{"CSI Beta", own}}));
            put_period(month, {{"Dunor", dunor}, {"Ash_Vale", {row(suspected, {{"CSI Gamma", 10}})}}}, 1);
        }
        put_period("2026Q2",
                   {{"Dunor", {row(suspected, {{"CSI Alpha", 90}, {"CSI Beta", 40}}), row(own_line, {{"CSI Beta", own}})}},
                    {"Ash_Vale", {row(suspected, {{"CSI Gamma", 30}})}}},
                   3);
        const std::vector<std::string> district = district_report("2026Q2", "en");
        const std::vector<std::string> region = regional_report("2026Q2", "en");
        const auto any = [](const std::vector<std::string>& lines, const std::string& part) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        EXPECT_TRUE(any(district, "CSI Beta (Jun 2026)")) << ::testing::PrintToString(district);
        std::string malaria;
        for (auto at = std::find_if(region.begin(), region.end(), [](const std::string& l) { return l.starts_with("## 8."); });
             at != region.end() && !at->starts_with("## 9"); ++at)
            malaria += *at + "\n";
        EXPECT_NE(malaria.find("**Dunor** led the region (130; 1 facility-month of forms without the line: CSI Beta "
                               "(Jun 2026))"),
                  std::string::npos)
            << malaria;
        EXPECT_NE(malaria.find("| Dunor | 130 |"), std::string::npos) << malaria;
    }
}
