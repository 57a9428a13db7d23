// The period module: expansion, refusals, standard forms, earlier years,
// ISO weeks, labels and the incomplete-period refusal.
#include "core/periods.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace p = corvane::core::periods;
using corvane::base::ValueError;
using Months = std::vector<std::string>;

namespace {

// The message of the ValueError an action raises ("" when none is raised).
template <class F>
std::string refusal(F&& action) {
    // Only ValueError and types derived from it are turned into text. Another exception passes
    // through and fails the test that called.
    try {
        action();
    } catch (const ValueError& e) {
        return e.what();
    }
    return "";
}

// Builds the expected months by stepping with month_after, so run("202511", 3) gives 202511,
// 202512, 202601. The first month is put in before the loop, so a count below one still yields one
// month. Tables that use it rely on month_after, which has its own test below.
Months run(const std::string& first, int count) {
    Months out{first};
    while (static_cast<int>(out.size()) < count) out.push_back(p::month_after(out.back()));
    return out;
}

}  // namespace

TEST(Periods, ExpansionOfEveryForm) {
    struct Case {
        const char* code;
        Months months;
    };
    // Letter case and surrounding spaces, tabs and line breaks do not matter. Year 0000 is
    // accepted, and the range 099911-100002 shows that years keep four digits across the change of
    // length. A range from a month to itself is one month, and 202401-202612 is exactly 36 months,
    // the longest range allowed.
    const std::vector<Case> cases = {
        {"2026q1", {"202601", "202602", "202603"}},
        {"2026Q1", {"202601", "202602", "202603"}},
        {"  2026Q1 ", {"202601", "202602", "202603"}},
        {"\t2026Q4\n", {"202610", "202611", "202612"}},
        {" 202601 ", {"202601"}},
        {"2026S1", run("202601", 6)},
        {"2026s2", run("202607", 6)},
        {"2026", run("202601", 12)},
        {"1899Q1", {"189901", "189902", "189903"}},
        {"0000", run("000001", 12)},
        {"099911-100002", {"099911", "099912", "100001", "100002"}},
        {"202603-202603", {"202603"}},
        {"202511-202602", {"202511", "202512", "202601", "202602"}},
        {"202401-202612", run("202401", 36)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::months_for(c.code), c.months) << c.code;
    }
}

TEST(Periods, RefusalMessages) {
    const std::string hint = ". Use YYYYMM, YYYYQn, YYYYSn, YYYY or a range YYYYMM-YYYYMM.";
    struct Case {
        const char* code;
        std::string message;
    };
    // The message quotes the code after trimming and upper-casing, so " 2026q5 " is shown as
    // '2026Q5'. Text holding an apostrophe moves into double quotes, a backslash is doubled and a
    // control character is written as \x01. The literal with that character is split in two, or
    // the digits 26 would be read as part of the escape. Spaces inside a code are not removed. A
    // range that is well formed but backwards or too long (202401-202701 is 37 months) gets its
    // own message without the hint.
    const std::vector<Case> cases = {
        {"202600", "Unrecognised period '202600'" + hint},
        {"202613", "Unrecognised period '202613'" + hint},
        {" 2026q5 ", "Unrecognised period '2026Q5'" + hint},
        {"2026 Q1", "Unrecognised period '2026 Q1'" + hint},
        {"202601 - 202603", "Unrecognised period '202601 - 202603'" + hint},
        {"2026-01", "Unrecognised period '2026-01'" + hint},
        {"2026Q1-2026Q2", "Unrecognised period '2026Q1-2026Q2'" + hint},
        {"", "Unrecognised period ''" + hint},
        {"   ", "Unrecognised period ''" + hint},
        {"it's", "Unrecognised period \"IT'S\"" + hint},
        {"a\\b", "Unrecognised period 'A\\\\B'" + hint},
        {"20\x01" "26", "Unrecognised period '20\\x0126'" + hint},
        {"202606-202601", "The range '202606-202601' ends before it starts."},
        {"202401-202701", "The range '202401-202701' is longer than 36 months."},
        {"000101-999912", "The range '000101-999912' is longer than 36 months."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal([&] { p::months_for(c.code); }), c.message) << c.code;
    }
}

TEST(Periods, RangeYearAndAggregate) {
    // is_range looks at the form only: trimming is allowed, but neither the order nor the length
    // of the range is judged.
    EXPECT_TRUE(p::is_range("202603-202603"));
    EXPECT_TRUE(p::is_range(" 202606-202601 "));  // backwards is still a range
    EXPECT_TRUE(p::is_range("202401-202912"));    // so is an over-long one
    EXPECT_FALSE(p::is_range("2026Q1"));
    EXPECT_FALSE(p::is_range("202601 - 202603"));
    EXPECT_FALSE(p::is_range(""));

    // Aggregate means more than one month, so a range from a month to itself is not one. Unlike
    // is_range, is_aggregate has to expand the code and therefore throws on 2026Q5.
    EXPECT_FALSE(p::is_aggregate("202603-202603"));
    EXPECT_FALSE(p::is_aggregate("202605"));
    EXPECT_TRUE(p::is_aggregate("202604-202605"));
    EXPECT_TRUE(p::is_aggregate("2026Q1"));
    EXPECT_THROW(p::is_aggregate("2026Q5"), ValueError);

    struct Case {
        const char* period;
        const char* year;
    };
    // Outside ranges, the year is the first four characters of the trimmed text, with no check of
    // the form: "2026q5" gives 2026 and "ab" stays "ab". Characters are counted, not bytes, so the
    // accented case keeps four characters in six bytes. A range gives the year of its last month,
    // 2026 for 202511-202602.
    for (const Case& c : std::vector<Case>{{"2026Q3", "2026"},
                                           {"202607", "2026"},
                                           {"2026", "2026"},
                                           {"202603-202603", "2026"},
                                           {"202511-202602", "2026"},
                                           {"  abc  ", "abc"},
                                           {"", ""},
                                           {"ab", "ab"},
                                           {"2026q5", "2026"},
                                           {"\u00e9t\u00e9 2026", "\u00e9t\u00e9 "}}) {
        EXPECT_EQ(p::year_of(c.period), c.year) << c.period;
    }
    // Ranges are the exception to that leniency: they are expanded, so a backward or over-long one
    // is refused.
    EXPECT_EQ(refusal([] { p::year_of("202606-202601"); }), "The range '202606-202601' ends before it starts.");
    EXPECT_THROW(p::year_of("202401-202701"), ValueError);
}

TEST(Periods, MonthsElapsedAgainstTheCurrentMonth) {
    struct Case {
        const char* period;
        int elapsed;
    };
    // Counts the months of the period that lie before the current month, which itself does not
    // count. Against 202605, the year 2026 gives January to April, so 4, and 202511-202606 gives
    // two months of 2025 and four of 2026, so 6.
    for (const Case& c : std::vector<Case>{
             {"2026", 4}, {"202605", 0}, {"2026Q1", 3}, {"2025", 12}, {"2027", 0}, {"202511-202606", 6}}) {
        EXPECT_EQ(p::months_elapsed(c.period, "202605"), c.elapsed) << c.period;
    }
    EXPECT_THROW(p::months_elapsed("nope", "202605"), ValueError);
    // The local clock: a year far back has ended, a year far ahead has not begun.
    EXPECT_EQ(p::months_elapsed("1999"), 12);
    // Without a second argument the count depends on today's date, so only years far from any
    // likely run date are usable here.
    EXPECT_EQ(p::months_elapsed("9998"), 0);
}

TEST(Periods, MonthAfterAndMonthRange) {
    // December carries into the next year, and years below 1000 keep their leading zeros.
    EXPECT_EQ(p::month_after("202612"), "202701");
    EXPECT_EQ(p::month_after("202603"), "202604");
    EXPECT_EQ(p::month_after("099912"), "100001");
    EXPECT_EQ(p::month_after("000101"), "000102");
    EXPECT_THROW(p::month_after("abcd01"), ValueError);
    EXPECT_THROW(p::month_after("2026"), ValueError);

    EXPECT_EQ(p::month_range("202511", "202602"), "202511-202602");
    // month_range only joins its two arguments with a hyphen and checks neither.
    EXPECT_EQ(p::month_range("x", "y z"), "x-y z");
}

TEST(Periods, Covering) {
    struct Case {
        Months months;
        std::optional<std::string> code;
    };
    // Order and duplicates in the list do not matter, but a gap leaves no code that covers exactly
    // these months. A run that fills a quarter, semester or calendar year gets that name; twelve
    // months from July do not fill a calendar year and stay a range. A single distinct entry is
    // returned as it is, even when it is no month.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"202604"}, "202604"},
        {{"202604", "202604"}, "202604"},
        {{"whatever"}, "whatever"},
        {{"202606", "202604", "202605"}, "2026Q2"},
        {run("202601", 6), "2026S1"},
        {run("202607", 6), "2026S2"},
        {run("202601", 12), "2026"},
        {{"202604", "202606"}, std::nullopt},
        {{"202604", "202605"}, "202604-202605"},
        {{"202511", "202512", "202601", "202602"}, "202511-202602"},
        {{"202511", "202601"}, std::nullopt},
        {run("202507", 12), "202507-202606"},
        {run("202301", 40), "202301-202604"},  // no cap here; months_for refuses it
    };
    for (const auto& c : cases) {
        // front() must not be called on an empty list, so the first case prints a fixed word
        // instead.
        EXPECT_EQ(p::covering(c.months), c.code) << (c.months.empty() ? "(none)" : c.months.front());
    }
    // With two distinct entries the months have to be compared, so here malformed text is refused.
    EXPECT_THROW(p::covering({"abcd01", "abcd02"}), ValueError);
}

TEST(Periods, StandardForm) {
    struct Case {
        const char* period;
        const char* code;
    };
    // A range is replaced by the shorter name for the same months when there is one. Other text is
    // only trimmed and upper-cased, so "abc" comes back as "ABC" without a refusal.
    for (const Case& c : std::vector<Case>{{"202604-202606", "2026Q2"},
                                           {"202601-202606", "2026S1"},
                                           {"202601-202612", "2026"},
                                           {"202511-202602", "202511-202602"},
                                           {"202605-202605", "202605"},
                                           {" 202604-202605 ", "202604-202605"},
                                           {" 2026q2 ", "2026Q2"},
                                           {"abc", "ABC"}}) {
        EXPECT_EQ(p::standard(c.period), c.code) << c.period;
    }
    // Ranges have to be expanded to find their name, so the two range refusals apply here too.
    EXPECT_EQ(refusal([] { p::standard("202606-202604"); }), "The range '202606-202604' ends before it starts.");
    EXPECT_EQ(refusal([] { p::standard("202401-202701"); }), "The range '202401-202701' is longer than 36 months.");
}

TEST(Periods, PreviousYears) {
    struct Case {
        const char* period;
        int count;
        Months codes;
    };
    // The codes come oldest first and leave out the period itself: 202604 with a count of 4 gives
    // April of 2022 to 2025. Both ends of a range move together. Zero or a negative count gives an
    // empty list. Only the year is read as a number; what follows is kept unchecked, as "2026X"
    // shows.
    const std::vector<Case> cases = {
        {"202604", 4, {"202204", "202304", "202404", "202504"}},
        {"2026Q2", 2, {"2024Q2", "2025Q2"}},
        {"2026", 3, {"2023", "2024", "2025"}},
        {"202511-202602", 2, {"202311-202402", "202411-202502"}},
        {"2026", 0, {}},
        {"2026", -2, {}},
        {" 2026s1", 1, {"2025S1"}},
        {"2026X", 1, {"2025X"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::previous_years(c.period, c.count), c.codes) << c.period;
    }
    EXPECT_THROW(p::previous_years("abcd", 1), ValueError);
}

TEST(Periods, WeeksOfMonthAcrossYearBoundaries) {
    struct Case {
        const char* month;
        Months weeks;
    };
    // A month lists each ISO week that has at least one day in it, so a week on the boundary
    // appears under two months. January 2027 begins on a Friday and therefore opens with 2026W53.
    // March 2026 begins on a Sunday and ends on a Tuesday, which makes six weeks.
    const std::vector<Case> cases = {
        {"202601", {"2026W1", "2026W2", "2026W3", "2026W4", "2026W5"}},
        {"202701", {"2026W53", "2027W1", "2027W2", "2027W3", "2027W4"}},
        {"202512", {"2025W49", "2025W50", "2025W51", "2025W52", "2026W1"}},
        {"202603", {"2026W9", "2026W10", "2026W11", "2026W12", "2026W13", "2026W14"}},
        {"202102", {"2021W5", "2021W6", "2021W7", "2021W8"}},
        {"202012", {"2020W49", "2020W50", "2020W51", "2020W52", "2020W53"}},
        {"999912", {"9999W48", "9999W49", "9999W50", "9999W51", "9999W52"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::weeks_of_month(c.month), c.weeks) << c.month;
    }
    // "000001" is refused although months_for accepts the year 0000: the calendar work behind the
    // weeks needs a year of at least 1.
    for (const char* bad : {"202613", "202600", "abcd01", "2026", "000001"}) {
        EXPECT_THROW(p::weeks_of_month(bad), ValueError) << bad;
    }
}

TEST(Periods, WeeksForAPeriod) {
    Months q1;
    // Weeks 5 and 9 of 2026 each have days in two months of the quarter, yet appear once.
    for (int w = 1; w <= 14; ++w) q1.push_back("2026W" + std::to_string(w));
    EXPECT_EQ(p::weeks_for("2026Q1"), q1);

    // Ordered by ISO year, then week number: 2026W53 before 2027W1.
    EXPECT_EQ(p::weeks_for("202612-202701"),
              (Months{"2026W49", "2026W50", "2026W51", "2026W52", "2026W53", "2027W1", "2027W2",
                      "2027W3", "2027W4"}));
    // 1 January 2026 is a Thursday, which gives that ISO year 53 weeks.
    EXPECT_EQ(p::weeks_for("2026").size(), 53u);
    EXPECT_EQ(refusal([] { p::weeks_for("2026Q5"); }),
              "Unrecognised period '2026Q5'. Use YYYYMM, YYYYQn, YYYYSn, YYYY or a range YYYYMM-YYYYMM.");
}

TEST(Periods, MonthOfWeekByItsThursday) {
    struct Case {
        const char* week;
        std::optional<std::string> month;
    };
    // A week belongs to the month of its Thursday: 2026W14 starts on 30 March, but its Thursday is
    // 2 April, so the answer is 202604. Leading zeros and spaces around the parts are accepted; a
    // small w, a hyphen, trailing text, and week or year numbers out of range are not. 2025W53 is
    // well formed but that year has 52 weeks. The answer for bad input is an empty optional, not
    // an exception.
    const std::vector<Case> cases = {
        {"2026W1", "202601"},  {"2025W1", "202501"},  {"2026W14", "202604"}, {"2026W53", "202612"},
        {"2020W53", "202012"}, {"2025W53", std::nullopt}, {"2026W01", "202601"}, {" 2026 W 5 ", "202601"},
        {"2026W5", "202601"},  {"2026W9", "202602"},  {"2009W53", "200912"}, {"2026w1", std::nullopt},
        {"2026-W01", std::nullopt}, {"2026W", std::nullopt}, {"W1", std::nullopt}, {"2026W0", std::nullopt},
        {"2026W1W", std::nullopt},  {"2026W54", std::nullopt}, {"0W1", std::nullopt}, {"10000W1", std::nullopt},
        {"2026W-1", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::month_of_week(c.week), c.month) << c.week;
    }
    // Every week a month lists that goes back to it.
    for (const char* month : {"202601", "202603", "202612", "202701"}) {
        int own = 0;
        // The comparison adds 1 for each week that maps back to the month. Boundary weeks may
        // belong to a neighbour: of the six weeks of 202603, the first goes to February and the
        // last to April, leaving 4. A month has at least four Thursdays, hence the limit below.
        for (const std::string& week : p::weeks_of_month(month)) own += p::month_of_week(week) == month;
        EXPECT_GE(own, 4) << month;
    }
}

TEST(Periods, LabelsInBothLanguages) {
    struct Case {
        const char* period;
        const char* lang;
        const char* text;
    };
    // The language is French when its code starts with a small "fr", so "fr-CA" is French and "FR"
    // is English. A range within one year writes the year once, at the end. Labels do not judge a
    // range: a backward one and one longer than 36 months are both written out.
    const std::vector<Case> cases = {
        {"202603", "en", "March 2026"},
        {"202603", "fr", "mars 2026"},
        {"202602", "fr", "f\u00e9vrier 2026"},
        {"202608", "fr", "ao\u00fbt 2026"},
        {"202612", "fr", "d\u00e9cembre 2026"},
        {"2026Q2", "en", "Quarter 2 2026"},
        {"2026Q2", "fr", "Trimestre 2 2026"},
        {"2026Q2", "FR", "Quarter 2 2026"},
        {"2026Q2", "fr-CA", "Trimestre 2 2026"},
        {" 2026s1 ", "en", "Semester 1 2026"},
        {"2026S2", "fr", "Semestre 2 2026"},
        {"2026", "en", "2026"},
        {"2026", "fr", "2026"},
        {"202605-202605", "en", "May 2026"},
        {"202605-202605", "fr", "mai 2026"},
        {"202601-202603", "en", "January to March 2026"},
        {"202601-202603", "fr", "janvier \u00e0 mars 2026"},
        {"202511-202602", "en", "November 2025 to February 2026"},
        {"202511-202602", "fr", "novembre 2025 \u00e0 f\u00e9vrier 2026"},
        {"202512-202601", "en", "December 2025 to January 2026"},
        {"202512-202601", "fr", "d\u00e9cembre 2025 \u00e0 janvier 2026"},
        {"202606-202601", "en", "June to January 2026"},
        {"202601-202912", "en", "January 2026 to December 2029"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::label(c.period, c.lang), c.text) << c.period << " " << c.lang;
    }
    EXPECT_EQ(p::label("202603"), "March 2026");
    // label refuses with the first sentence alone, without the hint on accepted forms that
    // months_for adds.
    EXPECT_EQ(refusal([] { p::label("2026Q5"); }), "Unrecognised period '2026Q5'");
    EXPECT_EQ(refusal([] { p::label(" 202613", "fr"); }), "Unrecognised period '202613'");
}

TEST(Periods, IncompletePeriodRefusal) {
    // March is given before January, and the expected texts list January first: the months come
    // out in date order. The district names do not appear in the message, only how many there are.
    const p::Gaps gaps{{"202603", {"Dunor", "Ash Vale", "Brenn"}}, {"202601", {"Dunor"}}};
    const std::string en =
        "The store does not hold the whole period (January 2026: 1 missing; March 2026: 3 missing). Fetch and "
        "import the missing data, or ask for a draft, which is watermarked on every page.";
    const std::string fr =
        "La base ne contient pas toute la p\u00e9riode (janvier 2026 : 1 district(s) manquant(s); mars 2026 : 3 "
        "district(s) manquant(s)). T\u00e9l\u00e9chargez et importez les donn\u00e9es manquantes, ou demandez un "
        "projet, filigran\u00e9 sur chaque page.";

    p::IncompletePeriod error(gaps);
    // what() is fixed when the error is built, in English unless a language is given. message()
    // picks its language at each call, so one error can serve both.
    EXPECT_EQ(std::string(error.what()), en);
    EXPECT_EQ(error.message("fr"), fr);
    EXPECT_EQ(error.message(), en);
    for (const char* other : {"", "de", "None", "FR"}) EXPECT_EQ(error.message(other), en) << other;
    EXPECT_EQ(error.gaps(), gaps);

    EXPECT_EQ(std::string(p::IncompletePeriod(gaps, "fr").what()), fr);
    EXPECT_EQ(p::IncompletePeriod(gaps, "fr").message("en"), en);

    // A value error like any other.
    EXPECT_THROW(throw p::IncompletePeriod(gaps), ValueError);

    // A month with an empty list is still named, with a count of 0, and an empty map leaves the
    // brackets empty.
    EXPECT_EQ(p::IncompletePeriod(p::Gaps{{"202603", {}}}).message(),
              "The store does not hold the whole period (March 2026: 0 missing). Fetch and import the missing "
              "data, or ask for a draft, which is watermarked on every page.");
    EXPECT_EQ(p::IncompletePeriod(p::Gaps{}).message(),
              "The store does not hold the whole period (). Fetch and import the missing data, or ask for a "
              "draft, which is watermarked on every page.");
    // Nothing is called on the object, so it is the constructor that refuses: it needs a label for
    // each month, and the text is the one label gives for a malformed code.
    EXPECT_EQ(refusal([] { p::IncompletePeriod(p::Gaps{{"2026-03", {"x"}}}); }), "Unrecognised period '2026-03'");
}
