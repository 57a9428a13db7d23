// The year-on-year movement of an antigen and the change of reporting
// basis, English and French, on models built from small caches of the same
// quarter in 2026 and 2025.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/findings_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace findings = corvane::legacy::epi_report::findings;
using findings::Lines;
using namespace corvane::testing::epi;

namespace {

using Lang = ReportLanguage;
// Narrow no-break space, which the French sentences use both between thousands and before the
// percent sign. It is a std::string so that the expected texts can join literals around it with +.
const std::string N = "\u202F";
// These two ids must stay equal to the ones FindingsDeployment writes into its data element
// metadata, since the export lines name an element by id alone.
constexpr const char* PENTA1_EL = "elPenta1001";
constexpr const char* PENTA3_EL = "elPenta3001";

// Penta 1 doses adding up to `total` over the first `months` months of the
// year's first quarter, all at Dunor's first facility.
std::string quarter(const std::string& year, double total, int months = 3, const char* element = PENTA1_EL) {
    std::string lines;
    // January takes what is left after one dose in each later month: 1000 over three months is 998
    // + 1 + 1, and 900 over two is 899 + 1. The total must be at least months - 1, or January's
    // value turns negative. dose() prints six significant digits, so totals should stay below a
    // million to be written out in full.
    for (int m = 1; m <= months; ++m)
        lines += dose(element, year + "0" + std::to_string(m), "fDun0000001",
                                          m == 1 ? total - (months - 1) : 1);
    return lines;
}

// A recorded 0 in each month of the year's first quarter.
std::string zeros(const std::string& year) {
    std::string lines;
    // These are real export lines holding the value 0, not missing lines, so the year has data for
    // the antigen and its total comes out as 0.
    for (int m = 1; m <= 3; ++m) lines += dose(PENTA1_EL, year + "0" + std::to_string(m), "fDun0000001", 0);
    return lines;
}

// Fixture for both findings: each test writes export lines, has them imported into one cache, and
// compares two models built from it. Doses come from quarter() and zeros() at facility 1, while
// reporting() spreads single doses to change how many facilities report.
class EpiFindingsMovement : public FindingsDeployment {
protected:
    // Dunor's models of the two periods (2026Q1 and 2025Q1 unless told)
    // over one cache of these lines.
    struct Pair {
        // The order of these two matters: models() fills them by position and the tests unpack
        // them by position, so swapping them would turn rises into falls.
        epi_data::Model current;
        epi_data::Model earlier;
    };
    Pair models(const std::string& lines, const char* now = "2026Q1", const char* before = "2025Q1") {
        // cache_of() deletes the cache file before importing, so a test may call models()
        // repeatedly, as the case tables do, without doses from an earlier case adding to the
        // next.
        const auto cache = cache_of(lines);
        return {epi_data::build(cache, "Dunor", now), epi_data::build(cache, "Dunor", before)};
    }
    // One Penta 1 dose at each of these of Dunor's facilities in January.
    static std::string reporting(const std::string& year, int from, int to) {
        std::string lines;
        // Both ends are included, and from > to gives an empty string, which is how a case says
        // that nobody reported. These doses also count towards the Penta 1 total: facilities 2 to
        // 19 add 18.
        for (int n = from; n <= to; ++n) lines += dose(PENTA1_EL, year + "01", dunor(n), 1);
        return lines;
    }
};

// One row of the movement table. The antigen picks the total to compare, while the wording passed
// to movement() is the same for all rows; the Penta3 rows can share it because they expect no
// sentence.
struct MovementCase {
    const char* what;
    std::string lines;
    const char* antigen;
    std::string en;  // "" for no finding
    std::string fr;
};

}  // namespace

TEST_F(EpiFindingsMovement, CaseTable) {
    // The first five rows pin the threshold, which applies to the unrounded change. 1,000 against
    // 991 is 0.91 percent and holds level; 2,519 against 2,495 is 0.96 percent and still holds
    // level, though it would print as 1.0; 1,010 against 1,000 is exactly 1.0 and counts as a
    // rise. The other rows expect silence. In the row with two months, 1,000 against 900 would
    // otherwise read as a rise of 11.1 percent.
    const std::vector<MovementCase> cases{
        {"1,000 against 991 held level",
         quarter("2026", 1000) + quarter("2025", 991),
         "Penta1",
         "Against 2025, first doses of Penta held level: 1,000 against 991.",
         "Par rapport \u00e0 2025, les premi\u00e8res doses de Penta restent stables : 1" + N + "000 contre 991."},
        {"exactly 1.0 percent is a rise",
         quarter("2026", 1010) + quarter("2025", 1000),
         "Penta1",
         "Against 2025, first doses of Penta rose by 1.0%: 1,010 against 1,000.",
         "Par rapport \u00e0 2025, les premi\u00e8res doses de Penta en hausse de 1,0" + N + "% : 1" + N + "010 contre 1" + N +
             "000."},
        {"a fall carries a positive percentage",
         quarter("2026", 990) + quarter("2025", 1000),
         "Penta1",
         "Against 2025, first doses of Penta fell by 1.0%: 990 against 1,000.",
         "Par rapport \u00e0 2025, les premi\u00e8res doses de Penta en baisse de 1,0" + N + "% : 990 contre 1" + N + "000."},
        {"the worked example",
         quarter("2026", 1234) + quarter("2025", 1099),
         "Penta1",
         "Against 2025, first doses of Penta rose by 12.3%: 1,234 against 1,099.",
         "Par rapport \u00e0 2025, les premi\u00e8res doses de Penta en hausse de 12,3" + N + "% : 1" + N + "234 contre 1" + N +
             "099."},
        {"0.96 percent held level",
         quarter("2026", 2519) + quarter("2025", 2495),
         "Penta1",
         "Against 2025, first doses of Penta held level: 2,519 against 2,495.",
         "Par rapport \u00e0 2025, les premi\u00e8res doses de Penta restent stables : 2" + N + "519 contre 2" + N + "495."},
        {"a total of 0 this year", zeros("2026") + quarter("2025", 500), "Penta1", "", ""},
        {"a total of 0 last year", quarter("2026", 500) + zeros("2025"), "Penta1", "", ""},
        {"three months of data against two", quarter("2026", 1000) + quarter("2025", 900, 2), "Penta1", "", ""},
        {"no total at all for the antigen", quarter("2026", 1000) + quarter("2025", 900), "Penta3", "", ""},
        {"the antigen absent last year",
         quarter("2026", 1000) + quarter("2026", 400, 3, PENTA3_EL) + quarter("2025", 900),
         "Penta3",
         "",
         ""},
    };
    for (const auto& c : cases) {
        const auto [current, earlier] = models(c.lines);
        // An empty text must become an empty list here, because finding_lines() would turn it into
        // two empty lines and the comparison would fail.
        const Lines en_lines = c.en.empty() ? Lines{} : finding_lines({c.en});
        const Lines fr_lines = c.fr.empty() ? Lines{} : finding_lines({c.fr});
        {
            // The arguments are the same in both blocks, so the language object alone decides
            // which sentence comes back. The braces destroy the English one before the French one
            // is made.
            Lang en("en");
            EXPECT_EQ(findings::movement(&current, &earlier, c.antigen, "first doses of Penta",
                                         "les premi\u00e8res doses de Penta", "2025"),
                      en_lines)
                << c.what;
        }
        {
            Lang fr("fr");
            EXPECT_EQ(findings::movement(&current, &earlier, c.antigen, "first doses of Penta",
                                         "les premi\u00e8res doses de Penta", "2025"),
                      fr_lines)
                << c.what;
        }
    }
}

TEST_F(EpiFindingsMovement, SixMonthsOfDataAreNeverSetAgainstFive) {
    // Only the counts of months with data are compared, not which they are.
    std::string lines;
    for (int m = 1; m <= 6; ++m) lines += dose(PENTA1_EL, "20260" + std::to_string(m), dunor(1), 100);
    // 2025 starts in February and so has five months. Its 500 doses against 600 would read as a
    // rise of 20 percent if the month counts were ignored.
    for (int m = 2; m <= 6; ++m) lines += dose(PENTA1_EL, "20250" + std::to_string(m), dunor(1), 100);
    Lang en("en");
    {
        const auto [current, earlier] = models(lines, "2026S1", "2025S1");
        // Checking both counts first shows that the silence below goes with six months against
        // five, and not with an import that lost lines.
        ASSERT_EQ(current.months_present.size(), 6U);
        ASSERT_EQ(earlier.months_present.size(), 5U);
        EXPECT_TRUE(findings::movement(&current, &earlier, "Penta1", "a", "b", "2025").empty());
    }
    // Adding January 2025 makes it six months against six, and 600 against 600 then holds level.
    // This shows that the missing month was what kept the finding silent.
    const auto [current, earlier] = models(lines + dose(PENTA1_EL, "202501", dunor(1), 100), "2026S1", "2025S1");
    EXPECT_EQ(findings::movement(&current, &earlier, "Penta1", "first doses of Penta", "b", "2025"),
              finding_lines({"Against 2025, first doses of Penta held level: 600 against 600."}));
}

TEST_F(EpiFindingsMovement, TheTwoTotalsZeroOnlyByTheirOwnFigure) {
    // A total of 0 reads as no comparison, not as a fall of 100 percent.
    const auto [current, earlier] = models(zeros("2026") + quarter("2025", 500));
    // Makes sure that the case really reaches movement() with a total of 0. Against 500 the plain
    // arithmetic would give a fall of 100 percent.
    ASSERT_EQ(current.total("Penta1"), 0.0);
    EXPECT_TRUE(findings::movement(&current, &earlier, "Penta1", "a", "b", "2025").empty());
}

TEST_F(EpiFindingsMovement, AnAbsentModelGivesNothing) {
    // Facilities 2 to 5 report in 2026 only, so five facilities stand against one and the
    // reporting basis really differs between the two models.
    const auto [current, earlier] = models(quarter("2026", 1000) + quarter("2025", 500) + reporting("2026", 2, 5));
    for (const char* lang : {"en", "fr"}) {
        Lang in(lang);
        EXPECT_TRUE(findings::movement(nullptr, &earlier, "Penta1", "a", "b", "2025").empty());
        EXPECT_TRUE(findings::movement(&current, nullptr, "Penta1", "a", "b", "2025").empty());
        EXPECT_TRUE(findings::reporting_basis_changed(nullptr, &earlier, "2025").empty());
        EXPECT_TRUE(findings::reporting_basis_changed(&current, nullptr, "2025").empty());
        // The counterpart to the null cases: with both models present the same data does give a
        // finding, so the empty results above come from the null pointer and not from equal
        // counts.
        EXPECT_FALSE(findings::reporting_basis_changed(&current, &earlier, "2025").empty());
    }
}

namespace {

struct BasisCase {
    const char* what;
    int now_from, now_to;  // Dunor's facilities reporting this year (from > to: none)
    int before_from, before_to;
    std::string en;
    std::string fr;
};

}  // namespace

TEST_F(EpiFindingsMovement, ReportingBasisCaseTable) {
    // More facilities qualify every change above, fewer qualify only the falls, and the noun and
    // verb follow the size of the difference, not the count itself. The last two rows expect
    // nothing: there is no earlier reporter to compare with, or the counts are equal at 18
    // although D01 gave way to D19.
    const std::vector<BasisCase> cases{
        {"19 against 18: one more, singular forms",
         1, 19, 1, 18,
         "1 more facility reported this period than in 2025 (19 against 18), so part of every change above is a "
         "change in who reported rather than in who was vaccinated.",
         "1 formation de plus a rapport\u00e9 par rapport \u00e0 2025 (19 contre 18) : une partie des \u00e9carts ci-dessus tient \u00e0 "
         "qui a rapport\u00e9 plut\u00f4t qu'\u00e0 qui a \u00e9t\u00e9 vaccin\u00e9."},
        {"20 against 18: plural forms",
         1, 20, 1, 18,
         "2 more facilities reported this period than in 2025 (20 against 18), so part of every change above is a "
         "change in who reported rather than in who was vaccinated.",
         "2 formations de plus ont rapport\u00e9 par rapport \u00e0 2025 (20 contre 18) : une partie des \u00e9carts ci-dessus "
         "tient \u00e0 qui a rapport\u00e9 plut\u00f4t qu'\u00e0 qui a \u00e9t\u00e9 vaccin\u00e9."},
        {"16 against 18: two fewer, plural forms",
         1, 16, 1, 18,
         "2 fewer facilities reported this period than in 2025 (16 against 18), so part of every fall above is a "
         "facility that stopped reporting rather than children who were not vaccinated.",
         "2 formations de moins ont rapport\u00e9 par rapport \u00e0 2025 (16 contre 18) : une partie des baisses ci-dessus "
         "tient \u00e0 une formation qui ne rapporte plus."},
        {"17 against 18: one fewer, singular forms",
         1, 17, 1, 18,
         "1 fewer facility reported this period than in 2025 (17 against 18), so part of every fall above is a "
         "facility that stopped reporting rather than children who were not vaccinated.",
         "1 formation de moins a rapport\u00e9 par rapport \u00e0 2025 (17 contre 18) : une partie des baisses ci-dessus tient "
         "\u00e0 une formation qui ne rapporte plus."},
        {"0 against 18",
         1, 0, 1, 18,
         "18 fewer facilities reported this period than in 2025 (0 against 18), so part of every fall above is a "
         "facility that stopped reporting rather than children who were not vaccinated.",
         "18 formations de moins ont rapport\u00e9 par rapport \u00e0 2025 (0 contre 18) : une partie des baisses ci-dessus "
         "tient \u00e0 une formation qui ne rapporte plus."},
        {"5 against 0", 1, 5, 1, 0, "", ""},
        {"18 in both with one facility swapped", 2, 19, 1, 18, "", ""},
    };
    for (const auto& c : cases) {
        const auto [current, earlier] = models(reporting("2026", c.now_from, c.now_to) +
                                               reporting("2025", c.before_from, c.before_to));
        // Confirms that the model counts each facility with a single dose as reporting. For 1 to
        // 19 this is 19, and for 1 to 0 it is 0. An empty range must be written with to one below
        // from, since a larger gap would go negative and become a huge size in the cast.
        ASSERT_EQ(current.facility_names().size(), static_cast<std::size_t>(c.now_to - c.now_from + 1)) << c.what;
        const Lines en_lines = c.en.empty() ? Lines{} : finding_lines({c.en});
        const Lines fr_lines = c.fr.empty() ? Lines{} : finding_lines({c.fr});
        {
            Lang en("en");
            EXPECT_EQ(findings::reporting_basis_changed(&current, &earlier, "2025"), en_lines) << c.what;
        }
        {
            Lang fr("fr");
            EXPECT_EQ(findings::reporting_basis_changed(&current, &earlier, "2025"), fr_lines) << c.what;
        }
    }
}

TEST_F(EpiFindingsMovement, TheCoverageSectionsThreeTracersThenTheBasisOnce) {
    // What the coverage-by-antigen section hands over: the latest period of
    // the history as the current one, the one before it as the earlier one,
    // the three tracer antigens in order (MR 1 is not reported: it says
    // nothing) and the basis after them.
    const auto cache = cache_of(quarter("2026", 1234) + quarter("2025", 1099) +
                                quarter("2026", 800, 3, PENTA3_EL) + quarter("2025", 1000, 3, PENTA3_EL) +
                                reporting("2026", 2, 19) + reporting("2025", 2, 17));
    // Facility 1 carries the quarterly totals and the others one dose each, so Penta 1 is 1099 +
    // 16 = 1,115 in 2025 and 1234 + 18 = 1,252 in 2026, a rise of 12.3 percent. The facilities
    // number 17 and 19.
    const epi_data::Model q1_2025 = epi_data::build(cache, "Dunor", "2025Q1");
    const epi_data::Model q1_2026 = epi_data::build(cache, "Dunor", "2026Q1");
    // The map holds plain pointers, so both models must outlive it. Entries go in oldest first,
    // because the lines below pick the periods by position.
    const corvane::base::OrderedMap<const epi_data::Model*> history{{"2025Q1", &q1_2025}, {"2026Q1", &q1_2026}};
    const epi_data::Model* current = history[history.size() - 1].second;
    // Needs at least two periods, as size() - 2 would wrap around on a shorter history.
    const epi_data::Model* earlier = history[history.size() - 2].second;
    Lang en("en");
    Lines lines;
    struct Tracer {
        const char* antigen;
        const char* en;
        const char* fr;
    };
    // The order of this list is the order of the sentences. MR1 has no doses in the cache, so its
    // call returns no lines and leaves no gap before the basis.
    for (const Tracer& t : {Tracer{"Penta1", "first doses of Penta", "les premi\u00e8res doses de Penta"},
                            Tracer{"Penta3", "third doses of Penta", "les troisi\u00e8mes doses de Penta"},
                            Tracer{"MR1", "first doses of MR", "les premi\u00e8res doses de RR"}}) {
        const Lines said = findings::movement(current, earlier, t.antigen, t.en, t.fr, "2025");
        lines.insert(lines.end(), said.begin(), said.end());
    }
    // The basis sentence speaks of the changes above it, so at least one movement has to come
    // first.
    ASSERT_FALSE(lines.empty());
    const Lines basis = findings::reporting_basis_changed(current, earlier, "2025");
    lines.insert(lines.end(), basis.begin(), basis.end());
    EXPECT_EQ(lines, (Lines{"Against 2025, first doses of Penta rose by 12.3%: 1,252 against 1,115.", "",
                            "Against 2025, third doses of Penta fell by 20.0%: 800 against 1,000.", "",
                            "2 more facilities reported this period than in 2025 (19 against 17), so part of every "
                            "change above is a change in who reported rather than in who was vaccinated.",
                            ""}));
}
