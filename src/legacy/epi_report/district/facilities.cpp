// Section 4.1.9: every reporting facility ranked by its Penta 1 doses, the
// findings read over all of them, and the two landscape tables of doses and
// recorded variables by facility and antigen.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_sections2 {

namespace {

using formatting::Value;
using i18n::T;

// Page markers that go out as lines of their own, each followed by an empty line. The two wide
// tables push LANDSCAPE before the table and PORTRAIT after it. Keep them paired: without the
// closing marker, whatever is appended next would still sit under the landscape one.
const std::string LANDSCAPE = "[[PAGE:LANDSCAPE]]";
const std::string PORTRAIT = "[[PAGE:PORTRAIT]]";

// "Health facility" and the routine antigens' labels, in report order.
std::vector<std::string> antigen_headers() {
    // One label for the facility column, then one per code in DOSE_ORDER. The row loops below walk
    // the same DOSE_ORDER, which is what keeps each cell under its own heading; a change of order
    // belongs in that list, not here.
    std::vector<std::string> headers{T("Health facility", "Formation sanitaire")};
    for (const auto code : epi_vocabulary::DOSE_ORDER) headers.push_back(epi_vocabulary::label_of(code));
    return headers;
}

// Gives back the optional unchanged, so callers can still tell a missing count from a recorded 0.
// The completeness table depends on that difference.
Value facility_dose(const epi_data::Model& model, const std::string& facility, std::string_view code) {
    return model.facility(facility, code);
}

}  // namespace

// Builds one row per facility in shown, in the order received, so the ranking made by by_facility
// carries over. names is used for its size alone, to let the closing note say how many facilities
// the table leaves out.
Lines _facility_antigen_matrix(const report_context::Context& ctx, const std::vector<std::string>& shown,
                               const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(shown.size());
    for (const auto& facility : shown) {
        std::vector<std::string> row{facility};
        // Each code gives exactly one cell, whether a number, a missing value or a cell to
        // validate, so a row is as long as the header list.
        for (const auto code : epi_vocabulary::DOSE_ORDER) {
            // A sum over a dose cell below zero is no count of doses.
            const bool to_validate =
                std::any_of(ctx.model.doses_below_zero.begin(), ctx.model.doses_below_zero.end(),
                            [&](const epi_data::DoseBelowZero& cell) {
                                return cell.facility == facility && cell.antigen == code;
                            });
            row.push_back(to_validate ? formatting::to_validate_cell()
                                      : formatting::num(facility_dose(ctx.model, facility, code)));
        }
        rows.push_back(std::move(row));
    }
    const std::string period = ctx.period_label();
    Lines lines{LANDSCAPE, ""};
    detail::append(lines, formatting::table(antigen_headers(), rows,
                                            T("Doses by health facility and antigen, " + period,
                                              "Doses par formation sanitaire et antig\u00e8ne, " + period),
                                            narrative::src_dhis2(ctx)));
    // The note is worked out from the finished rows, so it has to come after the loop that fills
    // them.
    detail::append(lines, narrative::to_validate_note(rows));
    // The page turns back to portrait before the truncation note, so the landscape part holds just
    // the table and its validation note.
    lines.insert(lines.end(), {PORTRAIT, ""});
    detail::append(
        lines, formatting::truncation_note(static_cast<long long>(shown.size()), static_cast<long long>(names.size())));
    return lines;
}

// The table covers the facilities in shown, while the findings after it run over all of names. A
// facility cut from the table by the row limit can therefore still be counted in the sentences
// under it.
Lines _variable_completeness(const report_context::Context& ctx, const std::vector<std::string>& shown,
                             const std::vector<std::string>& names) {
    const std::size_t codes = epi_vocabulary::DOSE_ORDER.size();
    std::vector<std::string> headers = antigen_headers();
    // This table has one column more than the dose matrix; the matching cell is the recorded/total
    // fraction pushed at the end of each row.
    headers.push_back(T("Recorded", "Renseign\u00e9s"));
    std::vector<std::vector<std::string>> rows;
    rows.reserve(shown.size());
    for (const auto& facility : shown) {
        std::vector<std::string> row{facility};
        std::size_t recorded = 0;
        for (const auto code : epi_vocabulary::DOSE_ORDER) {
            // A cell sent below zero or holding no number was filled, and
            // is to validate.
            const bool to_validate = std::any_of(ctx.model.doses_below_zero.begin(), ctx.model.doses_below_zero.end(),
                                                 [&](const epi_data::DoseBelowZero& cell) {
                                                     return cell.facility == facility && cell.antigen == code;
                                                 });
            // Presence is about having a value, not about its size: a recorded 0 counts as filled
            // and shows Y, while a missing value shows the dash and adds nothing to the fraction.
            const bool present = to_validate || facility_dose(ctx.model, facility, code).has_value();
            recorded += present ? 1 : 0;
            row.push_back(to_validate ? formatting::to_validate_cell() : present ? "Y" : formatting::dash());
        }
        // With 10 codes, of which 7 hold a number, 1 is to validate and 2 are missing, the cell
        // reads 8/10.
        row.push_back(std::to_string(recorded) + "/" + std::to_string(codes));
        rows.push_back(std::move(row));
    }
    const std::string period = ctx.period_label();
    Lines lines{LANDSCAPE, ""};
    detail::append(lines,
                   formatting::table(headers, rows,
                                     T("Completeness of vaccine variables by health facility, " + period,
                                       "Compl\u00e9tude des variables vaccinales par formation sanitaire, " + period)));
    detail::append(lines, narrative::to_validate_note(rows));
    lines.insert(lines.end(), {PORTRAIT, ""});
    detail::append(
        lines, formatting::truncation_note(static_cast<long long>(shown.size()), static_cast<long long>(names.size())));

    // One entry for every pair of facility and antigen, blank or not, with a flag telling whether
    // it was filled. 30 facilities and 10 codes give 300 entries, which is the size reserved. The
    // flag follows the same rule as the table cells, so table and finding agree.
    std::vector<findings::BlankRow> blanks;
    blanks.reserve(names.size() * codes);
    for (const auto& facility : names)
        for (const auto code : epi_vocabulary::DOSE_ORDER)
            blanks.push_back({facility, epi_vocabulary::label_of(code),
                              facility_dose(ctx.model, facility, code).has_value() ||
                                  std::any_of(ctx.model.doses_below_zero.begin(), ctx.model.doses_below_zero.end(),
                                              [&](const epi_data::DoseBelowZero& cell) {
                                                  return cell.facility == facility && cell.antigen == code;
                                              })});
    // The table reads each facility over the whole period; the months it
    // reported are read as the problem list reads them.
    findings::BlankMonths in_months;
    for (const auto& facility : names) {
        const std::size_t months = dq_ranking::antigens_left_blank(ctx.model, facility).size();
        // A facility is counted once however long its list is, while the second total adds up the
        // lengths. Lists of 0, 2 and 3 entries give 2 facilities and 5 months.
        in_months.facilities += months != 0 ? 1 : 0;
        in_months.months += months;
    }
    detail::append(lines, findings::blank_variables(blanks, "health facility", "formation", in_months));
    detail::request(
        lines, "confirm with each facility whether an empty variable is a missing entry or a vaccine it does not give",
        "confirmer avec chaque formation si une variable vide est une saisie manquante ou un vaccin qu'elle "
        "n'administre pas");
    return lines;
}

// Ranks the facilities once and keeps two lists: shown, cut to the table limit, feeds the three
// tables, and names, the full list, feeds the dropout, birth dose and zero Penta 1 findings. A
// finding may thus name a facility that has no row. The order of the append calls is the order of
// the section on the page.
Lines by_facility(const report_context::Context& ctx) {
    const epi_data::Model& model = ctx.model;
    Lines lines{T("### 4.1.9 Performance by health facility", "### 4.1.9 Performance par formation sanitaire"), ""};
    const std::vector<std::string> names = model.facility_names();
    // With no facility the section is just its heading and this sentence. Returning here means the
    // code below can rely on names holding at least one entry.
    if (names.empty()) {
        lines.push_back(T("No facility-level data was returned for this period.",
                          "Aucune donn\u00e9e au niveau des formations sanitaires n'a \u00e9t\u00e9 retourn\u00e9e "
                          "pour cette p\u00e9riode."));
        lines.emplace_back();
        return lines;
    }

    // Most Penta 1 first; an absent count ranks as 0, ties keep name order.
    std::vector<std::pair<double, const std::string*>> keyed;
    keyed.reserve(names.size());
    for (const auto& name : names) keyed.emplace_back(-model.facility(name, "Penta1").value_or(0.0), &name);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> shown;
    for (const auto& [key, name] : keyed) {
        // Tested before the push, so shown never grows past the limit; with fewer facilities than
        // the limit, all of them are kept.
        if (shown.size() == static_cast<std::size_t>(FACILITY_TABLE_LIMIT)) break;
        shown.push_back(*name);
    }

    // The scope is compared without regard to case. A region report names each facility's district
    // in the second column; any other scope names its health area.
    const bool region = base::to_upper(ctx.scope) == "REGION";
    std::vector<std::vector<std::string>> rows;
    rows.reserve(shown.size());
    for (const auto& facility : shown) {
        const Value p1 = model.facility(facility, "Penta1");
        const Value p3 = model.facility(facility, "Penta3");
        const auto& unit_map = region ? model.facility_district : model.facility_area;
        // The lookup gives a null pointer for a facility with no known unit, and the cell then
        // shows a dash.
        const std::string* unit = unit_map.find(facility);
        // A dose cell below zero is no count: what is built on it reads
        // "To validate".
        const auto below_zero = [&](std::string_view antigen) {
            for (const epi_data::DoseBelowZero& cell : model.doses_below_zero)
                if (cell.facility == facility && cell.antigen == antigen) return true;
            return false;
        };
        const std::string validate = formatting::to_validate_cell();
        const bool first = below_zero("Penta1");
        const bool last = below_zero("Penta3");
        // Dropout needs both ends, so one bad cell is enough to hold it back. With Penta 1 at 100
        // and Penta 3 below zero, the row shows 100, then the validation text for both Penta 3 and
        // Dropout.
        rows.push_back({facility, unit ? *unit : formatting::dash(), first ? validate : formatting::num(p1),
                        last ? validate : formatting::num(p3),
                        first || last ? validate : epi_reference_tables::penta_dropout_cell(p1, p3),
                        below_zero("MR1") ? validate : formatting::num(model.facility(facility, "MR1"))});
    }
    const std::vector<std::string> headers{T("Health facility", "Formation sanitaire"),
                                           region ? T("District", "District") : T("Health area", "Aire de sant\u00e9"),
                                           T("Penta 1", "Penta 1"),
                                           T("Penta 3", "Penta 3"),
                                           T("Dropout", "Abandon"),
                                           "MR 1"};
    const std::string period = ctx.period_label();
    detail::append(lines, formatting::table(headers, rows,
                                            T("Performance by health facility, " + period,
                                              "Performance par formation sanitaire, " + period),
                                            narrative::src_both(ctx)));
    detail::append(lines, narrative::to_validate_note(rows));
    // A month a facility did not send counts as no doses in its row: the
    // months each one shown lacks are named under the table.
    std::vector<epi_data::MissingReports> missing;
    // Facilities that lack no month are skipped, so the count in the note is the number of
    // facilities with a gap, and the note is left out when there is none.
    for (const auto& facility : shown)
        if (epi_data::MissingReports lacks = epi_data::facility_missing(model, facility); !lacks.months.empty())
            missing.push_back(std::move(lacks));
    if (!missing.empty()) {
        const std::string n = std::to_string(missing.size());
        // The same count is kept twice: as text for the sentence, and as a number for agree, which
        // picks the singular or plural wording.
        const double count = static_cast<double>(missing.size());
        const std::string named = narrative::missing_reports(missing, model.months);
        detail::append(lines, narrative::note("The figures of " + n + " " +
                                                  narrative::agree(count, "facility lack a month it", "facilities lack a month they") +
                                                  " did not send, counted in them as no doses: " + named + ".",
                                              "Les chiffres de " + n + " " +
                                                  narrative::agree(count, "formation omettent", "formations omettent") +
                                                  " un mois non envoy\u00e9, compt\u00e9 comme aucune dose : " + named + "."));
    }
    detail::append(
        lines, formatting::truncation_note(static_cast<long long>(shown.size()), static_cast<long long>(names.size())));

    std::vector<findings::DropoutRow> dropouts;
    findings::DropoutLimits limits;
    // The limits are keyed by measure name, the same string each dropout row carries below. Both
    // must come from measure.name, or a row could not be matched to its limit.
    for (const auto& measure : epi_reference_tables::DROPOUTS) limits.emplace(std::string(measure.name), measure.limit);
    const auto cell_to_validate = [&model](const std::string& facility, std::string_view antigen) {
        return std::any_of(model.doses_below_zero.begin(), model.doses_below_zero.end(),
                           [&](const epi_data::DoseBelowZero& cell) {
                               return cell.facility == facility && cell.antigen == antigen;
                           });
    };
    std::vector<std::string> unjudged;
    // Every facility is tried against every measure, so one facility can give several dropout
    // rows. The text on its missing months is built once and copied into each of them.
    for (const auto& name : names) {
        // The months the facility did not send count as no doses in its rates.
        const std::string missing = narrative::missing_reports({epi_data::facility_missing(model, name)}, model.months);
        for (const auto& measure : epi_reference_tables::DROPOUTS) {
            const Value started = model.facility(name, measure.first);
            const Value finished = model.facility(name, measure.last);
            const bool to_validate = std::any_of(
                model.doses_below_zero.begin(), model.doses_below_zero.end(), [&](const epi_data::DoseBelowZero& cell) {
                    return cell.facility == name && (cell.antigen == measure.first || cell.antigen == measure.last);
                });
            // A facility can have a bad cell in more than one measure; the search keeps it from
            // being listed twice.
            if (to_validate && std::find(unjudged.begin(), unjudged.end(), name) == unjudged.end())
                unjudged.push_back(name);
            // A rate needs a first dose that is present and not 0, which also avoids dividing by
            // zero, and a last dose that is present. A missing last dose gives no row, whereas a
            // recorded 0 gives 100. The rate can be negative: 80 started and 88 finished give -10.
            if (started && *started != 0 && finished && !to_validate)
                // Scaled before the division, so that 7 of 100 is exactly 7.0.
                dropouts.push_back({name, std::string(measure.name), (*started - *finished) * 100.0 / *started, missing});
        }
    }
    detail::append(lines, findings::dropout(dropouts, limits, unjudged));

    // A birth dose set against a BCG to validate (or to validate itself)
    // is judged nowhere; the sentence says so.
    std::vector<findings::BirthDoseRow> births;
    births.reserve(names.size());
    std::string births_held_back;
    std::size_t births_held = 0;
    for (const auto& name : names) {
        if (cell_to_validate(name, "HepB0") || cell_to_validate(name, "BCG")) {
            // The counter is read before it is raised, so the first name gets no comma and later
            // ones do: A, then A, B. After the loop it also decides between the singular and
            // plural verb.
            births_held_back += (births_held++ ? ", " : "") + core::render::markdown::line_safe(name);
            continue;
        }
        births.push_back({name, model.facility(name, "HepB0"), model.facility(name, "BCG")});
    }
    // These lines are kept apart from the section until the names held back have been added to the
    // ones with text. Empty lines are left empty, since they separate paragraphs in Markdown.
    Lines birth_lines = findings::hepb0_recorded_universally(births);
    if (births_held > 0)
        for (std::string& text : birth_lines)
            if (!text.empty())
                text += T(" " + births_held_back + (births_held == 1 ? " reads" : " read") +
                              " \"To validate\" and is judged in no count.",
                          " " + births_held_back + (births_held == 1 ? " est" : " sont") +
                              " \"\u00c0 valider\" et n'entre dans aucun compte.");
    detail::append(lines, birth_lines);

    // A missing Penta 1 count and a recorded 0 both land here, which is why the request below asks
    // whether the facility was closed, out of vaccine or did not report. A count below zero is
    // left out, as it is waiting for validation.
    std::vector<std::string> zero_penta;
    for (const auto& name : names)
        if (model.facility(name, "Penta1").value_or(0.0) == 0 && !cell_to_validate(name, "Penta1"))
            zero_penta.push_back(name);
    if (!zero_penta.empty()) {
        const auto count = static_cast<double>(zero_penta.size());
        std::string listed;
        // At most 20 names are written out, while the number at the start of the sentence is the
        // full count: 25 such facilities give 25, followed by the first 20 in name order.
        for (std::size_t i = 0; i < zero_penta.size() && i < 20; ++i)
            listed += (i ? ", " : "") + core::render::markdown::line_safe(zero_penta[i]);
        const std::string n = std::to_string(zero_penta.size());
        lines.push_back(T(n + " " + narrative::agree(count, "facility", "facilities") +
                              " recorded no Penta 1 in this period: " + listed + ".",
                          n + " " + narrative::agree(count, "formation sanitaire", "formations sanitaires") + " " +
                              narrative::agree(count, "n'a", "ont") +
                              " enregistr\u00e9 aucun Penta 1 sur la p\u00e9riode : " + listed + "."));
        lines.emplace_back();
        detail::request(
            lines, "confirm whether these facilities were closed, had no vaccine, or did not report",
            "confirmer si ces formations \u00e9taient ferm\u00e9es, sans vaccin, ou n'ont pas rapport\u00e9");
    }

    // Both landscape tables take the same shown list, so a facility holds the same row position in
    // all three tables of the section.
    detail::append(lines, _facility_antigen_matrix(ctx, shown, names));
    detail::append(lines, _variable_completeness(ctx, shown, names));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections2
