// The district activity report on small hand-made data trees: the whole
// Markdown against golden files for a month, a quarter and a year in both
// languages, and the edges of its parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/report.hpp"

namespace fs = std::filesystem;
namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
namespace rates = corvane::legacy::halvern::rates;
using corvane::legacy::halvern::Stop;
using corvane::testing::halvern::expect_golden;
using corvane::testing::halvern::newest_figures;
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
    // An indicator of these facilities' values, its total their sum.
    static report::Json staff_entry(const char* element, const char* category,
                                    const std::vector<std::pair<std::string, double>>& facilities) {
        report::Json e{{"element", element}, {"category", category}, {"facilities", report::Json::object()}};
        double total = 0;
        for (const auto& [name, v] : facilities) {
            e["facilities"][name] = v;
            total += v;
        }
        e["total"] = total;
        e["facilities_reporting"] = facilities.size();
        return e;
    }
    // The district's file of month `m`, holding these indicators.
    void put_month(const std::string& m, const report::Json& indicators) {
        tree.put(m + "/out/District_Dunor.json",
                 report::Json{{"orgunit", "District Dunor"}, {"generated", "2029-01-01T00:00:00"},
                              {"indicators", indicators}}
                     .dump());
    }
    static std::vector<std::string> lines_of(const fs::path& md) { return corvane::testing::halvern::file_lines(md); }
    // The figure lines of a report (the golden file holds their texts).
    static int figures_of(const fs::path& md) {
        int n = 0;
        for (const std::string& line : lines_of(md)) n += line.rfind("![Figure ", 0) == 0;
        return n;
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
    EXPECT_EQ(out, summary("District_Dunor_202608", lines_of(md).size() + 1, figures_of(md)));
    EXPECT_TRUE(fs::exists(newest_figures(reports() / "figures" / "District_Dunor_202608") / "fig01.png"));

    out = run("202608", "FR", "profiles_11.json");
    const fs::path md_fr = reports() / "District_Dunor_202608_fr.md";
    expect_golden(md_fr, "report/District_Dunor_202608_fr.md");
    EXPECT_EQ(out, summary("District_Dunor_202608_fr", lines_of(md_fr).size() + 1, figures_of(md_fr)));
    EXPECT_TRUE(fs::exists(newest_figures(reports() / "figures" / "District_Dunor_202608_fr") / "fig01.png"));
}

TEST_F(HalvernReport, QuarterInBothLanguages) {
    // The first quarter: ten silent facilities, borders without geography,
    // staff only in February, three months of rates (chart, figure 1),
    // five coverage items with ties and 89.96 (figure 2). The previous
    // quarter has no document: no error.
    std::string out = run("2026Q1", "en", "profiles_10.json", "2025Q4");
    const fs::path md = reports() / "District_Dunor_2026Q1.md";
    expect_golden(md, "report/District_Dunor_2026Q1.md");
    EXPECT_EQ(out, summary("District_Dunor_2026Q1", lines_of(md).size() + 1, figures_of(md)));
    for (const char* png : {"fig01.png", "fig02.png"})
        EXPECT_TRUE(fs::exists(newest_figures(reports() / "figures" / "District_Dunor_2026Q1") / png)) << png;

    out = run("2026Q1", "fr-CM", "profiles_10.json", "");
    const fs::path md_fr = reports() / "District_Dunor_2026Q1_fr.md";
    expect_golden(md_fr, "report/District_Dunor_2026Q1_fr.md");
    EXPECT_EQ(out, summary("District_Dunor_2026Q1_fr", lines_of(md_fr).size() + 1, figures_of(md_fr)));
}

TEST_F(HalvernReport, YearWithoutProfileDenominatorsOrRates) {
    // No profile file, no denominators entry for the district (population 0,
    // no demography, no coverage), no rates for 2025 (the fallback
    // paragraph), no month documents (no staff): no figure before the
    // sections, whose ANC1/ANC4 chart is figure 1.
    std::string out = run("2025", "en", "no_such_profiles.json");
    const fs::path md = reports() / "District_Dunor_2025.md";
    expect_golden(md, "report/District_Dunor_2025.md");
    EXPECT_EQ(out, summary("District_Dunor_2025", lines_of(md).size() + 1, figures_of(md)));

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
    // The key coverage table, the note on its shares above 100 % and the
    // one on the months its totals lack, each closed by an empty line,
    // stand just before section 3; every section's body ends with one empty
    // line before the next heading, and no body line is empty or a heading
    // of its own level.
    const auto at = std::find(lines.begin(), lines.end(), OUTLINE.front()) - lines.begin();
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at - 2].rfind("_Months missing from the totals of the table, counted as nothing: ANC1", 0), 0u);
    EXPECT_EQ(lines[at - 3], "");
    EXPECT_EQ(lines[at - 4].rfind("_Figure to validate: coverage above 100% of the population target: ANC1", 0), 0u);
    EXPECT_EQ(lines[at - 5], "");
    EXPECT_EQ(lines[at - 6].rfind("| Penta 3 | ", 0), 0u);
    std::size_t from = static_cast<std::size_t>(at);
    for (std::size_t k = 0; k + 1 < OUTLINE.size(); ++k) {
        ASSERT_EQ(lines[from], OUTLINE[k]);
        const auto next = std::find(lines.begin() + static_cast<long>(from), lines.end(), OUTLINE[k + 1]);
        ASSERT_NE(next, lines.end()) << OUTLINE[k + 1];
        const std::size_t to = static_cast<std::size_t>(next - lines.begin());
        EXPECT_EQ(lines[to - 1], "") << OUTLINE[k];
        for (std::size_t i = from + 1; i + 1 < to; ++i) EXPECT_EQ(lines[i].rfind("## ", 0), std::string::npos) << lines[i];
        from = to;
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
    const auto sentence = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Coverage against period-adjusted population targets is summarised in figure 1.", 0) == 0;
    });
    ASSERT_NE(sentence, lines.end());
    EXPECT_EQ(sentence[1].rfind("![Figure 1: ", 0), 0u);
    EXPECT_NE(sentence[1].find("](figures/District_Dunor_2026Q1/1/fig01.png)"), std::string::npos);
    // The later figures run on from there without a gap, one file each.
    int figures = 0;
    for (const std::string& line : lines) {
        if (line.rfind("![Figure ", 0) != 0) continue;
        ++figures;
        EXPECT_EQ(line.rfind("![Figure " + std::to_string(figures) + ": ", 0), 0u) << line;
        EXPECT_TRUE(fs::exists(newest_figures(reports() / "figures" / "District_Dunor_2026Q1") /
                               report::figure_file_name(figures)))
            << line;
    }
    EXPECT_EQ(out, summary("District_Dunor_2026Q1", lines.size() + 1, figures));
    EXPECT_FALSE(fs::exists(newest_figures(reports() / "figures" / "District_Dunor_2026Q1") /
                            report::figure_file_name(figures + 1)));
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
        {"2025Q3", "fr", "DISTRICT DE SANTÉ DE DUNOR — RAPPORT D'ACTIVITÉS, T3 2025", "T3 2025"},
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

namespace {

// Section 2 alone on a scratch tree holding only a reporting-rates file.
class HalvernReportRates : public ::testing::Test {
protected:
    HalvernReportRates() { rates::forget(); }
    ~HalvernReportRates() override {
        rates::forget();
        i18n::set_lang("en");
    }

    // Rows of one dataset: expected, received and the on-time rate of each
    // period, for the district key "Dunor".
    static std::string rows(std::string_view dataset, const std::vector<std::tuple<std::string, double, double, double>>& p) {
        std::string out;
        for (const auto& [period, expected, actual, on_time] : p) {
            const std::string head = std::string(dataset) + ".";
            out += head + "EXPECTED_REPORTS," + period + ",ou,Dunor," + std::to_string(expected) + "\n";
            out += head + "ACTUAL_REPORTS," + period + ",ou,Dunor," + std::to_string(actual) + "\n";
            out += head + "REPORTING_RATE_ON_TIME," + period + ",ou,Dunor," + std::to_string(on_time) + "\n";
        }
        return out;
    }

    std::vector<std::string> section_two(const std::string& csv_rows, const std::string& period, const std::string& lang,
                                         report::Json doc = report::Json::object()) {
        rates::forget();
        tree.put("_metadata/reporting_rates_test.csv", "dx,period,orgunit,district,value\n" + csv_rows);
        i18n::set_lang(lang);
        report::Context ctx;
        ctx.district = "District_Dunor";
        ctx.period = period;
        ctx.year = period.substr(0, 4);
        if (doc.empty()) doc = {{"orgunit", "District Dunor"}, {"indicators", report::Json::array()}};
        ctx.doc = doc;
        std::set<std::string> facs;
        for (const auto& entry : doc["indicators"])
            for (const auto& f : entry["facilities"].items()) facs.insert(f.key());
        ctx.facs.assign(facs.begin(), facs.end());
        ctx.plabel = report::title_and_label(period, "DUNOR").second;
        ctx.figs.emplace(ctx.district, period);
        ctx.trend.emplace(ctx.district, period);
        report::completeness_and_timeliness(ctx);
        figures = ctx.figs->n;
        return ctx.L;
    }

    ScratchTree tree;
    int figures = 0;
};

const std::string_view RMA_I = rates::MAR_DATASETS[0];
const std::string_view MAPE = rates::WEEKLY_DATASETS[0];

}  // namespace

TEST_F(HalvernReportRates, MonthlyThresholdsOnTheUnroundedValues) {
    struct Case {
        double expected, actual, on_time;
        const char* lang;
        const char* paragraph;
    };
    const Case cases[] = {
        {10, 9, 80, "en",
         "Completeness of MAR reports for the district in March 2026 was **90.0%**, meeting the 90% target. "
         "Timeliness was **80.0%**, meeting the recommended 80% — facilities submitting late should be reminded of "
         "the reporting deadline at each coordination meeting."},
        {2500, 2249, 79.9, "en",
         "Completeness of MAR reports for the district in March 2026 was **90.0%**, below the 90% target. "
         "Timeliness was **79.9%**, below the recommended 80% — facilities submitting late should be reminded of "
         "the reporting deadline at each coordination meeting."},
        {2500, 2249, 85.3, "fr",
         "La complétude des RMA pour le district en mars 2026 était de **90,0 %**, en deçà de la cible de 90 %. La "
         "promptitude était de **85,3 %**, atteignant les 80 % recommandés — les formations en retard devraient être "
         "rappelées à l'échéance de transmission à chaque réunion de coordination."},
    };
    for (const Case& c : cases) {
        const auto L = section_two(rows(RMA_I, {{"202603", c.expected, c.actual, c.on_time}}), "202603", c.lang);
        // A month has one month of rates: no chart, no number taken.
        ASSERT_EQ(L.size(), 4u) << c.paragraph;
        EXPECT_EQ(L[0], "");
        EXPECT_EQ(L[1], i18n::is_fr() ? "## 2. COMPLÉTUDE ET PROMPTITUDE DES RAPPORTS"
                                      : "## 2. COMPLETENESS AND TIMELINESS OF REPORTS");
        EXPECT_EQ(L[3], c.paragraph);
        EXPECT_EQ(figures, 0);
    }
}

TEST_F(HalvernReportRates, MonthlyTimelinessPoolsTheFormsAsCompletenessDoes) {
    // Three forms of one month, their on-time rates rounded to a tenth as
    // the export gives them: 40, 46 and 43 of 58, 58 and 55 reports on
    // time, 129 of 171 (75.4 %); the rounded rates times the expected
    // reports would sum to 129.02 (75.5 %), as would the mean of the rates.
    const std::string forms = rows(rates::MAR_DATASETS[0], {{"202509", 58, 53, 69}}) +
                              rows(rates::MAR_DATASETS[1], {{"202509", 58, 52, 79.3}}) +
                              rows(rates::MAR_DATASETS[2], {{"202509", 55, 51, 78.2}});
    auto on_time = [](std::string_view dataset, int n) {
        return std::string(dataset) + ".ACTUAL_REPORTS_ON_TIME,202509,ou,Dunor," + std::to_string(n) + "\n";
    };
    const std::string counts = on_time(rates::MAR_DATASETS[0], 40) + on_time(rates::MAR_DATASETS[1], 46) +
                               on_time(rates::MAR_DATASETS[2], 43);
    struct Case {
        const char* what;
        std::string csv;
        const char* lang;
        const char* paragraph;
    };
    const char* en = "Completeness of MAR reports for the district in September 2025 was **91.2%**, meeting the 90% "
                     "target. Timeliness was **75.4%**, below the recommended 80% — facilities submitting late should "
                     "be reminded of the reporting deadline at each coordination meeting.";
    const char* fr = "La complétude des RMA pour le district en septembre 2025 était de **91,2 %**, atteignant la cible "
                     "de 90 %. La promptitude était de **75,4 %**, en deçà des 80 % recommandés — les formations en "
                     "retard devraient être rappelées à l'échéance de transmission à chaque réunion de coordination.";
    const Case cases[] = {
        {"rates only", forms, "en", en},
        {"rates only", forms, "fr", fr},
        {"with the on-time counts", forms + counts, "en", en},
        {"with the on-time counts", forms + counts, "fr", fr},
    };
    for (const Case& c : cases) {
        const auto L = section_two(c.csv, "202509", c.lang);
        ASSERT_EQ(L.size(), 4u) << c.what << " " << c.lang;
        EXPECT_EQ(L[3], c.paragraph) << c.what << " " << c.lang;
    }
}

TEST_F(HalvernReportRates, WeeklyCompletenessCountsThePeriodsWeeksOnly) {
    // Weeks 1 to 13 have their Thursday in the first quarter, week 14 in
    // April; week 5 is January's last. Weeks outside the period count for
    // neither the month nor the quarter.
    const std::string weeks = rows(MAPE, {{"2026W1", 10, 10, 100},
                                          {"2026W5", 10, 8, 50},
                                          {"2026W13", 10, 6, 50},
                                          {"2026W14", 10, 0, 0},
                                          {"2026W26", 10, 0, 0}});
    struct Case {
        const char* period;
        const char* sentence;
    };
    const Case cases[] = {
        {"202601", "Completeness of weekly epidemiological reports stood at **90.0%** with a timeliness of **75.0%**"},
        {"2026Q1", "Completeness of weekly epidemiological reports stood at **80.0%** with a timeliness of **66.7%**"},
        {"2026", "Completeness of weekly epidemiological reports stood at **48.0%** with a timeliness of **40.0%**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const auto L = section_two(rows(RMA_I, {{"202601", 10, 10, 100}}) + weeks, c.period, "en");
        ASSERT_GE(L.size(), 7u);
        EXPECT_TRUE(L[L.size() - 6].starts_with(c.sentence)) << L[L.size() - 6];
    }
}

TEST_F(HalvernReportRates, WeeklyGrades) {
    // A thousand reports expected, so that a rate to the tenth is a whole
    // number of reports on time.
    struct Case {
        double actual, on_time;
        const char* comp_row;
        const char* timely_row;
        const char* ending;
    };
    const Case cases[] = {
        {1000, 80, "| Completeness | {{G}}100.0% | On target | Maintain performance |",
         "| Timeliness | {{G}}80.0% | On target | Maintain performance |",
         " — the district meets the 80% timeliness target."},
        {700, 79.9, "| Completeness | {{Y}}70.0% | Below 90% target | Encourage weekly reporting by all facilities |",
         "| Timeliness | {{Y}}79.9% | Below 80% target | Coach facilities on early (Monday) notification |",
         " — no facility group meets the 80% timeliness target; coaching on early notification should continue."},
        {699, 59.9, "| Completeness | {{R}}69.9% | Below 90% target | Encourage weekly reporting by all facilities |",
         "| Timeliness | {{R}}59.9% | Below 80% target | Coach facilities on early (Monday) notification |",
         " — no facility group meets the 80% timeliness target; coaching on early notification should continue."},
    };
    for (const Case& c : cases) {
        const auto L = section_two(rows(RMA_I, {{"202603", 10, 10, 100}}) +
                                       rows(MAPE, {{"2026W11", 1000, c.actual, c.on_time}, {"2025W52", 10, 0, 0}}),
                                   "202603", "en");
        ASSERT_EQ(L.size(), 12u);
        EXPECT_EQ(L[5], "### Weekly Epidemiological Surveillance Reports");
        EXPECT_TRUE(L[6].ends_with(c.ending)) << L[6];
        EXPECT_EQ(L[8], "| Weekly EPD report | MARCH 2026 | OBSERVATION | SOLUTION |");
        EXPECT_EQ(L[9], "|---|---|---|---|");
        EXPECT_EQ(L[10], c.comp_row);
        EXPECT_EQ(L[11], c.timely_row);
    }
    // French: the cells by fpct (no-break space), the sentence with a plain one.
    const auto L = section_two(rows(RMA_I, {{"2026Q1", 0, 0, 0}, {"202601", 10, 10, 100}}) +
                                   rows(MAPE, {{"2026W5", 1000, 925, 85.3}}),
                               "2026", "fr");
    ASSERT_EQ(L.size(), 12u);
    EXPECT_EQ(L[6],
              "La complétude des rapports épidémiologiques hebdomadaires s'élevait à **92,5 %** avec une promptitude de "
              "**85,3 %** — le district atteint la cible de promptitude de 80 %.");
    EXPECT_EQ(L[8], "| Rapport hebdomadaire (MAPE) | L'ANNÉE 2026 | OBSERVATION | SOLUTION |");
    EXPECT_EQ(L[10], "| Complétude | {{G}}92,5\u00A0% | Cible atteinte | Maintenir la performance |");
}

TEST_F(HalvernReportRates, ChartOfTheMonthsWithRates) {
    // A year with January and February only, February expecting nothing:
    // two points, so the chart is drawn as figure 1 right after the paragraph.
    const auto L = section_two(rows(RMA_I, {{"202601", 10, 9, 80}, {"202602", 0, 0, 0}}), "2026", "en");
    ASSERT_EQ(L.size(), 5u);
    EXPECT_EQ(L[4], "![Figure 1: Completeness and timeliness of monthly reports, the year 2026]"
                    "(figures/District_Dunor_2026/1/fig01.png)");
    EXPECT_EQ(figures, 1);
    EXPECT_TRUE(
        fs::exists(newest_figures(tree.root() / "reports" / "figures" / "District_Dunor_2026") / "fig01.png"));
}

TEST_F(HalvernReportRates, WeeklyRatesWithoutExpectedReportsAreNotApplicable) {
    // Weeks held, but no count of expected reports to divide by: an
    // infinite or negative percentage is never printed.
    const std::string head = std::string(MAPE) + ".";
    struct Case {
        const char* what;
        const char* expected;
    };
    const Case cases[] = {{"zero", "0"}, {"too small to divide by", "1e-320"}, {"negative", "-10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Week 11 of 2026 has its Thursday in March.
        const auto L = section_two(rows(RMA_I, {{"202603", 10, 10, 100}}) + head + "EXPECTED_REPORTS,2026W11,ou,Dunor," +
                                       c.expected + "\n" + head + "ACTUAL_REPORTS,2026W11,ou,Dunor,10\n" + head +
                                       "REPORTING_RATE_ON_TIME,2026W11,ou,Dunor,80\n",
                                   "202603", "en");
        ASSERT_EQ(L.size(), 12u);
        EXPECT_EQ(L[5], "### Weekly Epidemiological Surveillance Reports");
        EXPECT_EQ(L[6], "Completeness and timeliness of weekly epidemiological reports: **n/a** (the weekly rates hold "
                        "no expected reports for March 2026).");
        EXPECT_EQ(L[10], "| Completeness | n/a | \u2014 | \u2014 |");
        EXPECT_EQ(L[11], "| Timeliness | n/a | \u2014 | \u2014 |");
        for (const std::string& line : L) EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    }
}

TEST_F(HalvernReportRates, FallbackWithoutMonthlyRates) {
    // 1234 non-zero entries from 57 facilities; weekly rates alone write
    // nothing more.
    report::Json indicators = report::Json::array();
    for (int i = 0; i < 1300; ++i)
        indicators.push_back({{"element", "E" + std::to_string(i)},
                              {"category", "default"},
                              {"total", i < 1234 ? 1.5 : 0},
                              {"facilities", {{"F" + std::to_string(i % 57), 1}}}});
    report::Json doc = {{"orgunit", "District Dunor"}, {"indicators", indicators}};
    for (const char* lang : {"en", "fr"}) {
        const auto L = section_two(rows(MAPE, {{"2026W5", 10, 9, 85}}), "202603", lang, doc);
        ASSERT_EQ(L.size(), 3u);
        EXPECT_EQ(L[2], i18n::is_fr()
                            ? "**57** formations ont transmis des données pour mars 2026 (1\u00A0234 entrées d'indicateurs "
                              "non nulles). Les taux de rapportage ne sont pas encore récupérés pour cette période — "
                              "lancez la récupération des taux pour compléter cette section."
                            : "**57** facilities transmitted data for March 2026 (1,234 non-zero indicator entries). "
                              "Reporting-rate data not yet fetched for this period — run the rates fetch to complete "
                              "this section.");
    }
}

TEST_F(HalvernReport, StaffOfTheLastMonthNeverASumOverMonths) {
    // April lists three facilities with doctors, June one; June's count
    // stands (never a sum over months), a negative count included, and so
    // do June's facilities beside it; Kelba, which sent no staff in June,
    // is named under the table.
    auto month = [&](const std::string& m, report::Json indicators) {
        tree.put(m + "/out/District_Dunor.json",
                 report::Json{{"orgunit", "District Dunor"}, {"indicators", indicators}}.dump());
    };
    const char* doctors = "RMA2026_9.1_1.Medecin generaliste";
    month("202604", {staff_entry(doctors, "En poste", {{"Abusa", 1}, {"Borlo", 1}, {"Kelba", 1}})});
    month("202606", {staff_entry(doctors, "En poste", {{"Abusa", 2}}),
                     staff_entry("RMA2026_9.1_7.Infirmier Superieur", "En poste", {{"Borlo", -1}})});
    tree.put("2026Q2/out/District_Dunor.json",
             report::Json{{"orgunit", "District Dunor"}, {"generated", "2026-07-01T00:00:00"}, {"months_included", 2},
                          {"indicators", report::Json::array()}}
                 .dump());
    run("2026Q2", "en", "no_such_profiles.json");
    const auto lines = lines_of(reports() / "District_Dunor_2026Q2.md");
    const auto at = std::find(lines.begin(), lines.end(), "### Human Resources");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(at[1], "The district counts **1** health personnel (staffing as of Jun 2026), "
                     "the largest category being **General Practitioner** (2). Staffing per category is shown below.");
    EXPECT_EQ(at[4], "| General Practitioner | 2 | 1 |");
    EXPECT_EQ(at[5], "| Senior Nurse | -1 | 1 |");
    EXPECT_EQ(at[6], "_Not counted in Jun 2026: 1 facility, whose last report held 1 staff — no form received from "
                     "Kelba (1, Apr 2026)._");
    EXPECT_EQ(at[7], "");
}

TEST_F(HalvernReport, AStaffRowCountsTheFacilitiesOfTheMonthItsCountIsTakenAt) {
    // A quarter: doctors in four facilities in April, two in May, and in
    // June at CS Abusa (2) and CS Borlo (a recorded 0: a post left empty),
    // CS Kelba's cell left blank (its June form holds its nursing
    // assistant); senior nurses in four facilities in April, two in May and
    // none in June; CS Zeta silent after April. Each row's facilities are
    // those whose staff its count adds, in the month the count is taken at:
    // June's two for the doctors (not Kelba's blank cell, named under the
    // table), May's two for the nurses; never the most of any month.
    const char* doctors = "RMA2026_9.1_1.Medecin generaliste";
    const char* nurses = "RMA2026_9.1_7.Infirmier Superieur";
    const std::vector<std::pair<std::string, double>> four = {
        {"CS Abusa", 1}, {"CS Borlo", 1}, {"CS Kelba", 1}, {"CS Zeta", 1}};
    put_month("202604",
              report::Json::array({staff_entry(doctors, "En poste", four), staff_entry(nurses, "En poste", four)}));
    put_month("202605", report::Json::array({staff_entry(doctors, "En poste", {{"CS Abusa", 3}, {"CS Borlo", 2}}),
                                             staff_entry(nurses, "En poste", {{"CS Abusa", 2}, {"CS Borlo", 1}})}));
    const char* aides = "RMA2026_9.1_11.Aides soignants";
    const report::Json june_staff = report::Json::array({staff_entry(doctors, "En poste", {{"CS Abusa", 2}, {"CS Borlo", 0}}),
                                                         staff_entry(aides, "En poste", {{"CS Kelba", 1}})});
    report::Json june{{"orgunit", "District Dunor"}, {"generated", "2026-07-01T00:00:00"}, {"indicators", june_staff}};
    june["values_blank"] = report::Json::array(
        {{{"facility", "CS Kelba"}, {"element", doctors}, {"category", "En poste"}, {"value", ""}}});
    tree.put("202606/out/District_Dunor.json", june.dump());
    tree.put("2026Q2/out/District_Dunor.json",
             report::Json{{"orgunit", "District Dunor"}, {"generated", "2026-07-01T00:00:00"}, {"months_included", 3},
                          {"indicators", report::Json::array()}}
                 .dump());
    const struct {
        std::string lang, md, heading;
        std::vector<std::string> table;  // its rows, then the lines under it
    } cases[] = {
        {"en",
         "District_Dunor_2026Q2.md",
         "### Human Resources",
         {"| Senior Nurse | 3 | 2 |", "| General Practitioner | 2 | 2 |", "| Nursing Assistant | 1 | 1 |",
          "_Staffing as of Jun 2026; a category that recorded none then shows its latest month: Senior Nurse (May "
          "2026)._",
          "_Not counted in Jun 2026: 1 facility, whose last report held 2 staff — no form received from CS Zeta (2, "
          "Apr 2026)._",
          "_Cells left blank in the forms, counted as nothing: CS Kelba (Jun 2026: General Practitioner [in post])._",
          ""}},
        {"fr",
         "District_Dunor_2026Q2_fr.md",
         "### Ressources humaines",
         {"| Infirmier Superieur | 3 | 2 |", "| Medecin generaliste | 2 | 2 |", "| Aides soignants | 1 | 1 |",
          "_Effectif en date de juin 2026 ; une catégorie qui n'en a rien enregistré montre son dernier mois : "
          "Infirmier Superieur (mai 2026)._",
          "_Non comptées en juin 2026 : 1 formation, dont le dernier rapport comptait 2 personnels — aucun "
          "formulaire reçu de CS Zeta (2, avril 2026)._",
          "_Cellules laissées vides dans les formulaires, comptées comme nulles : CS Kelba (juin 2026 : Medecin "
          "generaliste [En poste])._",
          ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        run("2026Q2", c.lang, "no_such_profiles.json");
        const auto lines = lines_of(reports() / c.md);
        const auto at = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(at, lines.end());
        ASSERT_GE(lines.end() - at, static_cast<std::ptrdiff_t>(4 + c.table.size()));
        EXPECT_EQ(std::vector<std::string>(at + 4, at + 4 + static_cast<std::ptrdiff_t>(c.table.size())), c.table);
    }
}

// A category whose count holds a facility's cell below zero: its count and
// the facilities counted beside it both carry the mark.
TEST_F(HalvernReport, EveryFigureOfAStaffCategoryToValidateCarriesTheMark) {
    auto entry = [](const char* element, const std::vector<std::pair<std::string, double>>& facilities) {
        report::Json map = report::Json::object();
        double total = 0;
        for (const auto& [name, value] : facilities) {
            map[name] = value;
            total += value;
        }
        return report::Json{{"element", element},
                            {"category", "En poste"},
                            {"total", total},
                            {"facilities_reporting", facilities.size()},
                            {"facilities", map}};
    };
    const report::Json month = {{"orgunit", "District Dunor"},
                                {"indicators",
                                 {entry("RMA2026_9.1_1.Medecin generaliste", {{"CSI Abusa", 2}}),
                                  entry("RMA2026_9.1_7.Infirmier Superieur", {{"CSI Abusa", 3}, {"CSI Borlo", -5}})}}};
    tree.put("202606/out/District_Dunor.json", month.dump());
    run("202606", "en", "no_such_profiles.json");
    const auto lines = lines_of(reports() / "District_Dunor_202606.md");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "| Senior Nurse | -2 (figure to validate) | 2 (figure to validate) |"),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "| General Practitioner | 2 | 1 |"), 1);
}

TEST_F(HalvernReport, StaffOfTheLastMonthNamesTheFacilitiesThatDidNotReportThen) {
    // Three facilities report their doctors in April; only Abusa in June.
    // June's count stands (4), and the two facilities it leaves out are
    // named beside it with their last reports (Borlo's May, Kelba's April).
    auto entry = [](const char* element, const std::vector<std::pair<std::string, double>>& facilities) {
        return staff_entry(element, "En poste", facilities);
    };
    auto month = [&](const std::string& m, report::Json indicators) {
        tree.put(m + "/out/District_Dunor.json",
                 report::Json{{"orgunit", "District Dunor"}, {"indicators", indicators}}.dump());
    };
    const char* doctors = "RMA2026_9.1_1.Medecin generaliste";
    month("202604", report::Json::array({entry(doctors, {{"Abusa", 3}, {"Borlo", 2}, {"Kelba", 5}})}));
    month("202605", report::Json::array({entry(doctors, {{"Abusa", 3}, {"Borlo", 1}})}));
    month("202606", report::Json::array({entry(doctors, {{"Abusa", 4}})}));
    tree.put("2026Q2/out/District_Dunor.json",
             report::Json{{"orgunit", "District Dunor"}, {"generated", "2026-07-01T00:00:00"}, {"months_included", 3},
                          {"indicators", report::Json::array()}}
                 .dump());
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        run("2026Q2", lang, "no_such_profiles.json");
        const auto lines = lines_of(reports() / (lang == "fr" ? "District_Dunor_2026Q2_fr.md" : "District_Dunor_2026Q2.md"));
        const auto at = std::find(lines.begin(), lines.end(), lang == "fr" ? "### Ressources humaines" : "### Human Resources");
        ASSERT_NE(at, lines.end());
        EXPECT_TRUE(at[1].starts_with(lang == "fr" ? "Le district compte **4** personnels de santé"
                                                   : "The district counts **4** health personnel"))
            << at[1];
        EXPECT_EQ(at[5], lang == "fr" ? "_Non comptées en juin 2026 : 2 formations, dont les derniers rapports "
                                        "comptaient 6 personnels — aucun formulaire reçu de Borlo (1, mai 2026), "
                                        "Kelba (5, avril 2026)._"
                                      : "_Not counted in Jun 2026: 2 facilities, whose last reports held 6 staff — no "
                                        "form received from Borlo (1, May 2026), Kelba (5, Apr 2026)._");
    }
}

TEST_F(HalvernReport, AMonthsStaffCountNamesTheFacilitiesThatSentNoStaffLines) {
    // December's own report (months no other test of the tree holds):
    // Borlo and Kelba recorded doctors in November but sent no staff line in
    // December (Borlo's December form came, with its consultations; no form
    // came from Kelba); Zeta sent December's report (its consultations) but
    // never a staff line. December's count (3) leaves the three out, and the
    // lines under it name each, Borlo's form apart from Kelba's none.
    const auto entry = staff_entry;
    const auto month = [&](const std::string& m, const report::Json& indicators) { put_month(m, indicators); };
    const char* doctors = "RMA2026_9.1_1.Medecin generaliste";
    const char* visits = "RMA2026_2.1_1.Nombre total de consultations";
    tree.put("_metadata/denominators_2028.json",
             corvane::base::read_file(report_fixtures() / "tree" / "_metadata" / "denominators_2026.json"));
    month("202811", report::Json::array({entry(doctors, "En poste", {{"Abusa", 3}, {"Borlo", 2}, {"Kelba", 5}})}));
    month("202812", report::Json::array({entry(doctors, "En poste", {{"Abusa", 3}}),
                                         entry(visits, "default", {{"Abusa", 40}, {"Borlo", 20}, {"Zeta", 9}})}));
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        run("202812", lang, "no_such_profiles.json");
        const auto lines = lines_of(reports() / (lang == "fr" ? "District_Dunor_202812_fr.md" : "District_Dunor_202812.md"));
        const auto at = std::find(lines.begin(), lines.end(), lang == "fr" ? "### Ressources humaines" : "### Human Resources");
        ASSERT_NE(at, lines.end());
        EXPECT_TRUE(at[1].starts_with(lang == "fr" ? "Le district compte **3** personnels de santé"
                                                   : "The district counts **3** health personnel"))
            << at[1];
        EXPECT_EQ(at[5], lang == "fr" ? "_Non comptées en décembre 2028 : 2 formations, dont les derniers rapports "
                                        "comptaient 7 personnels — aucun formulaire reçu de Kelba (5, novembre 2028) ; "
                                        "formulaires sans la ligne de Borlo (2, novembre 2028)._"
                                      : "_Not counted in Dec 2028: 2 facilities, whose last reports held 7 staff — no "
                                        "form received from Kelba (5, Nov 2028); forms without the line from Borlo (2, "
                                        "Nov 2028)._");
        EXPECT_EQ(at[6], lang == "fr" ? "_Non comptées en décembre 2028 : 1 formation qui a envoyé le rapport du mois sans "
                                        "lignes d'effectif, dont l'effectif manque (il n'est pas nul) — Zeta._"
                                      : "_Not counted in Dec 2028: 1 facility that sent that month's report without "
                                        "staff lines, whose staff are missing, not zero — Zeta._");
    }
}

TEST_F(HalvernReport, AFacilityThatSentOnlyItsWeeklyReportsDidNotReportTheMonth) {
    // December: CS Abusa and CS Kelba sent the month's activity report; CS
    // Borlo, whose November report held its staff, sent only its weekly
    // surveillance lines. The opening paragraph counts the two that reported
    // the month, the sentence on the silent facilities names CS Borlo, and
    // the staff note says no form came from it that month: one count. CS Zeta,
    // which never recorded its staff, sent only its weekly lines too: named
    // among the silent facilities, and not as one that sent the month's
    // report without staff lines.
    const auto entry = staff_entry;
    const auto month = [&](const std::string& m, const report::Json& indicators) { put_month(m, indicators); };
    const char* nurses = "RMA2026_9.1_1.Medecin generaliste";
    const char* visits = "RMA2026_2.1_1.Nombre total de consultations";
    const char* weekly = "MAPE16_DS_Cas_Paludisme";
    tree.put("_metadata/denominators_2028.json",
             corvane::base::read_file(report_fixtures() / "tree" / "_metadata" / "denominators_2026.json"));
    month("202811", report::Json::array({entry(nurses, "En poste", {{"CS Abusa", 3}, {"CS Borlo", 2}}),
                                         entry(visits, "default", {{"CS Abusa", 30}, {"CS Borlo", 12}})}));
    month("202812", report::Json::array({entry(nurses, "En poste", {{"CS Abusa", 3}, {"CS Kelba", 1}}),
                                         entry(visits, "default", {{"CS Abusa", 40}, {"CS Kelba", 9}}),
                                         entry(weekly, "default", {{"CS Abusa", 4}, {"CS Borlo", 6}, {"CS Zeta", 2}})}));
    const struct {
        std::string lang, md, opening, silent, staff;
    } cases[] = {
        {"en", "District_Dunor_202812.md",
         "**14 health facilities**, of which 2 reported activity during December 2028.",
         "Of the 14 facilities of the district, **12 did not report any data in December 2028**: ",
         "_Not counted in Dec 2028: 1 facility, whose last report held 2 staff — no form received from CS Borlo (2, "
         "Nov 2028)._"},
        {"fr", "District_Dunor_202812_fr.md",
         "**14 formations sanitaires**, dont 2 ont transmis des données durant décembre 2028.",
         "Sur les 14 formations sanitaires du district, **12 n'ont transmis aucune donnée durant décembre 2028** : ",
         "_Non comptées en décembre 2028 : 1 formation, dont le dernier rapport comptait 2 personnels — aucun "
         "formulaire reçu de CS Borlo (2, novembre 2028)._"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        run("202812", c.lang, "profiles_11.json");
        const auto lines = lines_of(reports() / c.md);
        ASSERT_GT(lines.size(), 8u);
        EXPECT_TRUE(lines[6].ends_with(c.opening)) << lines[6];
        const auto silent = std::find_if(lines.begin(), lines.end(),
                                         [&](const std::string& l) { return l.starts_with(c.silent); });
        ASSERT_NE(silent, lines.end());
        EXPECT_NE(silent->find("CS Borlo"), std::string::npos) << *silent;
        EXPECT_NE(silent->find("CS Zeta"), std::string::npos) << *silent;
        EXPECT_EQ(silent->find("CS Abusa"), std::string::npos) << *silent;
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.staff), lines.end()) << c.staff;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(c.lang == "fr" ? "sans lignes d'effectif" : "without staff lines"), std::string::npos)
                << line;
    }
}

TEST_F(HalvernReport, ProfileWhoseFacilitiesAllStaySilent) {
    tree.put("202605/out/District_Dunor.json",
             R"({"orgunit": "District Dunor", "generated": "2026-06-01T00:00:00", "indicators": []})");
    run("202605", "en", "profiles_11.json");
    const auto lines = lines_of(reports() / "District_Dunor_202605.md");
    ASSERT_GT(lines.size(), 8u);
    EXPECT_TRUE(lines[6].ends_with("**14 health facilities**, of which 0 reported activity during May 2026."))
        << lines[6];
    const auto silent = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("Of the 14 facilities", 0) == 0; });
    ASSERT_NE(silent, lines.end());
    EXPECT_EQ(*silent,
              "Of the 14 facilities of the district, **14 did not report any data in May 2026**: CS Abusa, CS Borlo, "
              "CS Ebré, CS Kelba, CS Lenvé, CS Marale, CS Nalvel, CS Yalermor, CS Zeta, CSI Alpha and 4 others. "
              "Their status should be verified.");
}

TEST_F(HalvernReport, AFacilityTheProfileSaysIsClosedLacksNoMonthAfterItClosed) {
    // CS Gamma sent its deliveries in January and none after: closed since
    // February, as its profile's remark says, its months after are none
    // missing, but its total is January's alone, so it is not ranked
    // against the quarter's totals and is named with its closing month;
    // with no such remark most of its quarter is missing, and it is not
    // ranked as a figure to validate.
    const char* deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    put_month("202601", report::Json::array({staff_entry(deliv, "default", {{"CSI Alpha", 40}, {"CS Gamma", 90}})}));
    put_month("202602", report::Json::array({staff_entry(deliv, "default", {{"CSI Alpha", 40}})}));
    put_month("202603", report::Json::array({staff_entry(deliv, "default", {{"CSI Alpha", 40}})}));
    tree.put("2026Q1/out/District_Dunor.json",
             report::Json{{"orgunit", "District Dunor"}, {"generated", "2026-04-01T00:00:00"}, {"months_included", 3},
                          {"indicators", report::Json::array({staff_entry(deliv, "default",
                                                                          {{"CSI Alpha", 120}, {"CS Gamma", 90}})})}}
                 .dump());
    struct Case {
        std::string remark, sentence;
    };
    const Case cases[] = {
        {"Closed since 2026-02",
         "A total of **210** deliveries were conducted in the district during Q1 2026, with the highest number done "
         "in **CSI Alpha** (120). Not ranked, closed during the period: CS Gamma (closed since Feb 2026)."},
        {"",
         "A total of **210** deliveries were conducted in the district during Q1 2026, with the highest number done "
         "in **CSI Alpha** (120). Not ranked, as a figure to validate: CS Gamma."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remark);
        report::Json profiles = {{"District Dunor",
                                  {{"facilities",
                                    {{"CSI Alpha", {{"health_area", "Alpha"}}},
                                     {"CS Gamma", {{"health_area", "Alpha"}, {"remark", c.remark}}}}}}}};
        tree.put("closing_profiles.json", profiles.dump());
        run("2026Q1", "en", corvane::base::path_text(tree.root() / "closing_profiles.json"));
        const auto lines = lines_of(reports() / "District_Dunor_2026Q1.md");
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.starts_with("A total of **210**"); });
        ASSERT_NE(at, lines.end());
        EXPECT_TRUE(at->starts_with(c.sentence)) << *at;
    }
}

// CS Gamma, closed since February as its profile says, still sent a form
// in February: it is named with the month it closed, not with the first
// month it sent nothing in.
TEST_F(HalvernReport, AFacilityThatSentAFormAfterItClosedIsNamedWithItsClosingMonth) {
    const char* deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    put_month("202601", report::Json::array({staff_entry(deliv, "default", {{"CSI Alpha", 40}, {"CS Gamma", 90}})}));
    put_month("202602", report::Json::array({staff_entry(deliv, "default", {{"CSI Alpha", 40}, {"CS Gamma", 5}})}));
    put_month("202603", report::Json::array({staff_entry(deliv, "default", {{"CSI Alpha", 40}})}));
    tree.put("2026Q1/out/District_Dunor.json",
             report::Json{{"orgunit", "District Dunor"}, {"generated", "2026-04-01T00:00:00"}, {"months_included", 3},
                          {"indicators", report::Json::array({staff_entry(deliv, "default",
                                                                          {{"CSI Alpha", 120}, {"CS Gamma", 95}})})}}
                 .dump());
    const report::Json profiles = {{"District Dunor",
                                    {{"facilities",
                                      {{"CSI Alpha", {{"health_area", "Alpha"}}},
                                       {"CS Gamma", {{"health_area", "Alpha"}, {"remark", "Closed since 2026-02"}}}}}}}};
    tree.put("closing_profiles.json", profiles.dump());
    run("2026Q1", "en", corvane::base::path_text(tree.root() / "closing_profiles.json"));
    const auto lines = lines_of(reports() / "District_Dunor_2026Q1.md");
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.starts_with("A total of **215**"); });
    ASSERT_NE(at, lines.end());
    EXPECT_NE(at->find("Not ranked, closed during the period: CS Gamma (closed since Feb 2026)."), std::string::npos)
        << *at;
}

TEST_F(HalvernReport, AFacilityClosedBeforeThePeriodIsNeitherExpectedNorSilent) {
    // CS Borlo, whose November report held its staff, sent nothing in
    // December: closed since December, as its profile says, it is not one of
    // the district's facilities of the month, nor named as silent, nor as
    // lacking its staff; open, it is all three. CS Zeta sent nothing either
    // way.
    const auto entry = staff_entry;
    const char* nurses = "RMA2026_9.1_1.Medecin generaliste";
    const char* visits = "RMA2026_2.1_1.Nombre total de consultations";
    tree.put("_metadata/denominators_2028.json",
             corvane::base::read_file(report_fixtures() / "tree" / "_metadata" / "denominators_2026.json"));
    put_month("202811", report::Json::array({entry(nurses, "En poste", {{"CS Abusa", 3}, {"CS Borlo", 2}}),
                                             entry(visits, "default", {{"CS Abusa", 30}, {"CS Borlo", 12}})}));
    put_month("202812", report::Json::array({entry(nurses, "En poste", {{"CS Abusa", 3}, {"CS Kelba", 1}}),
                                             entry(visits, "default", {{"CS Abusa", 40}, {"CS Kelba", 9}})}));
    struct Case {
        std::string lang, remark, opening, silent;
        bool staff_note;
        // CS Zeta, which sends nothing, is one of the profile's facilities.
        bool zeta = true;
    };
    // The sentence naming the facilities that sent nothing agrees with its
    // counts: none, one, two.
    const Case cases[] = {
        {"en", "Closed since 2028-12", "**3 health facilities**, of which 2 reported activity during December 2028.",
         "Of the 3 facilities of the district, **1 did not report any data in December 2028**: CS Zeta. Its status "
         "should be verified.",
         false},
        {"en", "Closed since 2028-12", "**2 health facilities**, of which 2 reported activity during December 2028.",
         "", false, false},
        {"fr", "Closed since 2028-12", "**2 formations sanitaires**, dont 2 ont transmis des données durant décembre 2028.",
         "", false, false},
        {"fr", "Closed since 2029-01", "**4 formations sanitaires**, dont 2 ont transmis des données durant décembre 2028.",
         "Sur les 4 formations sanitaires du district, **2 n'ont transmis aucune donnée durant décembre 2028** : CS "
         "Borlo, CS Zeta. Leur statut devrait être vérifié.",
         true},
        {"fr", "Closed since 2028-12",
         "**3 formations sanitaires**, dont 2 ont transmis des données durant décembre 2028.",
         "Sur les 3 formations sanitaires du district, **1 n'a transmis aucune donnée durant décembre 2028** : CS "
         "Zeta. Son statut devrait être vérifié.",
         false},
        // Closed within a later month: open in December, and silent.
        {"en", "Closed since 2029-01", "**4 health facilities**, of which 2 reported activity during December 2028.",
         "Of the 4 facilities of the district, **2 did not report any data in December 2028**: CS Borlo, CS Zeta. "
         "Their status should be verified.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + c.remark);
        report::Json profiles = {{"District Dunor",
                                  {{"facilities",
                                    {{"CS Abusa", {{"health_area", "Alpha"}}},
                                     {"CS Borlo", {{"health_area", "Alpha"}, {"remark", c.remark}}},
                                     {"CS Kelba", {{"health_area", "Alpha"}}},
                                     {"CS Zeta", {{"health_area", "Alpha"}}}}}}}};
        if (!c.zeta) profiles["District Dunor"]["facilities"].erase("CS Zeta");
        tree.put("closing_profiles.json", profiles.dump());
        run("202812", c.lang, corvane::base::path_text(tree.root() / "closing_profiles.json"));
        const auto lines = lines_of(reports() / (c.lang == "fr" ? "District_Dunor_202812_fr.md" : "District_Dunor_202812.md"));
        ASSERT_GT(lines.size(), 8u);
        EXPECT_TRUE(lines[6].ends_with(c.opening)) << lines[6];
        if (c.silent.empty())
            EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.find("did not report any data") != std::string::npos ||
                       l.find("transmis aucune donnée") != std::string::npos;
            }));
        else
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.silent), lines.end()) << c.silent;
        const bool borlo_staff = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return (l.starts_with("_Not counted in") || l.starts_with("_Non comptées")) &&
                   l.find("CS Borlo") != std::string::npos;
        });
        EXPECT_EQ(borlo_staff, c.staff_note);
    }
}

TEST_F(HalvernReport, MalformedProfilesEndTheBuild) {
    for (const char* bytes : {R"({"District Dunor": {"facilities": {"CSI Alpha": "Alpha"}}})",
                              R"({"District Dunor": {"facilities": ["CSI Alpha"]}})",
                              R"({"District Dunor": {"geography": 12}})", R"(["District Dunor"])", "{"}) {
        corvane::testing::halvern::write_bytes(tree.root() / "bad_profiles.json", bytes);
        std::ostringstream out;
        report::Options options;
        options.profile_file = tree.root() / "bad_profiles.json";
        EXPECT_ANY_THROW(report::main("District_Dunor", "2025", {}, "en", out, options)) << bytes;
        EXPECT_FALSE(fs::exists(reports() / "District_Dunor_2025.md")) << bytes;
    }
}

TEST_F(HalvernReport, TheStaffCellsLeftBlankAreNamedWithTheStaffFigures) {
    // December: CS Abusa's form holds its doctors and left its nursing
    // assistants cell blank; CS Kelba's form left its only staff cell blank
    // (its November report held 2). Both count as nothing in December's
    // staff: Kelba among the facilities not counted, as a cell left blank
    // (neither a form not received nor one without the line), Abusa's cell
    // named under the staff figures.
    const auto entry = staff_entry;
    const char* doctors = "RMA2026_9.1_1.Medecin generaliste";
    const char* aides = "RMA2026_9.1_11.Aides soignants";
    const char* visits = "RMA2026_2.1_1.Nombre total de consultations";
    tree.put("_metadata/denominators_2028.json",
             corvane::base::read_file(report_fixtures() / "tree" / "_metadata" / "denominators_2026.json"));
    put_month("202811", report::Json::array({entry(doctors, "En poste", {{"CS Abusa", 3}, {"CS Kelba", 2}}),
                                             entry(aides, "En poste", {{"CS Abusa", 4}}),
                                             entry(visits, "default", {{"CS Abusa", 30}, {"CS Kelba", 12}})}));
    report::Json december{{"orgunit", "District Dunor"},
                          {"generated", "2029-01-01T00:00:00"},
                          {"indicators", report::Json::array({entry(doctors, "En poste", {{"CS Abusa", 3}}),
                                                              entry(visits, "default", {{"CS Abusa", 40}, {"CS Kelba", 9}})})}};
    december["values_blank"] = report::Json::array(
        {{{"facility", "CS Abusa"}, {"element", aides}, {"category", "En poste"}, {"value", ""}},
         {{"facility", "CS Kelba"}, {"element", doctors}, {"category", "En poste"}, {"value", ""}}});
    tree.put("202812/out/District_Dunor.json", december.dump());
    const struct {
        std::string lang, md, not_counted, blank;
    } cases[] = {
        {"en", "District_Dunor_202812.md",
         "_Not counted in Dec 2028: 1 facility, whose last report held 2 staff — cells left blank, counted as nothing: "
         "CS Kelba (2, Nov 2028)._",
         "_Cells left blank in the forms, counted as nothing: CS Abusa (Dec 2028: "},
        {"fr", "District_Dunor_202812_fr.md",
         "_Non comptées en décembre 2028 : 1 formation, dont le dernier rapport comptait 2 personnels — cellules "
         "laissées vides, comptées comme nulles : CS Kelba (2, novembre 2028)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CS Abusa (décembre 2028 : Aides "
         "soignants [En poste])._"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        run("202812", c.lang, "profiles_11.json");
        const auto lines = lines_of(reports() / c.md);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.not_counted), lines.end()) << c.not_counted;
        const auto blank = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.starts_with(c.blank); });
        ASSERT_NE(blank, lines.end()) << c.blank;
        // Kelba is named once, among the facilities not counted.
        EXPECT_EQ(blank->find("CS Kelba"), std::string::npos) << *blank;
    }
}
