#include <gtest/gtest.h>

#include <algorithm>

#include "legacy/halvern/homes/section_checks.hpp"

namespace {

std::size_t tb_causes_holding(const std::vector<std::string>& lines, std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace

void check_tb_and_causes_sections(const std::vector<std::string>& lines, bool fr) {
    const std::string_view no_data = fr ? "_Aucune donnée" : "_No ";
    for (const char* key : {"10.", "14.", "15.", "16."}) {
        SCOPED_TRACE(key);
        const auto body = section_body(lines, key);
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(count_starting(body, no_data), 0u) << body.front();
        // No line telling that a data source has not been fetched.
        EXPECT_EQ(count_starting(body, "["), 0u);
    }

    // Section 10: the cascade paragraph and figure, the yearly trend and its
    // figure, the TB/HIV paragraph, the cohort paragraph and its graded
    // outcome table (shaded cells: the quarter test counts them).
    const auto tb = section_body(lines, "10.");
    EXPECT_EQ(count_starting(tb, "![Figure "), 2u);
    EXPECT_EQ(count_starting(tb, fr ? "Sur **" : "Out of **"), 1u);
    // The yearly trend, once: its course, or, where a year's rate is one its
    // own report marks, the years marked and no course read.
    EXPECT_EQ(count_starting(tb, fr ? "Le taux de notification de la TB " : "The TB notification rate "), 1u);
    for (const std::string& line : tb)
        if (line.starts_with(fr ? "Le taux de notification de la TB est passé" : "The TB notification rate went")) {
            EXPECT_NE(line.find(fr ? " (chiffre à valider)" : " (figure to validate)"), std::string::npos) << line;
            EXPECT_NE(line.find(fr ? "aucune tendance n'est tirée" : "no trend is drawn"), std::string::npos) << line;
        } else if (line.starts_with(fr ? "Le taux de notification de la TB " : "The TB notification rate ")) {
            EXPECT_TRUE(line.starts_with(fr ? "Le taux de notification de la TB **" : "The TB notification rate has **"))
                << line;
        }
    EXPECT_EQ(tb_causes_holding(tb, fr ? " TB étai" : " TB patients were HIV-positive"), 1u);
    EXPECT_EQ(count_starting(tb, fr ? "D'après les données de cohorte trimestrielles du PNLT"
                                    : "From the PNLT quarterly cohort data"),
              1u);
    // The share column names its base, the registered cohort.
    EXPECT_EQ(count_starting(tb, fr ? "| Résultat du traitement | Cas | Part des " : "| Treatment outcome | Cases | Share of the "),
              1u);
    // Graded, unless its outcomes pass the registered cohort (in all or on
    // one line): then no share is graded, each is to validate, and the note
    // under the table says which outcomes exceed their cases.
    const std::string_view mark = fr ? " (chiffre à valider) |" : " (figure to validate) |";
    const std::size_t marked_rows = static_cast<std::size_t>(std::count_if(
        tb.begin(), tb.end(), [&](const std::string& l) { return l.starts_with("| ") && l.ends_with(mark); }));
    if (marked_rows == 0) {
        EXPECT_GE(count_starting(tb, "| {{G}}"), 2u);
        EXPECT_GE(count_starting(tb, "| {{R}}"), 1u);
    } else {
        EXPECT_GE(marked_rows, 2u);
        EXPECT_EQ(count_starting(tb, "| {{"), 0u);
        EXPECT_GE(count_starting(tb, fr ? "_Chiffre à valider : les résultats enregistrés"
                                        : "_Figure to validate: the outcomes recorded"),
                  1u);
    }

    // Sections 14 to 16: paragraph, figure and table each; 16 says how many
    // recorded deaths no cause explains. The paragraph names the leading
    // cause, or, where a cause set aside as to validate could pass it,
    // that none can be ranked.
    for (const char* key : {"14.", "15.", "16."}) {
        SCOPED_TRACE(key);
        const auto body = section_body(lines, key);
        EXPECT_EQ(count_starting(body, fr ? "La première cause d" : "The leading cause of ") +
                      count_starting(body, fr ? "Aucune cause d" : "No cause of "),
                  1u);
        EXPECT_EQ(count_starting(body, "![Figure "), 1u);
        // The share column names as many causes as the table lists.
        EXPECT_EQ(count_starting(body, fr ? "| Cause | Cas | % du top " : "| Cause | Cases | % of top-"), 1u);
        EXPECT_GE(count_starting(body, "| "), 4u);
    }
    EXPECT_EQ(count_starting(section_body(lines, "14."), "| "), 11u);
    EXPECT_EQ(tb_causes_holding(section_body(lines, "16."),
                                fr ? " Les formations ont cependant enregistré **" : " Facilities however recorded **"),
              1u);
}
