#pragma once
// Period codes: their forms, their months, their standard forms, their ISO
// weeks and their labels, and the refusal of a build over an incomplete
// period.
//
// A period code is a text in one of five forms, read after blanks are
// removed at both ends and letters are upper-cased:
//   YYYYMM          a month (01 to 12)
//   YYYYQn          a quarter, n 1 to 4
//   YYYYSn          a semester, n 1 or 2
//   YYYY            a year (any four digits)
//   YYYYMM-YYYYMM   a range of months, first to last, at most
//                   MAX_RANGE_MONTHS months
// Month codes (YYYYMM) sort chronologically as plain texts; every operation
// that orders or compares months compares them as texts.
//
// Week codes are DHIS2 ISO week periods: the ISO week-numbering year, "W",
// the week number without leading zero (2026W1, 2026W53). A week belongs to
// the calendar month that holds its Thursday.
//
// Every refusal is a corvane::base::ValueError carrying one English
// message. All operations are pure (months_elapsed also reads the local
// date) and safe to call from any thread.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace corvane::core::periods {

// The most months a range may cover: 36 are accepted, 37 refused.
inline constexpr int MAX_RANGE_MONTHS = 36;

// Month names, January first: English with a capital initial, French in
// lower case.
inline constexpr std::array<std::string_view, 12> MONTH_NAMES_EN{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
inline constexpr std::array<std::string_view, 12> MONTH_NAMES_FR{
    "janvier", "f\u00e9vrier", "mars",      "avril",   "mai",      "juin",
    "juillet", "ao\u00fbt",    "septembre", "octobre", "novembre", "d\u00e9cembre"};

// ---------------------------------------------------------------- months

// Every month code the period covers, ascending, each once: a month gives
// itself (normalised), a quarter 3 months, a semester 6, a year 12, a range
// 1 to 36. Refuses with ValueError:
//   "Unrecognised period '<code>'. Use YYYYMM, YYYYQn, YYYYSn, YYYY or a range YYYYMM-YYYYMM."
//   "The range '<code>' ends before it starts."
//   "The range '<code>' is longer than 36 months."
// where <code> is the normalised code quoted as base::quote_text quotes it.
std::vector<std::string> months_for(std::string_view period);

// True when the normalised text is a range YYYYMM-YYYYMM; order and length
// are not tested. Never fails.
bool is_range(std::string_view period);

// The year a period belongs to. A range: the first four characters of its
// last month (so a backwards or over-long range fails as months_for does).
// Any other text: the first four characters of the text stripped of blanks,
// neither upper-cased nor tested ("abc" gives "abc", "" gives "").
std::string year_of(std::string_view period);

// True when the period covers two months or more. Fails as months_for does.
bool is_aggregate(std::string_view period);

// How many months of the period sort strictly before the current calendar
// month of the local clock (the current month does not count). Fails as
// months_for does.
int months_elapsed(std::string_view period);

// The same count against a given current month code (YYYYMM) instead of the
// local clock.
int months_elapsed(std::string_view period, std::string_view current_month);

// The range code first + "-" + last. Neither normalises nor tests its
// arguments.
std::string month_range(std::string_view first, std::string_view last);

// The month code after a month code: 202612 gives 202701, 099912 gives
// 100001 (year written with at least four digits, month with two; the month
// number itself is not tested). ValueError when the year (characters 1-4)
// or the month (characters 5-6) does not read as a whole number.
std::string month_after(std::string_view month);
// The month code `steps` months later (earlier when negative), across year
// boundaries: 202601 and -1 give 202512. Characters after the sixth are
// ignored; ValueError as month_after.
std::string shift_month(std::string_view month, int steps);

// A text of exactly six digits as its number (a month code YYYYMM read as
// 202601), else -1. No check that the month is 01 to 12. Inline: readers
// call it for every stored month they pass over.
inline int six_digits(std::string_view text) {
    if (text.size() != 6) return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// ------------------------------------------------------ standard periods

// The shortest code that covers exactly the distinct months given: none for
// no months; a single entry comes back unchanged; months of one year that
// are a quarter, semester or year give that code (quarters first, then
// semesters, then the year); other unbroken months give a range
// (first-last, with no length limit); anything else gives none.
std::optional<std::string> covering(const std::vector<std::string>& months);

// A range that is exactly a month, quarter, semester or year as that code
// (202604-202606 gives 2026Q2, 202605-202605 gives 202605); any other text
// comes back stripped and upper-cased. A backwards or over-long range fails
// with the refusal of months_for.
std::string standard(std::string_view period);

// The same period in each of the `count` preceding years, oldest first:
// 202604 with 4 gives 202204, 202304, 202404, 202504; a range moves both
// ends. count <= 0 gives an empty list. The period is not checked: any text
// that is no range is read as a year followed by a tail (ValueError only
// when its first four characters are no whole number).
std::vector<std::string> previous_years(std::string_view period, int count);

// ------------------------------------------------------------- ISO weeks

// The week codes of every day of a calendar month (YYYYMM), in calendar
// order without repeats: 4, 5 or 6 codes (202512 gives 2025W49 .. 2025W52,
// 2026W1). ValueError when the year or month does not read as a number, the
// month is not 1 to 12 or the year lies outside 1 to 9999.
std::vector<std::string> weeks_of_month(std::string_view month);

// The week codes of every month of a period, without repeats, ordered by
// ISO year and then week number. Fails as months_for does.
std::vector<std::string> weeks_for(std::string_view period);

// The month code (YYYYMM) of the Thursday of a week code, or none when the
// text is no week code of an existing ISO week ("2025W53", "2026w1",
// "2026W0", "W1" give none; "2026W01" is 2026W1). Never fails.
std::optional<std::string> month_of_week(std::string_view week);

// ---------------------------------------------------------------- labels

// The human label of a period code: "March 2026" / "mars 2026",
// "Quarter 2 2026" / "Trimestre 2 2026", "Semester 1 2026" /
// "Semestre 1 2026", "2026", "January to March 2026" /
// "janvier à mars 2026", "November 2025 to February 2026" /
// "novembre 2025 à février 2026". French when `lang` begins with the
// lower-case letters "fr" (so "FR" gives English). A range's ends are worded
// as they stand (neither order nor length is checked). ValueError
// "Unrecognised period '<code>'" for anything else.
std::string label(std::string_view period, std::string_view lang = "en");

// --------------------------------------------------- incomplete periods

// What a period lacks, month by month: month code -> the texts naming what
// is missing that month (normally district names).
using Gaps = std::map<std::string, std::vector<std::string>>;

// The refusal of a build whose period the store does not hold in full. It
// is a ValueError, so every handler of value errors catches it too. Its own
// text (what()) is message(lang) of the language given when it was made;
// that language is not kept. The constructor fails with the label refusal
// when a key of `gaps` is no period code.
class IncompletePeriod : public base::ValueError {
public:
    explicit IncompletePeriod(Gaps gaps, std::string_view lang = "en");

    // The map it was made with, unchanged.
    const Gaps& gaps() const { return gaps_; }

    // The refusal worded in one language: French when `lang` begins with
    // "fr", English otherwise. Months in ascending order, each with the
    // number of missing texts (the texts are not named):
    //   "The store does not hold the whole period (January 2026: 1 missing;
    //    March 2026: 3 missing). Fetch and import the missing data, or ask
    //    for a draft, which is watermarked on every page."
    //   "La base ne contient pas toute la période (janvier 2026 : 1
    //    district(s) manquant(s); ...). Téléchargez et importez les données
    //    manquantes, ou demandez un projet, filigrané sur chaque page."
    std::string message(std::string_view lang = "en") const;

private:
    Gaps gaps_;
};

// ------------------------------------------------------------ internals

namespace detail {
// covering() with or without its unbroken test: without it, months that are
// no quarter, semester or year give none instead of a range (the EPI
// modules' variant).
std::optional<std::string> covering(const std::vector<std::string>& months, bool allow_range);
}  // namespace detail

}  // namespace corvane::core::periods
