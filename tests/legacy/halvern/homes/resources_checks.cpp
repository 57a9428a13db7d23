#include <gtest/gtest.h>

#include "legacy/halvern/homes/section_checks.hpp"
#include "legacy/halvern/read/campaigns.hpp"

namespace {

// The lines holding `text`.
std::size_t resources_holding(const std::vector<std::string>& lines, std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// The rows of the table whose header starts with `header`: the lines
// after its separator up to the first line that is not a row.
std::vector<std::string> resources_table(const std::vector<std::string>& body, std::string_view header) {
    std::vector<std::string> rows;
    auto at = std::find_if(body.begin(), body.end(), [&](const std::string& l) { return l.starts_with(header); });
    if (at == body.end() || at + 1 == body.end()) return rows;
    for (at += 2; at != body.end() && at->starts_with("| "); ++at) rows.push_back(*at);
    return rows;
}

}  // namespace

// Section 7b from the campaign exports (both bed-net rows and the two mass
// drug administrations, each table of eight rows at most, the deworming one
// cut to eight), 17's subsidy sentence and note, 18's summary,
// least-available sentence, figure and graded table, 19's paragraph and
// graded table below the norm.
void check_resource_sections(const std::vector<std::string>& lines, bool fr) {
    const auto camp = section_body(lines, "7b.");
    ASSERT_FALSE(camp.empty()) << "7b.";
    // The campaigns come from the year's export, so the sentence speaks of the year.
    EXPECT_TRUE(camp.front().starts_with(fr ? "Les exports de campagnes de 2026 enregistrent **4** campagne(s)"
                                            : "The campaign exports of 2026 record **4** supplementary"))
        << camp.front();
    EXPECT_EQ(resources_holding(camp, fr ? "ne contiennent aucune donnée saisie" : "hold no entered data"), 0u);
    for (const char* english : {"LLIN (bed-net) mass distribution", "LLIN campaign \u2014 population census",
                                "NTD MDA \u2014 Lymphatic filariasis", "NTD MDA \u2014 Soil-transmitted helminths (deworming)"}) {
        // The French report names the campaigns in French.
        const std::string label(fr ? corvane::legacy::halvern::campaigns::french_label(english) : english);
        SCOPED_TRACE(label);
        EXPECT_EQ(count_starting(camp, "**" + std::string(label) + "** \u2014 "), 1u);
        const auto rows = resources_table(camp, "| " + std::string(label) + (fr ? " \u2014 indicateur |" : " \u2014 indicator |"));
        EXPECT_GE(rows.size(), 1u);
        EXPECT_LE(rows.size(), 8u);
    }
    EXPECT_EQ(resources_table(camp, fr ? "| Traitement de masse MTN \u2014 Géohelminthiases (déparasitage) \u2014 indicateur |"
                                       : "| NTD MDA \u2014 Soil-transmitted helminths (deworming) \u2014 indicator |")
                  .size(),
              8u);
    EXPECT_TRUE(camp.back().starts_with(fr ? "[À COMPLÉTER PAR L'ÉQUIPE DU DISTRICT : compléter avec toute campagne"
                                           : "[TO BE UPDATED BY THE DISTRICT TEAM: complete with any campaign"));
    EXPECT_EQ(count_starting(camp, "![Figure "), 0u);

    const auto uhc = section_body(lines, "17.");
    ASSERT_EQ(uhc.size(), 2u) << "17.";
    EXPECT_TRUE(uhc[0].starts_with(fr ? "Les subventions de l'État, y compris les paiements de la phase 1 de la CSU "
                                        "(BIP/BF/CSU), se sont élevées à **"
                                      : "State subsidies including UHC phase-1 payments (BIP/BF/CSU) amounted to **"))
        << uhc[0];
    EXPECT_TRUE(uhc[1].starts_with(fr ? "[Les effectifs d'enrôlement" : "[UHC phase-1 enrolment counts")) << uhc[1];

    const auto drugs = section_body(lines, "18.");
    ASSERT_GE(drugs.size(), 5u) << "18.";
    EXPECT_TRUE(drugs[0].starts_with(fr ? "Le district a suivi **" : "The district tracked **")) << drugs[0];
    EXPECT_TRUE(drugs[1].starts_with(fr ? "Le produit le moins disponible était **" : "The least available product was **"))
        << drugs[1];
    EXPECT_EQ(count_starting(drugs, "![Figure "), 1u);
    const auto drug_rows = resources_table(drugs, fr ? "| Médicament traceur |" : "| Tracer drug |");
    ASSERT_GE(drug_rows.size(), 6u);
    for (const auto& row : drug_rows) EXPECT_NE(row.find(" | {{"), std::string::npos) << row;
    EXPECT_NE(drug_rows.front().find(" | {{R}}"), std::string::npos) << drug_rows.front();

    // The paragraph, the table and the note on the hospital's February form
    // not received, which the counts lack.
    const auto blood = section_body(lines, "19.");
    ASSERT_EQ(blood.size(), 6u) << "19.";
    EXPECT_TRUE(blood.back().starts_with(fr ? "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : poches de "
                                              "sang prélevées"
                                            : "_Months missing from the counts above, counted as nothing: blood units "
                                              "collected"))
        << blood.back();
    EXPECT_NE(blood[0].find(fr ? "poches de sang ont été prélevées en T1 2026" : "blood units were collected in Q1 2026"),
              std::string::npos)
        << blood[0];
    EXPECT_NE(blood[0].find(fr ? " — en deçà de l'exigence de 100 %" : " — below the 100% requirement"), std::string::npos);
    const auto tested = fr ? "| Poches testées selon les normes | {{" : "| Units tested per norms | {{";
    EXPECT_EQ(count_starting(blood, tested), 1u);
    EXPECT_EQ(count_starting(blood, std::string(tested) + "G}}"), 0u);
}
