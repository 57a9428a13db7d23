/*
 * Derives the immunisation report's reference files from the sample tree and the reference
 * districts. Facility catchments are summed by health area and by district, each sum becomes a row
 * of rounded targets, and the rows fill two sheets whose formulas carry their computed results. A
 * few rows of one district are altered on purpose, so that the workbook and the tree disagree in
 * known places. The list of non-vaccinating clinics is built separately and is only returned as
 * text.
 */
#include "sample/epi_resources.hpp"

#include <cmath>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "office/xlsx_writer.hpp"
#include "sample/catalogue.hpp"
#include "sample/prng.hpp"

namespace corvane::sample {

namespace ref = corvane::core::dhis2::reference;
namespace fs = std::filesystem;

std::string non_vaccinating_seed_text() {
    const auto& t = tree();
    auto list = nlohmann::ordered_json::array();
    // Names already listed. The hash test comes first, so a clinic it drops does not reserve its
    // name, and a later clinic of the same name can still be listed.
    std::set<std::string> listed;
    bool respelt = false;
    for (const auto& u : t.units) {
        if (u.level != ref::LEVEL_FACILITY || u.kind != FacilityKind::private_clinic) continue;
        // Not every clinic: the unit confirms them one by one.
        if (fnv1a(u.id, 0x5eed) % 4 == 0 || !listed.insert(u.name).second) continue;
        // Only the first clinic kept is respelt, so a reader of the list has to ignore case and
        // outer blanks to match it.
        if (!respelt) {
            // As the unit typed it: capitals, blanks around.
            list.push_back("  " + base::to_upper(u.name) + " ");
            respelt = true;
        } else {
            list.push_back(u.name);
        }
    }
    list.push_back("Clinique des Trois Rivières");  // closed before the tree was taken
    return list.dump(2) + "\n";
}

std::string orgunits_2026_text() {
    nlohmann::ordered_json doc;
    doc["REGION"] = std::string(ref::REGION_ID);
    for (const auto& d : ref::DISTRICTS) doc[std::string(d.name)] = std::string(d.uid);
    return doc.dump(2) + "\n";
}

namespace {

// One row's targets from an estimated population.
struct Targets {
    // Whole numbers held as doubles, because the total line reads the cells back as doubles. The
    // fields stand in the order of the value headers.
    double estimated, official, births, infants, infants_3_11, children_12_23, children_12_59, children_0_59;
};

// The cohorts start from the rounded estimate, and the 3 to 11 months cohort from the rounded
// infants, because the sheet's formulas read those rounded cells. For 2400: official 2304, births
// 97 (97.2), infants 91 (90.72), 3 to 11 months 68 (91 * 0.75 = 68.25), then 86, 346 and 432.
Targets targets_of(double population) {
    Targets t{};
    t.estimated = std::round(population);
    t.official = std::round(population * 0.96);
    t.births = std::round(t.estimated * 0.0405);
    t.infants = std::round(t.estimated * 0.0378);
    t.infants_3_11 = std::round(t.infants * 0.75);
    t.children_12_23 = std::round(t.estimated * 0.036);
    t.children_12_59 = std::round(t.estimated * 0.144);
    t.children_0_59 = std::round(t.estimated * 0.18);
    return t;
}

// Appends one row: the names, then the targets from column `first` on, the
// births and infant cohorts as the formulas a planner writes.
void append_targets(office::XlsxSheet& sheet, office::XlsxRow names, const Targets& t) {
    // Both positions are taken before anything is added: the first free column after the names,
    // and the row the append will fill. With two names the targets start in column C, with three
    // in D.
    const std::size_t first = names.size() + 1;
    const std::size_t row = sheet.next_row();
    for (double v : {t.estimated, t.official, t.births, t.infants, t.infants_3_11, t.children_12_23, t.children_12_59,
                     t.children_0_59})
        names.emplace_back(v);
    sheet.append(names);
    auto at = [&](std::size_t offset) { return office::column_letters(first + offset) + std::to_string(row); };
    // The factors repeat those of targets_of and must change with them, or a recalculated cell
    // would differ from its stored result. On the district sheet the births stand in E as
    // ROUND(C*0.0405,0).
    sheet.set_formula(at(2), "=ROUND(" + at(0) + "*0.0405,0)", t.births);
    sheet.set_formula(at(3), "=ROUND(" + at(0) + "*0.0378,0)", t.infants);
    sheet.set_formula(at(4), "=ROUND(" + at(3) + "*0.75,0)", t.infants_3_11);
}

// The value headers, spelt as planners do on each sheet.
constexpr std::string_view HD_HEADERS[] = {
    "Population totale estimee", "Population totale officielle", "Naissance_vivante_estime", "0_11_mois estimees",
    "Sum of Cible_3_11_mois_est", "12_23 mois estimes",          "Cibles 12_59_mois estimees", "Cibles 0-59mois estimes"};
// Same order as the fields of Targets; header() accepts arrays of exactly eight, so a missing or
// extra title does not compile.
constexpr std::string_view HA_HEADERS[] = {
    "Population Totale Estimee", "Population totale officiel", "NAISSANCE_VIVANTE_ESTIME", "0_11_mois estimees",
    "Sum of Cible_3_11_mois_estime", "12_23 mois estimes",      "Cibles 12_59_mois estimees", "Cibles 0-59mois estimes"};

office::XlsxRow header(std::initializer_list<std::string_view> names, const std::string_view (&values)[8]) {
    office::XlsxRow row;
    for (auto n : names) row.emplace_back(std::string(n));
    for (auto v : values) row.emplace_back(std::string(v));
    return row;
}

// The health area's name spelt otherwise: capitals, hyphens for blanks.
std::string respelt_area(const std::string& name) {
    std::string out = base::to_upper(name);
    // Starts after "AS " so that the prefix keeps its blank: "AS Dunor Nord" becomes "AS
    // DUNOR-NORD".
    for (std::size_t i = 3; i < out.size(); ++i)
        if (out[i] == ' ') out[i] = '-';
    return out;
}

}  // namespace

void fill_microplan(office::XlsxWorkbook& book) {
    const auto& t = tree();
    // Indexed like Tree::units, so a facility's health_area is used directly; entries of units
    // that are not health areas stay 0.
    std::vector<double> area_population(t.units.size(), 0.0);
    std::vector<double> district_population(ref::DISTRICTS.size(), 0.0);
    // Closed facilities count too: their catchment remains in both sums.
    for (const auto& u : t.units) {
        if (u.level != ref::LEVEL_FACILITY) continue;
        area_population[static_cast<std::size_t>(u.health_area)] += u.population;
        district_population[static_cast<std::size_t>(u.district)] += u.population;
    }

    office::XlsxSheet& hd = book.active();
    hd.set_title("HD TARGETS");
    hd.append(header({"Région", "District sanitaire"}, HD_HEADERS));
    for (std::size_t di = 0; di < ref::DISTRICTS.size(); ++di)
        append_targets(hd, {std::string(ref::REGION_NAME), "District " + std::string(ref::DISTRICTS[di].name)},
                       targets_of(district_population[di]));
    // The total line: no district name, sums of the rows above.
    const std::size_t last = hd.next_row() - 1;
    hd.append({std::string("TOTAL")});
    // Columns C to J hold the eight targets. The sum adds the rounded rows, so it can differ
    // slightly from targets computed on the region's whole population.
    for (std::size_t c = 3; c <= 10; ++c) {
        double sum = 0;
        // cells() counts from 0 and the sheet from 1. std::get throws if a cell holds no double,
        // so each target cell above must keep a numeric value, formulas included.
        for (std::size_t r = 2; r <= last; ++r) sum += std::get<double>(hd.cells()[r - 1][c - 1].value);
        const std::string col = office::column_letters(c);
        hd.set_formula(col + std::to_string(last + 1), "=SUM(" + col + "2:" + col + std::to_string(last) + ")", sum);
    }
    hd.freeze_panes("A2");

    office::XlsxSheet& ha = book.add_sheet("HA TARGETS");
    ha.append(header({"Région", "District sanitaire", "Aire de santé"}, HA_HEADERS));
    for (std::size_t di = 0; di < ref::DISTRICTS.size(); ++di) {
        const std::string district = "District " + std::string(ref::DISTRICTS[di].name);
        const bool client = ref::DISTRICTS[di].name == "Dunor";
        // Counts the district's areas from 1 in tree order, before any is skipped. In Dunor the
        // second gets the low target, the fourth the other spelling and the fifth no row, so Dunor
        // needs five areas for all three to appear.
        int seen = 0;
        for (std::size_t i = 0; i < t.units.size(); ++i) {
            const auto& u = t.units[i];
            if (u.level != ref::LEVEL_HEALTH_AREA || u.district != static_cast<int>(di)) continue;
            ++seen;
            std::string name = u.name;
            if (client && seen == 5) continue;  // in the tree only
            if (client && seen == 4) name = respelt_area(name);
            // A target far below the area's catchment: its Penta 1 coverage
            // over a quarter stands well above the implausible line.
            const double population = client && seen == 2 ? area_population[i] * 0.4 : area_population[i];
            // Dunor's area rows do not add up to its district row, which still uses the full
            // catchments: an area of 10,000 has a target population of 4,000 here but counts
            // 10,000 there.
            append_targets(ha, {std::string(ref::REGION_NAME), district, name}, targets_of(population));
        }
        if (client)  // in the workbook only: an area the tree does not hold yet
            append_targets(ha, {std::string(ref::REGION_NAME), district, std::string("AS Dunor Nord")},
                           targets_of(2400));
    }
    ha.freeze_panes("A2");
}

// The names returned are relative to `dir`. The JSON is written first, so it is already in place
// if saving the workbook throws.
std::vector<std::string> write_references(const fs::path& dir) {
    fs::create_directories(dir);
    base::write_file_atomic(dir / "orgunits_2026.json", orgunits_2026_text());
    office::XlsxWorkbook book;
    fill_microplan(book);
    book.save(dir / "microplan_targets_2026.xlsx");
    return {"orgunits_2026.json", "microplan_targets_2026.xlsx"};
}

}  // namespace corvane::sample
