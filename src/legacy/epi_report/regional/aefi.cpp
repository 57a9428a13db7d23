// Section 5 of the regional canvas: the region's adverse events by vaccine
// and severity, then reporting by health district with its sentences and
// grouped-bar figure.
#include <cmath>

#include "base/files.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using i18n::T;

namespace {

// The lines are taken by value and moved one by one, so a temporary passed by a caller is not
// copied again. The order is kept, which matters because the section is assembled purely by
// successive appends.
void aefi_append(Lines& lines, Lines more) {
    for (auto& line : more) lines.push_back(std::move(line));
}

// The count is cut to its whole part before the wording is chosen, so 1.6 agrees as 1 and takes
// the singular.
std::string aefi_agree(double count, std::string_view singular, std::string_view plural) {
    return narrative::agree(std::trunc(count), singular, plural);
}

// The AEFI rows, in code-point order of the vaccine keys, and the counts
// the note reads.
struct AefiBlock {
    // Five cells a row, in the order of the headers that _aefi_reporting passes to the table.
    std::vector<std::vector<std::string>> rows;
    // Adds up all the severities held, whereas the Total column adds the mild and severe counts
    // only.
    double reported = 0;
    double severe = 0;
};

AefiBlock aefi_block(const epi_data::Model& model) {
    // The set is the union of the labelled vaccines and those met in the data. A labelled vaccine
    // keeps its row when it has no events, a vaccine without a label still appears, and one found
    // in both lists gets a single row.
    std::set<std::string> keys;
    for (const auto& [key, label] : epi_sections3::AEFI_LABELS) keys.emplace(key);
    for (const auto& [key, counts] : model.aefi) keys.insert(key);
    AefiBlock out;
    for (const auto& key : keys) {
        // Both start empty rather than at 0, so a count that is not held can be told from a
        // reported zero. A vaccine with no entry in the model leaves both empty.
        Value mild, severe;
        if (const auto* counts = model.aefi.find(key)) {
            if (const double* held = counts->find("mild")) mild = *held;
            if (const double* held = counts->find("severe")) severe = *held;
            for (const auto& [severity, count] : *counts) out.reported += count;
        }
        // One held count is enough for a total: mild 3 with no severe count gives 3. With neither
        // held the total stays empty instead of claiming 0.
        const Value total = (mild || severe) ? Value(mild.value_or(0) + severe.value_or(0)) : std::nullopt;
        std::string severe_cell = formatting::num(severe);
        // The marker goes in front of the text already formatted, and only for a severe count that
        // is held and not zero, so a reported 0 is not highlighted.
        if (severe && *severe != 0) severe_cell = std::string(formatting::RED) + severe_cell;
        out.severe += severe.value_or(0);
        // The closing dash fills the investigation column, for which the model gives no figure
        // here; the note under the table tells the reader so.
        out.rows.push_back({epi_sections3::aefi_label(key), formatting::num(mild), severe_cell, formatting::num(total),
                            formatting::dash()});
    }
    return out;
}

Lines aefi_note(const AefiBlock& block, const std::string& label) {
    // With no events at all, the general sentence replaces the note, which would otherwise speak
    // of 0 events of which 0 were severe.
    if (block.reported == 0)
        return narrative::nothing_reported("adverse event following immunisation", "\u00e9v\u00e9nement ind\u00e9sirable post-vaccinal");
    // Two separate agreements follow, one on all events and one on the severe ones. With 5 and 1
    // the English reads "5 adverse events were reported", then "of which 1 was recorded as
    // severe".
    const double n = block.reported, s = block.severe;
    const std::string en = formatting::num(n) + " " + aefi_agree(n, "adverse event was", "adverse events were") +
                           " reported across the region in " + label + ", of which " + formatting::num(s) + " " +
                           aefi_agree(s, "was", "were") +
                           " recorded as severe. The investigation column is not carried by the monthly report.";
    // French needs the count of severe events to agree twice, in the participle and in the
    // adjective, so the same count is passed to aefi_agree for each.
    const std::string fr =
        formatting::num(n) + " " +
        aefi_agree(n, "manifestation adverse a \u00e9t\u00e9 rapport\u00e9e", "manifestations adverses ont \u00e9t\u00e9 rapport\u00e9es") +
        " dans la r\u00e9gion " + narrative::en_period(label) + ", dont " + formatting::num(s) + " " +
        aefi_agree(s, "enregistr\u00e9e", "enregistr\u00e9es") + " comme " + aefi_agree(s, "grave", "graves") +
        ". La colonne investigation n'est pas port\u00e9e par le rapport mensuel.";
    return narrative::note(en, fr);
}

}  // namespace

Lines _aefi_reporting(const Context& ctx) {
    const auto& model = ctx.model;
    const std::string label = ctx.period_label();
    Lines lines{T("## 5. AEFI surveillance and data reporting", "## 5. Surveillance MAPI et rapportage des donn\u00e9es"), ""};

    // The block is computed once and feeds both the table and the note, so the two rest on the
    // same pass over the model.
    const AefiBlock block = aefi_block(model);
    aefi_append(lines, narrative::lead("Adverse events following immunisation, by vaccine and severity, are presented in the "
                                       "table below.",
                                       "Les manifestations adverses post-immunisation, par vaccin et par gravit\u00e9, sont "
                                       "pr\u00e9sent\u00e9es dans le tableau ci-dessous."));
    aefi_append(lines, formatting::table({T("Vaccine", "Vaccin"), T("Minor AEFI", "MAPI mineures"),
                                          T("Severe AEFI", "MAPI graves"), "Total",
                                          T("Investigation status", "\u00c9tat investigation")},
                                         block.rows, T("AEFI by severity and antigen, ", "MAPI par gravit\u00e9 et antig\u00e8ne, ") + label));
    aefi_append(lines, aefi_note(block, label));
    aefi_append(lines, narrative::dhis2_source(label));

    const std::vector<std::string> districts = _districts(ctx);
    // Holds one entry per district at the same index as the district list. The table, the
    // sentences and the chart all read it by that index, so neither list may be sorted or filtered
    // on its own.
    std::vector<epi_data::DistrictReporting> reporting;
    reporting.reserve(districts.size());
    for (const auto& district : districts) reporting.push_back(epi_data::district_reporting(model, district));
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < districts.size(); ++i) {
        const epi_data::DistrictReporting& reports = reporting[i];
        Value expected = reports.counted.expected;
        // An expected count of 0 is treated as no figure, which also leaves the missing count
        // empty rather than 0.
        if (*expected == 0) expected.reset();
        const Value received = reports.received();
        // Received reports can exceed the expected ones, and the difference is then held at 0: 12
        // expected and 14 received gives 0 missing, not -2. If either figure is absent the cell
        // has no number.
        const Value missing = expected && received ? Value(std::max(0.0, *expected - *received)) : std::nullopt;
        const Value timeliness = reports.on_time_share();
        // The denominator is shown only when a share can be given, for example "30 / 36".
        // Otherwise the cell holds the on-time count alone.
        const std::string on_time_cell = timeliness
                                             ? formatting::num(reports.on_time) + " / " + formatting::num(reports.basis)
                                             : formatting::num(reports.on_time);
        // Seven cells in header order. Completeness and timeliness come from their own counts, so
        // the timeliness cell cannot be worked out from the expected and received columns beside
        // it.
        rows.push_back({districts[i], formatting::num(expected), formatting::num(received), on_time_cell,
                        formatting::num(missing), formatting::rate_cell(reports.counted.share()),
                        formatting::rate_cell(timeliness)});
    }
    aefi_append(lines,
                narrative::lead(
                    "Reporting completeness and timeliness by health district are presented in the table below. "
                    "Completeness counts one report from a facility in each month DHIS2 expects one of it, whether it "
                    "reported or not, and none in a month DHIS2 expects none (a facility closed during the period). "
                    "Promptitude is the share DHIS2 recorded as submitted on time, against the facilities its "
                    "reporting dataset expects, which is a wider set, so the two columns are not two views of the "
                    "same denominator.",
                    "La compl\u00e9tude et la promptitude par district de sant\u00e9 sont pr\u00e9sent\u00e9es ci-dessous. "
                    "La compl\u00e9tude compte un rapport d'une formation chaque mois o\u00f9 DHIS2 en attend un, "
                    "qu'elle ait rapport\u00e9 ou non, et aucun un mois o\u00f9 DHIS2 n'en attend pas (une formation "
                    "ferm\u00e9e en cours de p\u00e9riode). La promptitude est la part enregistr\u00e9e \u00e0 "
                    "temps par DHIS2, rapport\u00e9e aux formations attendues par son jeu de donn\u00e9es, plus "
                    "large : les deux colonnes n'ont pas le m\u00eame d\u00e9nominateur."));
    aefi_append(lines, formatting::table({T("Health district", "District de sant\u00e9"),
                                          T("Expected reports", "Rapports attendus"), T("Received", "Re\u00e7us"),
                                          T("On time / expected by DHIS2", "\u00c0 temps / attendus par DHIS2"),
                                          T("Missing", "Manquants"), T("Completeness", "Compl\u00e9tude"),
                                          T("Timeliness", "Promptitude")},
                                         rows, T("Data completeness and timeliness, ", "Compl\u00e9tude et promptitude, ") + label,
                                         narrative::src_dhis2(ctx)));

    // The sentences and the chart read the table's own two columns, not a
    // mean of the datasets' rates, so that they say what the table shows.
    std::vector<narrative::Row> pairs;
    figures::Values complete_series, timely_series;
    // The completeness shares are kept three times over because each reader wants its own form:
    // plain values for the bands, values paired with district names for the extremes, and a series
    // that the chart takes over.
    std::vector<Value> rates;
    for (std::size_t i = 0; i < districts.size(); ++i) {
        // An empty share is pushed like any other. Skipping it would shift the later values onto
        // the wrong districts in the chart.
        const Value complete = reporting[i].counted.share();
        pairs.emplace_back(districts[i], complete);
        rates.push_back(complete);
        complete_series.push_back(complete);
        timely_series.push_back(reporting[i].on_time_share());
    }
    aefi_append(lines, narrative::bands(rates, {"health district", "health districts"}, {"district", "districts"}));
    aefi_append(lines, narrative::extremes(pairs, "reporting completeness", "compl\u00e9tude des rapports"));

    // The chart is optional: without a figure maker the section keeps its table and sentences and
    // goes straight on to the dataset note.
    if (ctx.figures) {
        figures::Series series;
        // The series are moved from here and must not be read afterwards. The label given to each
        // is the name it carries in the chart.
        series.set(T("Completeness", "Compl\u00e9tude"), std::move(complete_series));
        series.set(T("Timeliness", "Promptitude"), std::move(timely_series));
        const auto png = ctx.figures->grouped_bars(
            districts, series,
            T("Reporting completeness and timeliness by district \u2014 ", "Compl\u00e9tude et promptitude par district \u2014 ") + label,
            T("Per cent", "Pour cent"));
        // Drawing may yield no image, and then no figure or caption is written, so the report does
        // not point to a picture that is not there.
        if (png)
            aefi_append(lines, formatting::figure(base::path_text(*png), T("Reporting completeness and timeliness by district",
                                                                           "Compl\u00e9tude et promptitude par district")));
    }
    lines.push_back(T("Dataset of the timeliness column: RMA III, the monthly vaccination activity report the "
                      "doses come from (GAS-PEV where RMA III is not held).",
                      "Jeu de donn\u00e9es de la colonne promptitude : RMA III, le rapport mensuel d'activit\u00e9s "
                      "de vaccination dont viennent les doses (GAS-PEV lorsque RMA III manque)."));
    lines.emplace_back();
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_regional
