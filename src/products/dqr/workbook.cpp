/*
 * Builds the review workbook in memory and saves it as a separate step. The path runs from the
 * series, findings and results of a run, through rows of cells, to one sheet each after an opening
 * read-me sheet. One `rows` vector serves the three tables in turn, being emptied after each. The
 * building step reads the process language without setting it, so a caller that builds and saves
 * separately must set the language first; write_workbook does all three in order.
 */
#include "products/dqr/workbook.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "office/package.hpp"
#include "office/xlsx_writer.hpp"

namespace corvane::products::dqr {

using core::i18n::T;
using office::XlsxRow;
using office::XlsxValue;

// The first non-empty value wins for district and area separately. If the first series gives a
// facility only a district and a later one gives its area, the record ends with both. An empty
// text counts as absent, so it does not block a later value.
base::OrderedMap<Place> facilities(const SeriesMap& series) {
    base::OrderedMap<Place> out;
    auto nonempty = [](const std::string* v) -> std::optional<std::string> {
        if (v == nullptr || v->empty()) return std::nullopt;
        return *v;
    };
    for (const auto& [key, s] : series)
        for (const auto& [name, value] : s.by_facility) {
            // The record is copied out, completed and put back, so what earlier series filled in
            // is kept.
            Place held = out.contains(name) ? out.at(name) : Place{};
            if (!held.district) held.district = nonempty(s.facility_district.find(name));
            if (!held.area) held.area = nonempty(s.facility_area.find(name));
            out.set(name, held);
        }
    return out;
}

namespace {

// An empty text becomes a truly blank cell, the same as an absent one.
XlsxValue text_or_empty(const std::optional<std::string>& v) {
    if (!v || v->empty()) return std::monostate{};
    return *v;
}
// Only an absent value gives a blank cell; a zero stays a number.
XlsxValue number_or_empty(std::optional<double> v) {
    if (!v) return std::monostate{};
    return *v;
}
// One decimal, nearest to the stored value, ties to even.
std::optional<double> one_decimal(std::optional<double> v) {
    if (!v) return std::nullopt;
    // A tie such as 0.25 becomes 0.2, and 0.75 becomes 0.8. The result is still a number, so the
    // column sorts by size.
    return base::round_half_even(*v, 1);
}

// The rows are moved into the sheet and left empty.
void sheet(office::XlsxWorkbook& book, const std::string& title, const XlsxRow& header, std::vector<XlsxRow>& rows,
           const std::vector<double>& widths) {
    auto& s = book.add_sheet(title);
    s.append(header);
    // The header must already be appended, as this styles row 1.
    s.style_row(1, office::XlsxStyle::header("4F81BD"));
    for (auto& r : rows) s.append(std::move(r));
    rows = {};
    s.freeze_panes("A2");
    s.set_auto_filter();
    // Column numbers start at 1, so index 0 sets the width of column A.
    for (std::size_t i = 0; i < widths.size(); ++i) s.set_column_width(office::column_letters(i + 1), widths[i]);
}

}  // namespace

std::filesystem::path write_workbook(const std::filesystem::path& target, const Run& run) {
    // Must come before workbook_bytes, whose headings and words follow this setting. It changes
    // the language for the whole process.
    core::i18n::set_lang(run.lang);
    return save_workbook(target, workbook_bytes(run));
}

std::filesystem::path save_workbook(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::create_directories(target.parent_path());
    office::save_file_bytes(target, bytes);
    return target;
}

std::string workbook_bytes(const Run& run) {
    const std::string lang = run.lang;
    // Period labels are asked for as "fr" or "en" only: a code such as "fr-FR" becomes "fr", and
    // anything not starting with "fr" becomes "en".
    const std::string plang = lang.starts_with("fr") ? "fr" : "en";
    office::XlsxWorkbook book;
    // Uses the sheet a new workbook already has, so no blank sheet is left in front.
    auto& readme = book.active();
    readme.set_title(T("Read me", "Lisez-moi"));
    for (const std::string& line : {T("Data quality review: " + run.programme.label_en,
                                      "Revue de la qualité des données : " + run.programme.label_fr),
                                    run.scope + ", " + core::periods::label(run.period, plang),
                                    T("Generated on " + today(), "Généré le " + today())})
        readme.append({line});
    readme.append({});
    for (const std::string& line :
         {T("A blank cell means the facility did not report that figure. A 0 means it reported zero. The two are "
            "different and are never merged.",
            "Une cellule vide signifie que la formation n'a pas rapporté ce chiffre. Un 0 signifie qu'elle a rapporté "
            "zéro. Les deux sont distincts."),
          T("Findings state what was observed; none states a cause.",
            "Les constats décrivent ce qui a été observé ; aucun n'énonce de cause."),
          T("Targets are national and cite their source in the review document.",
            "Les cibles sont nationales ; leur source est citée dans la revue.")})
        readme.append({line});
    readme.set_column_width("A", 110);

    // Indicators: facilities by folded name, stable.
    const auto places = facilities(run.series);
    std::vector<std::pair<std::string, const Place*>> order;
    for (const auto& [name, place] : places) order.emplace_back(base::casefold(name), &place);
    // Positions are sorted instead of the places, which stay in first-seen order. If the folded
    // names are "beta" and "alpha", the index becomes 1, 0. Names that fold alike keep their
    // first-seen order.
    std::vector<std::size_t> index(order.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return order[a].first < order[b].first; });
    XlsxRow header{T("Facility", "Formation"), T("Health area", "Aire de santé"), T("District", "District")};
    std::vector<double> widths{38, 22, 16};
    // The headings and the cells of each row walk run.series in the same order; changing one loop
    // alone would put figures under the wrong indicator.
    for (const auto& [key, s] : run.series) {
        header.push_back(s.indicator.label(lang));
        widths.push_back(14);
    }
    std::vector<XlsxRow> rows;
    for (std::size_t i : index) {
        const std::string& name = places[i].first;
        const Place& place = places[i].second;
        XlsxRow r{name, text_or_empty(place.area), text_or_empty(place.district)};
        for (const auto& [key, s] : run.series) r.push_back(number_or_empty(s.facility(name)));
        rows.push_back(std::move(r));
    }
    sheet(book, T("Indicators", "Indicateurs"), header, rows, widths);

    // Findings by (unit, check), case-sensitive, stable.
    std::vector<const checks::Finding*> findings;
    // Sorting pointers leaves the run's own list untouched for the other writers. They stay valid
    // because the run outlives this call.
    for (const auto& f : run.review.findings) findings.push_back(&f);
    std::stable_sort(findings.begin(), findings.end(), [](auto* a, auto* b) {
        if (a->unit != b->unit) return a->unit < b->unit;
        return a->check < b->check;
    });
    rows.clear();
    const CheckLabels labels = check_labels(run.programme, lang);
    for (const auto* f : findings) {
        const std::string month = finding_month(*f, lang);
        // A finding without a month gets a blank cell, not an empty text.
        rows.push_back({f->unit, level_text(f->unit_level), month.empty() ? XlsxValue(std::monostate{}) : XlsxValue(month),
                        shown_check(labels, f->check), severity_text(f->severity), f->describe(lang)});
    }
    sheet(book, T("Findings", "Constats"),
          {T("Unit", "Unité"), T("Level", "Niveau"), T("Month", "Mois"), T("Check", "Contrôle"), T("Severity", "Gravité"),
           T("Observation", "Constat")},
          rows, {38, 14, 16, 44, 11, 120});

    rows.clear();
    // Rows keep the order of the results and of the facilities within them. The target is repeated
    // on each row, so it stays visible when the sheet is filtered or sorted.
    for (const auto& r : run.results) {
        const XlsxValue target = r.target ? XlsxValue(r.target->second) : XlsxValue(std::monostate{});
        for (const auto& row : r.facilities) {
            XlsxValue grade = std::monostate{};
            // The check keeps ungraded rows blank, since grade_word would return a dash for them.
            if (row.grade) grade = grade_word(r.measure, row.grade);
            // Value, previous value and change are each rounded from the stored row, so the change
            // is not worked out from the two rounded cells beside it.
            rows.push_back({r.measure.label(lang), row.unit, text_or_empty(row.district), number_or_empty(one_decimal(row.value)),
                            number_or_empty(one_decimal(row.previous)), number_or_empty(one_decimal(row.change())), target,
                            grade, row.unreliable ? XlsxValue(T("yes", "oui")) : XlsxValue(std::monostate{})});
        }
    }
    sheet(book, T("Performance", "Performance"),
          {T("Measure", "Mesure"), T("Facility", "Formation"), T("District", "District"), T("Value", "Valeur"),
           T("Same period last year", "Même période l'an dernier"), T("Change", "Évolution"), T("Target", "Cible"),
           T("Against target", "Par rapport à la cible"), T("Unreliable (check failed)", "Non fiable (contrôle échoué)")},
          rows, {44, 38, 16, 10, 14, 10, 10, 14, 16});

    return book.take_bytes();
}

}  // namespace corvane::products::dqr
