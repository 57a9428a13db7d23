/*
 * Checks section 20 and the recommendations table of a report already split into lines, in French
 * when fr is true and in English otherwise. The section body is first reduced to one paragraph and
 * three figure lines, so that the fixed indexes used afterwards hold. The table is then looked up
 * in the full list of lines, not in that body. An ASSERT ends the function where a later step
 * would rely on what is absent, while an EXPECT lets the remaining wording checks run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "legacy/halvern/homes/section_checks.hpp"

void check_finance_and_recommendations(const std::vector<std::string>& lines, bool fr) {
    // Section 20: one paragraph with the revenue, the loans, the expenditure
    // and the balance, the note naming the finance cells left blank where a
    // facility left one, then its three figures.
    auto body = section_body(lines, "20.");
    // The note is optional: with it the body has five entries, and erasing it brings both forms to
    // the same four.
    if (body.size() > 1 && body[1].starts_with(fr ? "_Cellules laissées vides dans les formulaires, comptées comme nulles : "
                                                  : "_Cells left blank in the forms, counted as nothing: "))
        body.erase(body.begin() + 1);
    ASSERT_EQ(body.size(), 4u) << (body.empty() ? "" : body.front());
    const std::string& para = body.front();
    EXPECT_TRUE(para.starts_with(fr ? "Les formations du district ont généré des recettes totales de **"
                                    : "Facilities of the district generated total revenue of **"))
        << para;
    EXPECT_NE(para.find(fr ? " FCFA ont été reçus sous forme d'emprunts." : " FCFA was received as loans."),
              std::string::npos)
        << para;
    EXPECT_NE(para.find(fr ? "Les dépenses enregistrées ont totalisé **" : "Recorded expenditure totalled **"),
              std::string::npos)
        << para;
    EXPECT_NE(para.find(fr ? "Hors salaires payés par l'État (" : "Excluding State-paid salaries ("), std::string::npos)
        << para;
    // The bracket is part of the pattern, so only an amount starting with 0 is refused: "(10 FCFA"
    // does not match.
    EXPECT_EQ(para.find(fr ? "Hors salaires payés par l'État (0 FCFA" : "Excluding State-paid salaries (0 FCFA"),
              std::string::npos)
        << para;
    // The previous month's balance is neither revenue nor expenditure.
    EXPECT_EQ(para.find(fr ? "Solde mois" : "Previous-month balance"), std::string::npos) << para;
    for (std::size_t i = 1; i < body.size(); ++i) EXPECT_TRUE(body[i].starts_with("![Figure ")) << body[i];
    EXPECT_NE(
        body[3].find(fr ? ": Recettes totales par formation sanitaire, " : ": Total revenue per health facility, "),
        std::string::npos)
        << body[3];

    // The recommendations: several actions, numbered from 1, the
    // data-review meeting last.
    const auto heading = std::find(lines.begin(), lines.end(), fr ? "## RECOMMANDATIONS" : "## RECOMMENDATIONS");
    ASSERT_NE(heading, lines.end());
    // Searching from the heading keeps a like header higher up in the report from being taken.
    const auto header = std::find(heading, lines.end(), fr ? "| N° | Recommandation |" : "| S/N | Recommendation |");
    ASSERT_NE(header, lines.end());
    std::vector<std::string> rows;
    // Steps over the header and the line beneath it, then collects until the first line that is
    // not a table row.
    for (auto at = header + 2; at != lines.end() && at->starts_with("| "); ++at) rows.push_back(*at);
    ASSERT_GE(rows.size(), 3u);
    ASSERT_LE(rows.size(), 10u);
    // Row 0 must open with "| 1 | "; the closing bar keeps 10 from passing as 1.
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_TRUE(rows[k].starts_with("| " + std::to_string(k + 1) + " | ")) << rows[k];
    EXPECT_TRUE(rows.back().ends_with(
        fr ? " | Tenir la réunion mensuelle de revue des données du district et corriger les problèmes de qualité "
             "des données signalés avant le prochain cycle de rapportage. |"
           : " | Hold the monthly district data-review meeting and correct the data-quality issues flagged before "
             "the next reporting cycle. |"))
        << rows.back();
    // Facilities that sent nothing in the quarter (the sample's one, in French
    // in the singular).
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [&](const std::string& r) {
                                return r.find(fr ? "formation non rapportante" : "non-reporting facilities") !=
                                       std::string::npos;
                            }),
              1)
        << rows.front();
}
