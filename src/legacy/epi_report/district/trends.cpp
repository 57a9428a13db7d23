// Sections 4.1.10 and 4.1.11: Penta 1 and Penta 3 by facility and month
// within the period, and Penta 3 of the same period across the years the
// import holds.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::epi_sections2 {

namespace {

using formatting::Value;
using i18n::T;

// A month's name alone, without its year, in the report's language.
std::string month_name(std::string_view month, std::string_view lang) {
    // The label is cut at its first blank, so one of the form "March 2024" becomes "March"; a
    // label without a blank is kept whole.
    std::string label = periods::label(month, lang);
    if (const auto blank = label.find(' '); blank != std::string::npos) label.resize(blank);
    return label;
}

// The calendar month of a "YYYYMM" code, or none.
std::optional<int> calendar_month(std::string_view code) {
    // The length test must come before the reads at indexes 4 and 5. Characters after the sixth
    // are ignored.
    if (code.size() < 6) return std::nullopt;
    // The cast to `unsigned char` is needed because `std::isdigit` is undefined for a negative
    // `char`, which a non-ASCII byte can be.
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (!digit(code[4]) || !digit(code[5])) return std::nullopt;
    // For "202411" the characters are '1' and '1', giving 1 * 10 + 1 = 11. The result is not
    // compared with 1 to 12, so the caller relies on the code naming a real month.
    return (code[4] - '0') * 10 + (code[5] - '0');
}

// The most columns a facility-by-month grid has on a portrait page (the
// facility and seven months): the Word document sets a wider table in its
// small type.
constexpr std::size_t kPortraitColumns = 8;

// The clause a comparison of years made without those years ends with.
std::string year_clause(const std::vector<std::string>& years) {
    // An empty list gives an empty string, so the caller can append the clause without testing.
    // Otherwise the text begins with a blank because it follows a finished sentence.
    if (years.empty()) return {};
    std::string names;
    for (const std::string& year : years) names += (names.empty() ? "" : ", ") + year;
    const bool one = years.size() == 1;
    // The verbs follow the number of years: one year gives "2021 reads ... and is counted", two
    // give "2021, 2022 read ... and are counted". The French text agrees in the same way.
    return T(" " + names + (one ? " reads" : " read") + " \"To validate\" and " + (one ? "is" : "are") +
                 " counted in none of these.",
             " " + names + (one ? " est" : " sont") + " \"\u00c0 valider\" et " +
                 (one ? "n'est compt\u00e9e" : "ne sont compt\u00e9es") + " dans aucun de ces nombres.");
}

// Falls back to the period's months when the model lists none as present. It returns a reference
// into the model, so the result must not outlive it. `five_years` fills its rows from
// `months_present` alone: a year that takes this fallback adds columns but shows dashes in them.
const std::vector<std::string>& held_months(const epi_data::Model& model) {
    return model.months_present.empty() ? model.months : model.months_present;
}

}  // namespace

// Builds one facility-by-month table for each of the two antigens, then a single shading note and
// source for both. The model supplies the doses through a lookup passed to `trend_grid`.
Lines by_month(const report_context::Context& ctx) {
    const epi_data::Model& model = ctx.model;
    Lines lines{T("### 4.1.10 Month by month within the period", "### 4.1.10 Mois par mois sur la p\u00e9riode"), ""};
    if (model.months.size() < 2) {
        lines.push_back(T("The period is a single month, so there is no within-period trend to show.",
                          "La p\u00e9riode ne couvre qu'un mois : aucune tendance interne \u00e0 pr\u00e9senter."));
        lines.emplace_back();
        return lines;
    }
    const std::vector<std::string> facilities = detail::by_folded_name(model);
    // Without facilities the section ends here with its heading and empty line, and no grid is
    // attempted.
    if (facilities.empty()) return lines;

    // One label per month in the order of `model.months`; `trend_grid` receives both lists, so
    // they must stay the same length and order.
    std::vector<std::string> labels;
    for (const auto& month : model.months) labels.push_back(month_name(month, ctx.lang));
    const std::string period = ctx.period_label();
    const std::string total = base::to_upper(ctx.scope);
    for (const char* antigen : {"Penta1", "Penta3"}) {
        // Looks up facility, then month, then antigen, and returns no value as soon as one level
        // is missing. This keeps "not reported" distinct from a reported zero. The model is
        // captured by reference, so the lookup must be used while the context lives.
        const epi_reference_tables::UnitMonthValue monthly_of = [&model, antigen](const std::string& facility,
                                                                                  const std::string& month) -> Value {
            const auto* by_month = model.facility_months.find(facility);
            if (!by_month) return std::nullopt;
            const auto* doses = by_month->find(month);
            if (!doses) return std::nullopt;
            const double* value = doses->find(antigen);
            return value ? Value(*value) : std::nullopt;
        };
        epi_reference_tables::Grid grid =
            epi_reference_tables::trend_grid(facilities, model.months, labels, monthly_of);
        // The emptiness tests guard `front()` and `back()`, which are undefined on an empty
        // vector. The last row is taken to be the total row, and its first cell becomes the scope
        // name in capitals.
        if (!grid.headers.empty()) grid.headers.front() = T("Health facility", "Formation sanitaire");
        if (!grid.rows.empty() && !grid.rows.back().empty()) grid.rows.back().front() = total;
        const std::string label = epi_vocabulary::label_of(antigen);
        // A grid of a few months stands on the portrait page; a landscape
        // page of its own would leave most of that page blank.
        const bool wide = grid.headers.size() > kPortraitColumns;
        // Eight headers stay on the portrait page and nine switch to landscape. The same flag
        // controls the return to portrait after the table, so the two page markers come as a pair
        // and later text is not left on a landscape page.
        if (wide) lines.insert(lines.end(), {"[[PAGE:LANDSCAPE]]", ""});
        detail::append(lines, formatting::table(grid.headers, grid.rows,
                                                T(label + " by health facility and month, " + period,
                                                  label + " par formation sanitaire et par mois, " + period),
                                                narrative::src_dhis2(ctx)));
        if (wide) lines.insert(lines.end(), {"[[PAGE:PORTRAIT]]", ""});
    }
    detail::append(
        lines, narrative::note("A month shaded red is more than half away from that facility's own median for the "
                               "period. Judging each facility against itself is the only comparison that means "
                               "anything: a facility of four staff and one of forty do not share a scale.",
                               "Un mois en rouge s'\u00e9carte de plus de la moiti\u00e9 de la m\u00e9diane de la "
                               "formation sur la p\u00e9riode. Comparer chaque formation \u00e0 elle-m\u00eame est la "
                               "seule comparaison qui ait un sens."));
    detail::append(lines, narrative::dhis2_source(period));
    return lines;
}

// Zero gives a heading without a number, 1 gives "across 1 year" and 3 gives "across 3 years". The
// count comes from the history's size, so an entry with a null model is counted too.
std::string _year_heading(int count) {
    if (count == 0) return T("### 4.1.11 Penta 3 across years", "### 4.1.11 Penta 3 sur plusieurs ann\u00e9es");
    const std::string n = std::to_string(count);
    return T("### 4.1.11 Penta 3 across " + n + (count == 1 ? " year" : " years"),
             "### 4.1.11 Penta 3 sur " + n + (count == 1 ? " an" : " ans"));
}

// Matches years by calendar month, since their codes differ: 202301 and 202302 in one year with
// 202402 and 202403 in the next give 1, 2, 3. The set drops duplicates and sorts by number, so a
// period from November to January is listed as 1, 11, 12. Null models and codes without a readable
// month add nothing.
std::vector<int> aligned_year_months(const base::OrderedMap<const epi_data::Model*>& history) {
    std::set<int> numbers;
    for (const auto& [period, model] : history) {
        if (!model) continue;
        for (const auto& code : held_months(*model))
            if (const auto month = calendar_month(code)) numbers.insert(*month);
    }
    return {numbers.begin(), numbers.end()};
}

// Covers as many years as the history holds, whatever the name says. The table, the chart and the
// closing sentence all read the same sorted entries and the same helper functions, so a figure
// marked to validate in one is left out of the others.
Lines five_years(const report_context::Context& ctx) {
    const auto& history = ctx.history;
    Lines lines{_year_heading(static_cast<int>(history.size())), ""};
    if (history.empty()) {
        lines.push_back(
            T("No earlier year has been imported, so the multi-year comparison cannot be shown. Fetch the "
              "same period for the previous years and import them to fill this section.",
              "Aucune ann\u00e9e ant\u00e9rieure n'a \u00e9t\u00e9 import\u00e9e ; la comparaison "
              "pluriannuelle ne peut pas \u00eatre pr\u00e9sent\u00e9e. Extraire la m\u00eame p\u00e9riode "
              "pour les ann\u00e9es pr\u00e9c\u00e9dentes et les importer pour compl\u00e9ter cette "
              "section."));
        lines.emplace_back();
        return lines;
    }
    struct Entry {
        std::string year;
        const epi_data::Model* model;
        std::map<int, std::string> by_number;  // calendar month -> the entry's month code
    };
    // Sorts a copy by period code, leaving the history's own order alone. Rows, chart series and
    // the handling of ties further down all follow this order.
    std::vector<std::pair<std::string, const epi_data::Model*>> sorted(history.begin(), history.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> entries;
    for (const auto& [period, model] : sorted) {
        // The entry borrows the model pointer, which may be null; each later use tests it first.
        Entry entry{periods::year_of(period), model, {}};
        // Maps the calendar month back to this year's own code: 3 leads to "202303" in one entry
        // and "202403" in another. If two codes share a calendar month, the later one replaces the
        // earlier.
        if (model)
            for (const auto& code : model->months_present)
                if (const auto month = calendar_month(code)) entry.by_number[*month] = code;
        // An entry with a null model is still kept: its month cells print as dashes, so the year
        // remains visible in the table.
        entries.push_back(std::move(entry));
    }

    const std::vector<int> columns = aligned_year_months(history);
    std::vector<std::string> labels;
    // 2000 is a placeholder year that makes a full six-digit code, with a zero added below 10: 3
    // becomes "200003". `month_name` then drops the year from the label.
    for (const int number : columns)
        labels.push_back(month_name("2000" + std::string(number < 10 ? "0" : "") + std::to_string(number), ctx.lang));

    const auto month_value = [](const Entry& entry, int number) -> Value {
        const auto it = entry.by_number.find(number);
        if (it == entry.by_number.end() || !entry.model) return std::nullopt;
        return entry.model->month(it->second, "Penta3");
    };
    const auto period_total = [](const Entry& entry) -> Value {
        return entry.model ? entry.model->total("Penta3") : std::nullopt;
    };
    // A Penta 3 cell below zero or of no number leaves its month and the
    // year's total no count: they read "To validate", stand out of the
    // chart and are compared with no other year.
    const auto month_to_validate = [](const Entry& entry, int number) {
        // The cell must match this entry's own month code, so a bad January in one year does not
        // mark January in another. One such cell anywhere in the model is enough to mark the whole
        // month.
        const auto it = entry.by_number.find(number);
        if (it == entry.by_number.end() || !entry.model) return false;
        return std::any_of(entry.model->doses_below_zero.begin(), entry.model->doses_below_zero.end(),
                           [&](const epi_data::DoseBelowZero& cell) {
                               return cell.antigen == "Penta3" && cell.month == it->second;
                           });
    };
    const auto total_to_validate = [](const Entry& entry) {
        return entry.model && entry.model->dose_below_zero("Penta3");
    };

    std::vector<std::vector<std::string>> rows;
    // Collects the distinct month lists of the years. If two years both hold 1, 2, 3 the set has
    // one member; if one of them holds just 1, 2 it has two, and the note about dashes is printed.
    std::set<std::vector<int>> held;
    for (const auto& entry : entries) {
        std::vector<std::string> row{entry.year};
        // The order of the tests matters: a month not held is a dash, then a held month with a bad
        // cell is marked, and what remains is printed as a figure.
        for (const int number : columns)
            row.push_back(!entry.by_number.contains(number)  ? formatting::dash()
                          : month_to_validate(entry, number) ? formatting::to_validate_cell()
                                                             : formatting::num(month_value(entry, number)));
        row.push_back(total_to_validate(entry) ? formatting::to_validate_cell()
                                               : formatting::num(period_total(entry)));
        rows.push_back(std::move(row));
        std::vector<int> numbers;
        // The map is walked in ascending order, so two years with the same months give equal
        // vectors whatever order their codes came in.
        for (const auto& [number, code] : entry.by_number) numbers.push_back(number);
        held.insert(std::move(numbers));
    }
    // Year, one label per column and Total, in the same order as the row cells above; a new column
    // must be added in both places.
    std::vector<std::string> headers{T("Year", "Ann\u00e9e")};
    headers.insert(headers.end(), labels.begin(), labels.end());
    headers.push_back(T("Total", "Total"));
    detail::append(
        lines, formatting::table(headers, rows, T("Penta 3 by month and year", "Penta 3 par mois et par ann\u00e9e"),
                                 narrative::src_dhis2(ctx)));
    detail::append(lines, narrative::to_validate_note(rows));
    if (held.size() > 1)
        detail::append(lines, narrative::note("Each cell is that year's own month. A dash is a month the import "
                                              "does not hold.",
                                              "Chaque cellule est le mois de cette ann\u00e9e. Un tiret est un mois "
                                              "que l'import ne contient pas."));

    figures::Series series;
    // A month to validate is passed as an empty value and not as zero, which would draw a fall
    // that was not reported. Each series has one value per entry of `columns`, in step with
    // `labels`.
    for (const auto& entry : entries) {
        figures::Values values;
        for (const int number : columns)
            values.push_back(month_to_validate(entry, number) ? Value() : month_value(entry, number));
        series.set(entry.year, std::move(values));
    }
    const std::string count = std::to_string(entries.size());
    // The chart is optional: without a figure maker, or when it returns no image, the section goes
    // on with its table and text.
    if (ctx.figures) {
        const auto png = ctx.figures->year_lines(labels, series,
                                                 T("Penta 3 across " + count + " years \u2014 " + ctx.scope_label(),
                                                   "Penta 3 sur " + count + " ans \u2014 " + ctx.scope_label()),
                                                 T("Doses", "Doses"));
        if (png)
            detail::append(
                lines, formatting::figure(detail::figure_path(*png), T("Penta 3 by month across years",
                                                                       "Penta 3 par mois sur plusieurs ann\u00e9es")));
    }

    // These point into `entries`, which must not grow or be reordered from here on.
    const Entry* highest = nullptr;
    const Entry* lowest = nullptr;
    int known = 0;
    std::vector<std::string> unjudged;
    for (const auto& entry : entries) {
        // Tested before the total is read, so a doubtful total can become neither highest nor
        // lowest; its year is kept to be named in the closing clause.
        if (total_to_validate(entry)) {
            unjudged.push_back(entry.year);
            continue;
        }
        const Value total = period_total(entry);
        if (!total) continue;
        ++known;
        // Both comparisons are strict, so on a tie the earlier period keeps its place. Reading the
        // stored entry's total again is valid because an entry is stored after its total was found
        // to exist.
        if (!highest || *total > *period_total(*highest)) highest = &entry;
        if (!lowest || *total < *period_total(*lowest)) lowest = &entry;
    }
    // Two known totals are needed for a comparison, and they also guarantee that both pointers are
    // set. With 900 in 2021, a total to validate in 2022 and 1100 in 2023, `known` is 2, the
    // sentence names 2023 as highest and 2021 as lowest, and the clause names 2022.
    if (known >= 2) {
        const std::string high = formatting::num(period_total(*highest));
        const std::string low = formatting::num(period_total(*lowest));
        lines.push_back(T("The highest Penta 3 total for this period was " + highest->year + " (" + high +
                              ") and the lowest " + lowest->year + " (" + low + ").",
                          "Le total de Penta 3 le plus \u00e9lev\u00e9 sur cette p\u00e9riode est celui de " +
                              highest->year + " (" + high + ") et le plus faible celui de " + lowest->year + " (" +
                              low + ").") +
                            year_clause(unjudged));
        lines.emplace_back();
    }
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections2
