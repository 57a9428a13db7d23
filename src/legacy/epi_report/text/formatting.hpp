#pragma once
// How the immunisation (EPI) report prints a figure: counts and percentages
// in the report language, coverage and dropout, graded table cells and the
// colour bands behind their markers, and the table, figure and gap-note
// lines of the report Markdown.
//
// Missing is never zero: an absent value prints as DASH, a reported zero as
// 0, and a coverage without a usable denominator is absent. Bands and
// markers are chosen on the unrounded value; only the printed figure is
// rounded (a coverage of 79.96 is {{Y}}80.0%).
//
//   formatting::coverage_cell(85, 100)   // "{{G}}85.0%"
//   formatting::table({"District", "Doses"}, rows, "Penta 1", source)
//
// Everything here is pure; the texts follow the EPI report language active
// when the function runs (i18n::set_lang).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/regex.hpp"

namespace corvane::legacy::epi_report::formatting {

// A figure, or absent when the source carries none.
using Value = std::optional<double>;

// A figure built on a dose cell below zero or sent holding no number: held,
// but not a figure to read. It is carried as a quiet NaN, so that every sum,
// coverage and rate built on it is one too, and every printer below prints
// "To validate" for it (to_validate_cell in a table).
Value to_validate_value();
// Whether the value is held and to validate.
bool is_to_validate(Value value);
// The value, or to_validate_value() when `to_validate`.
Value or_to_validate(Value value, bool to_validate);

// The printed form of an absent value (U+2014).
inline constexpr std::string_view DASH = "\u2014";
inline std::string dash() { return std::string(DASH); }
// A figure the DHIS2 export does not carry (the writers print "[...]" in
// red), in the report's language.
std::string not_in_export();

// ---------------------------------------------------------------------------
// Colour bands

// Grade markers, written at the very start of a cell; "" is no marker.
inline constexpr std::string_view GREEN = "{{G}}";
inline constexpr std::string_view AMBER = "{{Y}}";
inline constexpr std::string_view RED = "{{R}}";
inline constexpr std::string_view BLUE = "{{B}}";

inline constexpr double GOOD_FROM = 90.0;
inline constexpr double FAIR_FROM = 80.0;
// A coverage strictly above it cannot describe the children counted.
inline constexpr double IMPLAUSIBLE_ABOVE = 110.0;

inline constexpr std::string_view COLOUR_BAND_EN =
    "Colour is one band for every antigen: under 50 red, 50 to 79.9 yellow, 80 to 100 green, over 100 blue. "
    "Green is that band, not proof the objective in the header was met.";
inline constexpr std::string_view COLOUR_BAND_FR =
    "La couleur est une seule bande pour chaque antig\u00e8ne : moins de 50 rouge, 50 \u00e0 79,9 jaune, 80 \u00e0 100 vert, "
    "plus de 100 bleu. Le vert est cette bande, et non la preuve que l'objectif de l'en-t\u00eate est atteint.";

// Under 50 red, 50 to under 80 yellow, 80 to 100 green, above 100 blue.
std::string_view rag_standard(Value value);
// The same without blue: from 80 upwards green, however high.
std::string_view rag_no_blue(Value value);
// Negative blue, to 5 green, to 10 yellow, above red.
std::string_view rag_dropout(Value value);
// Negative red, to 10 green, above yellow (never red).
std::string_view rag_wastage(Value value);
// Above IMPLAUSIBLE_ABOVE blue, from GOOD_FROM green, from FAIR_FROM yellow.
std::string_view rag_coverage(Value value);
// "0-49", "50-79", "80-100", ">100" exactly; "" for any other label.
std::string_view rag_equity_band(std::optional<std::string_view> label);
std::string colour_band_note();

// ---------------------------------------------------------------------------
// Grade palette of the EPI writers (the four strong grades only)

// A leading marker and the whitespace after it; group 1 is the letter.
inline constexpr std::string_view GRADE_PATTERN = R"(^\{\{([GYRB])\}\}\s*)";
// GRADE_PATTERN, compiled once.
const base::Regex& GRADE_RX();

struct Ink {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Ink&, const Ink&) = default;
};
// Letter -> cell fill, six upper-case hexadecimal digits without "#".
extern const std::map<char, std::string_view> GRADE_FILL;
// Letter -> text colour.
extern const std::map<char, Ink> GRADE_INK;

// ---------------------------------------------------------------------------
// Values and cells

// fnum of the value (automatic decimals when dec is absent); DASH when absent.
std::string num(Value value, std::optional<int> dec = std::nullopt);
// A number of people (children, women, a target prorated to the period):
// people are whole, so it prints with no decimals (ties to even) whatever
// fraction the proration left; DASH when absent. Only the printed figure
// is rounded: a coverage divides by the unrounded target.
std::string people(Value value);
// fpct of a value already in percent; DASH when absent. A share above zero
// that would print as zero prints "<" and the smallest step ("<1%" with no
// decimals): a share held is never shown as none.
std::string pct(Value value, int dec = 1);
// doses as a percentage of target (doses * 100 / target, so an exact
// percentage stays exact); absent when either is absent or the target is 0.
Value coverage(Value doses, Value target);

std::string coverage_cell(Value doses, Value target, int dec = 1);
std::string coverage_cell_no_blue(Value doses, Value target, int dec = 1);
std::string standard_cell(Value value, int dec = 1);
std::string no_blue_cell(Value value, int dec = 1);
// Completeness, timeliness or an achievement rate: from 90 green, from 80
// yellow, otherwise red, never blue.
std::string rate_cell(Value value, int dec = 1);
// (first - last) / first * 100, graded by rag_dropout.
std::string dropout_cell(Value first, Value last, int dec = 1);
// A count that should never be negative: below zero a red dash.
std::string anomaly_cell(Value value, std::optional<int> dec = std::nullopt);
// A figure that cannot be (a stock or a dropout rate below zero, more doses
// given than used): "To validate" on red in place of the number, which the
// table's note (to_validate_note) explains.
std::string to_validate_cell();
// A figure that can be on its own but not beside another (a part larger
// than its whole): red, the figure kept and "(to validate)" after it, so
// the cell itself says what the text beside the table explains.
std::string marked_to_validate(std::string_view figure);
// A table cell of a figure that stands but is no measure of its period
// (most of its reports were not received): its figure marked as
// marked_to_validate does, its grade dropped; a dash, an empty cell or a
// to_validate_cell() comes back as it is.
std::string marked_cell(std::string_view cell);
// A stock level or movement: fnum, or the to-validate cell below zero.
std::string stock_cell(Value value);
// The note under a table whose rows hold a to-validate cell; "" when none
// does.
std::string to_validate_note(const std::vector<std::vector<std::string>>& rows);
// A cold-chain temperature reading: fnum, or the to-validate cell for one no
// cold chain can record (epi_config::recordable_temperature).
std::string temperature_cell(Value celsius);
// The note under a table of temperature readings whose rows hold a
// to-validate cell; "" when none does.
std::string temperature_to_validate_note(const std::vector<std::vector<std::string>>& rows);
// What the note says of such a reading, as a sentence of its own.
std::string unrecordable_temperature_text();

// The grade letter of a leading marker (absent without one) and the text
// with the marker and the whitespace after it removed; without a marker the
// text comes back exactly as given.
std::pair<std::optional<char>, std::string> split_grade(std::string_view text);
// The leading marker text ("" without one) and the rest, whitespace kept.
std::pair<std::string, std::string> strip_markers(std::string_view text);
// A cell's label and its number ("PENTA 1", "MR 2") and a figure and its
// percent sign ("75 %") joined by no-break spaces: a column as wide as its
// widest word then never breaks them apart, on a page or on a slide.
std::string unbroken(std::string text);

// ---------------------------------------------------------------------------
// Report Markdown lines

using Lines = std::vector<std::string>;

// Caption line (when given), header row, separator (one "---" per header),
// one line per row, an empty line, then the source line and an empty line
// (when given). Headers and cells go through markdown::cell_safe, so a name
// holding "|" stays one cell; caption and source through line_safe.
Lines table(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows,
            std::optional<std::string_view> caption = std::nullopt,
            std::optional<std::string_view> source = std::nullopt);
// The image line of a chart and an empty line. The caption is made one line
// with its brackets turned into parentheses, and the path is written the way
// markdown::figure_line writes it (between angle brackets when it holds
// ")"), so the line is always read as a picture.
Lines figure(std::string_view path, std::string_view caption);
// The note under a table that shows `shown` of `total` rows; empty when
// nothing was left out.
Lines truncation_note(long long shown, long long total);
// A gap only the EPI Unit can fill, bold and bracketed.
std::string for_the_unit(std::string_view note_en, std::optional<std::string_view> note_fr = std::nullopt);
// DASH, with the reason in brackets when one is given.
std::string unavailable(std::string_view reason_en = {}, std::optional<std::string_view> reason_fr = std::nullopt);

}  // namespace corvane::legacy::epi_report::formatting
