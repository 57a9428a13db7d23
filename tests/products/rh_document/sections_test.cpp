// The review document's sections on small hand-made results (built on the
// self-test review's rules and dataset), and golden Markdown of each section
// of the self-test review in both languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "products/rh/document.hpp"
#include "products/rh/selftest.hpp"
#include "products/rh/variables.hpp"
#include "support/support.hpp"
#include "fixture.hpp"

namespace document = corvane::products::rh::document;
namespace review = corvane::products::rh::review;
namespace selftest = corvane::products::rh::selftest;
namespace engine = corvane::products::rh::engine;
namespace variables = corvane::products::rh::variables;
namespace i18n = corvane::core::i18n;
namespace fs = std::filesystem;
using corvane::products::rh::Var;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using document::Builder;
using engine::Status;

namespace {

// Builds small review results by hand, runs the document helpers and Builder methods on them, and
// compares cells, issue keys, row order and sentences with literals; the last test compares whole
// sections with golden files. A Builder gathers its output in lines, which tests read directly
// after calling a section or through section_text. The language is global, so a test that switches
// to French must switch back before it expects English again. NaN stands for a blank count in the
// hand-made values.
const double NaN = std::numeric_limits<double>::quiet_NaN();

class RhSections : public corvane::testing::SelfTestReview {
protected:

    // Makes a check result for the whole period. The month is the one the flag is tied to; left
    // empty, the flag belongs to the period's total alone, which changes where issues_for_month
    // shows it.
    static engine::PeriodCheck period(Status s, std::string_view code = "", std::optional<std::string> month = {},
                                      engine::Args args = {}) {
        engine::PeriodCheck c;
        c.status = s;
        c.code = code;
        c.month = std::move(month);
        c.args = args;
        return c;
    }
    // Makes a check result for one month. It carries no month itself, because the tests store it
    // under that month's key in the unit's monthly map.
    static engine::Check month_check(Status s, std::string_view code, engine::Args args = {}) {
        engine::Check c;
        c.status = s;
        c.code = code;
        c.args = args;
        return c;
    }
    static const review::Results& base() { return results(); }
};

// Keeps the second half of each issue, its key, and drops the printed text, so a test can compare
// which issues appear and in what order without depending on wording.
std::vector<std::string> keys(const std::vector<document::Issue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(i.second);
    return out;
}

}  // namespace

TEST(RhSectionCells, ComparedLinesAndDeathCells) {
    i18n::set_lang("en");
    struct Diff {
        std::optional<double> a, b;
        const char *en, *fr;
    };
    // The difference is the second value minus the first, with a plus sign when positive: 3 to 5
    // gives +2, 5 to 3 gives -2. A missing side gives a dash and is not taken as 0.
    for (const auto& c : std::vector<Diff>{{5.0, 3.0, "-2", "-2"},
                                           {3.0, 5.0, "+2", "+2"},
                                           {4.0, 4.0, "0", "0"},
                                           {std::nullopt, 4.0, "\u2014", "\u2014"},
                                           {1000.0, 3500.0, "+2,500", "+2\u202F500"}}) {
        i18n::set_lang("en");
        EXPECT_EQ(document::check_difference(c.a, c.b), c.en);
        i18n::set_lang("fr");
        EXPECT_EQ(document::check_difference(c.a, c.b), c.fr);
    }
    i18n::set_lang("en");
    engine::PeriodCheck c;
    struct Result {
        Status status;
        const char* want;
    };
    for (const auto& r : std::vector<Result>{{Status::HARD, "{{r}} \u2716 impossible"},
                                             {Status::SOFT, "{{y}} ! verify"},
                                             {Status::OK, "{{g}} \u2714 acceptable"},
                                             {Status::NAP, "{{a}} n/a"},
                                             {Status::NAS, "{{n}} \u2013 not assessed"}}) {
        // One check object is reused and only its status changes, so code, month and arguments
        // stay empty throughout.
        c.status = r.status;
        EXPECT_EQ(document::check_result(&c), r.want);
    }
    // A null pointer means no check result exists, and reads like NAS, not like NAP: "not
    // assessed" differs from "n/a".
    EXPECT_EQ(document::check_result(nullptr), "{{n}} \u2013 not assessed");
    EXPECT_EQ(document::matrix_mark(nullptr), "{{n}} \u2013");
    c.status = Status::NAP;
    EXPECT_EQ(document::matrix_mark(&c), "{{a}} n/a");
    EXPECT_EQ(document::pair_short("MAT_DEATHS_REVIEWED"), "reviewed");
    EXPECT_EQ(document::pair_short("ANC1"), "ANC1");
    // A key without a short name comes back unchanged.
    EXPECT_EQ(document::pair_short("NOT_A_LINE"), "NOT_A_LINE");
    i18n::set_lang("fr");
    EXPECT_EQ(document::pair_short("MAT_DEATHS_REVIEWED"), "revus");

    auto rules = variables::load();
    i18n::set_lang("en");
    struct Response {
        std::optional<double> rate, deaths;
        const char* want;
    };
    // Zero deaths give n/a even when a rate is present, since there was nothing to respond to.
    // Deaths without a rate give "not reported". The colour is taken from the unrounded rate: 99.5
    // prints as 100% but stays yellow.
    for (const auto& r : std::vector<Response>{{100.0, 0.0, "n/a"},
                                               {std::nullopt, std::nullopt, "n/a"},
                                               {std::nullopt, 2.0, "{{n}} \u2013 not reported"},
                                               {0.0, 2.0, "{{r}} \u2716 0%"},
                                               {99.5, 2.0, "{{y}} ! 100%"},
                                               {100.0, 2.0, "{{g}} \u2714 100%"}})
        EXPECT_EQ(document::response_cell(r.rate, engine::maternal_band, r.deaths, rules), r.want);
    EXPECT_EQ(document::response_cell(50.0, engine::perinatal_band, 2.0, rules), "{{y}} ! 50%");
    // The same holds at the perinatal limit: 50 and 49.9 both print 50%, yet one is yellow and the
    // other red.
    EXPECT_EQ(document::response_cell(49.9, engine::perinatal_band, 2.0, rules), "{{r}} \u2716 50%");
    EXPECT_EQ(document::count_rate(3.0, std::nullopt, engine::maternal_band, 0.0, rules), "3");
    EXPECT_EQ(document::count_rate(0.0, std::nullopt, engine::maternal_band, 0.0, rules), "n/a");
    // A missing count with a known rate still gets a cell: a dash for the count, the rate in
    // brackets and the colour of that rate. Without a rate, as above, the count stands alone with
    // no colour.
    EXPECT_EQ(document::count_rate(std::nullopt, 40.0, engine::maternal_band, 2.0, rules), "{{r}} \u2716 \u2014 (40%)");
    EXPECT_EQ(document::count_rate(3.0, 67.0, engine::maternal_band, 3.0, rules), "{{y}} ! 3 (67%)");
    i18n::set_lang("fr");
    EXPECT_EQ(document::response_cell(std::nullopt, engine::maternal_band, 2.0, rules), "{{n}} \u2013 non rapporté");

    i18n::set_lang("en");
    auto totals = rules.values();
    // With no part held the cell is a single dash; with some held it lists the parts, a dash for
    // each blank one; with all three held it prints their sum, here 0. A partial sum is therefore
    // not shown as if it were complete.
    EXPECT_EQ(document::perinatal_count_cell(totals), "\u2014");
    totals.set(Var::NEONATAL_DEATHS_EARLY, 0.0);
    EXPECT_EQ(document::perinatal_count_cell(totals), "\u2014 + \u2014 + 0");
    totals.set(Var::STILLBIRTH_FRESH, 0.0);
    totals.set(Var::STILLBIRTH_MACERATED, 0.0);
    EXPECT_EQ(document::perinatal_count_cell(totals), "0");

    // Sums of compared lines: a blank part that counts makes the sum blank.
    auto t = rules.values();
    t.set(Var::LIVE_BIRTHS, 10.0);
    // Live births alone don't give total births, because the stillbirth lines are blank and count
    // towards the sum.
    EXPECT_FALSE(document::derived(t, rules, "_TOTAL_BIRTHS"));
    t.set(Var::MAT_DEATHS_HF, 1.0);
    // The two parts are not treated alike: a blank community line leaves the facility's 1 as the
    // sum, while a blank facility line makes the sum blank even with 2 community deaths.
    EXPECT_EQ(document::derived(t, rules, "_MATERNAL_DEATHS"), 1.0);
    t.set(Var::MAT_DEATHS_HF, NaN);
    t.set(Var::MAT_DEATHS_COMMUNITY, 2.0);
    EXPECT_FALSE(document::derived(t, rules, "_MATERNAL_DEATHS"));
    // The method sum is 0 when no method is filled, whereas a plain line such as ANC1 stays blank
    // until a value, even 0, is set.
    EXPECT_EQ(document::derived(t, rules, "_METHOD_SUM"), 0.0);
    EXPECT_FALSE(document::derived(t, rules, "ANC1"));
    t.set(Var::ANC1, 0.0);
    EXPECT_EQ(document::derived(t, rules, "ANC1"), 0.0);

    // Nothing omitted gives an empty string. Otherwise noun and verb both follow the number: "1
    // facility ... is", "1234 facilities ... are".
    EXPECT_EQ(document::none_omitted(0, "facility", "facilities", "formation", "formations"), "");
    EXPECT_EQ(document::none_omitted(1, "facility", "facilities", "formation", "formations"),
              "1 facility with none of these is not in this table.");
    EXPECT_EQ(document::none_omitted(1234, "facility", "facilities", "formation", "formations"),
              "1234 facilities with none of these are not in this table.");
    i18n::set_lang("fr");
    EXPECT_EQ(document::none_omitted(1, "facility", "facilities", "formation", "formations"),
              "1 formation sans aucun de ces éléments ne figure pas dans ce tableau.");

    i18n::set_lang("en");
    EXPECT_EQ(document::fix("C1"), "Recount ANC1 and ANC4 in the ANC register");
    EXPECT_EQ(document::fix("good"), "Maintain register verification before monthly submission");
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(document::fix("anc4_gap").rfind("ANC4 is less than 50% of ANC1.", 0), 0u);
    EXPECT_EQ(document::fix("no_such_key"), "no_such_key");
}

TEST_F(RhSections, ReportStatusAndPooledRates) {
    review::Results r = no_facility(true);
    // Gives the first months of the quarter their status words in order, starting with July; a
    // null word is a month that is listed but has no status. The month array holds three entries,
    // so pass at most three words.
    auto rep = [](std::vector<std::optional<std::string_view>> words) {
        engine::Reporting x;
        const char* months[] = {"202607", "202608", "202609"};
        for (std::size_t i = 0; i < words.size(); ++i) x.status.set(months[i], words[i]);
        return x;
    };
    r.reporting.set("A", rep({engine::NOT_SUBMITTED, engine::LATE, engine::NOT_SUBMITTED}));
    r.reporting.set("B", rep({engine::ON_TIME, engine::LATE, engine::ON_TIME}));
    r.reporting.set("C", rep({engine::ON_TIME, engine::ON_TIME, std::nullopt}));
    r.reporting.set("D", rep({std::nullopt, std::nullopt, std::nullopt}));
    r.reporting.set("E", std::nullopt);
    Builder b(r, "en", "s");
    // The worst status decides the cell and only its months are named: A was late in August, but
    // the text lists July and September alone. A month without a status, as in C, doesn't spoil
    // "on time".
    EXPECT_EQ(b.report_status("A"), "{{r}} \u2716 not submitted: Jul, Sep");
    EXPECT_EQ(b.report_status("B"), "{{y}} ! late: Aug");
    EXPECT_EQ(b.report_status("C"), "{{g}} \u2714 on time");
    EXPECT_EQ(b.report_status("D"), "{{n}} \u2013 not held");
    // A facility with a null entry reads the same as one whose months all lack a status.
    EXPECT_EQ(b.report_status("E"), "{{n}} \u2013 not held");
    EXPECT_EQ(b.rep_symbol("A"), "{{r}} \u2716");
    EXPECT_EQ(b.rep_symbol("C"), "{{g}} \u2714");
    EXPECT_EQ(b.rep_symbol("E"), "{{n}} \u2013");
    EXPECT_EQ(b.rep_cell("A"), "{{r}} \u2716 missing");
    EXPECT_EQ(b.rep_cell("E"), "\u2014");
    review::Results one = no_facility();
    one.reporting.set("A", rep({engine::NOT_SUBMITTED}));
    EXPECT_EQ(Builder(one, "en", "s").report_status("A"), "{{r}} \u2716 not submitted");

    // Pooled counts: halves to even, blanks and missing months add 0.
    review::Results pool = no_facility();
    // Empties the rates copied with the results, so that only X and Y below enter the sums.
    pool.dataset.rates = {};
    auto counts = [](double e, double a, double o) {
        corvane::products::rh::ReportCounts c;
        c.expected = e;
        c.actual = a;
        c.on_time = o;
        return c;
    };
    pool.dataset.rates.set("X", {{"202609", counts(1.5, 1.0, NaN)}});
    pool.dataset.rates.set("Y", {{"202609", counts(1.0, 1.0, 1.0)}, {"202608", counts(2.0, 2.0, 2.0)}});
    Builder bp(pool, "en", "s");
    // Expected is 1.5 + 1.0 = 2.5, which rounds to the even 2; rounding each facility first would
    // give 3. On time is a blank plus 1, so 1. Y's August counts stay out because only September
    // is asked for.
    EXPECT_EQ(bp.pooled_rates({"202609"}), (std::array<long long, 3>{2, 2, 1}));
    EXPECT_EQ(bp.pooled_rates({}), (std::array<long long, 3>{0, 0, 0}));
    pool.dataset.rates.set("Y", {{"202609", counts(2.0, 0.0, 0.0)}});
    // Now 1.5 + 2.0 = 3.5 rounds to the even 4, and October, for which no counts exist, adds
    // nothing.
    EXPECT_EQ(Builder(pool, "en", "s").pooled_rates({"202609", "202610"})[0], 4);
}

TEST_F(RhSections, IssuesOverThePeriodAndByMonth) {
    review::Results r = no_facility(true);
    auto u = unit("Alpha", 60.0, engine::YELLOW, engine::NO_DATA);
    for (const char* m : {"202607", "202608", "202609"}) u.monthly[m].status = engine::REPORTED;
    // C1 soft in August, passing on the period: not shown. C2 hard in
    // August, passing: shown in August. C4 soft in August and flagged on the
    // period: shown there, not repeated. M6 soft in September (monthly
    // only). C3 flagged on the period only: named on the last month.
    u.monthly["202608"].checks.set("C1", month_check(Status::SOFT, "anc4_gt_anc1", {3}));
    // X10 and M1 get no period check at all, so they can appear only in August's list. C9 is
    // flagged in September with an empty code and is expected nowhere.
    u.monthly["202608"].checks.set("C2", month_check(Status::HARD, "llin_gt_anc1", {8}));
    u.monthly["202608"].checks.set("C4", month_check(Status::SOFT, "ebf_gt_deliveries", {5}));
    u.monthly["202608"].checks.set("X10", month_check(Status::HARD, "x_gt", {3, 2}));
    u.monthly["202608"].checks.set("M1", month_check(Status::HARD, "births_gt_deliveries", {16, 12, 4}));
    u.monthly["202608"].checks.set("X2", month_check(Status::SOFT, "x_gt", {3, 2}));
    u.monthly["202609"].checks.set("M6", month_check(Status::SOFT, "md_rma_vs_idsr", {1, 2}));
    u.monthly["202609"].checks.set("C9", month_check(Status::SOFT, "", {}));
    u.checks.set("C1", period(Status::OK));
    u.checks.set("C2", period(Status::OK));
    u.checks.set("C4", period(Status::SOFT, "ebf_gt_deliveries", "202608", {5}));
    u.checks.set("M6", period(Status::OK));
    u.checks.set("C3", period(Status::HARD, "amtsl_gt_deliveries", std::nullopt, {3}));
    u.checks.set("X2", period(Status::SOFT, "x_gt", std::nullopt, {3, 2}));
    engine::Reporting rep;
    rep.status.set("202607", engine::ON_TIME);
    rep.status.set("202608", engine::NOT_SUBMITTED);
    r.reporting.set("Alpha", rep);
    r.units.push_back(u);
    Builder b(r, "en", "s");
    // The order is missing data, missing reports, then impossible values, then values to verify:
    // C3 is HARD, C4 and X2 are SOFT. C2 is absent because its check over the period passed.
    EXPECT_EQ(keys(b.issues(b.units[0])), (std::vector<std::string>{"no_data", "not_reported_rate", "C3", "C4", "X2"}));
    EXPECT_EQ(keys(b.issues_for_month(b.units[0], "202607")), (std::vector<std::string>{}));
    // Within a month the order is the same: the missing report, the HARD checks C2, M1 and X10,
    // then the SOFT ones C4 and X2.
    EXPECT_EQ(keys(b.issues_for_month(b.units[0], "202608")),
              (std::vector<std::string>{"not_reported_rate", "C2", "M1", "X10", "C4", "X2"}));
    auto last = b.issues_for_month(b.units[0], "202609");
    // X2 is also flagged on the period without a month, but August already shows it, so it isn't
    // added here. C3 shows in no month and is placed on the last one, marked as a period total so
    // that nobody looks for it in September's register.
    EXPECT_EQ(keys(last), (std::vector<std::string>{"M6", "C3"}));
    EXPECT_EQ(last[1].first.rfind("Period total: C3: ", 0), 0u) << last[1].first;
    // A month outside the review gives an empty list.
    EXPECT_TRUE(b.issues_for_month(b.units[0], "202610").empty());
    i18n::set_lang("fr");
    Builder fr(r, "fr", "s");
    auto last_fr = fr.issues_for_month(fr.units[0], "202609");
    EXPECT_EQ(last_fr[1].first.rfind("Total de la période : C3 : ", 0), 0u) << last_fr[1].first;
    EXPECT_EQ(fr.issues(fr.units[0])[0].first, "Aucune donnée SR");
}

TEST_F(RhSections, BlankLinesAndFollowUpMonths) {
    review::Results r = no_facility(true);
    const auto& required = r.rules.required();
    const auto& fp = r.rules.fp_methods();
    auto u = unit("Alpha", 60.0, engine::YELLOW);
    std::size_t fp_required = 0;
    for (const auto& v : required) {
        bool is_fp = std::find(fp.begin(), fp.end(), v) != fp.end();
        fp_required += is_fp;
        // Sets every required line to no missing month, so that the lines changed below are the
        // only blanks. The loop also counts the required family planning methods, the denominator
        // used further down.
        u.missing_months.set(v, 0);
    }
    Builder b(r, "en", "s");
    EXPECT_EQ(b.blank_list(u, true), "");
    u.missing_months.set("ANC4", 2);
    u.missing_months.set("AMTSL", 1);
    // Each figure is the number of blank months out of the quarter's three; passing false leaves
    // the figures out.
    EXPECT_EQ(b.blank_list(u, true), "ANC4 2/3, AMTSL 1/3");
    EXPECT_EQ(b.blank_list(u, false), "ANC4, AMTSL");
    EXPECT_EQ(b.blank_issue({"ANC4"}), "Blank: ANC4");
    EXPECT_EQ(b.blank_issue({}), "Blank: ");
    // The grouping can be tested only if the rules require at least one family planning method.
    if (fp_required > 0) {
        // The loop below doesn't stop at a match, so this ends as the last family planning method
        // in the required order; any one of them serves the test.
        std::string first_fp;
        for (const auto& v : required)
            if (std::find(fp.begin(), fp.end(), v) != fp.end()) first_fp = v;
        u.missing_months.set(first_fp, 3);
        // Methods are grouped into one entry that counts methods, not months: one method blank for
        // three months reads 1 out of the required methods, not 3/3.
        EXPECT_EQ(b.blank_list(u, true), "ANC4 2/3, AMTSL 1/3, FP methods 1/" + std::to_string(fp_required));
        i18n::set_lang("fr");
        EXPECT_EQ(b.blank_issue({first_fp}), "Vides : méthodes PF 1/" + std::to_string(fp_required));
    }

    // Follow-up months of an incomplete maternal death.
    auto d = unit("Delta", 80.0, engine::GREEN);
    // Only July to September belong to the unit's review. June holds a death in the values below
    // so that the test can show it is ignored.
    for (const char* m : {"202607", "202608", "202609"}) d.monthly[m] = {};
    d.mpdsr.set("maternal_deaths_window", 2.0);
    d.mpdsr.set("D7", 100.0);
    d.mpdsr.set("D8", 100.0);
    auto values = [&](double hf, double community) {
        auto v = r.rules.values();
        v.set(Var::MAT_DEATHS_HF, hf);
        v.set(Var::MAT_DEATHS_COMMUNITY, community);
        return v;
    };
    r.dataset.values.set("Delta", {{"202606", values(1, NaN)},
                                   {"202607", values(1, NaN)},
                                   {"202608", values(0, 0)},
                                   {"202609", values(NaN, 1)}});
    Builder bd(r, "en", "s");
    EXPECT_TRUE(bd.mpdsr_action_months(d).empty());
    d.mpdsr.set("D8", std::nullopt);
    // With D8 blank the deaths need follow-up, in the months that hold one: July in the facility,
    // September in the community. August reports zeros.
    EXPECT_EQ(bd.mpdsr_action_months(d), (std::set<std::string>{"202607", "202609"}));
    r.dataset.values.set("Delta", {{"202606", values(1, NaN)}});
    // The window still counts 2 deaths but no month of the quarter holds one, so the action falls
    // on the last month instead of vanishing.
    EXPECT_EQ(Builder(r, "en", "s").mpdsr_action_months(d), (std::set<std::string>{"202609"}));
    d.mpdsr.set("maternal_deaths_window", 0.0);
    // Without deaths in the window there is nothing to follow up, although D8 is still blank.
    EXPECT_TRUE(bd.mpdsr_action_months(d).empty());
}

TEST_F(RhSections, PlanOrderNumberingAndNames) {
    review::Results r = no_facility();
    // The pipe and the line break in the name would each split a table row. The score is green, so
    // only the M4 flag can bring this facility to the top.
    auto green_urgent = unit("Zulu | North\nHC", 85.0, engine::GREEN);
    green_urgent.checks.set("M4", period(Status::SOFT, "md_notified_not_on_rma", std::nullopt, {1}));
    // The units are given out of order on purpose. The plan must put the urgent one first, then
    // red, unscored, yellow and green, with the two yellows tied at 70 ordered by name.
    r.units = {unit("bravo", 70.0, engine::YELLOW), unit("Alpha", 70.0, engine::YELLOW),
               unit("Red one", 20.0, engine::RED), unit("Grey", std::nullopt, engine::GREY), green_urgent,
               unit("Green", 95.0, engine::GREEN)};
    Builder b(r, "en", "s");
    b.plan();
    std::vector<std::string> facilities, numbers;
    for (const auto& line : b.lines) {
        // Keeps the body rows of the table and skips its header.
        if (line.rfind("| ", 0) != 0 || line.rfind("| No", 0) == 0) continue;
        // Cuts out the first two cells. In "| 1 | Zulu" the first separator is found at 3, so the
        // number is the one character at 2 and the name starts at 6. The U+2223 bar that replaces
        // the pipe in the name is a different character and doesn't end the cell.
        auto a = line.find(" | ", 2);
        numbers.push_back(line.substr(2, a - 2));
        auto c = line.find(" | ", a + 3);
        facilities.push_back(line.substr(a + 3, c - a - 3));
    }
    EXPECT_EQ(facilities, (std::vector<std::string>{"Zulu \u2223 North HC", "Red one", "Grey", "Alpha", "bravo",
                                                    "Green"}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(b.lines.front(), "[[PAGE:LANDSCAPE]]");
    std::string all = joined(b.lines);
    EXPECT_NE(all.find("| 1 | Zulu \u2223 North HC | {{r}} \u2716 Urgent | M4: "), std::string::npos);
    EXPECT_NE(all.find("| Grey | {{n}} \u2013 Not scored | No major issue | Maintain register verification"),
              std::string::npos);

    // The urgent sentence names the facility on one line.
    auto items = b.urgent_items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].first.find('\n'), std::string::npos);
    // In a sentence the pipe is harmless and stays as typed; only the line break has to go.
    EXPECT_NE(items[0].first.find("**Zulu | North HC**"), std::string::npos);

    // No facility: the table keeps its caption and header.
    review::Results nobody = no_facility();
    Builder none(nobody, "en", "s");
    none.plan();
    // The one line that starts like a row is the header, so no body row was written.
    EXPECT_EQ(std::count_if(none.lines.begin(), none.lines.end(), [](const auto& l) { return l.rfind("| ", 0) == 0; }),
              1);
}

TEST_F(RhSections, ConclusionsRows) {
    review::Results r = no_facility();
    Builder b(r, "en", "s");
    // The Builder's district figures are set by hand after construction, so each conclusion row
    // can be steered without building facilities. A rate above 100, such as 112, is printed as it
    // is.
    b.district_perf.set("P1", 112.0);
    b.district_perf.set("P5", std::nullopt);
    b.mpdsr_on = true;
    // A blank D8 must appear in words, "reviewed not reported", and not as 0%.
    b.district_mpdsr.set("D8", std::nullopt);
    b.conclusions();
    std::string all = joined(b.lines);
    EXPECT_NE(all.find("No facility was scored. Complete Annex A at the validation meeting."), std::string::npos);
    EXPECT_NE(all.find("| Antenatal care | ANC4 is 112% of ANC1. |"), std::string::npos);
    EXPECT_EQ(all.find("| Delivery |"), std::string::npos);
    EXPECT_NE(all.find("notified weekly, reviewed not reported. |"), std::string::npos);
    EXPECT_EQ(all.find("| Reporting |"), std::string::npos);
    // These two rows stay in the table with a count of 0, unlike the Delivery row, which is left
    // out when its figure is missing.
    EXPECT_NE(all.find("| Coherence | 0 facilities have an impossible value."), std::string::npos);
    EXPECT_NE(all.find("| Outliers | 0 values are far"), std::string::npos);

    review::Results scored = no_facility();
    scored.units = {unit("A", 72.0, engine::YELLOW), unit("B", 72.5, engine::YELLOW)};
    Builder s(scored, "fr", "s");
    i18n::set_lang("fr");
    s.conclusions();
    // The mean of 72.0 and 72.5 is 72.25, which prints as 72,2 because the half goes to the even
    // digit; rounding up would give 72,3.
    EXPECT_NE(joined(s.lines).find("Score moyen de qualité 72,2 : 0 rouge, 2 jaune, 0 vert."), std::string::npos);
}

// GCC 12 under the sanitizers takes the empty std::optional<std::string>
// of the checks built in a loop below for one that may be read unset (a
// false report of that release; the same code builds clean without them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
TEST_F(RhSections, UrgentCapAndFurtherActions) {
    // The numbers surround the summary's limit of eight urgent actions: none, exactly full, one
    // over and two over, the last two for the singular and plural of the closing sentence.
    for (int n : {0, 8, 9, 10}) {
        review::Results r = no_facility();
        for (int i = 0; i < n; ++i) {
            auto u = unit("F" + std::to_string(i), 80.0, engine::GREEN);
            // Every unit scores green, so its one urgent action comes from the M4 flag alone.
            u.checks.set("M4", period(Status::SOFT, "md_notified_not_on_rma", std::nullopt, {}));
            r.units.push_back(u);
        }
        Builder b(r, "en", "s");
        b.summary();
        std::string all = joined(b.lines);
        // Comparing with a condition tests both ways: the sentence must be there for n = 0 and
        // must not be there for the other values.
        EXPECT_EQ(all.find("No urgent action") != std::string::npos, n == 0);
        EXPECT_EQ(all.find("1 further action is in Annex A.") != std::string::npos, n == 9);
        EXPECT_EQ(all.find("1 further actions"), std::string::npos);
        EXPECT_EQ(all.find("2 further actions are in Annex A.") != std::string::npos, n == 10);
        if (n >= 9) {
            i18n::set_lang("fr");
            Builder fr(r, "fr", "s");
            fr.summary();
            const std::string french = joined(fr.lines);
            EXPECT_NE(french.find(n == 9 ? "1 autre action figure en annexe A." : "2 autres actions figurent en annexe A."),
                      std::string::npos)
                << french;
            // The next pass builds its English summary without setting the language, so French
            // must not be left on.
            i18n::set_lang("en");
        }
        EXPECT_EQ(all.find("\n8. ") != std::string::npos, n >= 8);
        EXPECT_EQ(all.find("\n9. "), std::string::npos);
        // The check carries no arguments here, and the sentence is still expected to speak of 1
        // death.
        if (n) EXPECT_NE(all.find("1 maternal death(s) notified in the weekly report but not recorded"), std::string::npos);
        EXPECT_EQ(b.lines.back(), "");
    }
}
#pragma GCC diagnostic pop

// Each section of the self-test review against its golden Markdown (set
// CORVANE_UPDATE_GOLDEN=1 to write them again, then read the diff), each run
// twice on a fresh list.
TEST_F(RhSections, GoldenSectionsOfTheSelfTest) {
    struct Section {
        const char* name;
        // A pointer to the section's method, so one loop can run all of them on the same Builder.
        void (Builder::*run)();
    };
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        Builder b(base(), lang, "RH_DQ_Sample_202609");
        // Fixes the clock, so that a date in the text can't change the golden comparison from one
        // day to the next.
        b.clock = october_fifth;
        for (const auto& s : std::vector<Section>{{"summary", &Builder::summary},
                                                  {"method", &Builder::method},
                                                  {"deaths", &Builder::deaths},
                                                  {"reporting", &Builder::reporting_section},
                                                  {"completeness", &Builder::completeness},
                                                  {"checks", &Builder::checks},
                                                  {"unusual", &Builder::unusual},
                                                  {"ranking", &Builder::dq_ranking},
                                                  {"conclusions", &Builder::conclusions},
                                                  {"plan", &Builder::plan}}) {
            std::string got = section_text(b, s.run);
            // One Builder serves all sections of a language, so lines left over here would run
            // into the next section's text.
            EXPECT_TRUE(b.lines.empty());
            // The section name and language form the golden file's name, such as summary_en.md;
            // renaming a section in the table above means renaming its two files.
            expect_golden(std::string(s.name) + "_" + lang + ".md", got);
        }
    }
}
