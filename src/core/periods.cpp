/*
 * Expands period codes into the months they cover and builds the other period operations on that
 * expansion. A code is stripped and upper-cased, then tested against five patterns; months_for
 * turns the match into ascending month codes, which the year, week, elapsed-month and
 * standard-form functions consume. covering goes the other way, from months back to the shortest
 * code, by expanding candidate codes and comparing. Labels match the patterns directly, and the
 * refusal for incomplete periods is worded from those labels. The patterns are the only state kept
 * between calls, and they are not changed once built.
 */
#include "core/periods.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "base/platform.hpp"
#include "base/regex.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"

namespace corvane::core::periods {

namespace {

using base::Regex;
using base::ValueError;
namespace chr = std::chrono;

// The pattern is searched for, not matched whole, so the two anchors are what refuse longer texts.
// They also mean that a code fits at most one of the five patterns, so the order in which callers
// try them does not change the result.
const Regex& month_pattern() {
    static const Regex re(R"(^(\d{4})(0[1-9]|1[0-2])$)");
    return re;
}
const Regex& quarter_pattern() {
    static const Regex re(R"(^(\d{4})Q([1-4])$)");
    return re;
}
const Regex& semester_pattern() {
    static const Regex re(R"(^(\d{4})S([12])$)");
    return re;
}
const Regex& year_pattern() {
    static const Regex re(R"(^(\d{4})$)");
    return re;
}
// The inner groups are non-capturing so that group 1 is the whole first month and group 2 the
// whole last month. Both month numbers must be 01 to 12, but a backwards range still matches here;
// months_for is what refuses it.
const Regex& range_pattern() {
    static const Regex re(R"(^(\d{4}(?:0[1-9]|1[0-2]))-(\d{4}(?:0[1-9]|1[0-2]))$)");
    return re;
}

// Compiled when the program loads, then only read.
[[maybe_unused]] const bool patterns_ready =
    (month_pattern(), quarter_pattern(), semester_pattern(), year_pattern(), range_pattern(), true);

// A period code as it is matched: blanks removed at both ends, upper case.
std::string normalise(std::string_view period) { return base::to_upper(base::strip(period)); }

// The code points [from, from + count) of a UTF-8 text, clipped to its end.
std::string slice(std::string_view text, std::size_t from, std::size_t count = std::string_view::npos) {
    // Positions count code points, not bytes, so a multi-byte character is never cut in half and
    // the first four characters of a year stay four characters in any script.
    std::u32string cps = base::to_u32(text);
    if (from >= cps.size()) return {};
    return base::to_utf8(std::u32string_view(cps).substr(from, count));
}

// Reads a whole number the way the reports' tools always have: blanks
// around it, an optional sign, decimal digits of any script, single
// underscores between digits. False when the text is no whole number (or
// is too large to be any year, month or week).
bool parse_int(std::string_view text, long long& out) {
    std::u32string cps = base::to_u32(base::strip(text));
    std::size_t i = 0;
    bool negative = false;
    if (i < cps.size() && (cps[i] == U'+' || cps[i] == U'-')) {
        negative = cps[i] == U'-';
        ++i;
    }
    if (i >= cps.size()) return false;
    long long value = 0;
    bool last_was_digit = false;
    for (; i < cps.size(); ++i) {
        char32_t c = cps[i];
        if (c == U'_') {
            // An underscore needs a digit before it and something after it: "2_026" reads as 2026,
            // while "_2026", "2__026" and "2026_" are refused.
            if (!last_was_digit || i + 1 >= cps.size()) return false;
            last_was_digit = false;
            continue;
        }
        int digit = u_charDigitValue(static_cast<UChar32>(c));
        if (digit < 0 || u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) return false;
        // Tested before the multiplication, so the value is at most 10^14 at that point and the
        // next step stays near 10^15, well inside a long long. Without it a long run of digits
        // would overflow.
        if (value > 100'000'000'000'000LL) return false;
        value = value * 10 + digit;
        last_was_digit = true;
    }
    if (!last_was_digit) return false;
    // The output is written only on success; after a refusal the caller's variable keeps its
    // earlier value.
    out = negative ? -value : value;
    return true;
}

long long whole_number(std::string_view text) {
    long long value = 0;
    if (!parse_int(text, value)) throw ValueError("Not a whole number: " + base::quote_text(text));
    return value;
}

std::string two_digits(long long n) { return fmt::format("{:02d}", n); }

// Being marked as never returning is what lets months_for end on this call without a return
// statement.
[[noreturn]] void refuse_unrecognised(const std::string& code) {
    throw ValueError("Unrecognised period " + base::quote_text(code) +
                     ". Use YYYYMM, YYYYQn, YYYYSn, YYYY or a range YYYYMM-YYYYMM.");
}

// The year digits and month number of a month code the patterns accepted:
// the month is always two ASCII digits at its end.
std::string year_digits(std::string_view month) { return std::string(month.substr(0, month.size() - 2)); }
// Valid only for codes a pattern has accepted: it reads the last two bytes without testing them,
// so 202604 gives 0 * 10 + 4 = 4. label uses the result minus one as an array index.
int month_number(std::string_view month) {
    std::string_view mm = month.substr(month.size() - 2);
    return (mm[0] - '0') * 10 + (mm[1] - '0');
}

// ---- calendar

int iso_weekday(chr::sys_days day) { return static_cast<int>(chr::weekday(day).iso_encoding()); }

// The year here is the ISO week-numbering year, which can differ from the calendar year of the day
// around New Year.
struct IsoWeek {
    int year;
    int week;
};

// Moves to the Thursday of the day's Monday-first week, because the year holding that Thursday
// owns the week. Monday 29 December 2025 moves three days to 1 January 2026, which is 0 days after
// 1 January, so the result is week 0 / 7 + 1 = 1 of 2026.
IsoWeek iso_week(chr::sys_days day) {
    chr::sys_days thursday = day + chr::days(4 - iso_weekday(day));
    chr::year year = chr::year_month_day(thursday).year();
    chr::sys_days jan1 = chr::sys_days(year / chr::January / 1);
    return {static_cast<int>(year), static_cast<int>((thursday - jan1).count() / 7 + 1)};
}

// The week number is not padded, so these codes do not sort correctly as texts; weeks_for sorts
// them by number instead.
std::string week_code(const IsoWeek& w) { return fmt::format("{}W{}", w.year, w.week); }

}  // namespace

// ------------------------------------------------------------------ months

std::string shift_month(std::string_view month, int steps) {
    long long year = 0;
    long long number = 0;
    if (!parse_int(slice(month, 0, 4), year) || !parse_int(slice(month, 4, 2), number)) {
        throw ValueError("Not a month code: " + base::quote_text(month));
    }
    number += steps;
    // Whole years are carried until the month is back in 1 to 12: 202601 with -1 makes month 0,
    // which becomes month 12 of 2025. The second loop does the same upwards, so a step may span
    // several years.
    while (number < 1) {
        --year;
        number += 12;
    }
    while (number > 12) {
        ++year;
        number -= 12;
    }
    return fmt::format("{:04d}{:02d}", year, number);
}

std::string month_after(std::string_view month) {
    long long year = 0;
    long long number = 0;
    if (!parse_int(slice(month, 0, 4), year) || !parse_int(slice(month, 4, 2), number)) {
        throw ValueError("Not a month code: " + base::quote_text(month));
    }
    // Only month 12 rolls over. A month number outside 1 to 12 is simply increased, unlike in
    // shift_month, which brings it back into range.
    if (number == 12) {
        year += 1;
        number = 1;
    } else {
        number += 1;
    }
    return fmt::format("{:04d}{:02d}", year, number);
}

std::vector<std::string> months_for(std::string_view period) {
    const std::string code = normalise(period);
    if (month_pattern().search(code)) return {code};
    if (auto m = range_pattern().search(code)) {
        const std::string first = m->str(1);
        const std::string last = m->str(2);
        // Both ends have the same fixed width, so comparing them as texts compares them in time.
        // Equal ends pass and give a one-month list. The loop below relies on this test, since it
        // only walks forwards.
        if (last < first) throw ValueError("The range " + base::quote_text(code) + " ends before it starts.");
        std::vector<std::string> months{first};
        while (months.back() != last) {
            months.push_back(month_after(months.back()));
            // Tested after each added month, so the walk stops as soon as a 37th appears:
            // 202301-202512 gives 36 months and passes, 202301-202601 is refused. This also keeps
            // a range of thousands of years from building a huge list first.
            if (static_cast<int>(months.size()) > MAX_RANGE_MONTHS) {
                throw ValueError("The range " + base::quote_text(code) + " is longer than " +
                                 std::to_string(MAX_RANGE_MONTHS) + " months.");
            }
        }
        return months;
    }
    auto run = [](const std::string& year, int start, int count) {
        std::vector<std::string> months;
        months.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) months.push_back(year + two_digits(start + i));
        return months;
    };
    if (auto m = quarter_pattern().search(code)) {
        int n = m->str(2)[0] - '0';
        // The first month of quarter n is 3 * (n - 1) + 1, so Q3 starts at 7 and gives 07, 08 and
        // 09.
        return run(m->str(1), 3 * (n - 1) + 1, 3);
    }
    if (auto m = semester_pattern().search(code)) {
        return run(m->str(1), m->str(2) == "1" ? 1 : 7, 6);
    }
    if (auto m = year_pattern().search(code)) return run(m->str(1), 1, 12);
    refuse_unrecognised(code);
}

bool is_range(std::string_view period) { return range_pattern().search(normalise(period)).has_value(); }

std::string year_of(std::string_view period) {
    // Going through months_for checks the range as well, and a range across New Year takes its
    // later year: 202511-202602 gives 2026.
    if (is_range(period)) return slice(months_for(period).back(), 0, 4);
    return slice(base::strip(period), 0, 4);
}

// Counts months rather than looking at the form, so the range 202604-202604 is not an aggregate.
bool is_aggregate(std::string_view period) { return months_for(period).size() >= 2; }

int months_elapsed(std::string_view period, std::string_view current_month) {
    int count = 0;
    for (const std::string& month : months_for(period)) {
        // A text comparison, so current_month must be a plain YYYYMM code; it is not normalised
        // here. For 2026Q1 against 202602 only 202601 sorts before it, giving 1.
        if (std::string_view(month) < current_month) ++count;
    }
    return count;
}

int months_elapsed(std::string_view period) {
    std::tm now = base::local_time_now();
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    return months_elapsed(period, fmt::format("{:04d}{:02d}", now.tm_year + 1900, now.tm_mon + 1));
}

std::string month_range(std::string_view first, std::string_view last) {
    std::string out(first);
    out += '-';
    out += last;
    return out;
}

// -------------------------------------------------------- standard periods

namespace detail {

std::optional<std::string> covering(const std::vector<std::string>& months, bool allow_range) {
    // The set removes repeats and sorts, and the steps below need both: front and back must be the
    // earliest and latest month, and the list is compared whole with the ascending months of each
    // candidate.
    std::set<std::string> distinct(months.begin(), months.end());
    std::vector<std::string> wanted(distinct.begin(), distinct.end());
    if (wanted.empty()) return std::nullopt;
    // A single entry is returned before any test, so it is not checked to be a month code.
    if (wanted.size() == 1) return wanted.front();

    std::set<std::string> years;
    for (const std::string& m : wanted) years.insert(slice(m, 0, 4));

    // Worked out only when a range may be returned. month_after throws for a text whose year or
    // month is no number, so with ranges allowed such an entry ends the call with its ValueError.
    bool unbroken = false;
    if (allow_range) {
        unbroken = true;
        for (std::size_t i = 0; i + 1 < wanted.size(); ++i) {
            if (month_after(wanted[i]) != wanted[i + 1]) {
                unbroken = false;
                break;
            }
        }
    }
    auto as_range = [&]() -> std::optional<std::string> {
        if (unbroken) return month_range(wanted.front(), wanted.back());
        return std::nullopt;
    };

    // No quarter, semester or year crosses New Year, so months of several years can only become a
    // range: 202511 to 202602 gives 202511-202602.
    if (years.size() > 1) return as_range();
    const std::string& year = *years.begin();
    // Each candidate is expanded and compared in full, so an incomplete quarter never passes for a
    // whole one. April to June 2026 fails against 2026Q1 and matches 2026Q2.
    for (const char* tail : {"Q1", "Q2", "Q3", "Q4", "S1", "S2", ""}) {
        std::string candidate = year + tail;
        try {
            std::vector<std::string> got = months_for(candidate);
            std::sort(got.begin(), got.end());
            if (got == wanted) return candidate;
        } catch (const ValueError&) {
            // not a period of that year: try the next form
        }
    }
    return as_range();
}

}  // namespace detail

std::optional<std::string> covering(const std::vector<std::string>& months) {
    return detail::covering(months, true);
}

std::string standard(std::string_view period) {
    if (!is_range(period)) return normalise(period);
    // months_for refuses a backwards or over-long range before anything is simplified.
    // 202601-202612 comes back as 2026, while 202602-202605 has no shorter form, so covering
    // returns a range and the normalised text is used.
    std::optional<std::string> found = covering(months_for(period));
    if (found && !is_range(*found)) return *found;
    return normalise(period);
}

std::vector<std::string> previous_years(std::string_view period, int count) {
    std::vector<std::string> out;
    // Must come before the reserve below, where a negative count cast to an unsigned size would
    // become enormous.
    if (count <= 0) return out;
    const std::string p = normalise(period);
    out.reserve(static_cast<std::size_t>(count));
    if (auto m = range_pattern().search(p)) {
        const std::string first = m->str(1);
        const std::string last = m->str(2);
        // Each end keeps its own year, so a range across New Year keeps its shape: 202511-202602
        // with a count of 1 gives 202411-202502.
        long long first_year = whole_number(year_digits(first));
        long long last_year = whole_number(year_digits(last));
        std::string first_tail = first.substr(first.size() - 2);
        std::string last_tail = last.substr(last.size() - 2);
        for (int k = count; k >= 1; --k) {
            out.push_back(fmt::format("{}{}-{}{}", first_year - k, first_tail, last_year - k, last_tail));
        }
        return out;
    }
    // p is no range here, so year_of returns just its first four characters and the rest is
    // carried over as the tail: 2026Q2 splits into 2026 and Q2, and the year before is 2025Q2.
    long long year = whole_number(year_of(p));
    std::string tail = slice(p, 4);
    for (int k = count; k >= 1; --k) out.push_back(fmt::format("{}{}", year - k, tail));
    return out;
}

// --------------------------------------------------------------- ISO weeks

std::vector<std::string> weeks_of_month(std::string_view month) {
    long long year = 0;
    long long number = 0;
    if (!parse_int(slice(month, 0, 4), year) || !parse_int(slice(month, 4, 2), number)) {
        throw ValueError("Not a month code: " + base::quote_text(month));
    }
    // Both limits are tested before the values are narrowed to the chrono types, so the casts
    // below cannot wrap or truncate.
    if (number < 1 || number > 12) throw ValueError("month must be in 1..12, not " + std::to_string(number));
    if (year < 1 || year > 9999) throw ValueError("year " + std::to_string(year) + " is out of range");

    const chr::year y{static_cast<int>(year)};
    const chr::month m{static_cast<unsigned>(number)};
    std::vector<std::string> codes;
    // Walks every day until the month changes, so a week that only partly lies in the month is
    // included. February 2026 lists 2026W5 for Sunday the 1st, although month_of_week places that
    // week in January, where its Thursday falls.
    for (chr::sys_days day = chr::sys_days(y / m / 1); chr::year_month_day(day).month() == m;
         day += chr::days(1)) {
        std::string code = week_code(iso_week(day));
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
    }
    return codes;
}

std::vector<std::string> weeks_for(std::string_view period) {
    std::vector<std::string> codes;
    for (const std::string& month : months_for(period)) {
        for (std::string& code : weeks_of_month(month)) {
            // A week shared by two neighbouring months is reported by both, so repeats are dropped
            // again here.
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
        }
    }
    // Sorts on the year and week as numbers; as texts 2026W10 would come before 2026W2. Splitting
    // at the W needs no check because week_code wrote every one of these codes.
    auto key = [](const std::string& code) {
        std::size_t w = code.find('W');
        return std::pair{std::stoll(code.substr(0, w)), std::stoll(code.substr(w + 1))};
    };
    std::stable_sort(codes.begin(), codes.end(),
                     [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return codes;
}

std::optional<std::string> month_of_week(std::string_view week) {
    // The text is not normalised, so a lower-case w is not found and gives none.
    std::size_t w = week.find('W');
    if (w == std::string_view::npos) return std::nullopt;
    long long year = 0;
    long long number = 0;
    if (!parse_int(week.substr(0, w), year) || !parse_int(week.substr(w + 1), number)) return std::nullopt;
    if (year < 1 || year > 9999 || number < 1 || number > 53) return std::nullopt;

    const chr::year y{static_cast<int>(year)};
    // 4 January always lies in ISO week 1, so going back to its Monday gives the start of that
    // week. In 2026 it is a Sunday, and six days back is 29 December 2025.
    chr::sys_days jan4 = chr::sys_days(y / chr::January / 4);
    chr::sys_days monday1 = jan4 - chr::days(iso_weekday(jan4) - 1);
    // The 3 moves from Monday to Thursday. For 2025W53 the Monday of week 1 is 30 December 2024,
    // and 52 * 7 + 3 = 367 days later is 1 January 2026, outside 2025, so the test below gives
    // none.
    chr::sys_days thursday = monday1 + chr::days((number - 1) * 7 + 3);
    chr::year_month_day date(thursday);
    if (date.year() != y) return std::nullopt;  // week 53 of a year with 52 weeks
    return fmt::format("{:04d}{:02d}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()));
}

// ------------------------------------------------------------------ labels

std::string label(std::string_view period, std::string_view lang) {
    const std::string p = normalise(period);
    const bool fr = lang.starts_with("fr");
    const auto& names = fr ? MONTH_NAMES_FR : MONTH_NAMES_EN;
    // Call it only with a month code a pattern has accepted, since the month number indexes the
    // names array unchecked.
    auto month_name = [&](std::string_view month) { return std::string(names[month_number(month) - 1]); };

    if (auto m = month_pattern().search(p)) return month_name(p) + " " + m->str(1);
    if (auto m = quarter_pattern().search(p)) {
        return std::string(fr ? "Trimestre" : "Quarter") + " " + m->str(2) + " " + m->str(1);
    }
    if (auto m = semester_pattern().search(p)) {
        return std::string(fr ? "Semestre" : "Semester") + " " + m->str(2) + " " + m->str(1);
    }
    if (year_pattern().search(p)) return p;
    if (auto m = range_pattern().search(p)) {
        const std::string first = m->str(1);
        const std::string last = m->str(2);
        // Equal ends are worded as one month. The recursive call receives a plain month code, so
        // it goes no deeper.
        if (first == last) return label(first, lang);
        std::string start = month_name(first);
        // The first year is written only when it differs: "January to March 2026", but "November
        // 2025 to February 2026".
        if (year_digits(first) != year_digits(last)) start += " " + year_digits(first);
        return start + (fr ? " \u00e0 " : " to ") + month_name(last) + " " + year_digits(last);
    }
    throw ValueError("Unrecognised period " + base::quote_text(p));
}

// ------------------------------------------------------- incomplete periods

namespace {

std::string incomplete_message(const Gaps& gaps, std::string_view lang) {
    const bool fr = lang.starts_with("fr");
    std::string detail;
    bool first = true;
    for (const auto& [month, missing] : gaps) {  // ascending month codes
        if (!first) detail += "; ";
        first = false;
        // label throws when a key is no period code, and that error then leaves in place of the
        // message being built.
        detail += label(month, fr ? "fr" : "en");
        if (fr) {
            detail += " : " + std::to_string(missing.size()) + " district(s) manquant(s)";
        } else {
            detail += ": " + std::to_string(missing.size()) + " missing";
        }
    }
    if (fr) {
        return "La base ne contient pas toute la p\u00e9riode (" + detail +
               "). T\u00e9l\u00e9chargez et importez les donn\u00e9es manquantes, ou demandez un projet, "
               "filigran\u00e9 sur chaque page.";
    }
    return "The store does not hold the whole period (" + detail +
           "). Fetch and import the missing data, or ask for a draft, which is watermarked on every page.";
}

}  // namespace

// The base class is initialised before the member, so the message is worded from gaps while it is
// still full; only then is the map moved into gaps_.
IncompletePeriod::IncompletePeriod(Gaps gaps, std::string_view lang)
    : base::ValueError(incomplete_message(gaps, lang)), gaps_(std::move(gaps)) {}

std::string IncompletePeriod::message(std::string_view lang) const { return incomplete_message(gaps_, lang); }

}  // namespace corvane::core::periods
