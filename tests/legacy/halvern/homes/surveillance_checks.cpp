/*
 * Checks the disease surveillance part of a generated report, in French or English, against fixed
 * wording and week limits. The section's lines are fetched once, then read in order: opening
 * paragraph, figure, table, alerts. Week numbers are pulled out of the prose by a small parser
 * that serves both the opening count and the alerts. Fatal assertions come before the reads that
 * index into the lines, so a short section stops the check instead of reading past its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "legacy/halvern/homes/section_checks.hpp"

namespace {

// The week numbers a text names after `marker` ("peak week 7", "semaine(s)
// 5, 9"), each number of a comma-separated run.
std::vector<int> weeks_named(const std::string& text, const std::string& marker) {
    std::vector<int> out;
    // The search resumes one character after each hit, so a marker that occurs several times adds
    // its numbers each time, duplicates included.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        std::size_t p = at + marker.size();
        // A marker with no digit right after it adds nothing. With "in week(s) 5, 9." the loop
        // takes 5, steps over ", ", takes 9 and stops at the full stop.
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
            std::size_t end = p;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            out.push_back(std::stoi(text.substr(p, end - p)));
            // At the end of the text the comparison sees an empty piece, which differs from ", "
            // and ends the run.
            if (text.compare(end, 2, ", ") != 0) break;
            p = end + 2;
        }
    }
    return out;
}

}  // namespace

void check_surveillance_section(const std::vector<std::string>& lines, bool fr) {
    // Section 11: the notification paragraph over the quarter's thirteen
    // weeks at most, the epidemic curve, the disease table and six alerts
    // (more diseases fire than the list keeps), every week named a week of
    // the quarter.
    const auto body = section_body(lines, "11.");
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(count_starting(body, fr ? "_Données MAPE" : "_Weekly MAPE"), 0u) << body.front();
    EXPECT_EQ(count_starting(body, "_No "), 0u);
    EXPECT_EQ(count_starting(body, "_Aucune"), 0u);

    const std::string& para = body.front();
    const std::string opening = fr ? "À travers **" : "Through **";
    ASSERT_TRUE(para.starts_with(opening)) << para;
    // Here the parser reads a number of weeks, not a week: "Through **13 weekly reports**" gives
    // 13.
    const std::vector<int> counted = weeks_named(para, opening);
    ASSERT_EQ(counted.size(), 1u) << para;
    const int nweeks = counted.front();
    // Requiring the match at the opening's length ties the wording to the number just parsed, so
    // the same phrase later in the paragraph does not pass.
    EXPECT_EQ(para.find(std::to_string(nweeks) + (fr ? " rapports hebdomadaires** en T1 2026, "
                                                      : " weekly reports** in Q1 2026, ")),
              opening.size())
        << para;
    EXPECT_GE(nweeks, 12);
    EXPECT_LE(nweeks, 13);
    EXPECT_NE(para.find(fr ? "**Paludisme** a dominé" : "**Malaria** dominated"), std::string::npos) << para;

    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(count_starting(body, "![Figure "), 1u);
    EXPECT_TRUE(body[1].starts_with("![Figure ")) << body[1];
    EXPECT_EQ(count_starting(body, fr ? "| Maladie sous surveillance | Cas | Décès | Létalité |"
                                      : "| Disease under surveillance | Cases | Deaths | CFR |"),
              1u);
    EXPECT_GE(count_starting(body, "| "), 8u);

    EXPECT_EQ(count_starting(body, fr ? "### Tendances épidémiques suggérées et alertes"
                                      : "### Suggested epidemic patterns and alerts"),
              1u);
    std::vector<std::string> alerts;
    for (const std::string& line : body)
        if (line.starts_with("- ")) alerts.push_back(line);
    ASSERT_EQ(alerts.size(), 6u);
    // Malaria leads and breaks its threshold inside the quarter; typhoid
    // fever is above 30.
    EXPECT_TRUE(alerts[0].starts_with(fr ? "- Le **paludisme** porte la charge" : "- **Malaria** drives the case load"))
        << alerts[0];
    const std::string breached = fr ? "en semaine(s) " : "in week(s) ";
    EXPECT_FALSE(weeks_named(alerts[0], breached).empty()) << alerts[0];
    EXPECT_EQ(std::count_if(alerts.begin(), alerts.end(),
                            [&](const std::string& a) {
                                return a.find(fr ? "**fièvre typhoïde**" : "**Typhoid fever**") != std::string::npos;
                            }),
              1);
    // Both markers are needed, since "week " does not match inside "week(s) ". An alert naming no
    // week adds no check here.
    for (const std::string& alert : alerts)
        for (const std::string& marker : {std::string(fr ? "semaine " : "week "), breached})
            for (int week : weeks_named(alert, marker)) {
                EXPECT_GE(week, 1) << alert;
                EXPECT_LE(week, 13) << alert;
            }
}
