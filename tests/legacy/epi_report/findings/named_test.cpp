// The list naming inside finding sentences: cut at four names, the names as
// given and the remainder in the report language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace findings = corvane::legacy::epi_report::findings;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;

struct NamedCase {
    std::vector<std::string> items;
    std::string expected;
    std::string expected_fr = {};  // when the French differs
};

const std::vector<NamedCase>& named_cases() {
    static const std::vector<NamedCase> cases{
        {{}, ""},
        {{"CSI Maro"}, "CSI Maro"},
        {{"A", "B", "C", "D"}, "A; B; C; D"},
        {{"A", "B", "C", "D", "E"}, "A; B; C; D; and 1 more", "A; B; C; D; et 1 autre"},
        {{"A", "B", "C", "D", "E", "F", "G"}, "A; B; C; D; and 3 more", "A; B; C; D; et 3 autres"},
        // A name that would end its line stays on it.
        {{"CSI\nNord"}, "CSI Nord"},
    };
    return cases;
}

}  // namespace

TEST(EpiFindingsNamed, TheNamesAsGivenTheRemainderInTheReportLanguage) {
    for (const char* lang : {"en", "fr"}) {
        Lang set(lang);
        for (const auto& c : named_cases())
            EXPECT_EQ(findings::_named(c.items),
                      lang == std::string("fr") && !c.expected_fr.empty() ? c.expected_fr : c.expected)
                << lang << " " << c.items.size() << " items";
    }
}

TEST(EpiFindingsNamed, OtherLimits) {
    EXPECT_EQ(findings::_named({"A", "B", "C"}, 2), "A; B; and 1 more");
    EXPECT_EQ(findings::_named({"A", "B"}, 2), "A; B");
    EXPECT_EQ(findings::_named({"A", "B", "C", "D", "E", "F"}, 5), "A; B; C; D; E; and 1 more");
}
