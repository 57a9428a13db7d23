// Section 4.1.1 of a district's EPI review, which opens chapter 4: the
// facility-by-month reporting grid of the facilities whose reports are
// expected (a facility DHIS2 expects counts whether it reported or not),
// the facilities left out for carrying no data, those that reported in no
// month or only part of the period, and the per-facility summary of
// reports expected, received and on time.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_sections {

using i18n::T;

namespace {

// A sentence names at most this many partial reporters; its count stays whole.
constexpr std::size_t NAMED_PARTIAL = 12;

// The month's name alone in the report language ("January", "janvier").
std::string month_heading(const std::string& month, const std::string& lang) {
    // Cuts the label at its first space, so "January 2025" gives "January". A label without a
    // space is kept whole, because the search then returns the largest position and the cut takes
    // everything.
    const std::string label = periods::label(month, lang);
    return label.substr(0, label.find(' '));
}

}  // namespace

// Reads the monthly reports once into a map, then uses that map for the monthly grid, the two
// facility notes and the summary, so that all of them rest on the same counts.
Lines completeness(const report_context::Context& ctx) {
    const epi_data::Model& model = ctx.model;
    Lines lines{T("## 4. Vaccination performance", "## 4. Performance de la vaccination"), "",
                T("### 4.1.1 Completeness and timeliness of reporting",
                  "### 4.1.1 Compl\u00e9tude et promptitude des rapports"),
                ""};
    const std::vector<std::string> facilities = model.expected_facilities(ctx.scope);
    const std::vector<std::string>& months = model.months;
    // With no expected facility or no month there is no grid to fill. The two headings are still
    // returned, so the chapter opens in the report even when this section has no content.
    if (facilities.empty() || months.empty()) return lines;
    const std::string total_label = base::to_upper(ctx.scope);
    const std::string period = ctx.period_label();

    // Each facility's reports month by month as DHIS2 expects them: a month
    // that expects none of it (a facility closed in the period) is a dash,
    // not a missing report.
    std::map<std::string, epi_data::MonthReports, std::less<>> reports;
    {
        // The results are matched to the facilities by position: entry i belongs to facility i.
        // The list passed here must therefore be the one walked below, in the same order.
        std::vector<epi_data::MonthReports> each = epi_data::month_reports(model, facilities);
        // Each entry is moved into the map, which leaves the vector with emptied elements; the
        // surrounding block ends its life right after.
        for (std::size_t i = 0; i < facilities.size(); ++i) reports.emplace(facilities[i], std::move(each[i]));
    }
    // Looks up one cell by facility and month name. It holds references to the map and the month
    // list, so it may be used only while this function runs.
    const auto month_report = [&reports, &months](const std::string& unit, const std::string& month) {
        // Turns the month into its position, since a facility's reports are stored in the order of
        // the model's months. A month that is not in the list gives a position equal to the list's
        // size.
        const std::size_t at = static_cast<std::size_t>(std::find(months.begin(), months.end(), month) - months.begin());
        const auto found = reports.find(unit);
        // An unknown facility or month yields a default report instead of reading past the end of
        // the list.
        return found == reports.end() || at == months.size() ? epi_data::MonthReport{} : found->second[at];
    };
    std::vector<std::string> month_labels;
    for (const std::string& month : months) month_labels.push_back(month_heading(month, ctx.lang));
    // The grid is fed a numerator and a denominator for each cell. A report received in an
    // expected month is 1 over 1 and reads 100%, an expected one that did not come is 0 over 1 and
    // reads 0%, and 0 over 0 is the dash of a month without expectation.
    epi_reference_tables::Grid monthly = epi_reference_tables::variable_completeness_grid(
        facilities, months, month_labels,
        [&month_report](const std::string& unit, const std::string& month) {
            // Received and expected go in as separate numbers, so that a month that expects
            // nothing can be told from a month that was missed.
            return month_report(unit, month).received ? 1.0 : 0.0;
        },
        [&month_report](const std::string& unit, const std::string& month) {
            return month_report(unit, month).expected ? 1.0 : 0.0;
        },
        formatting::rate_cell);
    // Puts the section's own wording in the corner cell and in the first cell of the last row,
    // which is the row for the whole scope. Both must be done before the table is rendered.
    monthly.headers.front() = T("Health facility", "Formation sanitaire");
    monthly.rows.back().front() = total_label;
    append_lines(
        lines, narrative::lead("One report is expected from each health facility in each month DHIS2 expects one of it. "
                               "A cell reads 100% where the facility reported, 0% where it did not, and a dash in a "
                               "month DHIS2 expected no report of it (a facility closed during the period).",
                               "Un rapport est attendu de chaque formation sanitaire chaque mois o\u00f9 DHIS2 en attend "
                               "un. Une cellule indique 100 % lorsque la formation a rapport\u00e9, 0 % sinon, et un "
                               "tiret un mois o\u00f9 DHIS2 n'attendait pas de rapport d'elle (une formation "
                               "ferm\u00e9e en cours de p\u00e9riode)."));
    append_lines(lines, formatting::table(monthly.headers, monthly.rows,
                                          T("Completeness of reporting by health facility, " + period,
                                            "Compl\u00e9tude des rapports par formation sanitaire, " + period)));

    // These facilities are reported apart from the expected ones, and a separate list keeps them
    // out of the grid's rates.
    const std::vector<std::string> awaiting = model.facilities_awaiting_confirmation(ctx.scope);
    if (!awaiting.empty()) {
        // The count is kept in two forms: a number that picks the singular or plural wording, and
        // a text that goes into the sentence.
        const double n = static_cast<double>(awaiting.size());
        const std::string count = std::to_string(awaiting.size());
        // The limit passed is the size of the list itself, so no name is cut. The request below
        // asks for an answer on each facility named, which a shortened list would not allow.
        const std::string names = sentence_names(awaiting, awaiting.size());
        using narrative::agree;
        append_lines(lines, narrative::note(
                                count + " " + agree(n, "facility", "facilities") + " in the org unit tree " +
                                    agree(n, "carries", "carry") + " no EPI data for this period and " +
                                    agree(n, "is", "are") + " excluded from the table above: " + names + ".",
                                count + " " + agree(n, "formation", "formations") +
                                    " de l'arbre des unit\u00e9s d'organisation " + agree(n, "ne porte", "ne portent") +
                                    " aucune donn\u00e9e PEV pour cette p\u00e9riode et " +
                                    agree(n, "est exclue", "sont exclues") + " du tableau ci-dessus : " + names + "."));
        // Asks the district to settle the status of these facilities, since the answer decides
        // whether they leave the calculations or owe reports. The singular wording is used for one
        // facility, the "each" wording for more.
        lines.push_back(formatting::for_the_unit(
            agree(n, "confirm whether the facility named above vaccinates",
                  "confirm for each facility named above whether it vaccinates") +
                std::string(". A facility that does not vaccinate goes on the tool's list of non-vaccinating "
                            "facilities, so it leaves every calculation; one that does vaccinate owes its returns"),
            agree(n, "confirmer si la formation nomm\u00e9e ci-dessus vaccine",
                  "confirmer pour chaque formation nomm\u00e9e ci-dessus si elle vaccine") +
                std::string(". Une formation qui ne vaccine pas est \u00e0 inscrire sur la liste des formations non "
                            "vaccinantes de l'outil, pour sortir de tous les calculs ; celle qui vaccine doit ses "
                            "rapports")));
        lines.emplace_back();
    }

    // A facility goes into at most one of these lists, and into neither when it sent all it owed.
    std::vector<std::string> partial, silent;
    for (const std::string& facility : facilities) {
        // The lookup throws for an unknown name, but each facility of this list was put in the map
        // above.
        const epi_data::CountedReports counted = epi_data::counted(reports.at(facility));
        // A facility from which no report was due in the whole period is neither silent nor
        // partial. Without this step its zero received reports would put it among the silent ones.
        if (counted.expected == 0) continue;
        // Silent is tested first, because zero is also fewer than expected. With 12 expected, 0
        // received is silent, 7 is partial and 12 is in neither list.
        if (counted.received == 0) silent.push_back(facility);
        else if (counted.received < counted.expected) partial.push_back(facility);
    }
    if (!silent.empty()) {
        const double n = static_cast<double>(silent.size());
        // The count comes from the full list, so it stays right when the names that follow are
        // cut.
        const std::string count = std::to_string(silent.size());
        // The limit for partial reporters serves here too: at most twelve names are passed on for
        // the sentence.
        const std::string names = sentence_names(silent, NAMED_PARTIAL);
        using narrative::agree;
        append_lines(lines, narrative::note("DHIS2 expected reports from " + count + " " +
                                                agree(n, "facility that", "facilities that") +
                                                " sent none in the period; " + agree(n, "it counts", "they count") +
                                                " in the expected reports: " + names + ".",
                                            count + " " + agree(n, "formation", "formations") +
                                                " dont DHIS2 attendait des rapports " +
                                                agree(n, "n'en a envoy\u00e9", "n'en ont envoy\u00e9") +
                                                " aucun sur la p\u00e9riode et " + agree(n, "compte", "comptent") +
                                                " dans les rapports attendus : " + names + "."));
    }
    // Here a shortened list of names is enough, as the monthly grid above shows which months each
    // facility missed.
    if (!partial.empty()) {
        const std::string count = std::to_string(partial.size());
        const std::string names = sentence_names(partial, NAMED_PARTIAL);
        const double n = static_cast<double>(partial.size());
        using narrative::agree;
        append_lines(lines, narrative::note(count + " " + agree(n, "facility", "facilities") +
                                                " reported in some months and not others: " + names + ".",
                                            count + " " + agree(n, "formation a", "formations ont") +
                                                " rapport\u00e9 certains mois et pas d'autres : " + names + "."));
    }
    // Written whether or not a silent or partial facility was found above, as it depends on
    // neither list.
    lines.push_back(formatting::for_the_unit(
        "confirm whether a facility that did not report was closed, had no vaccine, or simply did not send its report",
        "confirmer si une formation sans rapport \u00e9tait ferm\u00e9e, sans vaccin, ou n'a simplement pas transmis"));
    lines.emplace_back();

    // Adds up a facility's months again at each call. Like the lookup above it throws for a name
    // outside the map, so it fits only a grid built over the same facilities.
    const auto counted_of = [&reports](const std::string& unit) { return epi_data::counted(reports.at(unit)); };
    // The callbacks supply expected, received, on-time and the base of the on-time percentage. The
    // received count is also handed to the on-time step, as the cap the note below speaks of. With
    // 9 reports sent, 11 marked on time and 12 expected by the timeliness dataset, that rule gives
    // 9 of 12, or 75%.
    epi_reference_tables::Grid summary = epi_reference_tables::completeness_grid(
        facilities, [&counted_of](const std::string& unit) -> formatting::Value { return counted_of(unit).expected; },
        [&counted_of](const std::string& unit) -> formatting::Value { return counted_of(unit).received; },
        [&model, &counted_of](const std::string& unit) { return _on_time(model, unit, counted_of(unit).received); },
        nullptr,
        [&model](const std::string& unit) { return _basis(model, unit); });
    // Same relabelling as for the monthly grid, so that the two tables name the facility column
    // and the scope row alike.
    summary.headers.front() = T("Health facility", "Formation sanitaire");
    summary.rows.back().front() = total_label;
    append_lines(lines, formatting::table(summary.headers, summary.rows,
                                          T("Completeness and timeliness by health facility, " + period,
                                            "Compl\u00e9tude et promptitude par formation sanitaire, " + period)));
    // Explains the on-time percentage under the table because its base is not the expected column
    // beside it but the number the timeliness dataset expects, and the two may differ.
    append_lines(
        lines, narrative::note("One report is expected from each facility in each month DHIS2 expects one of it. The "
                               "on-time count is capped at the reports that facility sent, and the percentage is that "
                               "count over the reports the timeliness dataset expects.",
                               "Un rapport est attendu de chaque formation chaque mois o\u00f9 DHIS2 en attend un. Le "
                               "compte \u00e0 temps est plafonn\u00e9 aux rapports envoy\u00e9s par la formation, et "
                               "le pourcentage est ce compte sur les rapports attendus par le jeu de donn\u00e9es de "
                               "promptitude."));
    append_lines(lines, narrative::dhis2_source(period));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections
