/*
 * Builds the regional table's columns that must agree with the districts' own reports. A fixed
 * table ties each figure to the district report's function and to the patterns of its source
 * lines; district_figure_entry runs that function on each district's document and adds up the
 * results. weekly_entries does the same for diseases, from the weekly exports. Both paths end in
 * made_entry, so their results have one shape. DistrictDocs and DistrictWeekly hold what has been
 * loaded, and the references they hand out last as long as they do.
 */
#include "legacy/halvern/regional/district_rows.hpp"

#include <algorithm>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"

namespace corvane::legacy::halvern::regional_report {

namespace {

using i18n::T;

// The table stores plain function pointers that take only the entries, so the antigen's name is
// fixed here.
report::FacilityMap penta3_doses(const Entries& e) { return report::antigen_doses(e, "Penta 3"); }
// Each facility-month's ANC4 on the form it was sent on, as the district's
// own section 3 counts it.
report::FacilityMap anc4_women(const Entries& e) { return report::facility_totals_rx(e, ANC4_RX()); }

}  // namespace

// Rows are filled by position: after the sources come leads, by_month, parts and reported, and
// swapping the two booleans would still compile. The rows taken by month are also the ones that
// give parts. The table lives until the program ends, so pointers into it, such as those
// district_figure returns, stay valid.
const std::vector<DistrictFigure>& district_figures() {
    // Built on first use, as the patterns are.
    static const std::vector<DistrictFigure> figures = {
        {"3.", ANC1_WOMEN, "Pregnant women received at ANC1", "Femmes enceintes reçues en CPN1", report::anc1_women,
         {&ANC1_RX()}},
        {"3.", ANC4_WOMEN, "Pregnant women followed up to ANC4", "Femmes enceintes suivies jusqu'à la CPN4",
         anc4_women, {&ANC4_RX()}},
        {"3.", LLINS_AT_ANC, "LLINs given to pregnant women at ANC", "MILDA remises aux femmes enceintes en CPN",
         report::llins_at_anc, {&MAL_MILDA_ANC_RX()}},
        {"4.", DELIVERIES_LEAD, "Deliveries in facility", "Accouchements réalisés en formation",
         report::facility_deliveries, {&DELIV_FAC_RX()}, true},
        {"7.", PENTA3_LEAD, "Penta 3 doses", "Doses de Penta 3", penta3_doses, {&PENTA3_RX()}, true},
        {"8.", SUSPECTED_MALARIA_LEAD, "Suspected malaria cases", "Cas suspects de paludisme",
         report::suspected_malaria, {&REGION_MAL_SUSP_RX(), &MAL_SUSP_SPLIT_RX()}, true, true,
         report::suspected_malaria_lines, report::ReportedBy::line},
        // The district's cases tested, not the regional form's own tested
        // line, which is then no column beside it. Named after the line it
        // counts, the cases tested by any test (on the 2026 form, its lines
        // of the cases tested by RDT and by microscopy): the regional
        // form's line is the one named "(RDT or microscopy)".
        {"8.", TESTED_MALARIA, "Suspected cases tested (any test) [all ages]",
         "Cas suspects testés (tout type de test) [tous âges]", report::tested_malaria,
         {&REGION_MAL_TESTED_RX(), &MAL_TESTED_RX(), &MAL_TESTED_SPLIT_RX()}, false, true, report::tested_malaria_lines,
         report::ReportedBy::line},
        {"8.", CONFIRMED_MALARIA_LEAD, "Confirmed malaria cases", "Cas confirmés de paludisme",
         report::confirmed_malaria,
         {&MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX(), &MAL_SEVCONF_RX(), &MAL_SEVCONF_SPLIT_RX()}, true, true,
         report::confirmed_malaria_lines, report::ReportedBy::line},
        {"10.", TB_DEATHS, "TB deaths", "Décès liés à la tuberculose", report::tb_deaths,
         {&TB_DEATH_RX(), &TB_DEATH_CAUSE_RX()}, false, true, report::tb_deaths_lines},
        {"13.", BIRTH_DECLARATIONS, "Birth declarations transmitted", "Déclarations de naissance transmises",
         report::birth_declarations, {&CIVREG_RX()}, true},
        {"14.", CONSULTATIONS_LEAD, "All-cause consultations", "Consultations toutes causes",
         report::all_cause_consultations, {&ALL_CONS_RX()}, true},
        {"16.", RECORDED_DEATHS, "Deaths recorded (all causes)", "Décès enregistrés (toutes causes)",
         report::recorded_deaths, {&TOTALDEATH_OLD_RX(), &TOTALDEATH_NEW_RX()}, false, true,
         report::recorded_deaths_lines},
    };
    return figures;
}

// Flattens parts, then forms, then patterns, in that order. Nothing is deduplicated: a pattern
// listed under two parts comes out twice.
std::vector<const base::Regex*> counted_lines(const DistrictFigure& figure) {
    if (figure.parts == nullptr) return figure.sources;
    std::vector<const base::Regex*> out;
    for (const auto& part : figure.parts())
        for (const auto& form : part) out.insert(out.end(), form.begin(), form.end());
    return out;
}

const DistrictFigure* district_figure(std::string_view element) {
    for (const DistrictFigure& figure : district_figures())
        if (figure.element == element) return &figure;
    return nullptr;
}

// Tests sources rather than counted_lines, so another form's line of the same cases is also kept
// from standing beside the figure, even though the figure does not count it.
bool counted_by(const std::vector<const DistrictFigure*>& figures, const std::string& element) {
    return std::any_of(figures.begin(), figures.end(), [&](const DistrictFigure* figure) {
        return std::any_of(figure->sources.begin(), figure->sources.end(),
                           [&](const base::Regex* rx) { return rx->contains(element); });
    });
}

Json made_entry(std::string_view element, double total, Json districts) {
    Json entry = {{"element", element}, {"category", "default"}, {"data_period", ""}};
    entry["total"] = total;
    // The count must be read before districts is moved into the entry on the next line.
    entry["districts_reporting"] = districts.size();
    entry["districts"] = std::move(districts);
    return entry;
}

const Json* DistrictDocs::doc(const std::string& period, const std::string& stored) {
    // The entry is made before loading, so a district without a document is remembered as null and
    // not looked for again.
    auto [at, fresh] = docs_.try_emplace({period, stored});
    if (fresh) {
        at->second = report::load(report::district_file(stored), period);
        // The figures are read from the indicators, so a document without them is treated as no
        // document.
        if (at->second && !at->second->contains("indicators")) at->second.reset();
        // As the district's own report reads it: with the facility-months
        // its months hold past a pair's whole, which its sums can hide.
        if (at->second) {
            std::vector<std::pair<std::string, const Json*>> months;
            // This call can insert into docs_ while at is still in use, which is sound because a
            // std::map does not move its entries. Should a period be listed among its own months,
            // the call finds the entry already there and returns instead of recursing again. A
            // month without a document is passed on as null.
            for (const std::string& month : report::Trend::months_of(period)) months.emplace_back(month, doc(month, stored));
            report::keep_months_past_whole(*at->second, months);
        }
    }
    return at->second ? &*at->second : nullptr;
}

// A district appears in the entry only if its figure has at least one facility. Facilities that
// add up to 0 are kept as 0, while a district with none is left out, so the table can tell zero
// from missing. Districts at 120 and 80 give a total of 200 with 2 reporting.
std::optional<Json> district_figure_entry(DistrictDocs& docs, const std::set<std::string>& dists,
                                          const DistrictFigure& figure, const std::string& period,
                                          const std::optional<std::string>& counted_as) {
    Json districts = Json::object();
    double total = 0;
    for (const std::string& stored : dists) {
        const Json* doc = docs.doc(period, stored);
        if (!doc) continue;
        // Nothing below reads this object: it works by being alive while the figure is computed.
        // It is therefore declared before the entries and inside the loop, so that one district's
        // choice of lines ends before the next district starts. Without a reference document the
        // figure is counted on its own lines.
        std::optional<report::LinesCountedAs> same_lines;
        if (counted_as)
            if (const Json* reference = docs.doc(*counted_as, stored))
                same_lines.emplace(report::indicators(*reference));
        const Entries entries(report::indicators(*doc));
        report::MonthEntries months;
        // Months without a document are skipped. If none has one, the figure falls back to the
        // period's own document.
        if (figure.by_month)
            for (const std::string& month : report::Trend::months_of(period))
                if (const Json* d = docs.doc(month, stored)) months.emplace_back(report::indicators(*d));
        const report::FacilityMap facilities =
            months.empty() ? figure.of(entries) : report::month_by_month(entries, months, figure.of);
        if (facilities.empty()) continue;
        districts[stored] = report::sum(facilities);
        total += report::sum(facilities);
    }
    if (districts.empty()) return std::nullopt;
    return made_entry(figure.element, total, std::move(districts));
}

const weekly::WeeklyData& DistrictWeekly::year(const std::string& stored, const std::string& year) {
    auto [at, fresh] = years_.try_emplace({stored, year});
    // Cached under the stored name but loaded under the display name, which is the one the export
    // reader is given.
    if (fresh) at->second = report::year_weekly(report::district_display_name(stored), year);
    return at->second;
}

// Columns come out in the order first met: districts by stored name, and within each its diseases
// from most cases to fewest. A disease's deaths follow its cases directly, unless the first
// district to show it had no death line; the deaths column then comes later.
std::vector<Json> weekly_entries(DistrictWeekly& weekly_exports, const std::set<std::string>& dists,
                                 const std::string& period) {
    struct Column {
        std::string name;
        Json districts = Json::object();
        double total = 0;
    };
    // Keyed by the export's own disease label, not by the translated name, so the districts'
    // values meet in one column whatever name is shown.
    base::OrderedMap<Column> columns;  // "cases"/"deaths" + label -> its column
    const auto add = [&](const std::string& key, const std::string& name, const std::string& stored, double v) {
        Column* column = columns.find(key);
        if (!column) column = &columns.set(key, Column{name});
        // The value is set but the total is added to, so a district may reach a column only once.
        // That holds because dists is a set and totals gives one row per disease.
        column->districts[stored] = v;
        column->total += v;
    };
    // The first four characters are the year, so 202603 and 202602 both read the one cached 2026
    // load.
    const std::string year = period.substr(0, std::min<std::size_t>(4, period.size()));
    for (const std::string& stored : dists) {
        const report::PeriodWeekly weekly = report::period_weekly(weekly_exports.year(stored, year), period);
        // A district with no week in the period adds to no column, not even a 0.
        if (weekly.data.weeks.empty()) continue;
        for (const weekly::DiseaseTotal& row : weekly::totals(weekly.data)) {
            if (row.cases == 0 && row.deaths == 0) continue;  // the district's table leaves it out
            const std::string* french = weekly.french.find(row.disease);
            // A disease without a French name keeps the export's label.
            const std::string shown = i18n::is_fr() && french ? *french : row.disease;
            add("cases " + row.disease, T("Weekly cases: ", "Cas hebdomadaires : ") + shown, stored, row.cases);
            // A district no death line of the disease came from has no deaths
            // of it to give: it stands in the column as missing, not as 0.
            if (!row.no_death_line)
                add("deaths " + row.disease, T("Weekly deaths: ", "Décès hebdomadaires : ") + shown, stored,
                    row.deaths);
        }
    }
    std::vector<Json> out;
    // These columns have no row in the figures table to name them, so the shown name travels
    // inside the element, after the prefix.
    for (const auto& [key, column] : columns)
        out.push_back(made_entry(std::string(NAMED_COLUMN) + column.name, column.total, column.districts));
    return out;
}

}  // namespace corvane::legacy::halvern::regional_report
