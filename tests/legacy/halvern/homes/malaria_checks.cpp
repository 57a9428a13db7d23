#include <gtest/gtest.h>

#include <algorithm>

#include "legacy/halvern/homes/section_checks.hpp"

// Section 8: the burden paragraph, the highest-positivity line, the
// case-management paragraph, the positivity, case-management and monthly
// figures, the indicator table with its graded cells and the facility
// table; no no-data line and no line on a missing source.
void check_malaria_section(const std::vector<std::string>& lines, bool fr) {
    const auto body = section_body(lines, "8.");
    ASSERT_FALSE(body.empty()) << "8.";
    EXPECT_EQ(count_starting(body, fr ? "_Aucune donnée" : "_No "), 0u) << body.front();
    EXPECT_EQ(count_starting(body, "["), 0u);
    const auto once = [&](std::string_view en, std::string_view frt) {
        return count_starting(body, fr ? frt : en) == 1;
    };
    EXPECT_TRUE(
        once("Health facilities of the district received **", "Les formations sanitaires du district ont reçu **"));
    EXPECT_TRUE(once("Testing covered **", "Le test a couvert **"));
    const std::string_view highest =
        fr ? "** présente la plus forte positivité des tests (" : "** shows the highest test positivity (";
    EXPECT_EQ(std::count_if(body.begin(), body.end(),
                            [&](const std::string& l) {
                                return l.starts_with("**") && l.find(highest) != std::string::npos;
                            }),
              1);
    EXPECT_EQ(count_starting(body, "![Figure "), 3u);
    EXPECT_TRUE(once("### Malaria performance and surveillance indicators",
                     "### Indicateurs de performance et de surveillance du paludisme"));
    EXPECT_TRUE(
        once("### Malaria indicators per health facility", "### Indicateurs du paludisme par formation sanitaire"));
    // Graded cells in both tables (the report test holds each to its shading).
    const auto graded = [&](std::string_view row_start) {
        return std::count_if(body.begin(), body.end(), [&](const std::string& l) {
            return l.starts_with(row_start) && l.find("| {{") != std::string::npos;
        });
    };
    const auto marked = [&](std::string_view row_start) {
        return std::count_if(body.begin(), body.end(), [&](const std::string& l) {
            return l.starts_with(row_start) && l.find("| {{") == std::string::npos &&
                   l.find(fr ? "(chiffre à valider)" : "(figure to validate)") != std::string::npos;
        });
    };
    // The severe share is graded, or, of confirmed cases counting a
    // facility (or a month of one) of more cases confirmed than tested,
    // marked to validate and graded not.
    const std::string_view severe = fr ? "| Cas graves (% des confirmés) | " : "| Severe cases (% of confirmed) | ";
    EXPECT_EQ(graded(severe) + marked(severe), 1);
    // The test-before-treat share alike, counting a facility of more cases
    // tested than received.
    const std::string_view tbt = fr ? "| Respect du tester-avant-traiter | " : "| Test-before-treat compliance | ";
    EXPECT_EQ(graded(tbt) + marked(tbt), 1);
    const auto facility = std::find(body.begin(), body.end(),
                                    fr ? "| Formation sanitaire | Suspects | Testés | Positivité | % graves |"
                                       : "| Health facility | Suspected | Tested | Positivity | Severe % |");
    ASSERT_NE(facility, body.end());
    ASSERT_GE(body.end() - facility, 3);
    EXPECT_NE((facility + 2)->find("| {{"), std::string::npos) << *(facility + 2);
}
