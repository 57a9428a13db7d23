// Section 4: the clinical and logistics completeness dashboards and what
// each facility left blank.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/malaria/bands.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

namespace {

// Two cut-offs on a 0 to 1 share. They absorb floating-point rounding: a share that should be
// exactly 1 but comes out a hair below still counts as filled, and a residue just above 0 still
// counts as blank. Shares between them are partial, and only the logistics findings and the grid
// percentages show how far filled those are.
constexpr double kComplete = 0.999999999, kBlank = 0.000000001;

// A position past the end of the vector and a stored null both read as 0, so missing data counts
// as blank rather than being skipped. The averages in completeness_cells and the clinical and
// logistics findings depend on that reading; month_findings does its own bounds check instead.
double share_at(const std::vector<Number>& shares, std::size_t i) {
    return i < shares.size() ? shares[i].value_or(0.0) : 0.0;
}

// The labels come out in column order with no gaps, because callers index them with the same
// position they use for the stored flags and the facility shares. Filtering or reordering here
// would attach findings to the wrong variable.
std::vector<std::string> column_labels(bool clinical) {
    std::vector<std::string> out;
    if (clinical)
        for (const auto& c : lines::CLINICAL_COLUMNS()) out.push_back(T(c.label_en, c.label_fr));
    else
        for (const auto& c : lines::LOGISTICS_COLUMNS()) out.push_back(T(c.label_en, c.label_fr));
    return out;
}

// Turns the flags into the list of set positions: {true, false, true} gives {0, 2}. The values
// stay positions in the full column list, not ranks among the stored columns, so they can index
// labels and shares directly.
std::vector<std::size_t> stored_positions(const std::vector<bool>& flags) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) out.push_back(i);
    return out;
}

// "“A”, “B” and “C” blank", or the first four and "and 2 more blank".
std::string blank_finding(const std::vector<std::string>& labels, const std::vector<std::size_t>& blank) {
    std::vector<std::string> quoted;
    for (std::size_t k = 0; k < blank.size() && k < 4; ++k) quoted.push_back("\u201C" + labels[blank[k]] + "\u201D");
    // Signed on purpose: with three blanks this is -1, where unsigned arithmetic would wrap to a
    // huge count. Six blanks give 2, so four labels are quoted and "and 2 more blank" follows;
    // exactly four give 0 and take the plain list below.
    const long more = static_cast<long>(blank.size()) - 4;
    if (more > 0) {
        std::string joined;
        for (std::size_t k = 0; k < quoted.size(); ++k) joined += (k ? ", " : "") + quoted[k];
        const std::string n = std::to_string(more);
        return joined + T(" and " + n + " more blank", " et " + n + (more == 1 ? " autre vide" : " autres vides"));
    }
    return names(quoted) + T(" blank", " vides");
}

// Grid rows of facilities: one per facility, or, in the regional letter,
// one per district holding its facilities, districts in order.
std::vector<std::pair<std::string, std::vector<const UnitResult*>>> rows_of(bool regional,
                                                                         const std::vector<const UnitResult*>& units) {
    std::vector<std::pair<std::string, std::vector<const UnitResult*>>> out;
    if (!regional) {
        for (const UnitResult* u : units) out.push_back({u->name, {u}});
        return out;
    }
    // The map sorts the district rows by name. Facilities without a district share one row under
    // the empty name, which sorts first, and members keep the order of the input list.
    std::map<std::string, std::vector<const UnitResult*>> groups;
    for (const UnitResult* u : units) groups[u->district.value_or("")].push_back(u);
    // The binding is a non-const reference so that the member vectors can be moved out; the map is
    // local and is not read again.
    for (auto& [district, members] : groups) out.emplace_back(district, std::move(members));
    return out;
}

}  // namespace

// Picks the facilities the completeness section works on: those with a positive expected count,
// plus the listed ones whatever their expected count. With every set, the facilities in nothing
// are kept, as the totals need; without it they are dropped, as the findings need. The pointers
// refer into r.units, so they hold only while that container is left unchanged.
std::vector<const UnitResult*> Letter::completeness_units(bool every) const {
    std::vector<std::tuple<bool, std::string, const UnitResult*>> keyed;
    for (const UnitResult& u : r.units) {
        // A null expected count is treated like zero: such a facility gets in only by being
        // listed.
        const bool expected_here = u.expected && *u.expected > 0;
        if (!expected_here && !u.listed()) continue;
        if (!every && nothing.contains(u.id)) continue;
        // The first key is negated because false sorts before true, which puts listed facilities
        // ahead of the others. The case-folded name then orders each block without regard to
        // capitals.
        keyed.emplace_back(!u.listed(), base::casefold(u.name), &u);
    }
    // The comparison leaves out the pointer, so facilities with equal keys are not ordered by
    // memory address; the stable sort keeps them in the order of r.units and the letter comes out
    // the same on each run.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<const UnitResult*> out;
    for (const auto& k : keyed) out.push_back(std::get<2>(k));
    return out;
}

// Any state other than "run" counts as not stored, so the answer depends on what r.present holds
// as well as on the check itself.
bool Letter::stored(const engine::Check& check) const {
    return engine::check_state(check, engine::present_of(r.present)) == "run";
}

// Names the facilities that completeness_units(false) drops. The condition is the same as in
// completeness_units apart from the reversed test on nothing, so this list and that one together
// make up completeness_units(true). Change the eligibility rule in both places, or a facility
// could vanish from the section without being named.
void Letter::left_out() {
    std::vector<std::pair<std::string, const UnitResult*>> keyed;
    for (const UnitResult& u : r.units)
        if (nothing.contains(u.id) && ((u.expected && *u.expected > 0) || u.listed()))
            keyed.emplace_back(base::casefold(u.name), &u);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With nobody to name, no paragraph is written at all, which avoids a sentence with an empty
    // list in it.
    if (keyed.empty()) return;
    std::vector<const UnitResult*> units;
    for (const auto& k : keyed) units.push_back(k.second);
    const std::string listed_names = label_names(units);
    // The regional grids count them in their district's row, as that
    // district's own letter counts them in its total.
    if (r.regional()) {
        w.para(T("Facilities that sent no malaria figure, or zeros only, for " + month +
                     " are named in section 3 and left out of the findings that follow and of the dashboards of section "
                     "5: " + listed_names +
                     ". The district rows and the region totals of the completeness dashboards still count them, as "
                     "each district's own letter does.",
                 "Les formations qui n'ont transmis aucun chiffre du paludisme, ou seulement des z\u00E9ros, pour " +
                     month +
                     " sont nomm\u00E9es \u00E0 la section 3 et absentes des constats qui suivent et des tableaux de "
                     "bord de la section 5 : " + listed_names +
                     ". Les lignes des districts et les totaux de la r\u00E9gion des tableaux de compl\u00E9tude les "
                     "comptent toujours, comme la lettre de chaque district."));
        return;
    }
    w.para(T("Facilities that sent no malaria figure, or zeros only, for " + month +
                 " are named in section 3 and left out of the dashboards and findings that follow: " + listed_names +
                 ". The " + area + " totals still count them.",
             "Les formations qui n'ont transmis aucun chiffre du paludisme, ou seulement des z\u00E9ros, pour " + month +
                 " sont nomm\u00E9es \u00E0 la section 3 et absentes des tableaux de bord et constats qui suivent : " +
                 listed_names + ". Les totaux du " + area + " les comptent toujours."));
}

// Uses shown as it stands, without the eligibility filter or the sort of completeness_units, so
// these rows can differ from those of the completeness grids.
std::vector<std::pair<std::string, std::vector<const UnitResult*>>> Letter::grid_rows() const {
    return rows_of(r.regional(), shown);
}

std::vector<std::pair<std::string, std::vector<const UnitResult*>>> Letter::completeness_rows() const {
    // A district's row is its own letter's total row: every facility of
    // the district expected to report, those that sent nothing counting
    // their missing reports and blank variables, as the district letter
    // counts them. Leaving them out would lift a district of silent
    // facilities to a full rate.
    return rows_of(r.regional(), completeness_units(r.regional()));
}

// Builds one grid row for a group of facilities: the report rate first, then one cell per flag,
// stored or not. The result therefore has flags.size() + 1 cells, matching the header that
// completeness_grid builds. The same code serves a single facility, a district and the grand
// total. Any attr other than "clinical" is treated as logistics.
std::vector<word::Cell> Letter::completeness_cells(std::string_view attr,
                                                   const std::vector<const UnitResult*>& group) const {
    const bool clinical = attr == "clinical";
    const std::vector<bool>& flags = clinical ? r.clinical_stored : r.logistics_stored;
    // Reports received over reports expected, summed over the group.
    double expected_sum = 0, actual_sum = 0;
    for (const UnitResult* u : group) {
        expected_sum += u->expected.value_or(0);
        actual_sum += u->actual.value_or(0);
    }
    // Pooling weighs a facility by its expected reports: 3 of 3 and 0 of 1 give 3/4, or 75%, where
    // averaging the two rates would give 50%. With nothing expected the rate stays null and prints
    // as a dash, which also avoids dividing by zero.
    const Number rate = expected_sum != 0 ? Number(actual_sum / expected_sum) : std::nullopt;
    std::vector<word::Cell> cells;
    cells.emplace_back(rate ? pct(100 * *rate) : std::string(DASH), bands::completeness_fill(rate),
                       bands::completeness_ink(rate));
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // A column that is not stored still gets a cell, a dash with the NA fill. Skipping it
        // would shift the later cells under the wrong headings, and showing 0% would blame
        // facilities for data that is not held.
        if (!flags[i]) {
            cells.emplace_back(std::string(DASH), std::string(bands::NA));
            continue;
        }
        // Each facility weighs the same, whatever the number of its reports.
        Number value;
        // Stays null for an empty group, which prints a dash instead of dividing by zero.
        // Otherwise it is a plain mean: shares of 1, 0.5 and a missing one give 1.5 / 3, or 50%,
        // because share_at counts the missing one as 0.
        if (!group.empty()) {
            double sum = 0;
            for (const UnitResult* u : group) sum += share_at(clinical ? u->clinical : u->logistics, i);
            value = sum / static_cast<double>(group.size());
        }
        // A blank variable prints as an empty cell only when the row stands for one facility,
        // mirroring the blank on its form. An average of zero over several facilities prints as a
        // percentage, since an empty cell there would read as no result. The fill and ink still
        // come from the value in both cases.
        std::string text = !value ? std::string(DASH)
                           : (*value <= kBlank && group.size() == 1) ? std::string()
                                                                      : pct(100 * *value);
        cells.emplace_back(text, bands::completeness_fill(value), bands::completeness_ink(value));
    }
    return cells;
}

// Draws one dashboard from three pieces that must agree column by column: the header, the facility
// or district rows and the total. The stored flags set the number of variable columns in each of
// them, so a change to the columns has to reach both this header loop and completeness_cells.
void Letter::completeness_grid(std::string_view attr, const std::pair<std::string, std::string>& title,
                               const std::string& caption) {
    const bool clinical = attr == "clinical";
    const std::vector<bool>& flags = clinical ? r.clinical_stored : r.logistics_stored;
    // The total uses the full set even in a district letter, whose rows leave out the facilities
    // in nothing. It can therefore be lower than the visible rows suggest: two shown facilities at
    // 100% and two silent ones at 0% give a total of 50%. The paragraph from left_out tells the
    // reader so.
    const auto everyone = completeness_units(true);
    const auto present = engine::present_of(r.present);

    // Reports, not facilities: the RMA I, II and III reports received over
    // those expected, pooled (the summary tile counts facilities).
    std::vector<std::string> header{T("RMA I\u2013III reports received", "RMA I\u2013III re\u00E7us")};
    const std::vector<std::string> labels = column_labels(clinical);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        std::string text = i < labels.size() ? labels[i] : "";
        if (!flags[i]) {
            // Separates two reasons for a column of dashes: the figure exists only as its
            // component parts, or it is not held at all. Only clinical columns are tested for
            // parts, so a logistics column without data gets the "not stored" wording.
            bool in_parts = false;
            if (clinical && i < lines::CLINICAL_COLUMNS().size()) {
                std::vector<std::string> keys(lines::CLINICAL_COLUMNS()[i].keys.begin(),
                                              lines::CLINICAL_COLUMNS()[i].keys.end());
                in_parts = engine::in_parts(keys, present);
            }
            text += in_parts ? T(" (2026 form: in its parts)", " (formulaire 2026 : par parties)")
                             : T(" (not stored)", " (non enregistr\u00E9)");
        }
        header.push_back(text);
    }
    std::vector<word::GridRow> rows;
    for (const auto& [row_label, group] : completeness_rows()) rows.emplace_back(row_label, completeness_cells(attr, group));
    std::optional<word::GridRow> total;
    // Without any eligible facility the total stays unset, so the grid gets no total row rather
    // than one made of dashes.
    if (!everyone.empty())
        total = word::GridRow{T("Grand total", "Total g\u00E9n\u00E9ral"), completeness_cells(attr, everyone)};
    // The row label takes 34 and the header columns share the rest equally, so the widths add up
    // to TEXT_W however many variables there are. The vector has one entry more than the header
    // because the label column has no header text.
    std::vector<double> widths{34};
    for (std::size_t i = 0; i < header.size(); ++i) widths.push_back((word::TEXT_W - 34) / static_cast<double>(header.size()));
    word::GridOptions o;
    o.vertical_header = true;
    o.legend = {{T("Value", "Valeur"), bands::COMPLETENESS_LEGEND}};
    o.size = 5.8;
    w.grid(caption, title, std::nullopt, header, rows, total, widths, o);
}

// Gives each facility at most one finding, chosen from the split of its stored columns into blank
// and filled. Columns that are not stored are ignored, so a facility is not asked for a figure the
// extract lacks. A share below kComplete counts as blank here, so a variable filled in only some
// reports is listed too.
std::vector<Finding> Letter::clinical_findings() const {
    const auto stored_at = stored_positions(r.clinical_stored);
    const auto labels = column_labels(true);
    std::vector<Finding> empty_rows, partial_rows;
    if (stored_at.empty()) return {};
    const auto& columns = lines::CLINICAL_COLUMNS();
    for (const UnitResult* u : completeness_units(false)) {
        if (u->status != "reported" && u->status != "unreceived") continue;
        std::vector<std::size_t> blank, filled;
        // The conditional yields a reference to one of the two vectors, so each position lands in
        // exactly one of them and the order of stored_at is kept.
        for (std::size_t i : stored_at) (share_at(u->clinical, i) < kComplete ? blank : filled).push_back(i);
        if (blank.empty()) continue;
        if (filled.empty()) {
            // The text after the semicolon is reused: in the regional letter categories_of cuts it
            // out as the name of the finding's kind. Rewording it also changes the district table.
            empty_rows.push_back({{label(*u), T("Reported; every clinical variable blank",
                                                "Rapport\u00E9 ; toutes les variables cliniques vides"),
                                   T("Complete all clinical variables, or enter 0 where no case occurred",
                                     "Compl\u00E9ter toutes les variables cliniques, ou saisir 0 s'il n'y a eu aucun cas")},
                                  u});
        } else if (filled.size() == 1 && filled.front() == 0 && !columns.empty() && columns[0].keys.size() == 1 &&
                   columns[0].keys[0] == "consultations_vuru") {
            // Position 0 alone does not prove that the filled column is consultations, so the
            // condition also checks that the first column has exactly that one key. If the column
            // list is reordered, such a facility falls through to the general case and gets its
            // blanks listed.
            empty_rows.push_back({{label(*u), T("Reported; only consultations filled",
                                                "Rapport\u00E9 ; seules les consultations remplies"),
                                   T("Complete all clinical variables; no blank cells",
                                     "Compl\u00E9ter toutes les variables cliniques ; aucune case vide")},
                                  u});
        } else {
            const std::size_t n = blank.size();
            const std::string action =
                T("Complete the " + num(static_cast<double>(n)) + " missing " + (n == 1 ? "variable" : "variables"),
                  n == 1 ? "Compl\u00E9ter la variable manquante"
                         : "Compl\u00E9ter les " + num(static_cast<double>(n)) + " variables manquantes");
            partial_rows.push_back({{label(*u), blank_finding(labels, blank), action}, u});
        }
    }
    // Facilities with everything or nearly everything blank come first, then the partial ones;
    // inside each block the order of completeness_units is kept.
    empty_rows.insert(empty_rows.end(), partial_rows.begin(), partial_rows.end());
    return empty_rows;
}

// Differs from the clinical version in two ways: facilities with status "empty" are examined too,
// and a partial share is reported as its percentage instead of being counted as blank. When no
// column is stored, short_of stays empty and no facility gets a finding.
std::vector<Finding> Letter::logistics_findings() const {
    const auto stored_at = stored_positions(r.logistics_stored);
    const auto labels = column_labels(false);
    std::vector<Finding> empty_rows, partial_rows;
    for (const UnitResult* u : completeness_units(false)) {
        if (u->status != "reported" && u->status != "empty" && u->status != "unreceived") continue;
        std::vector<std::pair<std::size_t, double>> short_of;
        // Starts true and is cleared by the first share above kBlank. A single line at 20% is
        // enough to move the facility from the "every variable blank" finding to the list by
        // percentage.
        bool all_blank = true;
        for (std::size_t i : stored_at) {
            const double s = share_at(u->logistics, i);
            if (s < kComplete) short_of.emplace_back(i, s);
            if (s > kBlank) all_blank = false;
        }
        if (short_of.empty()) continue;
        if (all_blank) {
            empty_rows.push_back({{label(*u), T("Reported; every logistics variable blank",
                                                "Rapport\u00E9 ; toutes les variables logistiques vides"),
                                   T("Enter all commodity data, or 0 where not received or used",
                                     "Saisir toutes les donn\u00E9es des intrants, ou 0 s'ils n'ont \u00E9t\u00E9 ni "
                                     "re\u00E7us ni utilis\u00E9s")},
                                  u});
            continue;
        }
        std::map<long, std::vector<std::string>> by_share;
        // Groups the short lines by whole percentage, and the map's ascending order puts the
        // emptiest first. Shares of 0, 0.5, 0.5 and 1 for A, B, C and D give 0 with A and 50 with
        // B and C, followed by "1 other complete". Under the default rounding mode nearbyint sends
        // halves to the even number, so 12.5 becomes 12; lround then only converts to an integer
        // key.
        for (const auto& [i, s] : short_of) by_share[std::lround(std::nearbyint(s * 100))].push_back(labels[i]);
        std::string finding;
        for (const auto& [percent, group] : by_share) {
            std::string joined;
            for (std::size_t k = 0; k < group.size(); ++k) joined += (k ? ", " : "") + group[k];
            if (!finding.empty()) finding += "; ";
            finding += joined + T(" at ", " \u00E0 ") + i18n::fpct(static_cast<double>(percent), 0);
        }
        // Cannot wrap below zero, because short_of holds a subset of stored_at.
        const std::size_t others = stored_at.size() - short_of.size();
        if (others > 0)
            finding += T("; " + std::to_string(others) + (others == 1 ? " other complete" : " others complete"),
                         " ; " + std::to_string(others) + (others == 1 ? " autre compl\u00E8te" : " autres compl\u00E8tes"));
        const std::string action =
            short_of.size() > 2 ? T("Complete every logistics line monthly; partial reporting is not acceptable",
                                    "Compl\u00E9ter chaque ligne logistique chaque mois ; un rapport partiel n'est pas "
                                    "acceptable")
                                : T("Update the missing lines, or enter 0", "Mettre \u00E0 jour les lignes manquantes, ou saisir 0");
        partial_rows.push_back({{label(*u), finding, action}, u});
    }
    empty_rows.insert(empty_rows.end(), partial_rows.begin(), partial_rows.end());
    return empty_rows;
}

// The month-by-month counterpart of the two functions above, with one row per facility and month
// that has something to correct. The rows carry four cells, the month being the second, so they
// suit month_table and not the code that expects the finding in the second cell.
std::vector<Finding> Letter::month_findings(std::string_view attr) const {
    const bool clinical = attr == "clinical";
    const auto stored_at = stored_positions(clinical ? r.clinical_stored : r.logistics_stored);
    const auto labels = column_labels(clinical);
    std::vector<Finding> rows;
    for (const UnitResult* u : completeness_units(false)) {
        for (std::size_t m = 0; m < r.months.size(); ++m) {
            // The status list may be shorter than r.months. A month beyond its end gets an empty
            // status, matches none of the accepted values and yields no row.
            const std::string status = m < u->month_status.size() ? u->month_status[m] : "";
            const std::string when = month_label(r.months[m]);
            // Silent and empty months are written up only in the clinical pass; otherwise the same
            // missing report would appear in both tables. In the logistics pass a silent month is
            // dropped by the status test below, while an empty one goes on to have its commodity
            // shares examined.
            if (clinical && status == "silent") {
                rows.push_back({{label(*u), when, T("Not reported", "Non rapport\u00E9"),
                                 T("Submit the report, or formally document non-functionality",
                                   "Transmettre le rapport, ou documenter formellement la non-fonctionnalit\u00E9")},
                                u});
                continue;
            }
            if (clinical && status == "empty") {
                rows.push_back({{label(*u), when,
                                 T("Report received; malaria form empty", "Rapport re\u00E7u ; formulaire du paludisme vide"),
                                 T("Enter the malaria section of this report, with 0 where no case occurred",
                                   "Saisir la section paludisme de ce rapport, avec 0 s'il n'y a eu aucun cas")},
                                u});
                continue;
            }
            if (status != "reported" && status != "unreceived" && status != "empty") continue;
            const auto& by_month = clinical ? u->month_clinical : u->month_logistics;
            // Gives the reference below something that outlives the expression and has the same
            // type as the stored vector, so the conditional binds to either one without copying.
            const std::vector<Number> none;
            const std::vector<Number>& shares = m < by_month.size() ? by_month[m] : none;
            std::vector<std::size_t> blank;
            // Unlike share_at, this skips a column for which the month has no entry, while an
            // entry that is null still counts as blank. A month without any shares therefore
            // produces no finding instead of one that calls everything blank.
            for (std::size_t i : stored_at)
                if (i < shares.size() && shares[i].value_or(0.0) < kComplete) blank.push_back(i);
            if (blank.empty()) continue;
            // Compares with the number of stored columns, not of all columns: if five are stored
            // and five are blank, the short "every variable" wording applies even when the form
            // has more lines.
            const std::string finding =
                blank.size() == stored_at.size()
                    ? (clinical ? T("Every clinical variable blank", "Toutes les variables cliniques vides")
                                : T("Every logistics variable blank", "Toutes les variables logistiques vides"))
                    : blank_finding(labels, blank);
            const std::size_t n = blank.size();
            const std::string action =
                T("Complete the " + num(static_cast<double>(n)) + " missing " + (n == 1 ? "variable" : "variables") +
                      ", or enter 0",
                  (n == 1 ? std::string("Compl\u00E9ter la variable manquante")
                          : "Compl\u00E9ter les " + num(static_cast<double>(n)) + " variables manquantes") +
                      ", ou saisir 0");
            rows.push_back({{label(*u), when, finding, action}, u});
        }
    }
    return rows;
}

// Expects rows from month_findings, whose four cells match the four headings. The first three
// widths add up to 120 and the last column takes what remains of TEXT_W.
void Letter::month_table(const std::string& caption, const std::vector<Finding>& rows) {
    std::vector<std::vector<std::string>> body;
    for (const Finding& f : rows) body.push_back(f.cells);
    word::TableOptions o;
    o.first_bold = true;
    o.size = 8.5;
    w.table(caption, {T("Facility", "Formation"), T("Month", "Mois"), T("Finding", "Constat"), T("Action required", "Action requise")},
            body, {40, 24, 56, static_cast<double>(word::TEXT_W - 120)}, o);
}

// Condenses facility findings into one line per district for the regional letter. categories runs
// parallel to rows: entry i names the kind of finding i, and the loop stops at the shorter of the
// two.
void Letter::district_table(const std::string& caption, const std::vector<Finding>& rows,
                            const std::vector<std::string>& categories) {
    // District -> kind -> facilities, by org-unit id: a facility counts once
    // per kind, and namesakes in one district stay two facilities.
    std::map<std::string, std::map<std::string, std::set<std::string>>> by_district;
    for (std::size_t i = 0; i < rows.size() && i < categories.size(); ++i) {
        const UnitResult* u = rows[i].unit;
        const std::string district = u && u->district ? *u->district : "";
        // A finding without a unit is identified by its first cell, the facility label, so it
        // still counts; two such findings with the same label in one district and kind count once.
        by_district[district][categories[i]].insert(u ? u->id : rows[i].cells.front());
    }
    struct Line {
        std::string district;
        std::size_t facilities;
        std::string detail;
    };
    std::vector<Line> lines_out;
    for (const auto& [district, kinds] : by_district) {
        // The union of ids keeps the facility total honest when kinds overlap: one kind with
        // facilities a and b and another with b alone give counts of 2 and 1, but 2 facilities,
        // not 3.
        std::set<std::string> all;
        std::vector<std::pair<std::size_t, std::string>> counted;
        for (const auto& [kind, ids] : kinds) {
            all.insert(ids.begin(), ids.end());
            counted.emplace_back(ids.size(), kind);
        }
        std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        std::string detail;
        for (const auto& [n, kind] : counted) detail += (detail.empty() ? "" : "; ") + num(static_cast<double>(n)) + " " + kind;
        lines_out.push_back({district, all.size(), detail});
    }
    // Puts the districts with the most affected facilities first and breaks ties by name. Since
    // by_district holds each name once, the order is fully determined.
    std::stable_sort(lines_out.begin(), lines_out.end(), [](const Line& a, const Line& b) {
        return a.facilities != b.facilities ? a.facilities > b.facilities : a.district < b.district;
    });
    std::vector<std::vector<std::string>> body;
    for (const Line& l : lines_out) body.push_back({l.district, num(static_cast<double>(l.facilities)), l.detail});
    word::TableOptions o;
    o.right = {1};
    o.first_bold = true;
    o.size = 8.5;
    w.table(caption, {"District", T("Facilities", "Formations"),
                      T("Findings, by number of facilities", "Constats, par nombre de formations")},
            body, {34, 22, static_cast<double>(word::TEXT_W - 56)}, o);
    w.small(T("The district team corrects these with each facility from the source registers. Each district's own letter "
              "lists every facility, figure and action.",
              "L'\u00E9quipe de district corrige avec chaque formation \u00E0 partir des registres sources. La lettre de "
              "chaque district liste chaque formation, chiffre et action."));
}

// Writes section 4 in reading order: the facilities left out, then for each of the two variable
// groups its dashboard followed by its findings. left_out has to come before the grids because it
// explains why some facilities are absent from the rows yet present in the totals.
void Letter::completeness() {
    const auto any = [](const std::vector<bool>& flags) { return std::any_of(flags.begin(), flags.end(), [](bool b) { return b; }); };
    const bool clinical_any = any(r.clinical_stored), logistics_any = any(r.logistics_stored);
    w.h1(T("4. Completeness", "4. Compl\u00E9tude"), clinical_any);
    left_out();

    // Recovers the kind of each finding from its displayed text, in the language of the letter, so
    // it is tied to the wording in clinical_findings and logistics_findings. It returns one entry
    // per row, in order, as district_table requires. It reads the second cell, which holds the
    // finding in those rows but the month in rows from month_findings.
    auto categories_of = [](const std::vector<Finding>& rows, bool clinical) {
        std::vector<std::string> out;
        for (const Finding& f : rows) {
            const std::string& finding = f.cells.at(1);
            if (clinical) {
                // Tested first because a list of blank variables opens with a quoted label, and a
                // label could itself contain a semicolon. All such lists fall into one kind,
                // whichever variables they name; otherwise almost each facility would form a kind
                // of its own.
                if (finding.starts_with("\u201C")) {
                    out.push_back(T("with lines blank", "avec des lignes vides"));
                } else if (finding.find("; ") != std::string::npos) {
                    // Keeps what follows the last semicolon: "Reported; only consultations filled"
                    // becomes "only consultations filled". Stripping removes the leading space,
                    // and lower case suits its place after a number in the district line.
                    out.push_back(base::to_lower(base::strip(finding.substr(finding.rfind(';') + 1))));
                } else {
                    out.push_back(base::to_lower(finding));
                }
            } else {
                // A percent sign marks the findings that list shares line by line; the text for a
                // facility with all its logistics lines blank has none.
                out.push_back(finding.find('%') != std::string::npos
                                  ? T("partially filled", "partiellement remplies")
                                  : T("every logistics line blank", "toutes les lignes logistiques vides"));
            }
        }
        return out;
    };
    // Chooses the form of the findings. A traced letter gets the monthly table, even a regional
    // one, because that test comes first; otherwise a regional letter gets district counts and the
    // rest get one row per facility. An empty clinical result is stated in a sentence, while an
    // empty logistics result adds nothing.
    auto findings_after = [&](bool clinical) {
        const std::string kind_en = clinical ? "Clinical" : "Logistics";
        const std::string kind_fr = clinical ? "clinique" : "logistique";
        if (traced) {
            const auto rows = month_findings(clinical ? "clinical" : "logistics");
            if (!rows.empty())
                month_table(T(kind_en + " completeness findings by month, " + month,
                              "Constats de compl\u00E9tude " + kind_fr + " par mois, " + month),
                            rows);
            else if (clinical)
                w.para(T("Every facility that reported filled every clinical variable in every month.",
                         "Chaque formation qui a rapport\u00E9 a rempli chaque variable clinique chaque mois."));
            return;
        }
        const auto rows = clinical ? clinical_findings() : logistics_findings();
        if (!rows.empty() && r.regional()) {
            district_table(T(kind_en + " completeness findings by district, " + month,
                             "Constats de compl\u00E9tude " + kind_fr + " par district, " + month),
                           rows, categories_of(rows, clinical));
        } else if (!rows.empty()) {
            std::vector<std::vector<std::string>> body;
            for (const Finding& f : rows) body.push_back(f.cells);
            word::TableOptions o;
            o.first_bold = true;
            // Both width sets fill TEXT_W: 52 + 52 leaves TEXT_W - 104 for the action and 45 + 62
            // leaves TEXT_W - 107. The logistics finding column is wider because it lists lines
            // with their percentages.
            w.table(T(kind_en + " completeness findings and actions, " + month,
                      "Constats et actions sur la compl\u00E9tude " + kind_fr + ", " + month),
                    {T("Facility", "Formation"), T("Finding", "Constat"), T("Action required", "Action requise")}, body,
                    clinical ? std::vector<double>{52, 52, word::TEXT_W - 104.0}
                             : std::vector<double>{45, 62, word::TEXT_W - 107.0},
                    o);
        } else if (clinical) {
            w.para(T("Every facility that reported filled every clinical variable.",
                     "Chaque formation qui a rapport\u00E9 a rempli chaque variable clinique."));
        }
    };

    w.h2(T("4.1 Clinical variables", "4.1 Variables cliniques"));
    if (!clinical_any) {
        w.para(T("No clinical malaria line is stored for this period.",
                 "Aucune ligne clinique du paludisme n'est enregistr\u00E9e pour cette p\u00E9riode."));
    } else {
        completeness_grid("clinical", {T("Completeness of clinical variables", "Compl\u00E9tude des variables cliniques"), ""},
                          T("Completeness of clinical malaria variables by facility, ",
                            "Compl\u00E9tude des variables cliniques du paludisme par formation, ") + month);
        findings_after(true);
    }
    w.h2(T("4.2 Logistics variables", "4.2 Variables logistiques"), logistics_any);
    // With no logistics flag set, the grid would hold only dashes in its variable columns and
    // there would be no findings, so a box explaining the gap replaces both. The closing action
    // box below is written either way.
    if (!logistics_any) {
        w.box(T("**Not in this extract.** The commodity lines of the malaria form (section 7.4: ASAQ, AL, injectable "
                "artesunate, artemether and quinine, RDTs, SP and MILDA) are not in the store, so logistics completeness is "
                "not scored and is not counted as zero. The lines are now on the fetch list; the next fetch from DHIS2 "
                "brings them, and this section then fills itself.",
                "**Absent de cet extrait.** Les lignes des intrants du formulaire du paludisme (section 7.4 : ASAQ, AL, "
                "art\u00E9sunate, art\u00E9m\u00E9ther et quinine injectables, TDR, SP et MILDA) ne sont pas dans la base ; "
                "la compl\u00E9tude logistique n'est donc pas \u00E9valu\u00E9e et n'est pas compt\u00E9e comme z\u00E9ro. "
                "Ces lignes sont d\u00E9sormais sur la liste de t\u00E9l\u00E9chargement ; le prochain "
                "t\u00E9l\u00E9chargement les apporte et cette section se remplit alors."));
    } else {
        completeness_grid("logistics", {T("Completeness of logistics data", "Compl\u00E9tude des donn\u00E9es logistiques"), ""},
                          T("Completeness of malaria logistics variables by facility, ",
                            "Compl\u00E9tude des variables logistiques du paludisme par formation, ") + month);
        findings_after(false);
    }
    w.box(T("**Action:** Complete every clinical and logistics variable every month. Enter 0 where no case occurred or a "
            "commodity was not received or used; never leave a cell blank. A facility that was not functional must be "
            "formally declared non-functional for the month.",
            "**Action :** compl\u00E9ter chaque variable clinique et logistique chaque mois. Saisir 0 lorsqu'aucun cas "
            "n'est survenu ou qu'un intrant n'a \u00E9t\u00E9 ni re\u00E7u ni utilis\u00E9 ; ne jamais laisser une case "
            "vide. Une formation non fonctionnelle doit \u00EAtre d\u00E9clar\u00E9e formellement comme telle pour le mois."),
          "action");
}

}  // namespace corvane::products::malaria::document
