#include <gtest/gtest.h>

#include "legacy/halvern/homes/section_checks.hpp"

void check_hiv_and_ncd_sections(const std::vector<std::string>& lines, bool fr) {
    // The note under the active file naming the facilities that did not
    // report in its month (some of Dunor's did not in March 2026).
    const std::string not_counted = fr ? "_Non comptées en " : "_Not counted in ";
    // The notes under the HIV paragraphs naming the facility-months and the
    // cells their counts lack (Dunor's quarter lacks some).
    const auto count_notes = [&](const std::vector<std::string>& body) {
        std::size_t n = 0;
        for (const char* en_fr : {"_Months missing from the counts above", "_Mois manquants aux effectifs ci-dessus",
                                  "_Cells left blank in the forms", "_Cellules laissées vides dans les formulaires",
                                  "_Figure to validate: counts most of whose", "_Chiffre à valider : effectifs dont",
                                  // why the diabetes deaths are marked, where a facility gives
                                  // more deaths a cause than it recorded
                                  "_Figure to validate: diabetes-related deaths",
                                  "_Chiffre à valider : décès liés au diabète"})
            n += count_starting(body, en_fr);
        return n;
    };
    for (const char* key : {"9.", "12."}) {
        const auto body = section_body(lines, key);
        ASSERT_FALSE(body.empty()) << key;
        // Neither the no-data line nor a missing-source line.
        EXPECT_EQ(count_starting(body, "_") - count_starting(body, not_counted) - count_notes(body), 0u)
            << key << ": " << body.front();
        EXPECT_EQ(count_starting(body, "["), 0u) << key << ": " << body.front();
    }
    // Section 9: the testing paragraph with its cascade, the active file's
    // sentence, the note of the facilities it leaves out, and its chart,
    // the PMTCT paragraph and cascade.
    const auto hiv = section_body(lines, "9.");
    EXPECT_EQ(count_starting(hiv, "![Figure "), 3u);
    EXPECT_EQ(count_starting(hiv, not_counted), 1u);
    // ...and the notes of the months and cells its counts lack.
    const std::size_t notes = count_notes(hiv);
    EXPECT_GE(notes, 1u);
    EXPECT_EQ(hiv.size(), 7u + notes);
    EXPECT_EQ(count_starting(hiv, fr ? "Au total, **" : "A total of **"), 1u);
    EXPECT_EQ(count_starting(hiv, fr ? "La file active du district s'\u00E9l\u00E8ve \u00E0 **"
                                     : "The district's active file stands at **"),
              1u);
    EXPECT_EQ(count_starting(hiv, fr ? "Pour la PTME, sur les **" : "For PMTCT, of the **"), 1u);
    // Section 12: its paragraph, the notes of its cells left blank and of
    // its deaths, if any, and the monthly diabetes chart.
    const auto ncd = section_body(lines, "12.");
    EXPECT_EQ(ncd.size(), 2u + count_notes(ncd));
    EXPECT_EQ(count_starting(ncd, fr ? "Le district a enregistr\u00E9 **" : "The district recorded **"), 1u);
    EXPECT_EQ(count_starting(ncd, "![Figure "), 1u);
}
