/*
 * Turns a finished data quality review into report Markdown, held as a vector of lines that
 * document() joins section by section. The section builders take const inputs, share no state and
 * return their own lines, so one can be changed without touching the others; an empty result
 * simply drops out of the report. Two language sources meet here: T() picks from a pair by the
 * language set for the run, while `lang` picks labels and reasons that come from data, so the
 * caller must set the run language to match `lang` before calling in. section_performance() is not
 * called by document(), and its lines have to be added by whoever wants them.
 */
#include "products/dqr/document.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "core/render/markdown.hpp"

namespace corvane::products::dqr {

using core::i18n::T;
using core::render::markdown::cell_safe;
using core::render::markdown::line_safe;

namespace {

// A prefix test, so regional codes such as "fr-CM" count as French. Whatever does not start with
// "fr", the empty string included, is treated as English.
bool french(std::string_view lang) { return lang.starts_with("fr"); }
// Narrows the language code to exactly "fr" or "en" before it reaches the period labels, so
// "fr-CM" is passed on as "fr".
std::string label_in(std::string_view lang) { return french(lang) ? "fr" : "en"; }
std::string month_label(const std::string& month, std::string_view lang) {
    return core::periods::label(month, label_in(lang));
}
// The separator goes before every item but the first, so an empty list gives an empty string and a
// single item comes back without a separator.
std::string join(const std::vector<std::string>& items, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}
// Cells {"a", "b"} give "| a | b |". The cells go in as they are, and a stray pipe or line break
// in one would shift the columns, so text from data has to pass through cell_safe first. The
// number of cells must match the table's header.
std::string row(const std::vector<std::string>& cells) { return "| " + join(cells, " | ") + " |"; }

// Series keys in code-point order.
std::vector<std::string> sorted_keys(const SeriesMap& series) {
    // std::string compares byte by byte, which for UTF-8 text is the same as code-point order.
    // Sorting a copy of the keys keeps the table rows in one fixed order, whatever order the map
    // iterates in.
    std::vector<std::string> keys;
    for (const auto& [k, s] : series) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

// ---- 1. What this review covers -------------------------------------------

Lines section_scope(std::string_view scope, const std::vector<std::string>& present, const Coverage& coverage,
                    std::string_view lang) {
    // Coverage by district only means something for a region, so any other scope gets no section 1
    // and the report starts at heading 2.
    if (!is_region(scope)) return {};
    Lines out{T("## 1. What this review covers", "## 1. Périmètre de la revue"), "",
              T("| Month | Districts reporting | Not represented |", "| Mois | Districts rapportant | Non représentés |"),
              "|---|---:|---|"};
    // The reference list is what each month is measured against. Fetched once, it serves every
    // month in the loop.
    const auto districts = core::dhis2::reference::district_names();
    for (const auto& month : present) {
        const auto it = coverage.find(month);
        // A month with no coverage entry is treated as one that no district reported: the count
        // reads 0 and every reference district is listed as not represented.
        const std::vector<std::string> held = it == coverage.end() ? std::vector<std::string>{} : it->second;
        // The set is there for quick lookup by exact name. With reference districts A, B and C and
        // a month held by A and C, only B ends up in `missing` and the row shows 2 and B.
        const std::set<std::string> names(held.begin(), held.end());
        std::vector<std::string> missing;
        for (const auto& d : districts)
            if (!names.contains(d)) missing.push_back(cell_safe(d));
        // Sorted here so that the names read alphabetically without relying on the order of the
        // reference list.
        std::sort(missing.begin(), missing.end());
        out.push_back("| " + month_label(month, lang) + " | " + std::to_string(held.size()) + " | " + join(missing, ", ") +
                      " |");
    }
    // A Markdown table runs until the first blank line, so without this one the paragraph below
    // would be taken as another table row. The other tables here are closed in the same way.
    out.push_back("");
    out.push_back(T("A regional figure for a month that not every district reported is the sum of those that did. The "
                    "districts named above are absent from every total in this review for that month.",
                    "Un chiffre régional pour un mois incomplet est la somme des districts ayant rapporté. Les districts "
                    "nommés ci-dessus sont absents de tous les totaux de ce mois."));
    out.push_back("");
    return out;
}

// ---- 2. Indicator completeness ----------------------------------------------

Lines section_completeness(const Programme&, const SeriesMap& series, const std::vector<std::string>&,
                           std::string_view lang) {
    Lines out{T("## 2. Indicator completeness", "## 2. Complétude des indicateurs"), "",
              T("A facility that submitted its monthly report and left this block empty is complete on the form and "
                "missing on the indicator. The two are counted separately because they are corrected differently.",
                "Une formation ayant transmis son rapport mensuel en laissant ce bloc vide est complète sur le formulaire "
                "et manquante sur l'indicateur. Les deux sont comptés séparément car ils se corrigent différemment."),
              "",
              T("| Indicator | Facilities reporting | Total | Element read |",
                "| Indicateur | Formations rapportant | Total | Élément lu |"),
              "|---|---:|---:|---|"};
    // Filled while the table rows are built and printed below it, so the indicators appear in the
    // same order in both places.
    std::vector<std::string> silent;
    for (const auto& key : sorted_keys(series)) {
        const auto& s = series.at(key);
        const std::string name = cell_safe(s.indicator.label(lang));
        // The dash keeps "nobody reported" apart from a count, so a 0 never appears in this
        // column.
        const std::string count = s.by_facility.empty() ? std::string(DASH) : std::to_string(s.by_facility.size());
        // A missing element name and an empty one are shown alike, as a dash. The optional is
        // tested before it is read, and that order has to stay.
        const std::string element = s.element_name && !s.element_name->empty()
                                        ? cell_safe(cut(*s.element_name, 60, 57, "..."))
                                        : std::string(DASH);
        out.push_back(row({name, count, fmt_value(s.total()), element}));
        // The silent list uses line_safe rather than cell_safe because these labels go into a
        // paragraph, not a table cell. An indicator in this list still has its row in the table
        // above.
        if (!s.reported()) silent.push_back(line_safe(s.indicator.label(lang)));
    }
    out.push_back("");
    if (!silent.empty()) {
        // The bold span opens in the first pair of texts and closes in the second, with the labels
        // between them. Both pairs have to keep their half of the asterisks in both languages.
        out.push_back(T("**Not reported at all in this period: ", "**Non rapportés sur la période : ") + join(silent, ", ") +
                      T(".** An indicator no facility reported is not an indicator whose value is zero.",
                        ".** Un indicateur qu'aucune formation n'a rapporté n'est pas un indicateur valant zéro."));
        out.push_back("");
    }
    return out;
}

// ---- 3. Findings --------------------------------------------------------------

Lines section_findings(const checks::Review& review, std::string_view lang, const CheckLabels& labels) {
    Lines out{T("## 3. Findings", "## 3. Constats"), ""};
    // With no findings the section still appears, carrying only a statement of what that result
    // does and does not prove. The early return skips the counts and both tables.
    if (!review.any()) {
        out.push_back(T("No check found a value outside its expected range, and no facility-month sat outside its own "
                        "history. This says the data is internally consistent; it does not say it is correct.",
                        "Aucun contrôle n'a relevé de valeur hors plage attendue et aucun mois-formation ne sort de son "
                        "propre historique. Les données sont cohérentes entre elles ; cela ne signifie pas qu'elles soient "
                        "exactes."));
        out.push_back("");
        return out;
    }
    // Both lists hold pointers to findings rather than copies, so the review must stay alive and
    // unchanged until the rows below are written.
    auto extreme = review.of_severity({"extreme"});
    auto moderate = review.of_severity({"moderate"});
    // The counts are turned into text now because both lists are moved away further down, after
    // which their sizes can no longer be relied on.
    const std::string ne = std::to_string(extreme.size()), nm = std::to_string(moderate.size());
    out.push_back(T(ne + " findings need a correction and " + nm +
                        " need a look. Each states what was observed. None states a cause: the explanation belongs to "
                        "the unit that keeps the register.",
                    ne + " constats appellent une correction et " + nm +
                        " un examen. Chacun décrit ce qui a été observé. Aucun n'énonce de cause : l'explication "
                        "appartient au service qui tient le registre."));
    out.push_back("");
    // Takes the list by value so that it can sort its own copy, and writes the heading only when
    // there is something under it. With 3 extreme and 0 moderate findings the introduction says 3
    // and 0, 3.1 is written and 3.2 is left out.
    auto subsection = [&](std::vector<const checks::Finding*> findings, const std::string& heading) {
        if (findings.empty()) return;
        // Ordered by unit, then by the check's internal name rather than its shown label, so the
        // order is the same in both languages. The stable sort leaves several findings of one
        // check at one unit, such as different months, in the order the review gave them.
        std::stable_sort(findings.begin(), findings.end(), [](const auto* a, const auto* b) {
            if (a->unit != b->unit) return a->unit < b->unit;
            return a->check < b->check;
        });
        out.push_back(heading);
        out.push_back("");
        out.push_back(T("| Unit | Month | Check | Observation |", "| Unité | Mois | Contrôle | Constat |"));
        out.push_back("|---|---|---|---|");
        for (const auto* f : findings)
            out.push_back(row({cell_safe(f->unit), finding_month(*f, lang), cell_safe(shown_check(labels, f->check)),
                               cell_safe(f->describe(lang))}));
        out.push_back("");
    };
    // The list is handed over by move and must not be used after this call.
    subsection(std::move(extreme), T("### 3.1 Requiring correction", "### 3.1 Nécessitant une correction"));
    subsection(std::move(moderate), T("### 3.2 Requiring review", "### 3.2 Nécessitant un examen"));
    return out;
}

// ---- 4. Where the problems fall ---------------------------------------------

Lines section_by_unit(const checks::Review& review, std::string_view, const CheckLabels& labels) {
    // Groups pair a unit with its findings and are printed in the order by_unit() returns them;
    // nothing is sorted again here. With fewer than two units there is nothing to compare, so the
    // section is dropped.
    const auto groups = review.by_unit();
    if (groups.size() < 2) return {};
    Lines out{T("## 4. Where the problems fall", "## 4. Où se concentrent les problèmes"), "",
              T("| Unit | Findings | Checks involved |", "| Unité | Constats | Contrôles concernés |"), "|---|---:|---|"};
    // Caps the table, and the remainder is stated below it so that the cut is visible. With 43
    // units, 40 rows are written and the note says 3 further units; with exactly 40 there is no
    // note.
    constexpr std::size_t SHOWN = 40;
    for (std::size_t i = 0; i < groups.size() && i < SHOWN; ++i) {
        // The set lists each check once per unit and sorts by shown label. A unit with five
        // findings from two checks therefore shows 5 in the count column and two names beside it.
        std::set<std::string> names;
        for (const auto* f : groups[i].second) names.insert(cell_safe(shown_check(labels, f->check)));
        out.push_back(row({cell_safe(groups[i].first), std::to_string(groups[i].second.size()),
                           join({names.begin(), names.end()}, ", ")}));
    }
    if (groups.size() > SHOWN) {
        const std::string n = std::to_string(groups.size() - SHOWN);
        // The blank line ends the table; without it the note would become a table row.
        out.push_back("");
        out.push_back(T("*" + n + " further units are not shown.*", "*" + n + " autres unités ne sont pas affichées.*"));
    }
    out.push_back("");
    return out;
}

// ---- 5. Not assessed ------------------------------------------------------------

Lines section_not_assessed(const checks::Review& review, const std::vector<std::string>& baseline, std::string_view lang,
                           const CheckLabels& labels) {
    // This section has no early return. The two dimension statements are fixed text that does not
    // depend on the review, so they have to be edited here if either comparison is ever added.
    Lines out{T("## 5. Not assessed", "## 5. Non évalué"), "",
              T("A check that could not run is listed here rather than omitted. Omitting it would make this review read "
                "as a cleaner bill of health than the data earned.",
                "Un contrôle n'ayant pu être exécuté est listé ici plutôt qu'omis. L'omettre donnerait de ces données une "
                "image plus favorable qu'elles ne le méritent."),
              "",
              T("**Dimension 3, external consistency: not assessed.** It compares reported coverage against a survey "
                "estimate (DHS, MICS). No survey figures have been supplied to this tool.",
                "**Dimension 3, cohérence externe : non évaluée.** Elle compare la couverture rapportée à une estimation "
                "d'enquête (EDS, MICS). Aucune donnée d'enquête n'a été fournie à l'outil."),
              "",
              T("**Dimension 4, denominator consistency: not assessed.** It compares the microplan targets against the "
                "CIS population. Both sources are held; the comparison is not yet built.",
                "**Dimension 4, cohérence des dénominateurs : non évaluée.** Elle compare les cibles du microplan à la "
                "population CIS. Les deux sources existent ; la comparaison n'est pas encore construite."),
              ""};
    // The note appears only when the baseline is shorter than the minimum; a baseline of exactly
    // MIN_HISTORY months prints nothing. The cast puts both sides of the comparison in the same
    // unsigned type.
    if (baseline.size() < static_cast<std::size_t>(checks::MIN_HISTORY)) {
        const std::string n = std::to_string(baseline.size()), min = std::to_string(checks::MIN_HISTORY);
        out.push_back(T("**Outlier detection ran on " + n + " baseline months.** Below " + min +
                            " there is no distribution to test against and a facility is not assessed at all.",
                        "**La détection des valeurs aberrantes a porté sur " + n + " mois de référence.** En deçà de " +
                            min + ", aucune distribution n'est testable."));
        out.push_back("");
    }
    // An empty list leaves out the table header as well, so no table without rows is printed. The
    // reason is chosen by `lang`, while the headings follow the run language.
    if (!review.not_assessed.empty()) {
        out.push_back(T("| Check | Why it did not run |", "| Contrôle | Motif de non-exécution |"));
        out.push_back("|---|---|");
        for (const auto& n : review.not_assessed)
            out.push_back(row({cell_safe(shown_check(labels, n.check)), cell_safe(french(lang) ? n.reason_fr : n.reason_en)}));
        out.push_back("");
    }
    return out;
}

// ---- 6. Element selection ---------------------------------------------------------

Lines section_elements(const SeriesMap& series, std::string_view lang) {
    // Only indicators with at least two candidate elements are listed, since with one or none no
    // choice was made. If no indicator qualifies, the whole section is left out.
    std::vector<std::string> keys;
    for (const auto& key : sorted_keys(series))
        if (series.at(key).candidates.size() >= 2) keys.push_back(key);
    if (keys.empty()) return {};
    Lines out{T("## 6. Element selection", "## 6. Sélection des éléments"), "",
              T("Where more than one DHIS2 element carried data for an indicator, the one filled in the most "
                "facility-months was read and the others were not added to it. Both are named so any figure can be "
                "traced back.",
                "Lorsque plusieurs éléments DHIS2 portaient des données pour un indicateur, celui renseigné pour le plus "
                "grand nombre de mois-formations a été retenu ; les autres n'ont pas été additionnés. Les deux sont "
                "nommés afin que chaque chiffre soit traçable."),
              "",
              T("| Indicator | Element read | Facility-months | Not read |",
                "| Indicateur | Élément retenu | Mois-formations | Non retenus |"),
              "|---|---|---:|---|"};
    for (const auto& key : keys) {
        const auto& s = series.at(key);
        const std::string element =
            s.element_name && !s.element_name->empty() ? cell_safe(cut(*s.element_name, 60, 60)) : std::string(DASH);
        // Stays a dash unless the chosen element is found among the candidates, so a missing match
        // cannot be mistaken for a count of zero.
        std::string count(DASH);
        std::vector<std::string> others;
        std::size_t not_read = 0;
        bool found = false;
        for (const auto& c : s.candidates) {
            // Without a chosen id no candidate can match, so all of them are listed as not read
            // and the count stays a dash. If the chosen id occurs more than once, the first entry
            // supplies the count and the later ones are skipped rather than listed as not read.
            if (s.element_id && c.element_id == *s.element_id) {
                if (!found) count = std::to_string(c.facility_months);
                found = true;
                continue;
            }
            // The counter goes up for every candidate not read, while only the first three are
            // named, in the order the list holds them. It has to be raised inside the test so that
            // the remainder below comes out right.
            if (++not_read <= 3)
                others.push_back(cell_safe(cut(c.element_name, 45, 45)) + " (" + std::to_string(c.facility_months) + ")");
        }
        std::string cell = join(others, "; ");
        // With six candidates and one of them read, five are left: three are named and the cell
        // ends in "; +2". The leading separator is always right because three names come before it
        // whenever this runs.
        if (not_read > 3) cell += "; +" + std::to_string(not_read - 3);
        out.push_back(row({cell_safe(s.indicator.label(lang)), element, count, cell}));
    }
    out.push_back("");
    return out;
}

// ---- 7. Performance against national targets --------------------------------------

Lines section_performance(const std::vector<perf::Result>& results, bool have_last_year, std::string_view scope,
                          std::string_view lang) {
    // No results means no heading either, so a caller can add this section's lines without
    // checking first.
    if (results.empty()) return {};
    Lines out{T("## 7. Performance against national targets", "## 7. Performance par rapport aux cibles nationales"), "",
              T("Each measure is a ratio of two indicators read above. A target is shown only where a national strategic "
                "plan states one, with its source; a measure without one is shown without a grade. Targets are national "
                "and are applied here to districts and facilities. A facility whose figure failed a data quality check on "
                "the same two indicators is marked unreliable and not graded.",
                "Chaque mesure est le rapport de deux indicateurs lus plus haut. Une cible n'est indiquée que lorsqu'un "
                "plan stratégique national en fixe une, avec sa source ; une mesure sans cible est présentée sans "
                "appréciation. Les cibles sont nationales et sont appliquées ici aux districts et aux formations. Une "
                "formation dont le chiffre a échoué à un contrôle de qualité sur les deux mêmes indicateurs est signalée "
                "non fiable et n'est pas appréciée."),
              "",
              T("The same period last year is shown as reported; it is not put through this year's data quality checks, "
                "so it can read above 100%.",
                "La même période de l'année précédente est présentée telle que rapportée ; elle ne passe pas par les "
                "contrôles de qualité de cette année et peut dépasser 100 %."),
              ""};
    // Only the explanation depends on this flag. The tables below keep their last-year and change
    // columns either way, so the layout stays the same between reports.
    if (!have_last_year) {
        out.push_back(T("The store holds none of the same months a year earlier, so no change is shown.",
                        "La base ne contient pas les mêmes mois de l'année précédente ; aucune évolution n'est présentée."));
        out.push_back("");
    }
    // Numbers the measures by their position in `results`, giving 7.1, 7.2 and so on. Reordering
    // or dropping a result therefore renumbers the headings.
    int n = 0;
    for (const auto& r : results) {
        const auto& m = r.measure;
        out.push_back("### 7." + std::to_string(++n) + " " + line_safe(m.label(lang)));
        out.push_back("");
        // The second part of the target pair is the value, printed with one decimal; the first is
        // the whole number shown in brackets after it. The source is printed only together with a
        // target.
        if (r.target) {
            out.push_back(T("Target: ", "Cible : ") + fmt_value(r.target->second, 1) + " (" +
                          std::to_string(r.target->first) + T("). Source: ", "). Source : ") + line_safe(m.target_source));
        } else {
            out.push_back(T("No national target is sourced for this measure; values are shown without a grade.",
                            "Aucune cible nationale sourcée pour cette mesure ; les valeurs sont présentées sans "
                            "appréciation."));
        }
        out.push_back("");
        if (!m.proxy(lang).empty()) {
            out.push_back("*" + line_safe(m.proxy(lang)) + "*");
            out.push_back("");
        }
        // Both labels are passed to T() here instead of using label(lang), so the whole caption
        // follows the run language.
        out.push_back(T("*Table: " + line_safe(m.label_en) + ", by district*", "*Table: " + line_safe(m.label_fr) + ", par district*"));
        out.push_back(T("| District | Value | Same period last year | Change | Against target | Facilities left out "
                        "(unreliable) |",
                        "| District | Valeur | Même période l'an dernier | Évolution | Par rapport à la cible | Formations "
                        "écartées (non fiables) |"));
        out.push_back("|---|---:|---:|---:|---|---:|");
        // Indexes the district rows by name so that they can be matched to the expected list. The
        // map points into r.districts, which outlives it, and if two rows share a name the later
        // one is kept.
        std::map<std::string, const perf::Row*> by_name;
        for (const auto& d : r.districts) by_name[d.unit] = &d;
        std::vector<std::string> expected;
        // For a region the reference list decides which rows appear, so a district with no result
        // is still shown. For a narrower scope the results themselves decide, in name order, and
        // if there are none the scope gets one row so that the table is not empty.
        if (is_region(scope)) {
            expected = core::dhis2::reference::district_names();
        } else {
            for (const auto& [name, row_ptr] : by_name) expected.push_back(name);
            if (expected.empty()) expected.push_back(std::string(scope));
        }
        for (const auto& name : expected) {
            auto it = by_name.find(name);
            // A district without a result gets five dashes after its name, one for each remaining
            // column. A column added to the header has to be added here and in the full row below.
            if (it == by_name.end()) {
                out.push_back(row({cell_safe(name), std::string(DASH), std::string(DASH), std::string(DASH),
                                   std::string(DASH), std::string(DASH)}));
                continue;
            }
            // Safe to dereference, because the map only ever stores addresses of existing rows.
            const perf::Row& d = *it->second;
            out.push_back(row({cell_safe(name), fmt_value(d.value, 1), fmt_value(d.previous, 1), signed_value(d.change()),
                               grade_word(m, d.grade), d.excluded ? std::to_string(d.excluded) : std::string(DASH)}));
        }
        out.push_back("");
        // "met" and "below" are grades, not positions. For a lower-is-better measure a facility
        // graded "below" has missed its target by lying above it, which is why the texts further
        // down swap their words.
        const auto met = r.graded("met");
        const auto below = r.graded("below");
        // The words follow the measure's direction: a lower-is-better
        // figure that misses its target lies above it.
        const bool higher = m.higher_is_better;
        // Without a target there is nothing to count against, so the summary is left out.
        // Unreliable facilities are counted apart from the two grades, so a reader can see how
        // many were not graded.
        if (r.target) {
            const std::string a = std::to_string(met.size()), b = std::to_string(below.size()),
                              u = std::to_string(r.unreliable().size());
            out.push_back(higher ? T("Facilities: " + a + " at or above target, " + b + " below, " + u +
                                         " not graded because a data quality check failed.",
                                     "Formations : " + a + " à la cible ou au-dessus, " + b + " en dessous, " + u +
                                         " non appréciées car un contrôle de qualité a échoué.")
                                 : T("Facilities: " + a + " at or below target, " + b + " above, " + u +
                                         " not graded because a data quality check failed.",
                                     "Formations : " + a + " à la cible ou en dessous, " + b + " au-dessus, " + u +
                                         " non appréciées car un contrôle de qualité a échoué."));
            out.push_back("");
        }
        // Skips only the facility table of this measure. Anything added to the loop body after
        // this point would also be skipped when no facility missed the target.
        if (below.empty()) continue;
        const auto worst = worst_first(r);
        out.push_back(higher ? T("*Table: " + line_safe(m.label_en) + ", facilities below target*",
                                 "*Table: " + line_safe(m.label_fr) + ", formations en dessous de la cible*")
                             : T("*Table: " + line_safe(m.label_en) + ", facilities above target*",
                                 "*Table: " + line_safe(m.label_fr) + ", formations au-dessus de la cible*"));
        out.push_back(T("| Facility | District | Value | Same period last year |",
                        "| Formation | District | Valeur | Même période l'an dernier |"));
        out.push_back("|---|---|---:|---:|");
        // The cap keeps the head of the list, so the order worst_first() returns decides which
        // facilities are named and which are only counted in the note below.
        for (std::size_t i = 0; i < worst.size() && i < SHOWN_BELOW_TARGET; ++i) {
            const auto& w = worst[i];
            out.push_back(row({cell_safe(w.unit), w.district && !w.district->empty() ? cell_safe(*w.district) : std::string(DASH),
                               fmt_value(w.value, 1), fmt_value(w.previous, 1)}));
        }
        out.push_back("");
        if (worst.size() > SHOWN_BELOW_TARGET) {
            const std::string more = std::to_string(worst.size() - SHOWN_BELOW_TARGET);
            out.push_back(higher ? T(more + " more facilities below target are not listed here.",
                                     more + " autres formations en dessous de la cible ne sont pas listées ici.")
                                 : T(more + " more facilities above target are not listed here.",
                                     more + " autres formations au-dessus de la cible ne sont pas listées ici."));
            out.push_back("");
        }
    }
    // Looks across all measures at once, so it runs after the loop. Each entry pairs a facility
    // with the labels of the measures it missed, and the table uses the same cap as the ones
    // above.
    const auto repeated = repeated_below(results, lang);
    if (!repeated.empty()) {
        // Measures of either direction: said as targets missed.
        out.push_back(T("### Facilities missing the target on more than one measure",
                        "### Formations n'atteignant pas la cible sur plusieurs mesures"));
        out.push_back("");
        out.push_back(T("| Facility | Measures whose target is missed |", "| Formation | Mesures dont la cible n'est pas atteinte |"));
        out.push_back("|---|---|");
        for (std::size_t i = 0; i < repeated.size() && i < SHOWN_BELOW_TARGET; ++i) {
            std::vector<std::string> labels;
            // Each label is made cell-safe before joining, so the "; " between them is added by
            // this code alone.
            for (const auto& l : repeated[i].second) labels.push_back(cell_safe(l));
            out.push_back(row({cell_safe(repeated[i].first), join(labels, "; ")}));
        }
        out.push_back("");
        if (repeated.size() > SHOWN_BELOW_TARGET) {
            const std::string more = std::to_string(repeated.size() - SHOWN_BELOW_TARGET);
            out.push_back(T(more + " more are not listed here.", more + " autres ne sont pas listées ici."));
            out.push_back("");
        }
    }
    return out;
}

// ---- The document -------------------------------------------------------------------

Lines document(const Programme& programme, std::string_view scope, std::string_view period, std::string_view lang,
               const SeriesMap& series, const checks::Review& review, const std::vector<std::string>& present,
               const std::vector<std::string>& absent, const std::vector<std::string>& baseline,
               const Coverage& coverage) {
    // The period label follows `lang`, as the programme label in the title does, while the fixed
    // words around them follow the run language. The two settings must agree or the title mixes
    // languages.
    const std::string period_label = core::periods::label(period, label_in(lang));
    Lines out{"# " + T("Data Quality Review", "Revue de la Qualité des Données") + ": " +
                  (french(lang) ? programme.label_fr : programme.label_en),
              "",
              "## " + scope_label(line_safe(scope)) + " \u2014 " + period_label,
              "",
              T("*Generated on " + today() + ". Framework: WHO Data Quality Review.*",
                "*Généré le " + today() + ". Cadre : Revue de la Qualité des Données de l'OMS.*"),
              ""};
    // The banner is written only when months are missing, and it comes before the sections because
    // it qualifies every total in them.
    if (!absent.empty()) {
        std::vector<std::string> labels;
        for (const auto& m : absent) labels.push_back(month_label(m, lang));
        const std::string months = join(labels, ", ");
        out.push_back(T("**The store holds no data for " + months +
                            ".** Every total below is the sum of the months that did report, and any figure compared "
                            "against a full-period expectation reads low by the share those months represent.",
                        "**Aucune donnée n'est disponible pour " + months +
                            ".** Tous les totaux ci-dessous sont la somme des mois rapportés ; toute valeur comparée à une "
                            "attente sur période complète est sous-estimée d'autant."));
        out.push_back("");
    }
    // Built once and handed to the three sections that name checks, so a check carries the same
    // label in each of them.
    const CheckLabels labels = check_labels(programme, lang);
    // The order in this list is the order of the report, and a braced list is evaluated from left
    // to right. Sections that return nothing add nothing. Each one must end with its own blank
    // line, because none is put between them here.
    for (Lines part : {section_scope(scope, present, coverage, lang), section_completeness(programme, series, present, lang),
                       section_findings(review, lang, labels), section_by_unit(review, lang, labels),
                       section_not_assessed(review, baseline, lang, labels), section_elements(series, lang)})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace corvane::products::dqr
