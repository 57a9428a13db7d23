// The district activity report on small hand-made data trees: the whole
// Markdown against golden files for a month, a quarter and a year in both
// languages, and the edges of its parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/apppaths.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/rates.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/tree_files.hpp"
#include "legacy/halvern/tree_support.hpp"

namespace fs = std::filesystem;
namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
namespace rates = corvane::legacy::halvern::rates;
using corvane::legacy::halvern::Stop;
using corvane::testing::halvern::expect_golden;
using corvane::testing::halvern::fixtures;
using corvane::testing::halvern::ScratchTree;

namespace {

fs::path report_fixtures() { return fixtures() / "report"; }

// A scratch data tree holding the report fixtures; the reporting rates are
// read again from it.
class HalvernReport : public ::testing::Test {
protected:
    HalvernReport() {
        fs::copy(report_fixtures() / "tree", tree.root(), fs::copy_options::recursive);
        rates::forget();
    }
    ~HalvernReport() override {
        rates::forget();
        i18n::set_lang("en");
    }

    // Runs the report; returns what it printed.
    std::string run(const std::string& period, const std::string& lang, const std::string& profile,
                    std::optional<std::string> prev = std::nullopt) {
        std::ostringstream out;
        report::Options options;
        options.profile_file = report_fixtures() / profile;
        report::main("District_Dunor", period, prev, lang, out, options);
        return out.str();
    }

    fs::path reports() const { return tree.root() / "reports"; }
    std::vector<std::string> lines_of(const fs::path& md) const {
        std::vector<std::string> lines;
        std::istringstream in(corvane::base::read_file(md));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::string summary(const std::string& stem, std::size_t lines, int figures) const {
        return "report: " + corvane::base::path_text(reports() / (stem + ".md")) + " (" + std::to_string(lines) +
               " lines, " + std::to_string(figures) + " figures)\n";
    }

    ScratchTree tree;
};

const std::vector<std::string> OUTLINE = {
    "## 3. PRENATAL CARE",
    "## 4. ASSISTED DELIVERIES",
    "## 5. POST-NATAL CARE OF THE MOTHER",
    "## 6. POST-NATAL CARE OF THE NEWBORN",
    "## 6b. FAMILY PLANNING & CONTRACEPTION",
    "## 7. CHILD HEALTH & IMMUNIZATION",
    "## 7b. SUPPLEMENTARY HEALTH CAMPAIGNS",
    "## 8. MALARIA",
    "## 9. HIV/AIDS",
    "## 10. TUBERCULOSIS",
    "## 11. WEEKLY EPIDEMIOLOGICAL SURVEILLANCE (MAPE)",
    "## 12. NON COMMUNICABLE DISEASES",
    "## 13. CIVIL STATUS REGISTRATION",
    "## 14. PRINCIPAL CAUSES OF CONSULTATIONS",
    "## 15. PRINCIPAL CAUSES OF HOSPITALIZATION",
    "## 16. PRINCIPAL CAUSES OF DEATH / MORTALITY",
    "## 17. UNIVERSAL HEALTH COVERAGE (CSU)",
    "## 18. ESSENTIAL DRUGS & SUPPLIES",
    "## 19. BLOOD SAFETY",
    "## 20. HEALTH FINANCING (FCFA)",
};

}  // namespace

TEST_F(HalvernReport, MonthInBothLanguages) {
    // August: eleven listed facilities sent nothing, one coverage item, staff
    // of one month (1,234 doctors from two elements of one name), one month
    // of rates (no chart), so the coverage chart is figure 1.
    std::string out = run("202608", "en", "profiles_11.json");
    const fs::path md = reports() / "District_Dunor_202608.md";
    expect_golden(md, "report/District_Dunor_202608.md");
    EXPECT_EQ(out, summary("District_Dunor_202608", lines_of(md).size() + 1, 1));
    EXPECT_TRUE(fs::exists(reports() / "figures" / "District_Dunor_202608" / "fig01.png"));

    out = run("202608", "FR", "profiles_11.json");
    const fs::path md_fr = reports() / "District_Dunor_202608_fr.md";
    expect_golden(md_fr, "report/District_Dunor_202608_fr.md");
    EXPECT_EQ(out, summary("District_Dunor_202608_fr", lines_of(md_fr).size() + 1, 1));
    EXPECT_TRUE(fs::exists(reports() / "figures" / "District_Dunor_202608_fr" / "fig01.png"));
}

TEST_F(HalvernReport, QuarterInBothLanguages) {
    // The first quarter: ten silent facilities, borders without geography,
    // staff only in February, three months of rates (chart, figure 1),
    // five coverage items with ties and 89.96 (figure 2). The previous
    // quarter has no document: no error.
    std::string out = run("2026Q1", "en", "profiles_10.json", "2025Q4");
    const fs::path md = reports() / "District_Dunor_2026Q1.md";
    expect_golden(md, "report/District_Dunor_2026Q1.md");
    EXPECT_EQ(out, summary("District_Dunor_2026Q1", lines_of(md).size() + 1, 2));
    for (const char* png : {"fig01.png", "fig02.png"})
        EXPECT_TRUE(fs::exists(reports() / "figures" / "District_Dunor_2026Q1" / png)) << png;

    out = run("2026Q1", "fr-CM", "profiles_10.json", "");
    const fs::path md_fr = reports() / "District_Dunor_2026Q1_fr.md";
    expect_golden(md_fr, "report/District_Dunor_2026Q1_fr.md");
    EXPECT_EQ(out, summary("District_Dunor_2026Q1_fr", lines_of(md_fr).size() + 1, 2));
}

TEST_F(HalvernReport, YearWithoutProfileDenominatorsOrRates) {
    // No profile file, no denominators entry for the district (population 0,
    // no demography, no coverage), no rates for 2025 (the fallback
    // paragraph), no month documents (no staff): no figure at all.
    std::string out = run("2025", "en", "no_such_profiles.json");
    const fs::path md = reports() / "District_Dunor_2025.md";
    expect_golden(md, "report/District_Dunor_2025.md");
    EXPECT_EQ(out, summary("District_Dunor_2025", lines_of(md).size() + 1, 0));

    out = run("2025", "fr", "no_such_profiles.json");
    expect_golden(reports() / "District_Dunor_2025_fr.md", "report/District_Dunor_2025_fr.md");
}

TEST_F(HalvernReport, OutlineHeadingsInOrderEachClosedByOneEmptyLine) {
    run("2026Q1", "en", "profiles_10.json");
    const auto lines = lines_of(reports() / "District_Dunor_2026Q1.md");
    std::vector<std::string> h2;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("## ", 0) == 0) h2.push_back(lines[i]);
    const auto first = std::find(h2.begin(), h2.end(), OUTLINE.front());
    ASSERT_NE(first, h2.end());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(OUTLINE.size())), OUTLINE);
    // The empty builders leave each heading followed directly by its empty
    // line; the key coverage table's empty line stands just before section 3.
    const auto at = std::find(lines.begin(), lines.end(), OUTLINE.front()) - lines.begin();
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at - 2].rfind("| Penta 3 | ", 0), 0u);
    for (std::size_t k = 0; k + 1 < OUTLINE.size(); ++k) {
        EXPECT_EQ(lines[at + 2 * k], OUTLINE[k]);
        EXPECT_EQ(lines[at + 2 * k + 1], "");
    }
}

TEST_F(HalvernReport, SignOffLinesAndBlankRows) {
    for (const auto& [lang, stem, chars] : std::vector<std::tuple<std::string, std::string, std::size_t>>{
             {"en", "District_Dunor_2025", 105}, {"fr", "District_Dunor_2025_fr", 107}}) {
        run("2025", lang, "no_such_profiles.json");
        const auto lines = lines_of(reports() / (stem + ".md"));
        ASSERT_FALSE(lines.empty());
        // The final empty entry leaves the file ending in one line break,
        // right after the signature line.
        const std::string& sign = lines.back();
        EXPECT_EQ(corvane::base::length_u32(sign), chars) << sign;
        const std::string text = corvane::base::read_file(reports() / (stem + ".md"));
        EXPECT_TRUE(text.ends_with(sign + std::string(corvane::base::TEXT_LINE_END))) << stem;
        std::size_t five = 0, two = 0, six = 0;
        for (const auto& line : lines) {
            five += line == "|   |   |   |   |   |";
            two += line == "|   |   |";
            six += line == "|   |   |   |   |   |   |";
        }
        EXPECT_EQ(five, 16u);
        EXPECT_EQ(two, 8u);
        EXPECT_EQ(six, 10u);
    }
}

TEST_F(HalvernReport, MissingDocumentStopsBeforeAnythingIsMade) {
    try {
        run("202609", "en", "profiles_11.json");
        FAIL() << "no stop";
    } catch (const Stop& e) {
        EXPECT_STREQ(e.what(), "missing out JSON for District_Dunor 202609 — run parse first");
    }
    // An empty document stops the same way.
    tree.put("202610/out/District_Dunor.json", "{}");
    EXPECT_THROW(run("202610", "en", "profiles_11.json"), Stop);
    EXPECT_FALSE(fs::exists(reports()));
}

TEST_F(HalvernReport, MissingDenominatorsNameTheFileAndTheExport) {
    try {
        run("2024", "en", "profiles_11.json");
        FAIL() << "no stop";
    } catch (const Stop& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(corvane::base::path_text(tree.meta() / "denominators_2024.json")), std::string::npos)
            << what;
        EXPECT_NE(what.find("POPULATION_2024_"), std::string::npos) << what;
    }
    EXPECT_FALSE(fs::exists(reports()));
}

TEST_F(HalvernReport, AStoppedRunLeavesTheEarlierReport) {
    run("2025", "en", "no_such_profiles.json");
    const fs::path md = reports() / "District_Dunor_2025.md";
    const std::string before = corvane::base::read_file(md);
    corvane::testing::halvern::write_bytes(tree.root() / "bad_profiles.json", "\xEF\xBB\xBF{}");
    std::ostringstream out;
    report::Options options;
    options.profile_file = tree.root() / "bad_profiles.json";
    EXPECT_ANY_THROW(report::main("District_Dunor", "2025", {}, "en", out, options));
    EXPECT_EQ(corvane::base::read_file(md), before);
    EXPECT_EQ(out.str(), "");
}

TEST_F(HalvernReport, ChartThatIsNotDrawnLeavesItsNumber) {
    // Rates for one month of the quarter only: no chart, so the coverage
    // chart takes figure 1.
    tree.put("_metadata/reporting_rates_2026.csv",
             "dx,period,orgunit,district,value\n"
             "uMHYwNtFfLy.EXPECTED_REPORTS,202602,ou,Dunor,10\n"
             "uMHYwNtFfLy.ACTUAL_REPORTS,202602,ou,Dunor,9\n");
    const std::string out = run("2026Q1", "en", "profiles_10.json");
    const auto lines = lines_of(reports() / "District_Dunor_2026Q1.md");
    EXPECT_EQ(out, summary("District_Dunor_2026Q1", lines.size() + 1, 1));
    const auto sentence = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Coverage against period-adjusted population targets is summarised in figure 1.", 0) == 0;
    });
    ASSERT_NE(sentence, lines.end());
    EXPECT_EQ(sentence[1].rfind("![Figure 1: ", 0), 0u);
    EXPECT_NE(sentence[1].find("](figures/District_Dunor_2026Q1/fig01.png)"), std::string::npos);
    EXPECT_FALSE(fs::exists(reports() / "figures" / "District_Dunor_2026Q1" / "fig02.png"));
}

TEST(HalvernReportParts, TitleAndPeriodLabel) {
    struct Case {
        const char* period;
        const char* lang;
        const char* title;
        const char* plabel;
    };
    const Case cases[] = {
        {"2025", "en", "ANNUAL REPORT OF DUNOR HEALTH DISTRICT, 2025", "the year 2025"},
        {"2025", "fr", "RAPPORT ANNUEL DU DISTRICT DE SANTÉ DE DUNOR, 2025", "l'année 2025"},
        {"2025Q3", "en", "DUNOR HEALTH DISTRICT — ACTIVITY REPORT, Q3 2025", "Q3 2025"},
        {"2025Q3", "fr", "DISTRICT DE SANTÉ DE DUNOR — RAPPORT D'ACTIVITÉS, Q3 2025", "Q3 2025"},
        {"2025S1", "en", "DUNOR HEALTH DISTRICT — ACTIVITY REPORT, S1 2025", "S1 2025"},
        {"202603", "en", "MONTHLY REPORT OF DUNOR HEALTH DISTRICT, MARCH 2026", "March 2026"},
        {"202608", "fr", "RAPPORT MENSUEL DU DISTRICT DE SANTÉ DE DUNOR, AOÛT 2026", "août 2026"},
        {"202612", "fr", "RAPPORT MENSUEL DU DISTRICT DE SANTÉ DE DUNOR, DÉCEMBRE 2026", "décembre 2026"},
        {"202602", "fr", "RAPPORT MENSUEL DU DISTRICT DE SANTÉ DE DUNOR, FÉVRIER 2026", "février 2026"},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        const auto [title, plabel] = report::title_and_label(c.period, "DUNOR");
        EXPECT_EQ(title, c.title) << c.period << " " << c.lang;
        EXPECT_EQ(plabel, c.plabel) << c.period << " " << c.lang;
    }
    i18n::set_lang("en");
    // A month code without a month name stops.
    EXPECT_THROW(report::title_and_label("202613", "DUNOR"), Stop);
    EXPECT_THROW(report::title_and_label("202600", "DUNOR"), Stop);
}

TEST(HalvernReportParts, PeriodKinds) {
    using K = report::PeriodKind;
    const std::pair<const char*, K> cases[] = {
        {"2025", K::annual},     {"2025Q3", K::part_year}, {"2025S2", K::part_year}, {"202603", K::month},
        {"2025q3", K::month},    {"25Q3", K::month},       {"2025Q", K::month},      {"2025QX", K::month},
    };
    for (const auto& [period, kind] : cases) EXPECT_EQ(report::period_kind(period), kind) << period;
}

TEST(HalvernReportParts, DistrictNames) {
    EXPECT_EQ(report::district_display_name("District Dunor"), "DUNOR");
    EXPECT_EQ(report::district_display_name("District_Dunor"), "DUNOR");
    EXPECT_EQ(report::district_display_name("district Dunor"), "DISTRICT DUNOR");
    EXPECT_EQ(report::district_display_name("District  Ébène"), " ÉBÈNE");
    EXPECT_EQ(report::district_display_name("Ash Vale"), "ASH VALE");
    EXPECT_EQ(report::title_case("ASH VALE-NORD"), "Ash Vale-Nord");
    EXPECT_EQ(report::rates_district("District Dunor"), "Dunor");
    EXPECT_EQ(report::rates_district("Dunor"), "Dunor");
}

TEST(HalvernReportParts, RoundingAndBlankRows) {
    EXPECT_EQ(report::round_half_even(2.5), 2);
    EXPECT_EQ(report::round_half_even(3.5), 4);
    EXPECT_EQ(report::round_half_even(-0.5), 0);
    EXPECT_EQ(report::round_half_even(1247.5), 1248);
    EXPECT_EQ(report::blank_rows(5, 2), (std::vector<std::string>{"|   |   |   |   |   |", "|   |   |   |   |   |"}));
    EXPECT_EQ(report::blank_rows(2, 1), std::vector<std::string>{"|   |   |"});
    EXPECT_TRUE(report::blank_rows(6, 0).empty());
}
