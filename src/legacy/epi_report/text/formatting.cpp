/*
 * Turns figures into the text of report cells, notes and Markdown lines. A cell function handles
 * the absent figure first, then the NaN that stands for "to validate", and only then grades and
 * prints the number; graded() holds that order for the percentage cells. The finished cell carries
 * its grade as a leading marker, which split_grade and strip_markers take off again. The notes
 * find their cells by comparing text, so cells and notes must be made under the same active
 * language.
 */
#include "legacy/epi_report/text/formatting.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::formatting {

namespace markdown = core::render::markdown;
using i18n::T;

std::string not_in_export() { return T("[not in DHIS2 export]", "[absent de l'export DHIS2]"); }

// ---------------------------------------------------------------------------
// Colour bands

std::string_view rag_standard(Value value) {
    if (!value) return {};
    // Exactly 100 stays green, while 100.04 is already blue even though one decimal prints it as
    // 100.0%.
    if (*value > 100) return BLUE;
    if (*value >= 80) return GREEN;
    if (*value >= 50) return AMBER;
    return RED;
}

std::string_view rag_no_blue(Value value) {
    if (!value) return {};
    if (*value >= 80) return GREEN;
    if (*value >= 50) return AMBER;
    return RED;
}

std::string_view rag_dropout(Value value) {
    if (!value) return {};
    // Zero dropout is green; only a rate below zero, with more last doses than first, is blue.
    if (*value < 0) return BLUE;
    if (*value <= 5) return GREEN;
    if (*value <= 10) return AMBER;
    return RED;
}

std::string_view rag_wastage(Value value) {
    if (!value) return {};
    // The bounds are inclusive: 0 and 10 are both green, and 10.2 is yellow.
    if (*value < 0) return RED;
    if (*value <= 10) return GREEN;
    return AMBER;
}

std::string_view rag_coverage(Value value) {
    if (!value) return {};
    // Strictly above the bound: 110 is still green, 110.1 is blue.
    if (*value > IMPLAUSIBLE_ABOVE) return BLUE;
    if (*value >= GOOD_FROM) return GREEN;
    if (*value >= FAIR_FROM) return AMBER;
    return RED;
}

// Matches the whole label, so a variant with spaces or another dash gets no marker.
std::string_view rag_equity_band(std::optional<std::string_view> label) {
    if (!label) return {};
    if (*label == "0-49") return RED;
    if (*label == "50-79") return AMBER;
    if (*label == "80-100") return GREEN;
    if (*label == ">100") return BLUE;
    return {};
}

std::string colour_band_note() { return T(COLOUR_BAND_EN, COLOUR_BAND_FR); }

// ---------------------------------------------------------------------------
// Grade palette

const base::Regex& GRADE_RX() {
    // Compiled at the first call rather than at program start, so it can be used whatever the
    // order in which static objects are set up.
    static const base::Regex rx{GRADE_PATTERN};
    return rx;
}

// The keys are the four letters GRADE_PATTERN accepts, so any letter split_grade returns has an
// entry here and in GRADE_INK. A new grade needs the pattern and both maps changed together.
const std::map<char, std::string_view> GRADE_FILL{
    {'G', "00B050"},
    {'Y', "FFFF00"},
    {'R', "FF0000"},
    {'B', "00B0F0"},
};

const std::map<char, Ink> GRADE_INK{
    {'G', {255, 255, 255}},
    {'Y', {0, 0, 0}},
    {'R', {255, 255, 255}},
    {'B', {0, 0, 0}},
};

// ---------------------------------------------------------------------------
// Values and cells

Value to_validate_value() { return std::numeric_limits<double>::quiet_NaN(); }

// An absent value is not to validate: the two states stay distinct and print differently.
bool is_to_validate(Value value) { return value && std::isnan(*value); }

// The flag wins over the value, so even an absent figure becomes one to validate.
Value or_to_validate(Value value, bool to_validate) { return to_validate ? to_validate_value() : value; }

std::string num(Value value, std::optional<int> dec) {
    if (!value) return std::string(DASH);
    if (std::isnan(*value)) return to_validate_cell();
    return i18n::fnum(*value, dec);
}

std::string people(Value value) { return num(value, 0); }

std::string pct(Value value, int dec) {
    if (!value) return std::string(DASH);
    if (std::isnan(*value)) return to_validate_cell();
    std::string text = i18n::fpct(*value, dec);
    // Compares with zero as printed, so the test follows the language and the decimals. With one
    // decimal, 0.04 prints like zero and becomes "<" and the print of 0.1; a true zero fails the
    // first test and stays zero.
    if (*value > 0 && text == i18n::fpct(0.0, dec)) return "<" + i18n::fpct(std::pow(10.0, -dec), dec);
    return text;
}

Value coverage(Value doses, Value target) {
    // Zero doses against a usable target is a real 0%, not an absent figure. A NaN on either side
    // passes this test and carries through the division, so the cell reads "To validate".
    if (!doses || !target || *target == 0) return std::nullopt;
    // Scaled before the division, so that a share that is exactly a whole
    // percentage (11 000 doses against 10 000) is that percentage and not the
    // next number above it, which a bound such as 110 would call exceeded.
    return *doses * 100.0 / *target;
}

namespace {

// The one scheme of every graded cell: the bare dash for an absent figure,
// otherwise the marker of the unrounded figure and its printed percentage.
std::string graded(Value value, std::string_view (*band)(Value), int dec) {
    if (!value) return std::string(DASH);
    // Must come before the last line: pct would return a cell that already starts with the red
    // marker, and the band's marker would be put in front of it a second time.
    if (std::isnan(*value)) return to_validate_cell();
    return std::string(band(value)) + pct(value, dec);
}

// Reads the value without checking that it is there; graded() calls it only after the absent case
// has returned.
std::string_view rag_rate(Value value) {
    if (*value >= 90) return GREEN;
    if (*value >= 80) return AMBER;
    return RED;
}

}  // namespace

std::string coverage_cell(Value doses, Value target, int dec) {
    // 45 doses against a target of 60 give 75, which is yellow: "{{Y}}75.0%" in English.
    return graded(coverage(doses, target), rag_standard, dec);
}

std::string coverage_cell_no_blue(Value doses, Value target, int dec) {
    return graded(coverage(doses, target), rag_no_blue, dec);
}

std::string standard_cell(Value value, int dec) { return graded(value, rag_standard, dec); }

std::string no_blue_cell(Value value, int dec) { return graded(value, rag_no_blue, dec); }

std::string rate_cell(Value value, int dec) { return graded(value, rag_rate, dec); }

std::string dropout_cell(Value first, Value last, int dec) {
    // A first count of zero leaves nothing to divide by, so the rate is absent rather than zero.
    if (!first || !last || *first == 0) return std::string(DASH);
    // Catches every negative rate before grading, so the blue band of rag_dropout is not reached
    // from here. A NaN fails this comparison and is caught in graded() instead.
    if (*last > *first) return to_validate_cell();
    // 100 first doses and 92 last doses give 8, a yellow cell.
    return graded((*first - *last) / *first * 100.0, rag_dropout, dec);
}

// marked_cell and holds_to_validate recognise this cell by its full text, so they must keep
// comparing with this function and not with a copy of the words.
std::string to_validate_cell() { return std::string(RED) + T("To validate", "\u00c0 valider"); }

std::string marked_to_validate(std::string_view figure) {
    return std::string(RED) + std::string(figure) + T(" (to validate)", " (\u00e0 valider)");
}

std::string marked_cell(std::string_view cell) {
    // Tested first, since the words would otherwise be taken for a figure and get a second "(to
    // validate)" after them.
    if (cell == to_validate_cell()) return std::string(cell);
    // The old grade goes before the red one is set: "{{G}}85.0%" becomes "{{R}}85.0% (to
    // validate)".
    const std::string plain = split_grade(cell).second;
    // Returns the cell with any marker it had, so the red dash of anomaly_cell stays red.
    if (plain.empty() || plain == DASH) return std::string(cell);
    return marked_to_validate(plain);
}

std::string stock_cell(Value value) {
    // A NaN is not below zero, but num() prints the same to-validate cell for it.
    if (value && *value < 0) return to_validate_cell();
    return num(value);
}

namespace {

// Whether any cell of the rows reads to_validate_cell().
bool holds_to_validate(const std::vector<std::vector<std::string>>& rows) {
    // Only a cell equal to the whole text counts; a figure marked "(to validate)" does not bring
    // up the note.
    const std::string marked = to_validate_cell();
    for (const auto& row : rows)
        for (const auto& cell : row)
            if (cell == marked) return true;
    return false;
}

}  // namespace

std::string to_validate_note(const std::vector<std::vector<std::string>>& rows) {
    if (!holds_to_validate(rows)) return {};
    // A stock below zero cannot be; a dropout below zero can, over
    // a period that is not a cohort, and the dropout findings say
    // so: the note keeps the two apart.
    return T("A cell reading \"To validate\" holds a figure to check with the unit before it is read: a "
             "stock below zero or more doses recorded as given than as consumed, which cannot be, or a "
             "dropout rate below zero (more later doses than first doses), which a period can hold but "
             "which needs validating against the register. It is not a rate or a stock.",
             "Une case \"\u00c0 valider\" porte un chiffre \u00e0 v\u00e9rifier avec l'unit\u00e9 avant "
             "d'\u00eatre lu : un stock n\u00e9gatif ou plus de doses enregistr\u00e9es comme "
             "administr\u00e9es que consomm\u00e9es, ce qui est impossible, ou un taux d'abandon "
             "n\u00e9gatif (plus de doses tardives que de premi\u00e8res doses), possible sur une "
             "p\u00e9riode mais \u00e0 valider sur registre. Ce n'est ni un taux ni un stock.");
}

std::string temperature_cell(Value celsius) {
    // A NaN ends as "To validate" whichever way this test goes, because num() catches it too.
    if (celsius && !epi_config::recordable_temperature(*celsius)) return to_validate_cell();
    return num(celsius);
}

std::string unrecordable_temperature_text() {
    const std::string coldest = num(epi_config::COLDEST_READING);
    const std::string hottest = "+" + num(epi_config::HOTTEST_READING);
    return T("A temperature outside " + coldest + " C to " + hottest +
                 " C is not one a cold-chain thermometer or logger can record: it is a figure to check with the unit, "
                 "not a reading, and it says nothing of the +2 C to +8 C range.",
             "Une temp\u00e9rature hors de " + coldest + " C \u00e0 " + hottest +
                 " C n'est pas de celles qu'un thermom\u00e8tre ou un enregistreur de la cha\u00eene du froid peut "
                 "relever : c'est un chiffre \u00e0 v\u00e9rifier avec l'unit\u00e9, non un relev\u00e9, et il ne "
                 "dit rien de la plage +2 C \u00e0 +8 C.");
}

std::string temperature_to_validate_note(const std::vector<std::vector<std::string>>& rows) {
    if (!holds_to_validate(rows)) return {};
    return T("A cell reading \"To validate\" holds a temperature no cold chain records. ",
             "Une case \"\u00c0 valider\" porte une temp\u00e9rature qu'aucune cha\u00eene du froid ne "
             "rel\u00e8ve. ") +
           unrecordable_temperature_text();
}

std::string anomaly_cell(Value value, std::optional<int> dec) {
    if (!value) return std::string(DASH);
    // A negative remainder is not a number of children.
    if (*value < 0) return std::string(RED) + std::string(DASH);
    return num(value, dec);
}

std::pair<std::optional<char>, std::string> split_grade(std::string_view text) {
    const auto m = GRADE_RX().match(text);
    if (!m) return {std::nullopt, std::string(text)};
    // Cuts after the whole match, marker and whitespace: "{{Y}} 80" gives 'Y' and "80". The group
    // always holds one letter, so taking its first character is sound.
    return {m->str(1)[0], std::string(text.substr(m->end()))};
}

std::pair<std::string, std::string> strip_markers(std::string_view text) {
    // A plain prefix test that leaves the whitespace in place, unlike split_grade: "{{G}} 85"
    // gives "{{G}}" and " 85".
    for (const auto marker : {GREEN, AMBER, RED, BLUE})
        if (text.starts_with(marker)) return {std::string(marker), std::string(text.substr(marker.size()))};
    return {std::string(), std::string(text)};
}

std::string unbroken(std::string text) {
    // The lookarounds match only the space, so the characters beside it are kept. The first branch
    // needs a lone digit after a letter: "MR 2" is joined, while "week 12" and "Dunor 1,200" keep
    // a space that can break. The second joins a digit to its percent sign.
    static const base::Regex label_number{R"((?<=[A-Za-z]) (?=\d(?![\d,.]))|(?<=\d) (?=%))"};
    return label_number.sub("\u00a0", text);
}

// ---------------------------------------------------------------------------
// Report Markdown lines

namespace {

std::string row_line(const std::vector<std::string>& cells) {
    // Cells "a" and "b" give "| a | b |"; a row without cells still gives an opening and a closing
    // bar.
    std::string line = "| ";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line += " | ";
        line += markdown::cell_safe(cells[i]);
    }
    return line + " |";
}

}  // namespace

Lines table(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows,
            std::optional<std::string_view> caption, std::optional<std::string_view> source) {
    Lines lines;
    // Six lines besides the rows at most: caption, header, separator and empty line, then source
    // and its empty line.
    lines.reserve(rows.size() + 6);
    if (caption && !caption->empty()) lines.push_back("*Table: " + markdown::line_safe(*caption) + "*");
    std::vector<std::string> named;
    named.reserve(headers.size());
    for (const auto& header : headers) named.push_back(epi_vocabulary::column_header(header));
    lines.push_back(row_line(named));
    std::string separator = "|";
    // Sized by the headers alone; the rows are not checked against that width, so callers must
    // pass rows with as many cells.
    for (std::size_t i = 0; i < headers.size(); ++i) separator += "---|";
    lines.push_back(std::move(separator));
    for (const auto& row : rows) {
        // An empty row has no first cell to rename, and calling front() on it would be undefined.
        if (row.empty()) {
            lines.push_back(row_line(row));
            continue;
        }
        // Copied because the caller's rows are const; only the first cell is treated as a label,
        // the others are printed as given.
        std::vector<std::string> named_row = row;
        named_row.front() = epi_vocabulary::row_label(row.front());
        lines.push_back(row_line(named_row));
    }
    // The empty line ends the table, so the source line is not read as one more row.
    lines.emplace_back();
    if (source && !source->empty()) {
        lines.push_back(T("*Source: ", "*Source : ") + markdown::line_safe(*source) + "*");
        lines.emplace_back();
    }
    return lines;
}

Lines figure(std::string_view path, std::string_view caption) {
    std::string text = markdown::line_safe(caption);
    // A bracket in the caption could end the image text early. Replacing single bytes is sound in
    // UTF-8, where these two never occur inside a longer character.
    for (auto& c : text) {
        if (c == '[') c = '(';
        else if (c == ']') c = ')';
    }
    return {markdown::figure_line(text, path), std::string()};
}

Lines truncation_note(long long shown, long long total) {
    // Also covers a `shown` larger than `total`, so the count below is at least 1.
    if (shown >= total) return {};
    const std::string left_out = std::to_string(total - shown);
    // 20 rows shown of 21 take the singular wording, 20 of 22 the plural.
    const bool one = total - shown == 1;
    return {T("*" + left_out + (one ? " further row is" : " further rows are") + " not shown in this table.*",
              "*" + left_out +
                  (one ? " ligne suppl\u00e9mentaire ne figure pas" : " lignes suppl\u00e9mentaires ne figurent pas") +
                  " dans ce tableau.*"),
            std::string()};
}

std::string for_the_unit(std::string_view note_en, std::optional<std::string_view> note_fr) {
    // Without a French note, or with an empty one, the French report carries the English words
    // inside the French frame.
    const std::string_view fr = note_fr && !note_fr->empty() ? *note_fr : note_en;
    return T("**[For the EPI Unit: " + std::string(note_en) + "]**",
             "**[\u00c0 compl\u00e9ter par le Service PEV : " + std::string(fr) + "]**");
}

std::string unavailable(std::string_view reason_en, std::optional<std::string_view> reason_fr) {
    // The English reason alone decides: when it is empty the result is a bare dash, even if a
    // French one is given.
    if (reason_en.empty()) return std::string(DASH);
    return std::string(DASH) + " (" + T(reason_en, reason_fr) + ")";
}

}  // namespace corvane::legacy::epi_report::formatting
