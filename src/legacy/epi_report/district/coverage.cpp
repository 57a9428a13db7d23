// Section 4.1.3 of the district report: the coverage of the routine
// antigens, its commentary, the HepB 0 note, the comparison with the
// nearest earlier year and the district's coverage grid by health area.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::epi_sections {

using formatting::Value;
using i18n::T;
using report_context::Context;

namespace {

// A tracer of the year-on-year comparison and the subject of its sentence.
struct CoverageTracer {
    // The antigen code, given as it stands to dose_below_zero and findings::movement, so it has to
    // be spelled like the codes of the model and not like a printed label.
    std::string_view antigen;
    // The subject starts in lower case because it stands inside a sentence: "Against " plus the
    // earlier period, a comma, then "first doses of Penta". A new entry needs the same form in
    // both languages.
    std::string_view subject_en;
    std::string_view subject_fr;
};
// The order here is the order of the sentences in the report. The views point at string literals,
// so they stay valid for the whole run.
constexpr CoverageTracer COVERAGE_TRACERS[] = {
    {"Penta1", "first doses of Penta", "les premi\u00e8res doses de Penta"},
    {"Penta3", "third doses of Penta", "les troisi\u00e8mes doses de Penta"},
    {"MR1", "first doses of MR", "les premi\u00e8res doses de RR"},
};

// A whole percentage as the objective cells and sentences print it: no
// decimals, no grouping, the same digits in both languages.
std::string coverage_whole(double value) { return std::to_string(std::llround(value)); }

// The objective cell: "90%" in both languages, no blank before the sign.
std::string coverage_objective_cell() { return coverage_whole(epi_vocabulary::OBJECTIVE) + "%"; }

// A picture's path as the report Markdown writes it, with forward slashes.
std::string coverage_picture_path(const std::filesystem::path& png) {
    // generic_u8string gives UTF-8 with forward slashes on each platform. In C++20 its characters
    // are char8_t, which do not convert to std::string, hence the copy through iterators on the
    // next line; the bytes stay the same.
    const auto generic = png.generic_u8string();
    return std::string(generic.begin(), generic.end());
}

// Whether the health area (every area, for none) holds a counted dose
// cell of the antigen below zero: its sums are then to validate.
bool area_dose_below_zero(const Context& ctx, const std::string* area, std::string_view antigen) {
    // One matching cell is enough, so the scan stops at the first. It is repeated for each table
    // cell that asks, which stays cheap as long as the list holds just the few faulty cells and
    // not every dose.
    for (const epi_data::DoseBelowZero& cell : ctx.model.doses_below_zero) {
        if (cell.antigen != antigen) continue;
        // A facility without a health area gives a null pointer here. Its cell then counts when no
        // area is asked for, but for no single area, so a total can read "To validate" while each
        // area row above it still shows figures.
        const std::string* held = ctx.model.facility_area.find(cell.facility);
        if (!area || (held && *held == *area)) return true;
    }
    return false;
}

// The note naming every counted dose cell below zero or sent holding no
// number (facility, antigen, month and value as sent): no count of doses
// is either, so what is built on it reads "To validate". None when no cell
// is.
Lines doses_below_zero_note(const Context& ctx) {
    Lines lines;
    // Each cell gets its own note, in the order of the model's list. Several cells of one facility
    // therefore give several notes, which lets the reader find every month to correct.
    for (const epi_data::DoseBelowZero& cell : ctx.model.doses_below_zero) {
        // The cell holds the facility's key, so the name to print is looked up first and then made
        // safe, since it enters a Markdown sentence.
        const std::string facility =
            core::render::markdown::line_safe(ctx.model.keys.facility_name(cell.facility));
        const std::string antigen = epi_vocabulary::label_of(cell.antigen);
        const std::string month = periods::label(cell.month, ctx.lang);
        // The text decides which of the two wordings applies. When it is not empty the cell was
        // sent as something other than a number, so cell.value is not read; when it is empty,
        // cell.value holds the negative count that the second note prints.
        if (!cell.text.empty()) {
            // Sent, but no number: not a cell left empty, and no zero.
            const std::string sent = core::render::markdown::line_safe(cell.text);
            append_lines(lines,
                         narrative::note(antigen + " at " + facility + " in " + month + " was sent as \"" + sent +
                                             "\", which is no number: it is counted in no sum, and every figure built "
                                             "on it reads \"To validate\" until the unit has corrected the monthly "
                                             "report.",
                                         antigen + " \u00e0 " + facility + " en " + month + " a \u00e9t\u00e9 envoy\u00e9 "
                                             "comme \"" + sent + "\", qui n'est pas un nombre : il n'entre dans aucune "
                                             "somme, et chaque chiffre qui en d\u00e9pend est \"\u00c0 valider\" "
                                             "jusqu'\u00e0 ce que l'unit\u00e9 corrige le rapport mensuel."));
            continue;
        }
        const std::string value = formatting::num(cell.value);
        append_lines(lines,
                     narrative::note(antigen + " at " + facility + " in " + month + " reads " + value +
                                         ": a count of doses below zero cannot be. Every figure built on it reads "
                                         "\"To validate\" until the unit has corrected the monthly report.",
                                     antigen + " \u00e0 " + facility + " en " + month + " vaut " + value +
                                         " : un nombre de doses n\u00e9gatif est impossible. Chaque chiffre qui en "
                                         "d\u00e9pend est \"\u00c0 valider\" jusqu'\u00e0 ce que l'unit\u00e9 "
                                         "corrige le rapport mensuel."));
    }
    return lines;
}

}  // namespace

// The loop fills two things at once: the rows of the table, which hold every antigen of
// DOSE_ORDER, and the labels and values for the chart and the commentary, which leave out the
// antigens to validate. The subsections that follow read the context again and depend on nothing
// built here.
Lines coverage_by_antigen(const Context& ctx) {
    Lines lines{T("### 4.1.3 Immunisation coverage by antigen", "### 4.1.3 Couverture vaccinale par antig\u00e8ne"),
                ""};
    std::vector<std::vector<std::string>> rows;
    // Labels and values are parallel lists: entry i of one belongs to entry i of the other. Both
    // must be extended together or both skipped, because the chart and the commentary pair them by
    // position.
    std::vector<std::string> labels;
    std::vector<Value> values;
    for (const std::string_view code : epi_vocabulary::DOSE_ORDER) {
        const Value doses = ctx.model.total(code);
        // Antigens are measured against different populations, so the target is looked up for each
        // code. An antigen without a denominator field gets no target; its doses are still
        // printed, and its coverage stays empty.
        const auto field = targets::denominator_name(code);
        const Value target = field ? ctx.target(*field) : std::nullopt;
        std::string label = epi_vocabulary::label_of(code);
        // A sum over a dose cell below zero is no count of doses: neither it
        // nor the coverage built on it is read, charted or ranked.
        const bool to_validate = ctx.model.dose_below_zero(code);
        rows.push_back({label, to_validate ? formatting::to_validate_cell() : formatting::num(doses),
                        formatting::people(target),
                        to_validate ? formatting::to_validate_cell() : formatting::coverage_cell(doses, target),
                        coverage_objective_cell()});
        // The row is already in the table at this point, so the antigen remains visible there. It
        // is kept out of the lists below, and _coverage_commentary finds it again through the
        // model to say that it was not counted.
        if (to_validate) continue;
        // The label is moved away here, which is why the row above had to copy it first. Nothing
        // may read label after this line.
        labels.push_back(std::move(label));
        // The value may be empty, and it is stored all the same to keep the lists in step. The
        // commentary uses the empty ones to name the antigens that have no coverage.
        values.push_back(formatting::coverage(doses, target));
    }
    const std::string scope_period = ctx.scope_label() + ", " + ctx.period_label();
    append_lines(lines,
                 formatting::table(
                     {T("Antigen", "Antig\u00e8ne"), T("Doses given", "Doses administr\u00e9es"), T("Target", "Cible"),
                      T("Coverage", "Couverture"), T("Objective", "Objectif")},
                     rows, T("Coverage by antigen, " + scope_period, "Couverture par antig\u00e8ne, " + scope_period),
                     narrative::src_both(ctx)));
    // This note is a single line without its own blank line, so the empty line after it is needed
    // to end the Markdown paragraph.
    lines.push_back(formatting::colour_band_note());
    lines.emplace_back();
    append_lines(lines, doses_below_zero_note(ctx));

    // The figures are optional. Without them the section keeps its tables and sentences and just
    // has no picture.
    if (ctx.figures) {
        const auto png = ctx.figures->coverage_bars(
            labels, values,
            T("Coverage by antigen \u2014 " + scope_period, "Couverture par antig\u00e8ne \u2014 " + scope_period),
            epi_vocabulary::OBJECTIVE);
        // The chart call can return no path even when figures are on; the figure block is then
        // left out, so no link to a missing picture enters the report.
        if (png)
            append_lines(lines, formatting::figure(coverage_picture_path(*png),
                                                   T("Coverage by antigen, " + ctx.period_label(),
                                                     "Couverture par antig\u00e8ne, " + ctx.period_label())));
    }

    // The order of these calls is the order of the report. The note on omitted areas in
    // _lowest_coverage_areas refers to "the table above", so that call has to come after the area
    // tables.
    append_lines(lines, _coverage_commentary(ctx, labels, values));
    append_lines(lines, _hepb0_note(ctx));
    append_lines(lines, _district_movement(ctx));
    append_lines(lines, _coverage_by_area(ctx));
    append_lines(lines, _reference_coverage_matrix(ctx));
    append_lines(lines, _lowest_coverage_areas(ctx));
    return lines;
}

Lines _hepb0_note(const Context& ctx) {
    const Value given = ctx.model.total("HepB0");
    // Absent and zero differ here: a missing total returns no lines, while a recorded 0 goes on
    // and is printed as a count.
    if (!given) return {};
    // The same replacement as in the table is made here, so the sentence cannot print a sum that
    // the table has marked as to validate.
    const std::string count = ctx.model.dose_below_zero("HepB0") ? formatting::to_validate_cell() : formatting::num(given);
    return narrative::note(
        count +
            " doses of HepB 0 were recorded. No coverage is shown for it: the birth dose is given only to babies "
            "born to hepatitis B positive mothers, and no source the tool holds carries that number, so dividing "
            "the doses by the birth cohort would measure it against children it is not offered to.",
        count +
            " doses de HepB 0 ont \u00e9t\u00e9 enregistr\u00e9es. Aucune couverture n'est pr\u00e9sent\u00e9e : la "
            "dose de naissance n'est administr\u00e9e qu'aux enfants n\u00e9s de m\u00e8res porteuses de "
            "l'h\u00e9patite B, effectif qu'aucune source ne porte. La rapporter \u00e0 la cohorte de naissances la "
            "mesurerait contre des enfants \u00e0 qui elle n'est pas propos\u00e9e.");
}

Lines _district_movement(const Context& ctx) {
    // The current period is itself an entry of the history, so a comparison needs at least two
    // entries.
    if (ctx.history.size() < 2) return {};
    // A copy is sorted so that the context stays as it was. The models are not copied: the
    // pointers still refer to those held through the history.
    std::vector<std::pair<std::string, const epi_data::Model*>> periods_held(ctx.history.begin(), ctx.history.end());
    // The sort compares the period codes as text and not the order in which they were loaded. For
    // example, "2024", "2022", "2023" becomes "2022", "2023", "2024": the last is taken as current
    // and "2023" as the earlier one.
    std::stable_sort(periods_held.begin(), periods_held.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const epi_data::Model* current = periods_held.back().second;
    // These names are references into periods_held, so the vector must not be changed while they
    // are in use.
    const auto& [earlier_code, earlier] = periods_held[periods_held.size() - 2];
    const std::string earlier_label = periods::label(earlier_code, ctx.lang);
    Lines lines;
    for (const auto& tracer : COVERAGE_TRACERS) {
        // A movement over a dose cell to validate is no movement.
        if (current->dose_below_zero(tracer.antigen) || earlier->dose_below_zero(tracer.antigen)) {
            // A faulty cell in either of the two periods is enough to withhold the comparison. The
            // tracer still gets a sentence, so the reader does not take the silence for an
            // unchanged figure.
            append_lines(lines, narrative::note("Against " + earlier_label + ", " + std::string(tracer.subject_en) +
                                                    ": \"To validate\", a dose cell of the period being no count.",
                                                "Par rapport \u00e0 " + earlier_label + ", " +
                                                    std::string(tracer.subject_fr) +
                                                    " : \"\u00c0 valider\", une cellule de doses de la p\u00e9riode "
                                                    "n'\u00e9tant pas un nombre."));
            continue;
        }
        // This may add nothing for a tracer that cannot be compared, which is why the emptiness of
        // lines is tested after the loop.
        append_lines(lines, findings::movement(current, earlier, tracer.antigen, tracer.subject_en, tracer.subject_fr,
                                               earlier_label));
    }
    // The reporting-basis note qualifies the sentences before it and would have nothing to refer
    // to alone. The "To validate" sentences count as content, so the note can also follow when
    // they are the only ones.
    if (lines.empty()) return {};
    append_lines(lines, findings::reporting_basis_changed(current, earlier, earlier_label));
    return lines;
}

Lines _reference_coverage_matrix(const Context& ctx) {
    const std::vector<std::string> areas = epi_reference_tables::areas_of(ctx);
    // Leaving here, before any page marker is written, means the landscape page is not opened
    // without being closed.
    if (areas.empty()) return {};
    const auto helpers = epi_reference_tables::area_helpers(ctx);
    const epi_reference_tables::ScopeTotal district = epi_reference_tables::scope_total(ctx);
    // The grid is built with plain figures first and corrected cell by cell below. The district's
    // own total is passed in, so the last row does not depend on adding up the areas.
    auto grid = epi_reference_tables::district_coverage_grid(areas, helpers.value_of, helpers.target_of,
                                                             base::to_upper(ctx.scope), &district);
    // Rows: the objectives, one an area, the district's total.
    for (std::size_t r = 1; r < grid.rows.size(); ++r) {
        // Row 0 holds the objectives and is skipped. With three areas, rows 1 to 3 take areas 0 to
        // 2, and row 4 gets a null pointer, which makes the check cover the whole district.
        const std::string* area = r <= areas.size() ? &areas[r - 1] : nullptr;
        for (std::size_t c = 0; c < epi_reference_tables::DISTRICT_COVERAGE.size() && c + 1 < grid.rows[r].size(); ++c)
            if (area_dose_below_zero(ctx, area, epi_reference_tables::DISTRICT_COVERAGE[c].key))
                grid.rows[r][c + 1] = formatting::to_validate_cell();
    }
    // This call passes 1 because the objective row stands before the first area. The other two
    // calls in this section have an area in their first row and leave that argument at its
    // default.
    epi_reference_tables::mark_mostly_missing(grid.rows, grid.headers, areas, helpers, 1);
    Lines lines{T("[[PAGE:LANDSCAPE]]", "[[PAGE:LANDSCAPE]]"), ""};
    append_lines(lines, formatting::table(grid.headers, grid.rows,
                                          T("Vaccination coverages by health area, " + ctx.period_label(),
                                            "Couvertures vaccinales par aire de sant\u00e9, " + ctx.period_label())));
    // The note is worked out from the finished cells, so it has to follow both the replacement
    // loop and mark_mostly_missing.
    append_lines(lines, narrative::to_validate_note(grid.rows));
    append_lines(lines, epi_reference_tables::area_gaps_note(areas, helpers));
    append_lines(lines, epi_reference_tables::unmatched_areas_note(ctx));
    // This closes the landscape page opened above. The two markers belong together: without this
    // one, the rest of the report would stay in landscape.
    lines.push_back(T("[[PAGE:PORTRAIT]]", "[[PAGE:PORTRAIT]]"));
    lines.emplace_back();
    append_lines(lines, _district_objective_note());
    lines.push_back(formatting::colour_band_note());
    lines.emplace_back();
    append_lines(lines, narrative::dhis2_source(ctx.period_label()));
    return lines;
}

Lines _district_objective_note() {
    // The map sorts its keys by number, whereas the sentence should follow the columns of the
    // table. This list keeps each objective in the order of its first appearance. Columns A, B and
    // C with 90, 80 and 90 give "90% for A, C; 80% for B".
    std::vector<int> order;
    std::map<int, std::vector<std::string_view>> groups;
    std::vector<std::string_view> blank;
    for (const auto& column : epi_reference_tables::DISTRICT_COVERAGE) {
        // A missing objective and an objective of 0 are treated alike: the column is named at the
        // end as having none, rather than being printed as "0% for".
        if (!column.objective || *column.objective == 0) {
            blank.push_back(column.header);
            continue;
        }
        auto [at, added] = groups.try_emplace(*column.objective);
        // try_emplace reports an insertion just the first time an objective is met, so each number
        // enters the order list once however many columns share it.
        if (added) order.push_back(*column.objective);
        at->second.push_back(column.header);
    }
    // Each column named as the table heads it, in the report language.
    const auto joined = [](const std::vector<std::string_view>& items, std::string_view by) {
        std::string out;
        for (const auto item : items) {
            if (!out.empty()) out += by;
            out += epi_vocabulary::column_header(item);
        }
        return out;
    };
    std::string en = "The row under the header is this table's objective: ";
    std::string fr = "La ligne sous l'en-t\u00eate est l'objectif de ce tableau : ";
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string number = std::to_string(order[i]);
        const std::string headers = joined(groups[order[i]], ", ");
        if (i > 0) {
            en += "; ";
            fr += " ; ";
        }
        en += number + "% for " + headers;
        fr += number + " % pour " + headers;
    }
    en += ".";
    fr += ".";
    if (!blank.empty()) {
        en += " " + joined(blank, ", ") + " has no objective on this row.";
        fr += " " + joined(blank, ", ") + " n'a pas d'objectif sur cette ligne.";
    }
    return narrative::note(en, fr);
}

std::string _named_antigens(const std::vector<std::pair<std::string, double>>& pairs, bool highest_first,
                            std::size_t limit) {
    std::vector<std::pair<std::string, double>> sorted = pairs;
    std::stable_sort(sorted.begin(), sorted.end(), [highest_first](const auto& a, const auto& b) {
        // Negating both sides turns the order round while equal coverages still compare as equal,
        // so the stable sort keeps them in input order. Sorting upwards and reversing the result
        // would swap them.
        return highest_first ? -a.second < -b.second : a.second < b.second;
    });
    // With 11 pairs and a limit of 8, kept is 8 and cut below is 3, so the list ends with ", and 3
    // antigens more". With 8 pairs or fewer, cut is 0 and nothing is added.
    const std::size_t kept = std::min(limit, sorted.size());
    std::string text;
    for (std::size_t i = 0; i < kept; ++i) {
        if (i > 0) text += ", ";
        text += sorted[i].first + " (" + formatting::pct(sorted[i].second) + ")";
    }
    const std::size_t cut = sorted.size() - kept;
    if (cut > 0) {
        const std::string count = std::to_string(cut);
        text += T(", and " + count + " antigens more", ", et " + count + " antig\u00e8nes de plus");
    }
    return text;
}

// Each antigen lands in at most one group, and each group that is not empty gives one sentence.
// The caller has already left out the antigens to validate, so they are looked up separately
// further down.
Lines _coverage_commentary(const Context& ctx, const std::vector<std::string>& labels, const std::vector<Value>& values) {
    using Pairs = std::vector<std::pair<std::string, double>>;
    Pairs reached;
    Pairs short_of;
    Pairs implausible;
    std::vector<std::string> absent;
    // Should the lists differ in length, the surplus entries are ignored instead of being read
    // past the end.
    const std::size_t count = std::min(labels.size(), values.size());
    const std::string hepb0 = epi_vocabulary::label_of("HepB0");
    for (std::size_t i = 0; i < count; ++i) {
        const Value& value = values[i];
        if (!value) {
            // HepB 0 is recognised by its printed label, as the codes are not passed in. It is
            // left out because _hepb0_note gives a different reason for its missing coverage than
            // the sentence on denominators below.
            if (labels[i] != hepb0) absent.push_back(labels[i]);
        } else if (*value < epi_vocabulary::OBJECTIVE) {
            // Both limits belong to the reached group. With an objective of 90, a coverage of 89.9
            // falls short and 90.0 has reached it; a value exactly on the implausible line also
            // still counts as reached.
            short_of.emplace_back(labels[i], *value);
        } else if (*value <= formatting::IMPLAUSIBLE_ABOVE) {
            reached.emplace_back(labels[i], *value);
        } else {
            implausible.emplace_back(labels[i], *value);
        }
    }
    const std::string objective = coverage_whole(epi_vocabulary::OBJECTIVE);
    const std::string line = coverage_whole(formatting::IMPLAUSIBLE_ABOVE);
    Lines lines;
    if (!reached.empty()) {
        const std::string n = std::to_string(reached.size());
        // The best result comes first here and in the implausible group, the weakest first in the
        // group that fell short, so that a list cut at its limit still shows the most telling
        // antigens.
        const std::string names = _named_antigens(reached, true);
        append_lines(lines, narrative::note(n + " antigens reached the " + objective +
                                                "% objective for this period and stayed at or under " + line +
                                                "%: " + names + ".",
                                            n + " antig\u00e8nes ont atteint l'objectif de " + objective +
                                                " % sur la p\u00e9riode et sont rest\u00e9s \u00e0 " + line +
                                                " % ou en dessous : " + names + "."));
    }
    if (!short_of.empty()) {
        const std::string n = std::to_string(short_of.size());
        const std::string names = _named_antigens(short_of, false);
        append_lines(lines, narrative::note(n + " fell short, lowest first: " + names + ".",
                                            n +
                                                " sont rest\u00e9s en de\u00e7\u00e0, du plus faible au plus "
                                                "\u00e9lev\u00e9 : " +
                                                names + "."));
    }
    if (!implausible.empty()) {
        const std::string names = _named_antigens(implausible, true);
        append_lines(
            lines,
            narrative::note(
                "Above " + line + "%, and therefore shaded as a problem rather than an achievement: " + names +
                    ". A coverage this high means the doses counted and the population they are divided "
                    "by do not describe the same children.",
                "Au-dessus de " + line +
                    " %, et donc signal\u00e9s comme un probl\u00e8me et non comme une r\u00e9ussite : " + names +
                    ". Une couverture aussi \u00e9lev\u00e9e signifie que les doses compt\u00e9es et la "
                    "population au d\u00e9nominateur ne d\u00e9crivent pas les m\u00eames enfants."));
    }
    // The antigens to validate are in none of the counts: each count says so.
    std::vector<std::string> held_back;
    for (const std::string_view code : epi_vocabulary::DOSE_ORDER)
        if (ctx.model.dose_below_zero(code)) held_back.push_back(epi_vocabulary::label_of(code));
    if (!held_back.empty()) {
        std::string names;
        for (const std::string& label : held_back) names += (names.empty() ? "" : ", ") + label;
        const bool one = held_back.size() == 1;
        // The clause begins with a space because it is attached to the end of a finished sentence.
        // It agrees in number with the held-back labels: one label takes "reads" and "is", two or
        // more take "read" and "are".
        const std::string clause = T(" " + names + (one ? " reads" : " read") + " \"To validate\" and " +
                                         (one ? "is" : "are") + " counted in none of these.",
                                     " " + names + (one ? " est" : " sont") + " \"\u00c0 valider\" et " +
                                         (one ? "n'est compt\u00e9" : "ne sont compt\u00e9s") + " dans aucun de ces "
                                         "nombres.");
        // At this point lines holds just the sentences that count antigens, so this loop must stay
        // ahead of the sentence on absent denominators, which would otherwise get the clause too.
        // Empty strings are skipped because they separate Markdown paragraphs.
        for (std::string& text : lines)
            if (!text.empty()) text += clause;
    }
    if (!absent.empty()) {
        std::string names;
        for (const auto& label : absent) names += (names.empty() ? "" : ", ") + label;
        append_lines(lines, narrative::note("No coverage is shown for " + names +
                                                " because the selected denominator source does not carry the "
                                                "population they are measured against.",
                                            "Aucune couverture n'est pr\u00e9sent\u00e9e pour " + names +
                                                " car la source de d\u00e9nominateurs retenue ne comporte pas la "
                                                "population correspondante."));
    }
    return lines;
}

Lines _coverage_by_area(const Context& ctx) {
    const std::vector<std::string> names = ctx.model.area_names();
    if (names.empty()) return {};
    Lines lines{T("#### Coverage by health area", "#### Couverture par aire de sant\u00e9"), ""};
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> labels;
    std::vector<Value> values;
    const auto below_zero = [&ctx](const std::string* area, std::string_view antigen) {
        return area_dose_below_zero(ctx, area, antigen);
    };
    // The area rows and the total row share this one builder, so the same columns are marked by
    // the same rules. A null area means the whole district.
    const auto row_of = [&below_zero](std::string name, const std::string* area, Value target, Value one,
                                      Value three) {
        // Each antigen marks its own count and coverage. The dropout needs both antigens, so one
        // faulty Penta 3 cell leaves the Penta 1 columns readable and still withholds the dropout.
        const bool first = below_zero(area, "Penta1");
        const bool last = below_zero(area, "Penta3");
        const std::string validate = formatting::to_validate_cell();
        return std::vector<std::string>{std::move(name),
                                        formatting::people(target),
                                        first ? validate : formatting::num(one),
                                        first ? validate : formatting::coverage_cell(one, target),
                                        last ? validate : formatting::num(three),
                                        last ? validate : formatting::coverage_cell(three, target),
                                        first || last ? validate : epi_reference_tables::penta_dropout_cell(one, three)};
    };
    for (const auto& area : names) {
        // Both coverages of the row are divided by the surviving infants, so a single target
        // column serves Penta 1 and Penta 3.
        const Value target = ctx.area_target(area, "surviving_infants");
        const Value one = ctx.model.area(area, "Penta1");
        rows.push_back(row_of(area, &area, target, one, ctx.model.area(area, "Penta3")));
        labels.push_back(area);
        // An area to validate keeps its label and gets an empty value. The lists stay paired and
        // the area remains named in the chart's input, unlike the antigen lists, where such an
        // entry is dropped.
        values.push_back(below_zero(&area, "Penta1") ? Value() : formatting::coverage(one, target));
    }
    // The totals come from the model and not from adding up the rows, so they need not equal the
    // sum of the areas shown.
    rows.push_back(row_of("**Total**", nullptr, ctx.target("surviving_infants"), ctx.model.total("Penta1"),
                          ctx.model.total("Penta3")));
    const std::string objective = coverage_objective_cell();
    // The empty strings stand under the target and the two dose counts, which have no objective.
    // The row needs seven cells like the others; with a limit of 7 the last one reads "<7%".
    rows.push_back({T("**Objective**", "**Objectif**"), "", "", objective, "", objective,
                    "<" + coverage_whole(sdor_limit()) + "%"});
    const std::vector<std::string> headers{T("Health area", "Aire de sant\u00e9"), T("Target", "Cible"),
                                           T("Penta 1", "Penta 1"), T("Penta 1 coverage", "Couverture Penta 1"),
                                           T("Penta 3", "Penta 3"), T("Penta 3 coverage", "Couverture Penta 3"),
                                           T("Dropout", "Abandon")};
    const epi_reference_tables::AreaHelpers helpers = epi_reference_tables::area_helpers(ctx);
    // The areas are matched with the rows from the top, so the total and objective rows have to
    // stay after the last area.
    epi_reference_tables::mark_mostly_missing(rows, headers, names, helpers);
    append_lines(
        lines, formatting::table(headers,
                                 rows,
                                 T("Penta 1 and Penta 3 by health area, " + ctx.period_label(),
                                   "Penta 1 et Penta 3 par aire de sant\u00e9, " + ctx.period_label()),
                                 narrative::src_both(ctx)));
    append_lines(lines, narrative::to_validate_note(rows));
    append_lines(lines, epi_reference_tables::area_gaps_note(names, helpers));
    append_lines(lines, epi_reference_tables::own_total_note(ctx, "surviving_infants", ctx.month_count()));

    std::vector<findings::DropoutRow> dropouts;
    std::vector<std::string> unjudged;
    // The dropout finding is judged on unrounded rates computed afresh here, not on the formatted
    // cells of the table.
    for (const auto& area : epi_reference_tables::areas_of(ctx)) {
        // A rate over a dose below zero is no rate: the table marks it.
        const bool to_validate = below_zero(&area, "Penta1") || below_zero(&area, "Penta3");
        // The area is listed as unjudged and also gets a row with an empty rate, so the finding
        // can name it without ranking it among the areas that were measured.
        if (to_validate) unjudged.push_back(area);
        dropouts.push_back({area, "SDOR",
                            to_validate ? Value()
                                        : area_dropout(ctx.model.area(area, "Penta1"), ctx.model.area(area, "Penta3")),
                            helpers.gaps_of(area).missing});
    }
    // A rate built from 200 first and 180 third doses is 10 percent, above this limit. The
    // objective row of the table takes its limit from sdor_limit() and this finding from the
    // number written here, so a new limit has to be set in both places.
    append_lines(lines, findings::dropout(dropouts, {{"SDOR", 7.0}}, unjudged));

    if (ctx.figures) {
        const auto png =
            ctx.figures->coverage_bars(labels, values,
                                       T("Penta 1 coverage by health area \u2014 " + ctx.period_label(),
                                         "Couverture Penta 1 par aire de sant\u00e9 \u2014 " + ctx.period_label()),
                                       epi_vocabulary::OBJECTIVE);
        if (png)
            append_lines(
                lines, formatting::figure(coverage_picture_path(*png), T("Penta 1 coverage by health area",
                                                                         "Couverture Penta 1 par aire de sant\u00e9")));
    }
    return lines;
}

Lines _lowest_coverage_areas(const Context& ctx, std::size_t show) {
    std::vector<std::pair<double, std::string>> ranked;
    for (auto& area : ctx.model.area_names()) {
        // An area whose Penta 1 is to validate has no coverage to rank.
        if (area_dose_below_zero(ctx, &area, "Penta1")) continue;
        const Value penta1 =
            formatting::coverage(ctx.model.area(area, "Penta1"), ctx.area_target(area, "surviving_infants"));
        // An area with no coverage cannot be ranked and is dropped. The move empties the name in
        // the list being walked, so it must remain the last use of area in the loop.
        if (penta1) ranked.emplace_back(*penta1, std::move(area));
    }
    if (ranked.empty()) return {};
    // Pairs compare by coverage first and by name second, so areas with the same coverage come out
    // in name order and the same data gives the same table each time.
    std::sort(ranked.begin(), ranked.end());
    const std::size_t chosen = std::min(show, ranked.size());
    // With 12 ranked areas and show at 5, chosen is 5 and omitted is 7. With 4 ranked areas all of
    // them are shown, omitted is 0, the title says so and the closing note is left out.
    const std::size_t omitted = ranked.size() - chosen;
    const std::string period = ctx.period_label();
    const std::string title = omitted > 0 ? T("Health areas with the lowest Penta 1 coverage, " + period,
                                              "Aires de sant\u00e9 \u00e0 plus faible couverture Penta 1, " + period)
                                          : T("Penta 1 coverage, all health areas, " + period,
                                              "Couverture Penta 1, toutes les aires de sant\u00e9, " + period);
    std::vector<std::string> headers{T("Health area", "Aire de sant\u00e9")};
    // The headers and the cells of each row both follow DOSE_ORDER. The two loops have to walk the
    // same list, or the figures would stand under the wrong antigen.
    for (const std::string_view code : epi_vocabulary::DOSE_ORDER) headers.push_back(epi_vocabulary::label_of(code));
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < chosen; ++i) {
        const std::string& area = ranked[i].second;
        std::vector<std::string> row{area};
        for (const std::string_view code : epi_vocabulary::DOSE_ORDER) {
            const auto field = targets::denominator_name(code);
            // The area was chosen on its Penta 1 coverage, but each cell uses the denominator of
            // its own antigen, so a listed area may still have empty coverages in other columns.
            const Value target = field ? ctx.area_target(area, *field) : std::nullopt;
            row.push_back(area_dose_below_zero(ctx, &area, code)
                              ? formatting::to_validate_cell()
                              : formatting::coverage_cell(ctx.model.area(area, code), target));
        }
        rows.push_back(std::move(row));
    }
    // The missing-report marks and the gap note need the names in row order. This list therefore
    // repeats the ranking and holds no area that the table leaves out.
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < chosen; ++i) shown.push_back(ranked[i].second);
    const epi_reference_tables::AreaHelpers helpers = epi_reference_tables::area_helpers(ctx);
    epi_reference_tables::mark_mostly_missing(rows, headers, shown, helpers);
    Lines lines{T("[[PAGE:LANDSCAPE]]", "[[PAGE:LANDSCAPE]]"), ""};
    append_lines(lines, formatting::table(headers, rows, title, narrative::src_both(ctx)));
    append_lines(lines, narrative::to_validate_note(rows));
    append_lines(lines, epi_reference_tables::area_gaps_note(shown, helpers));
    lines.push_back(T("[[PAGE:PORTRAIT]]", "[[PAGE:PORTRAIT]]"));
    lines.emplace_back();
    if (omitted > 0) {
        const std::string n = std::to_string(chosen);
        // This counts the ranked areas, not all areas of the model: those without a Penta 1
        // coverage, or with one to validate, are not part of it.
        const std::string of = std::to_string(ranked.size());
        const std::string left = std::to_string(omitted);
        const double n_left = static_cast<double>(omitted);
        append_lines(lines,
                     narrative::note("The " + n + " lowest of " + of + " health areas with a denominator are shown; " +
                                         left + " " +
                                         narrative::agree(n_left, "is not listed here and appears",
                                                          "are not listed here and appear") +
                                         " in the table above.",
                                     "Les " + n + " aires les plus faibles sur " + of +
                                         " disposant d'un d\u00e9nominateur sont pr\u00e9sent\u00e9es ; " + left + " " +
                                         narrative::agree(n_left, "ne figure pas ici et appara\u00eet",
                                                          "ne figurent pas ici et apparaissent") +
                                         " dans le tableau ci-dessus."));
    }
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections
