/*
 * Reads a district's weekly exports row by row and sorts each row by its element's name into a
 * case line, a summary death line, a form death line or a tracker. load sums the numbers per
 * disease and week as it goes. It settles what depends on every file only after the last one: form
 * deaths against summary deaths, and which blank cells stayed blank. The patterns, disease_of and
 * the add and cell helpers serve that loop. totals then folds the weeks into one ranked row per
 * disease, and thursday_month places a week code in a calendar month.
 */
#include "legacy/halvern/read/weekly.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <tuple>

#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/value_keys.hpp"

namespace corvane::legacy::halvern::weekly {

namespace fs = std::filesystem;
namespace pf = programme_files;

// The separator after Cas is optional, so MAPE16_DS_Cas_Rougeole and MAPE16_DS_CasRougeole both
// give the disease Rougeole.
const base::Regex& CAS_RX() {
    static const base::Regex rx(R"(^MAPE\d*_DS_Cas[_ ]?(.+)$)");
    return rx;
}

const base::Regex& DEC_RX() {
    static const base::Regex rx(R"(^MAPE\d*_DS_D[ée]c[èe]s[_ ]?(.+)$)");
    return rx;
}

// No name fits both this and DEC_RX: a summary name has DS after the underscore, where this
// pattern wants the é or e of Décès. The order in which load tries the two therefore does not
// matter.
const base::Regex& FORM_DEC_RX() {
    static const base::Regex rx(R"(^MAPE\d*_D[ée]c[èe]s[_ ]?(.+)$)");
    return rx;
}

// Searched anywhere in the disease text and in any letter case, unlike the three patterns above,
// which are anchored to the whole element name.
const base::Regex& NOT_DISEASE_RX() {
    static const base::Regex rx("accouchement|naissance|d[ée]c[èe]s maternel|maternel", base::Regex::IGNORECASE);
    return rx;
}

namespace {

// Built with the module, as the patterns are fixed.
[[maybe_unused]] const bool compiled = (CAS_RX(), DEC_RX(), FORM_DEC_RX(), NOT_DISEASE_RX(), true);

// Underscores become spaces and the ends are stripped, so Fievre_Jaune is keyed as "Fievre Jaune".
// Case, death and form lines meet under one disease only because all of them pass through here.
std::string disease_of(const base::Match& m) {
    std::string raw = m.str(1);
    std::replace(raw.begin(), raw.end(), '_', ' ');
    return base::strip(raw);
}

// Diseases and weeks keep the order in which they were first added, which totals relies on to
// break ties. Adding 0 still creates the entry, so a disease reported only with zeros is present
// in the series.
void add(base::OrderedMap<base::OrderedMap<double>>& series, const std::string& disease, const std::string& week,
         double v) {
    base::OrderedMap<double>* weeks = series.find(disease);
    if (!weeks) weeks = &series.set(disease, {});
    double* sum = weeks->find(week);
    if (!sum) sum = &weeks->set(week, 0.0);
    *sum += v;
}

void add(base::OrderedMap<double>& totals, const std::string& key, double v) {
    double* sum = totals.find(key);
    if (!sum) sum = &totals.set(key, 0.0);
    *sum += v;
}

// The org units of a disease's week, made empty where there are none yet.
std::set<std::string>& cell(base::OrderedMap<std::map<std::string, std::set<std::string>>>& cells,
                            const std::string& disease, const std::string& week) {
    auto* weeks = cells.find(disease);
    if (!weeks) weeks = &cells.set(disease, {});
    return (*weeks)[week];
}

}  // namespace

std::pair<int, int> week_num(std::string_view pe) {
    static const base::Regex rx(R"(([0-9]{4})W([0-9]{1,2}))");
    auto m = rx.fullmatch(pe);
    // The whole text must be a week code, so a month such as 202603 gives (0, 0) and sorts before
    // every real week.
    if (!m) return {0, 0};
    return {std::stoi(m->str(1)), std::stoi(m->str(2))};
}

WeeklyData load(const std::string& district, std::optional<int> year) {
    const auto names = pf::element_names();
    WeeklyData out;
    base::OrderedMap<base::OrderedMap<double>> form_deaths;  // disease -> week -> the form's own death lines
    std::set<std::string> week_codes;
    CountedKeys counted;  // across the files
    // (disease, week, org unit) of a case or death line: exported blank, and
    // holding a number.
    using CellAt = std::tuple<std::string, std::string, std::string>;
    // Blank and held cells are gathered apart because the number for a cell may come in a later
    // row or file than its blank. They are compared once everything is read.
    std::set<CellAt> blank_case, held_case, blank_death, held_death;
    // For 2026 the prefix is "2026W". Left empty, it lets every week through the two checks below.
    const std::string year_prefix = year && *year != 0 ? std::to_string(*year) + "W" : "";
    const std::string key = pf::district_key(district);
    std::vector<fs::path> files;
    if (pf::literal_name_part(key)) files = list_matching(apppaths::ROOT() / "_weekly", "MAPEWK_" + key + "_", ".csv");
    for (const fs::path& file : files) {
        pf::CsvExport csv(file);
        const std::size_t deleted = csv.column("deleted"), value = csv.column("value"),
                          element = csv.column("dataelement"), period = csv.column("period"),
                          orgunit = csv.column("orgunit"), combo = csv.column("categoryoptioncombo"),
                          attribute = csv.column("attributeoptioncombo");
        while (csv.next()) {
            if (pf::is_deleted(csv.cell(deleted))) continue;
            const std::optional<std::string_view> text = csv.required(value, "value");
            const auto v = pf::number(text);
            // A row without a number branches off before its key is offered to counted, so it does
            // not use the key up: a later row with a number for the same key still counts.
            if (!v) {
                // A row without a number still tells that the facility's
                // report came; one whose cell of a disease's line was
                // exported blank, in a week kept, is that cell left blank.
                const std::string week(csv.cell(period).value_or("")), ou(csv.cell(orgunit).value_or(""));
                if (week.empty() || ou.empty()) continue;
                out.sent[week].insert(ou);
                // Text that is neither blank nor a number shows that the report came, but is not
                // recorded as a blank cell.
                if (!base::strip(text.value_or("")).empty()) continue;
                if (!year_prefix.empty() && week.rfind(year_prefix, 0) != 0) continue;
                const std::string name = pf::name_of(names, std::string(csv.cell(element).value_or("")));
                if (auto m = CAS_RX().match(name)) {
                    if (!NOT_DISEASE_RX().contains(disease_of(*m))) blank_case.emplace(disease_of(*m), week, ou);
                } else if (auto d = DEC_RX().match(name)) {
                    if (!NOT_DISEASE_RX().contains(disease_of(*d))) {
                        blank_death.emplace(disease_of(*d), week, ou);
                        // A blank death cell still proves that the facility has the line, so
                        // totals will not call the disease's deaths missing on its account.
                        cell(out.death_lines, disease_of(*d), week).insert(ou);
                    }
                } else if (auto f = FORM_DEC_RX().match(name)) {
                    if (!NOT_DISEASE_RX().contains(disease_of(*f))) {
                        blank_death.emplace(disease_of(*f), week, ou);
                        cell(out.death_lines, disease_of(*f), week).insert(ou);
                    }
                }
                continue;
            }
            const std::string_view uid = csv.required(element, "dataelement").value_or("");
            const std::string week(csv.required(period, "period").value_or(""));
            const std::string ou(csv.required(orgunit, "orgunit").value_or(""));
            // Recorded before the repeat and year checks, so that repeated rows and weeks of other
            // years still show who sent a report.
            if (!ou.empty()) out.sent[week].insert(ou);
            if (!counted.first({uid, week, ou, csv.cell(combo).value_or(""), csv.cell(attribute).value_or("")}))
                continue;
            if (!year_prefix.empty() && week.rfind(year_prefix, 0) != 0) continue;
            const std::string name = pf::name_of(names, std::string(uid));
            if (auto m = CAS_RX().match(name)) {
                const std::string disease = disease_of(*m);
                // Trackers and zeros list their week too, whereas a week holding only blank cells
                // does not appear in weeks.
                week_codes.insert(week);
                if (NOT_DISEASE_RX().contains(disease))
                    add(out.events, disease, *v);
                else {
                    add(out.cases, disease, week, *v);
                    held_case.emplace(disease, week, ou);
                    // A reported 0 is a held cell but not a cell with cases: it clears a blank
                    // without asking for a death line.
                    if (*v > 0) cell(out.with_cases, disease, week).insert(ou);
                }
            } else if (auto d = DEC_RX().match(name)) {
                const std::string disease = disease_of(*d);
                week_codes.insert(week);
                // Maternal deaths are trackers: they go neither to deaths
                // nor to the events.
                if (!NOT_DISEASE_RX().contains(disease)) {
                    add(out.deaths, disease, week, *v);
                    held_death.emplace(disease, week, ou);
                    cell(out.death_lines, disease, week).insert(ou);
                }
            } else if (auto f = FORM_DEC_RX().match(name)) {
                const std::string disease = disease_of(*f);
                week_codes.insert(week);
                if (!NOT_DISEASE_RX().contains(disease)) {
                    // Kept apart from the summary's deaths while reading, as adding both would
                    // count the same deaths twice.
                    add(form_deaths, disease, week, *v);
                    held_death.emplace(disease, week, ou);
                    cell(out.death_lines, disease, week).insert(ou);
                }
            }
        }
    }
    // The form's own death line (MAPE_Décès_Paludisme) and the district
    // summary count the same deaths: a week takes the larger of the two.
    for (const auto& [disease, weeks] : form_deaths)
        for (const auto& [week, v] : weeks) {
            base::OrderedMap<double>* held = out.deaths.find(disease);
            const double summary = held && held->find(week) ? *held->find(week) : 0.0;
            // Adding only the excess brings the week to the larger sum: summary 2 and form 5 add 3
            // and give 5, while summary 5 and form 2 stay at 5. The sums compared are the
            // district's, not each facility's, so 3 on one facility's form and 2 on another's
            // summary give 3.
            if (v > summary) add(out.deaths, disease, week, v - summary);
        }
    // A blank cell beside a number on the same disease's lines that week
    // leaves nothing uncounted.
    const auto keep_blank = [](const std::set<CellAt>& blank, const std::set<CellAt>& held,
                               base::OrderedMap<std::map<std::string, std::set<std::string>>>& into) {
        for (const auto& cell : blank) {
            // held_death pools form and summary lines, so a number on either one clears a blank on
            // the other.
            if (held.contains(cell)) continue;
            const auto& [disease, week, ou] = cell;
            auto* weeks = into.find(disease);
            if (!weeks) weeks = &into.set(disease, {});
            (*weeks)[week].insert(ou);
        }
    };
    keep_blank(blank_case, held_case, out.blank_cases);
    keep_blank(blank_death, held_death, out.blank_deaths);
    out.weeks.assign(week_codes.begin(), week_codes.end());
    // The set ordered the codes as text, with 2025W10 before 2025W9; comparing the numbers puts
    // week 9 first.
    std::stable_sort(out.weeks.begin(), out.weeks.end(),
                     [](const std::string& a, const std::string& b) { return week_num(a) < week_num(b); });
    return out;
}

std::vector<DiseaseTotal> totals(const WeeklyData& data) {
    std::vector<DiseaseTotal> rows;
    // Rows come from the case series alone: a disease with deaths but no case number gets no row.
    for (const auto& [disease, weeks] : data.cases) {
        DiseaseTotal row{disease, 0.0, 0.0, 0.0, false};
        for (const auto& [week, v] : weeks) row.cases += v;
        if (const auto* died = data.deaths.find(disease))
            for (const auto& [week, v] : *died) row.deaths += v;
        const auto* lines = data.death_lines.find(disease);
        // A week whose set is empty counts like an absent one. Deaths of 0 with a line present are
        // a true zero, and those without one are unknown.
        row.no_death_line = !lines || std::all_of(lines->begin(), lines->end(),
                                                  [](const auto& week) { return week.second.empty(); });
        // With 200 cases and 3 deaths this gives 1.5.
        row.cfr = row.cases != 0 && !row.no_death_line ? 100 * row.deaths / row.cases : 0.0;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DiseaseTotal& a, const DiseaseTotal& b) { return a.cases > b.cases; });
    return rows;
}

int thursday_month(std::string_view week) {
    const auto [y, w] = week_num(week);
    if (y == 0) return 0;
    const std::chrono::sys_days jan4{std::chrono::year{y} / std::chrono::January / 4};
    const int monday_offset = static_cast<int>(std::chrono::weekday(jan4).iso_encoding()) - 1;
    // Steps from 4 January back to its Monday, on by whole weeks, then 3 days to Thursday. In
    // 2026, 4 January is a Sunday (offset 6), so week 14 is 91 + 3 - 6 = 88 days later, 2 April,
    // giving 202604 although its Monday is 30 March. The offset is made an int because 3 - offset
    // can be negative.
    const std::chrono::year_month_day thursday{jan4 + std::chrono::days(7 * (w - 1) + 3 - monday_offset)};
    return static_cast<int>(thursday.year()) * 100 + static_cast<int>(static_cast<unsigned>(thursday.month()));
}

}  // namespace corvane::legacy::halvern::weekly
