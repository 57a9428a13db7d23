// Section 11 "Data quality" of a district's EPI report: one numbered
// subsection per class of finding, each saying what was observed, with a
// marker for the EPI Unit where only it can supply the explanation.
#include <algorithm>
#include <string>
#include <vector>

#include "base/markdown_safe.hpp"
#include "base/text_forms.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::quality {

namespace grids = epi_reference_tables;

using formatting::Lines;
using i18n::T;

namespace {

void append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// A text followed by its blank line.
void paragraph(Lines& lines, std::string text) {
    // The empty string pushed after the text becomes the blank line that ends a Markdown
    // paragraph. Without it, the next text pushed would run on into this one.
    lines.push_back(std::move(text));
    lines.emplace_back();
}

using Table = std::vector<std::vector<std::string>>;

// One class's subsection: its numbered heading, what the class means, and
// its table (with no caption and no source line).
void class_table(Lines& lines, std::string heading, std::string text, const std::vector<std::string>& headers,
                 const Table& rows) {
    // The heading and its explanation are moved in as paragraphs of their own, so a blank line
    // stands before the table's first line and the table is not read as a continuation of the
    // text.
    paragraph(lines, std::move(heading));
    paragraph(lines, std::move(text));
    append(lines, formatting::table(headers, rows));
}

// Outside names as one line's text, joined by ", ".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty()) out += ", ";
        // The names come from workbooks and the facility tree, so each one goes through line_safe
        // before it is placed inside a sentence. The separator is added by this function and stays
        // outside that step.
        out += base::line_safe(name);
    }
    return out;
}

// A figure of a problem row: rounded half to even to a whole number, plain
// digits, the same in both languages.
std::string whole(double value) {
    // The value is rounded before the cast because a cast alone would cut the decimals off: 163.7
    // has to give 164, not 163. An exact half goes to the even neighbour, so 162.5 gives 162 and
    // 163.5 gives 164. Passing through an integer also keeps std::to_string from writing six
    // decimals.
    return std::to_string(static_cast<long long>(base::round_half_even(value, 0)));
}

// The numbered headings of one call.
class Headings {
public:
    std::string next(std::string_view english, std::string_view french) {
        // The counter moves before the number is written, so the first heading is 11.1 and count()
        // is the number of the last heading handed out. Call this only where the subsection is
        // really written, since a heading that is asked for and dropped leaves a hole in the
        // numbering.
        ++number_;
        return "### 11." + std::to_string(number_) + " " + T(english, french);
    }
    int count() const { return number_; }

private:
    int number_ = 0;
};

// The areas of one fault table, in its order.
template <class Entries>
std::vector<std::string> areas_of(const Entries& entries) {
    std::vector<std::string> areas;
    for (const auto& entry : entries) areas.push_back(entry.area);
    return areas;
}

// One row per fault, each under the area that carries it. A figure of an
// area that lacks a month a facility did not send names those months
// beside it, once for the area.
std::vector<findings::ProblemRow> problem_rows(const Findings& found, const grids::AreaHelpers& helpers) {
    // An area found in two lists gets two rows, one per fault, because the rows are counted later
    // by area. The order is fixed: no denominator, no doses, implausible coverage, negative
    // dropout, each in the order of its list in the findings.
    std::vector<findings::ProblemRow> rows;
    std::vector<std::string> named;
    const auto gaps = [&](const std::string& area) -> std::string {
        // An area already in `named` gets an empty text, as does every area when no gaps_of was
        // set. The implausible list is walked before the dropout list, so an area in both shows
        // its missing months beside its coverage and not again beside its dropout.
        if (!helpers.gaps_of || std::find(named.begin(), named.end(), area) != named.end()) return "";
        named.push_back(area);
        return narrative::with_missing(helpers.gaps_of(area).missing);
    };
    // The first two kinds of row carry no figure, so no missing months are named beside them and
    // the areas are not entered in `named`.
    for (const auto& area : found.no_denominator) rows.push_back({area, T("no denominator", "sans d\u00e9nominateur")});
    for (const auto& area : found.no_data)
        rows.push_back({area, T("a denominator but no doses", "d\u00e9nominateur sans doses")});
    for (const auto& entry : found.implausible) {
        // The figure is formed once and placed in both language texts, so the English and French
        // rows cannot differ in their rounding.
        const std::string figure = whole(entry.coverage);
        rows.push_back({entry.area, T("coverage " + figure + "%", "couverture " + figure + " %") + gaps(entry.area)});
    }
    for (const auto& entry : found.negative_dropout) {
        const std::string figure = whole(entry.dropout);
        rows.push_back({entry.area, T("dropout " + figure + "%", "abandon " + figure + " %") + gaps(entry.area)});
    }
    return rows;
}

}  // namespace

// Writes one block per non-empty list of `found`, and takes a heading number only inside the block
// that uses it, so the numbers run without holes. The model is read as well: it supplies the
// months missing behind each figure and the areas whose doses are to validate. `found` therefore
// has to come from assess on the same model, or the notes would speak of other areas than the
// tables.
Lines section(const epi_data::Model& model, const targets::Targets& /*target_set*/, const Findings& found,
              Numbering& numbering) {
    Lines lines;
    paragraph(lines, T("## 11. Data quality", "## 11. Qualit\u00e9 des donn\u00e9es"));
    // With all seven lists empty, one paragraph stands for the whole section and no subsection is
    // written. The numbering is still set to 1 before returning, so that the first heading the
    // driver appends becomes 11.1 and not a number left over from earlier use.
    if (!found.any()) {
        paragraph(lines, T("Every health area that reported doses has a denominator in the selected source, every month "
                           "of the period carries data, and no coverage figure falls outside a credible range.",
                           "Chaque aire de sant\u00e9 ayant rapport\u00e9 des doses dispose d'un d\u00e9nominateur dans "
                           "la source retenue, chaque mois de la p\u00e9riode porte des donn\u00e9es, et aucune "
                           "couverture ne sort d'une plage cr\u00e9dible."));
        numbering.next = 1;
        return lines;
    }
    // The months each area's figures lack, named beside them: a month a
    // facility did not send counts in them as no children.
    grids::AreaHelpers helpers;
    // This has to be set before the tables and problem_rows below, which take their missing months
    // from it; problem_rows names none when it is unset.
    helpers.gaps_of = grids::area_gaps_of(model, model.scope);
    paragraph(lines, T("Three problems below look the same on a coverage chart and need different corrections, so they "
                       "are listed separately.",
                       "Les trois probl\u00e8mes ci-dessous se ressemblent sur un graphique de couverture mais appellent "
                       "des corrections diff\u00e9rentes ; ils sont donc pr\u00e9sent\u00e9s s\u00e9par\u00e9ment."));

    // This paragraph has no numbered heading, so it does not move the count. The shortfall it
    // describes can be worked out: with 2 of 12 months missing, ten months of doses are set
    // against a twelve-month target, and an area that would stand at 90% reads 75%.
    if (!found.missing_months.empty()) {
        const std::string lang = i18n::get_lang();
        std::string months;
        for (const auto& code : found.missing_months) {
            if (!months.empty()) months += ", ";
            // The findings hold YYYYMM codes in period order. They are turned into labels in the
            // report language here and keep that order.
            months += periods::label(code, lang);
        }
        paragraph(lines,
                  T("**Months with no data: " + months +
                        ".** Totals in this report are the sum of the months that did report. Coverage is calculated "
                        "against a target prorated over the whole period, so every percentage here reads low by "
                        "roughly the share of the period these months represent.",
                    "**Mois sans donn\u00e9es : " + months +
                        ".** Les totaux de ce rapport sont la somme des mois ayant rapport\u00e9. La couverture est "
                        "calcul\u00e9e sur une cible r\u00e9partie sur toute la p\u00e9riode ; chaque pourcentage est "
                        "donc sous-estim\u00e9 dans la proportion que repr\u00e9sentent ces mois."));
    }

    // A fresh counter for each call, so the subsections start at 11.1 whatever `numbering` held on
    // entry. `numbering` itself is written only when the section ends.
    Headings heading;
    const std::string area_header = T("Health area", "Aire de sant\u00e9");

    // The areas whose Penta 1 or Penta 3 sums a dose cell below zero or of
    // no number: judged against neither limit below, and named under each
    // table and in each count (or alone when nothing else is counted).
    std::vector<std::string> unjudged = areas_to_validate(model, "Penta1");
    // Adds the Penta 3 areas that the Penta 1 list does not hold yet, so that an area faulty in
    // both is named once. With A and C from Penta 1 and B and C from Penta 3, the list becomes A,
    // C, B.
    for (const std::string& area : areas_to_validate(model, "Penta3"))
        if (std::find(unjudged.begin(), unjudged.end(), area) == unjudged.end()) unjudged.push_back(area);
    // The areas added from Penta 3 stand at the end, so the merged list is sorted again to bring
    // it back to ascending order: A, C, B becomes A, B, C.
    std::sort(unjudged.begin(), unjudged.end());
    const std::string unjudged_names = joined(unjudged);
    // Chooses between singular and plural wording in the clause and in the paragraph used when no
    // fault is counted.
    const bool one = unjudged.size() == 1;
    // The clause begins with a space because it is added to the end of lines that already hold a
    // text. It is empty when no area is to validate, and adding it then changes nothing. The
    // French verb needs no plural form, its subject being the Penta 1 or the Penta 3 and not the
    // areas.
    const std::string clause =
        unjudged.empty() ? std::string()
                         : T(" The Penta 1 or Penta 3 of " + unjudged_names + (one ? " reads" : " read") +
                                 " \"To validate\" and is set against no limit here.",
                             " Le Penta 1 ou le Penta 3 de " + unjudged_names + " est \"\u00c0 valider\" et n'est " +
                                 "compar\u00e9 \u00e0 aucune limite ici.");

    // Under the two tables these areas would stand in.
    const auto held_back_note = [&](Lines& into, const std::vector<std::string>& areas) {
        // With no area to name, nothing is written, not even a blank line, so callers need not
        // test the list first.
        if (areas.empty()) return;
        const bool single = areas.size() == 1;
        const std::string listed = joined(areas);
        paragraph(into, T("To validate: " + listed + (single ? " is" : " are") + " not listed, " +
                              (single ? "its" : "their") + " counts summing a dose cell below zero or of no number.",
                          "\u00c0 valider : " + listed + (single ? " n'est pas list\u00e9e" : " ne sont pas list\u00e9es") +
                              ", " + (single ? "ses" : "leurs") + " effectifs sommant une cellule de doses "
                              "n\u00e9gative ou qui n'est pas un nombre."));
    };

    // The observation is the same for every row of this table, so it is formed once outside the
    // loop.
    if (!found.no_denominator.empty()) {
        const std::string observed = T("Reported doses, no target row in the selected source",
                                       "Doses rapport\u00e9es, aucune ligne cible dans la source retenue");
        Table rows;
        for (const auto& area : found.no_denominator) rows.push_back({area, observed});
        class_table(lines,
                    heading.next("Health areas reporting without a denominator",
                                 "Aires de sant\u00e9 rapportant sans d\u00e9nominateur"),
                    T("These areas gave vaccinations that count in every total in this report, but no coverage "
                           "can be calculated for them.",
                           "Ces aires ont administr\u00e9 des vaccinations compt\u00e9es dans tous les totaux du "
                           "rapport, mais aucune couverture ne peut \u00eatre calcul\u00e9e pour elles."),
                    {area_header, T("Observation", "Observation")}, rows);
        paragraph(lines, formatting::for_the_unit("confirm whether these areas are new, renamed, or missing from the "
                                                  "microplan, and have the target workbook corrected",
                                                  "confirmer si ces aires sont nouvelles, renomm\u00e9es ou absentes "
                                                  "du microplan, et faire corriger le fichier des cibles"));
    }

    // A table of one column: being listed is the whole finding, and there is no figure to show
    // beside the name.
    if (!found.no_data.empty()) {
        Table rows;
        for (const auto& area : found.no_data) rows.push_back({area});
        class_table(lines,
                    heading.next("Health areas with a denominator but no reported data",
                                 "Aires de sant\u00e9 avec d\u00e9nominateur mais sans donn\u00e9es"),
                    T("These areas have a target in the selected source and reported nothing in this period. "
                           "Their target still counts in the denominator of every aggregate figure above.",
                           "Ces aires ont une cible dans la source retenue et n'ont rien rapport\u00e9 sur la "
                           "p\u00e9riode. Leur cible entre pourtant dans le d\u00e9nominateur de chaque agr\u00e9gat "
                           "ci-dessus."),
                    {area_header}, rows);
        paragraph(lines, formatting::for_the_unit("state for each area whether it did not vaccinate, did not report, "
                                                  "or no longer exists",
                                                  "pr\u00e9ciser pour chaque aire si elle n'a pas vaccin\u00e9, n'a "
                                                  "pas rapport\u00e9, ou n'existe plus"));
    }

    if (!found.implausible.empty()) {
        // The limit in the title and in the text is read from the constant that defines the class,
        // so a changed threshold carries through to the wording.
        const std::string limit = formatting::num(IMPLAUSIBLE_COVERAGE, 0);
        // The findings are const and ascending by area, so a copy is sorted for display.
        std::vector<Implausible> ordered = found.implausible;
        // Highest coverage first. The sort is stable, so areas of equal coverage stay in ascending
        // name order: A at 160, B at 180 and C at 160 are printed as B, A, C.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Implausible& a, const Implausible& b) { return a.coverage > b.coverage; });
        Table rows;
        for (const auto& entry : ordered)
            rows.push_back({entry.area, formatting::pct(entry.coverage),
                            formatting::num(base::round_half_even(entry.target, 1))});
        class_table(lines, heading.next("Penta 1 at or above " + limit + "%", "Penta 1 \u00e0 " + limit + " % ou au-dessus"),
                    T("Penta 1 at or above " + limit +
                               "% does not describe performance. It means the doses and the denominator do not refer "
                               "to the same population: children are being vaccinated in an area that is not where "
                               "they are counted, or the target is wrong.",
                           "Un Penta 1 \u00e0 " + limit +
                               " % ou au-dessus ne d\u00e9crit pas une performance. Cela signifie que les doses et le "
                               "d\u00e9nominateur ne portent pas sur la m\u00eame population : des enfants sont "
                               "vaccin\u00e9s dans une aire o\u00f9 ils ne sont pas d\u00e9nombr\u00e9s, ou la cible "
                               "est erron\u00e9e."),
                    {area_header, T("Penta 1 coverage", "Couverture Penta 1"), T("Prorated target", "Cible proratis\u00e9e")},
                    rows);
        // The note receives the areas from the sorted copy and not from the findings, so that it
        // follows the order of the table above it.
        append(lines, grids::area_gaps_note(areas_of(ordered), helpers));
        // Only the Penta 1 list is passed: coverage here is Penta 1 over the target, so an area
        // with a faulty Penta 3 cell alone can still be judged and does not belong in this note.
        held_back_note(lines, areas_to_validate(model, "Penta1"));
    }

    if (!found.negative_dropout.empty()) {
        std::vector<NegativeDropout> ordered = found.negative_dropout;
        // Lowest value first, which puts the largest excess of third doses on top: -40 comes
        // before -5. Equal dropouts keep their ascending area order.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const NegativeDropout& a, const NegativeDropout& b) { return a.dropout < b.dropout; });
        Table rows;
        for (const auto& entry : ordered) rows.push_back({entry.area, formatting::pct(entry.dropout)});
        class_table(lines,
                    heading.next("More third doses than first doses",
                                 "Plus de troisi\u00e8mes doses que de premi\u00e8res doses"),
                    T("A negative dropout means an area recorded more Penta 3 than Penta 1 in this period. "
                           "Children finishing a series they began elsewhere produce this, and so does a recording "
                           "error.",
                           "Un abandon n\u00e9gatif signifie qu'une aire a enregistr\u00e9 plus de Penta 3 que de "
                           "Penta 1 sur la p\u00e9riode. Des enfants terminant ailleurs une s\u00e9rie "
                           "commenc\u00e9e produisent cet effet, une erreur de saisie \u00e9galement."),
                    {area_header, T("Dropout", "Abandon")}, rows);
        append(lines, grids::area_gaps_note(areas_of(ordered), helpers));
        // Dropout is computed from both Penta 1 and Penta 3, so a faulty cell in either one keeps
        // an area out. The merged list is therefore used here, unlike under the coverage table.
        held_back_note(lines, unjudged);
    }

    // Both directions of the mismatch share one heading and one number. Each has its own
    // paragraph, written only when its list has names, so the heading never stands above nothing.
    if (!found.unmatched_workbook.empty() || !found.unmatched_tree.empty()) {
        paragraph(lines, heading.next("Names that do not join", "Noms qui ne se rapprochent pas"));
        if (!found.unmatched_workbook.empty()) {
            const std::string names = joined(found.unmatched_workbook);
            paragraph(lines, T("In the target source but not in the DHIS2 facility tree: " + names + ".",
                               "Dans la source des cibles mais absents de l'arbre DHIS2 : " + names + "."));
        }
        if (!found.unmatched_tree.empty()) {
            const std::string names = joined(found.unmatched_tree);
            paragraph(lines, T("In the DHIS2 facility tree but not in the target source: " + names + ".",
                               "Dans l'arbre DHIS2 mais absents de la source des cibles : " + names + "."));
        }
    }

    // The rows are built from the findings, not from the copies sorted for the tables, so within
    // each fault the areas stay in ascending order.
    const std::vector<findings::ProblemRow> rows = problem_rows(found, helpers);
    // Areas to validate are enough to open this subsection even without a counted fault. That
    // happens, for example, when missing months are the sole finding and one area has a dose cell
    // below zero.
    if (!rows.empty() || !unjudged.empty()) {
        paragraph(lines, heading.next("Where the problems fall", "O\u00f9 se concentrent les probl\u00e8mes"));
        // With no fault rows there is no count to carry the clause about the areas to validate, so
        // a paragraph of its own names them and says that they were left out.
        if (rows.empty())
            paragraph(lines,
                      T("To validate: the Penta 1 or Penta 3 of " + unjudged_names + " sums a dose cell below zero or of no "
                            "number, so " + (one ? "the area is" : "these areas are") +
                            " held against neither the " + formatting::num(IMPLAUSIBLE_COVERAGE, 0) +
                            "% limit nor the dropout, and counted in none of the faults below.",
                        "\u00c0 valider : le Penta 1 ou le Penta 3 de " + unjudged_names + " somme une cellule de doses "
                            "n\u00e9gative ou qui n'est pas un nombre ; " + (one ? "l'aire n'est" : "ces aires ne sont") +
                            " compar\u00e9" + (one ? "e" : "es") + " ni \u00e0 la limite de " +
                            formatting::num(IMPLAUSIBLE_COVERAGE, 0) + " % ni \u00e0 l'abandon, et " +
                            (one ? "n'est compt\u00e9e" : "ne sont compt\u00e9es") +
                            " dans aucun des probl\u00e8mes ci-dessous."));
        // The count is of the area faults of this section, not of the
        // problems by facility and month the report lists after it.
        Lines counted = findings::quality_by_unit(
                          rows, {"health area", "health areas"}, {"aire de sant\u00e9", "aires de sant\u00e9"},
                          {"of the area faults listed above (no denominator, a denominator but no doses, Penta 1 at or "
                           "above " + formatting::num(IMPLAUSIBLE_COVERAGE, 0) + "%, more Penta 3 than Penta 1)",
                           "des probl\u00e8mes d'aire list\u00e9s ci-dessus (sans d\u00e9nominateur, "
                           "d\u00e9nominateur sans doses, Penta 1 \u00e0 " + formatting::num(IMPLAUSIBLE_COVERAGE, 0) +
                           " % ou au-dessus, plus de Penta 3 que de Penta 1)"});
        // The clause goes on each line that has text. Blank lines are passed over because they
        // separate paragraphs, and with text added they would no longer do so.
        for (std::string& text : counted)
            if (!text.empty()) text += clause;
        append(lines, counted);
        // Section 11's two parts after this one: the ranking, then the problems.
        paragraph(lines, T("The problems by facility and month are counted apart, in 11." +
                               std::to_string(heading.count() + 2) + ".",
                           "Les probl\u00e8mes par formation et par mois sont compt\u00e9s \u00e0 part, en 11." +
                               std::to_string(heading.count() + 2) + "."));
    }

    // Hands the driver the number after the last heading. With three subsections written the count
    // is 3: the ranking takes 11.4 and the problems by facility and month take 11.5, which is the
    // count plus 2 printed in the sentence above. That reference holds as long as the driver
    // appends exactly those two parts in that order.
    numbering.next = heading.count() + 1;
    return lines;
}

std::string next_heading(std::string_view english, std::string_view french, Numbering& numbering) {
    // The number is used first and advanced afterwards, so `next` is always the number still free.
    // Calls must therefore follow the order in which the headings appear in the report, after
    // section() has set the starting value.
    return "### 11." + std::to_string(numbering.next++) + " " + T(english, french);
}

}  // namespace corvane::legacy::epi_report::quality
