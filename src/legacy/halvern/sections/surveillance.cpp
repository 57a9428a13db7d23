// Section 11: the district's weekly surveillance (MAPE) over the weeks of
// the report period: the weekly reports, suspected cases and deaths
// notified, an epidemic curve of the leading diseases, the table of cases,
// deaths and case fatality by disease, and the epidemic-pattern alerts that
// fixed rules read from each disease's weekly counts.
//
// Two rules keep the figures to what the sentences say:
// - A week belongs to the month of its Thursday (as the epidemiological
//   calendar counts it), and only the weeks of the period's months are
//   kept; a year report keeps the whole year.
// - The diseases are told apart by their English label: sources that the
//   exports spell differently ("Choléra", "Cholera") are one disease, their
//   weekly cases and deaths added, shown in French under the first name met.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "base/markdown_safe.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/metadata.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/weekly.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"

namespace corvane::legacy::halvern::report {

namespace {

using i18n::fpct;
using i18n::T;
using WeekCounts = base::OrderedMap<double>;  // week code -> count

// The case fatality (%) from which the highest one of the period calls for
// an investigation: the 1 % a notified epidemic disease's deaths are held
// to; one in a thousand cases of a common disease calls for none.
constexpr double CFR_TO_INVESTIGATE = 1.0;

// The data without the weeks outside the period's months.
weekly::WeeklyData keep_period_weeks(const weekly::WeeklyData& data, const std::string& period) {
    const auto months = kept_week_months(period);
    if (!months) return data;
    const auto kept = [&](const std::string& week) { return months->contains(weekly::thursday_month(week)); };
    const auto filter = [&](const base::OrderedMap<WeekCounts>& series) {
        base::OrderedMap<WeekCounts> out;
        for (const auto& [disease, weeks] : series) {
            WeekCounts& in = out.set(disease, {});
            for (const auto& [week, v] : weeks)
                if (kept(week)) in.set(week, v);
        }
        return out;
    };
    const auto filter_cells = [&](const base::OrderedMap<std::map<std::string, std::set<std::string>>>& cells) {
        base::OrderedMap<std::map<std::string, std::set<std::string>>> out;
        for (const auto& [disease, weeks] : cells) {
            auto& in = out.set(disease, {});
            for (const auto& [week, units] : weeks)
                if (kept(week)) in[week] = units;
        }
        return out;
    };
    weekly::WeeklyData out;
    for (const std::string& week : data.weeks)
        if (kept(week)) out.weeks.push_back(week);
    out.cases = filter(data.cases);
    out.deaths = filter(data.deaths);
    out.events = data.events;
    // Who sends the form is told over the weeks before the period too.
    out.sent = data.sent;
    out.blank_cases = filter_cells(data.blank_cases);
    out.blank_deaths = filter_cells(data.blank_deaths);
    out.with_cases = filter_cells(data.with_cases);
    out.death_lines = filter_cells(data.death_lines);
    return out;
}

void add_cells(base::OrderedMap<std::map<std::string, std::set<std::string>>>& into, const std::string& label,
               const std::map<std::string, std::set<std::string>>& weeks) {
    auto* at = into.find(label);
    if (!at) at = &into.set(label, {});
    for (const auto& [week, units] : weeks) (*at)[week].insert(units.begin(), units.end());
}

void add_week_counts(base::OrderedMap<WeekCounts>& into, const std::string& label, const WeekCounts& weeks) {
    WeekCounts* sums = into.find(label);
    if (!sums) sums = &into.set(label, {});
    for (const auto& [week, v] : weeks) {
        double* at = sums->find(week);
        if (!at) at = &sums->set(week, 0.0);
        *at += v;
    }
}

// The data keyed by English label: the weekly counts of every source of a
// label added, deaths of a label that has cases included whatever their
// source's spelling.
PeriodWeekly merge_by_label(const weekly::WeeklyData& data) {
    PeriodWeekly out;
    out.data.weeks = data.weeks;
    for (const auto& [source, weeks] : data.cases) {
        const std::string label = labels::en(source);
        if (!out.french.contains(label)) out.french.set(label, source);
        add_week_counts(out.data.cases, label, weeks);
    }
    for (const auto& [source, weeks] : data.deaths) add_week_counts(out.data.deaths, labels::en(source), weeks);
    out.data.sent = data.sent;
    for (const auto& [source, weeks] : data.blank_cases) add_cells(out.data.blank_cases, labels::en(source), weeks);
    for (const auto& [source, weeks] : data.blank_deaths) add_cells(out.data.blank_deaths, labels::en(source), weeks);
    for (const auto& [source, weeks] : data.with_cases) add_cells(out.data.with_cases, labels::en(source), weeks);
    for (const auto& [source, weeks] : data.death_lines) add_cells(out.data.death_lines, labels::en(source), weeks);
    return out;
}

// The district as the rates files write it, whatever its case and its
// spaces: "BARROW-FEN", "Upper_Wendle".
std::string rates_key(const std::string& district) {
    std::string out = base::to_lower(district);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// Week (year, number) -> the reports the district's weekly surveillance
// report was expected from that week, the weeks of any expected.
std::map<std::pair<int, int>, double> expected_weeks(const std::string& district) {
    std::map<std::pair<int, int>, double> out;
    const std::string key = rates_key(district);
    for (const auto& [name, per_dataset] : rates::load()) {
        if (rates_key(name) != key) continue;
        // The weekly surveillance report itself, whose lines section 11 counts.
        const auto dataset = per_dataset.find(std::string(rates::WEEKLY_DATASETS.front()));
        if (dataset == per_dataset.end()) continue;
        for (const auto& [period, metrics] : dataset->second) {
            const auto expected = metrics.find("EXPECTED_REPORTS");
            if (expected != metrics.end() && expected->second > 0 && weekly::week_num(period).first != 0)
                out[weekly::week_num(period)] = expected->second;
        }
    }
    return out;
}

// Org unit -> its name in the tree (as the district profile names its
// facilities), the id of a unit the tree does not name.
std::map<std::string, std::string> tree_names(const std::set<std::string>& units) {
    OrgTree tree;
    if (std::filesystem::exists(apppaths::META() / "orgunit_tree_LM.json")) tree = load_tree(apppaths::META());
    std::map<std::string, std::string> out;
    for (const std::string& unit : units) {
        const auto at = tree.find(unit);
        out[unit] =
            at != tree.end() && at->second.name && !base::strip(*at->second.name).empty() ? base::strip(*at->second.name)
                                                                                         : unit;
    }
    return out;
}

// The names a note gives: the tree's, with the id where two units share one.
std::map<std::string, std::string> told_apart(std::map<std::string, std::string> names) {
    std::map<std::string, int> uses;
    for (const auto& [unit, name] : names) ++uses[name];
    for (auto& [unit, name] : names)
        if (uses[name] > 1 && name != unit) name += " (" + unit + ")";
    return names;
}

// One value per week of `weeks`, 0 where the disease has none.
std::vector<double> counts_by_week(const std::vector<std::string>& weeks, const WeekCounts* counts) {
    std::vector<double> out;
    out.reserve(weeks.size());
    for (const std::string& week : weeks) {
        const double* v = counts ? counts->find(week) : nullptr;
        out.push_back(v ? *v : 0.0);
    }
    return out;
}

std::string week_number_text(const std::string& week) { return week.substr(week.find('W') + 1); }

// The earliest week of the highest count, "?" when every count is 0.
std::string peak_week(const std::vector<std::string>& weeks, const std::vector<double>& series) {
    if (std::all_of(series.begin(), series.end(), [](double v) { return v == 0; })) return "?";
    const auto best = std::max_element(series.begin(), series.end());  // the first of equal highest
    return week_number_text(weeks[static_cast<std::size_t>(best - series.begin())]);
}

// The week codes strictly above the epidemic threshold, mean + 2 population
// standard deviations (0 for a single week).
std::vector<std::string> weeks_above_threshold(const std::vector<std::string>& weeks,
                                               const std::vector<double>& series) {
    const double n = static_cast<double>(series.size());
    double mean = 0;
    for (double v : series) mean += v;
    mean /= n;
    double sd = 0;
    if (series.size() > 1) {
        for (double v : series) sd += (v - mean) * (v - mean);
        sd = std::sqrt(sd / n);
    }
    const double thr = mean + 2 * sd;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < series.size(); ++i)
        if (series[i] > thr) out.push_back(weeks[i]);
    return out;
}

bool label_names_any(const std::string& name, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return name.find(w) != std::string::npos; });
}

std::string month_name(int month) {
    const auto at = static_cast<std::size_t>(month);
    return std::string(i18n::is_fr() ? MONTH_NAME_FR[at] : MONTH_NAME_EN[at]);
}

// 1 to 12 for a month's full name in English or French, whatever its case;
// 0 for any other word.
int month_number(const std::string& word) {
    const std::string lower = base::to_lower(word);
    for (std::size_t m = 1; m <= 12; ++m)
        if (lower == base::to_lower(MONTH_NAME_EN[m]) || lower == base::to_lower(MONTH_NAME_FR[m]))
            return static_cast<int>(m);
    return 0;
}

// What the weeks above the malaria threshold say against the district's
// rainy season: a surge of the season only when every such week falls in
// one of its months; the season's months are the profile's, none when it
// gives none.
std::string malaria_surge_clause(const std::vector<std::string>& weeks_above, const std::vector<int>& rainy) {
    const std::string reinforce = T(" — vector control (LLINs, IRS) and ACT/RDT stocks should be reinforced ahead of "
                                    "that window.",
                                    " — la lutte antivectorielle (MILDA, PID) et les stocks d'ACT/TDR doivent être "
                                    "renforcés avant cette fenêtre.");
    if (rainy.empty())
        return T(", an epidemic signal to investigate", ", un signal épidémique à investiguer") + reinforce;
    const bool in_season = std::all_of(weeks_above.begin(), weeks_above.end(), [&](const std::string& week) {
        return std::find(rainy.begin(), rainy.end(), weekly::thursday_month(week) % 100) != rainy.end();
    });
    if (in_season) return T(", consistent with a rainy-season surge", ", cohérent avec une flambée de saison des pluies") +
                          reinforce;
    const std::string season = month_name(rainy.front()) + T(" to ", " à ") + month_name(rainy.back());
    return T(", outside the rainy season the district profile gives (" + season +
                 "): an unseasonal rise to investigate (notification, diagnosis, a local outbreak)",
             ", hors de la saison des pluies que donne le profil du district (" + season +
                 ") : une hausse hors saison à investiguer (notification, diagnostic, foyer local)") +
           reinforce;
}

// The alert the first rule that holds gives a disease, or none.
// `lacking`, when not empty, is what the disease's weekly total counts as
// nothing ("cells left blank, counted as nothing: …"), named beside the
// reading drawn from it. `mr2_to_validate`: the district's MR2 figure is
// to validate, and no reading is drawn from that dose's uptake.
std::optional<std::string> disease_alert(const std::string& label, double cases, const std::string& name,
                                         const std::vector<std::string>& weeks, const std::vector<double>& series,
                                         const std::vector<int>& rainy, const std::string& lacking = {},
                                         bool mr2_to_validate = false) {
    const std::string match = base::to_lower(label);
    const std::string within = lacking.empty() ? "" : T("; ", " ; ") + lacking;
    const std::string beside = lacking.empty() ? "" : " (" + lacking + ")";
    const std::string peakw = peak_week(weeks, series) + within;
    if (label_names_any(match, {"malaria"}) && cases > 50) {
        const auto hi = weeks_above_threshold(weeks, series);
        std::string listed;
        for (std::size_t i = 0; i < hi.size() && i < 6; ++i) listed += (i ? ", " : "") + week_number_text(hi[i]);
        const std::string verdict =
            hi.empty() ? T("No single week breached the epidemic threshold, indicating stable endemic transmission.",
                           "Aucune semaine n'a dépassé le seuil épidémique, indiquant une transmission endémique "
                           "stable.")
                       : T("Weekly counts breached the epidemic threshold (mean + 2 SD) in week(s) " + listed,
                           "Les comptes hebdomadaires ont dépassé le seuil épidémique (moyenne + 2 ET) en semaine(s) " +
                               listed) +
                             malaria_surge_clause(hi, rainy);
        const std::string around = peak_week(weeks, series) + beside;
        return T("**Malaria** drives the case load and peaks around week " + around + ". " + verdict,
                 "Le **paludisme** porte la charge de morbidité et culmine vers la semaine " + around + ". " + verdict);
    }
    if (label_names_any(match, {"typhoid"}) && cases > 30)
        return T("**Typhoid fever** is markedly elevated (peak week " + peakw +
                     "), pointing to contaminated water or food; confirm diagnostic quality (Widal over-diagnosis is "
                     "common) and prioritise water, sanitation and hygiene action.",
                 "La **fièvre typhoïde** est nettement élevée (pic semaine " + peakw +
                     "), évoquant une eau ou des aliments contaminés ; confirmer la qualité diagnostique (le "
                     "sur-diagnostic par Widal est fréquent) et prioriser l'action eau, hygiène et assainissement.");
    if (label_names_any(match, {"measles"}) && cases >= 1) {
        // The accumulation of susceptibles is read from the MR2 coverage:
        // not where that figure is to validate.
        const std::string susceptibles_en =
            mr2_to_validate ? "; take"
                            : ". With sub-optimal MR2 coverage, susceptibles accumulate and an outbreak is plausible — "
                              "take";
        const std::string susceptibles_fr =
            mr2_to_validate ? " ; prélever"
                            : ". Avec une couverture RR2 sous-optimale, les susceptibles s'accumulent et une épidémie "
                              "est plausible — prélever";
        return T("**Measles** cases were notified (peak week " + peakw + ")" + susceptibles_en +
                     " blood for IgM confirmation on every suspected case and ready a reactive vaccination response.",
                 "Des cas de **rougeole** ont été notifiés (pic semaine " + peakw + ")" + susceptibles_fr +
                     " du sang pour confirmation IgM sur chaque cas suspect et préparer une riposte vaccinale.");
    }
    if (label_names_any(match, {"cholera", "bloody diarrhoea", "dehydration"}) && cases >= 5)
        return T("**" + name + "** clustering (peak week " + peakw +
                     ") raises the possibility of a water-borne outbreak — line-list cases, test for Vibrio cholerae "
                     "where cholera is suspected, and intensify WASH.",
                 "Un regroupement " + i18n::elide("de", "**" + name) + "** (pic semaine " + peakw +
                     ") évoque une possible épidémie d'origine hydrique — établir une liste linéaire des cas, tester "
                     "le Vibrio cholerae en cas de suspicion de choléra et intensifier l'action EHA.");
    if (label_names_any(match, {"yellow fever", "flaccid", "afp"}) && cases >= 1)
        return T("**" + name + "**" + beside +
                     " is a notifiable single-case alert — each case requires immediate investigation and laboratory "
                     "confirmation regardless of the count.",
                 "**" + name + "**" + beside +
                     " est une alerte à cas unique à déclaration obligatoire — chaque cas exige une investigation "
                     "immédiate et une confirmation de laboratoire quel que soit le nombre.");
    if (label_names_any(match, {"meningitis"}) && cases >= 1)
        return T("**Meningitis** notifications (peak week " + peakw +
                     ") warrant dry-season vigilance and weekly threshold monitoring per the national protocol.",
                 "Les notifications de **méningite** (pic semaine " + peakw +
                     ") justifient une vigilance en saison sèche et un suivi hebdomadaire des seuils selon le "
                     "protocole national.");
    return std::nullopt;
}

}  // namespace

// The months (YYYYMM) whose weeks a quarter, semester or month keeps; none
// for a year, which keeps every week of the year's data, and for a code of
// no other kind.
std::optional<std::set<int>> kept_week_months(const std::string& period) {
    if (period.size() == 4 && base::is_ascii_digits(period)) return std::nullopt;
    std::vector<std::string> months = Trend::months_of(period);
    if (months.empty() && period.size() == 6 && base::is_ascii_digits(period)) months.push_back(period);
    if (months.empty()) return std::nullopt;
    std::set<int> out;
    for (const std::string& m : months) out.insert(std::stoi(m));
    return out;
}

std::vector<int> rainy_season_months(const Json& profile) {
    const auto geography = profile.is_object() ? profile.find("geography") : profile.end();
    if (!profile.is_object() || geography == profile.end() || !geography->is_string()) return {};
    static const base::Regex season(R"((?:rainy season|saison des pluies)[^(.;]*\((\w+) (?:to|à|a) (\w+)\))",
                                    base::Regex::IGNORECASE);
    const std::string& text = geography->get_ref<const std::string&>();
    const auto found = season.search(text);
    if (!found) return {};
    const int from = month_number(found->str(1)), to = month_number(found->str(2));
    if (from == 0 || to == 0) return {};
    std::vector<int> months;
    for (int m = from;; m = m % 12 + 1) {
        months.push_back(m);
        if (m == to) break;
    }
    return months;
}

weekly::WeeklyData year_weekly(const std::string& dname, const std::string& year) {
    try {
        return weekly::load(base::to_title(dname), std::stoi(year));
    } catch (const programme_files::FileNotFound&) {
        // No element catalogue: nothing fetched yet.
        return {};
    }
}

PeriodWeekly period_weekly(const weekly::WeeklyData& year_data, const std::string& period) {
    return merge_by_label(keep_period_weeks(year_data, period));
}

BlankCells WeeklyGaps::blank_of(const std::vector<std::string>& labels, bool deaths) const {
    BlankCells out;
    for (const std::string& label : labels) {
        if (const auto at = blank_cases.find(label); at != blank_cases.end()) out.add(at->second);
        if (const auto at = blank_deaths.find(label); deaths && at != blank_deaths.end()) out.add(at->second);
    }
    return out;
}

WeeklyGaps weekly_gaps(const PeriodWeekly& weekly, const std::string& district, const std::string& period,
                       const std::function<std::string(const std::string& label)>& shown, const Closures& closed) {
    const weekly::WeeklyData& data = weekly.data;
    WeeklyGaps out;
    // The facilities that send the form: those whose report came in some
    // week of the twelve months up to the period's end.
    std::set<int> read;
    for (const std::string& month : months_read(period)) read.insert(std::stoi(month));
    std::set<std::string> units;
    for (const auto& [week, sent] : data.sent)
        if (read.contains(weekly::thursday_month(week))) units.insert(sent.begin(), sent.end());
    const std::set<std::string> sending = units;
    for (const auto* cells : {&data.blank_cases, &data.blank_deaths, &data.with_cases})
        for (const auto& [label, weeks] : *cells)
            for (const auto& [week, sent] : weeks) units.insert(sent.begin(), sent.end());
    const std::map<std::string, std::string> raw = tree_names(units);
    // Two facilities of one name are told apart wherever either is named.
    const std::map<std::string, std::string> names = told_apart(raw);
    const auto expected = expected_weeks(district);
    for (const std::string& week : data.weeks) {
        const auto at = expected.find(weekly::week_num(week));
        if (at == expected.end()) continue;
        out.expected += static_cast<std::size_t>(std::llround(at->second));
        const auto came = data.sent.find(week);
        const std::string month = std::to_string(weekly::thursday_month(week));
        for (const std::string& unit : sending) {
            if (came != data.sent.end() && came->second.contains(unit)) continue;
            // A facility closed by the week's month sends no report.
            if (const auto shut = closed.find(raw.at(unit)); shut != closed.end() && shut->second <= month) continue;
            out.not_received[names.at(unit)].push_back(week);
            ++out.lacking;
        }
    }
    const auto cells_of = [&](const base::OrderedMap<std::map<std::string, std::set<std::string>>>& cells,
                              std::map<std::string, BlankCells>& into, bool deaths) {
        for (const auto& [label, weeks] : cells) {
            out.shown[label] = shown(label);
            const std::string line = deaths ? T("Deaths: ", "Décès : ") + shown(label) : shown(label);
            for (const auto& [week, units] : weeks)
                for (const std::string& unit : units) into[label].of[names.at(unit)][week].insert(line + '\x1f');
        }
    };
    cells_of(data.blank_cases, out.blank_cases, false);
    cells_of(data.blank_deaths, out.blank_deaths, true);
    // A disease no death line of which came has its deaths missing, not
    // counted as nothing: only those with a line somewhere are named here.
    for (const auto& [label, weeks] : data.with_cases) {
        const auto* lines = data.death_lines.find(label);
        if (!lines || std::all_of(lines->begin(), lines->end(), [](const auto& w) { return w.second.empty(); }))
            continue;
        for (const std::string& week : data.weeks) {
            const auto cases = weeks.find(week);
            if (cases == weeks.end()) continue;
            const auto sent = lines->find(week);
            for (const std::string& unit : cases->second)
                if (sent == lines->end() || !sent->second.contains(unit))
                    out.without_deaths[label][names.at(unit)].push_back(week);
        }
    }
    return out;
}

Lines surveillance_section(Figures& figs, const std::string& plabel, const std::string& dname,
                           const std::string& year, const std::string& period, const Json& profile,
                           bool mr2_to_validate) {
    const std::vector<int> rainy = rainy_season_months(profile);
    const PeriodWeekly merged = period_weekly(year_weekly(dname, year), period);
    const weekly::WeeklyData& data = merged.data;
    if (data.weeks.empty())
        return {T("_Weekly MAPE data not yet fetched for this district — run the weekly fetch session to complete "
                  "this section._",
                  "_Données MAPE hebdomadaires pas encore récupérées pour ce district — lancez la session de "
                  "récupération hebdomadaire pour compléter cette section._")};

    const std::vector<weekly::DiseaseTotal> tots = weekly::totals(data);
    const bool fr = i18n::is_fr();
    const auto dsp = [&](const std::string& label) {
        const std::string* source = fr ? merged.french.find(label) : nullptr;
        return source ? *source : label;
    };
    Lines out;
    if (tots.empty()) return out;

    // What the totals count as nothing: the facility-weeks not received,
    // named where a total is judged (the leading disease, the readings
    // below), and the cells left blank of the diseases the table prints,
    // named beside each disease's reading and under the table.
    const WeeklyGaps gaps = weekly_gaps(merged, dname, period, dsp, closures_of(profile));
    const std::string not_received = facility_weeks_note(gaps.not_received);
    const auto blank_beside = [&](const std::vector<std::string>& labels, bool deaths) {
        const BlankCells cells = gaps.blank_of(labels, deaths);
        return blank_note(cells, blank_facilities(cells));
    };
    std::vector<std::string> printed;
    for (const auto& t : tots)
        if (t.cases != 0 || t.deaths != 0) printed.push_back(t.disease);
    // The diseases printed whose death line no facility-week sent: their
    // deaths are missing, and no case fatality is read from them.
    std::size_t without_line = 0;
    for (const auto& t : tots)
        if ((t.cases != 0 || t.deaths != 0) && t.no_death_line) ++without_line;
    // The facility-weeks whose cases came without a disease's death line.
    const auto without_deaths_of = [&](const std::vector<std::string>& labels) {
        std::size_t n = 0;
        for (const std::string& label : labels)
            if (const auto at = gaps.without_deaths.find(label); at != gaps.without_deaths.end())
                for (const auto& [facility, weeks] : at->second) n += weeks.size();
        return n;
    };

    const std::string nweeks = std::to_string(data.weeks.size());
    double all_cases = 0, all_deaths = 0;
    for (const auto& t : tots) all_cases += t.cases, all_deaths += t.deaths;
    const weekly::DiseaseTotal& top = tots.front();
    // The diseases of the highest case fatality among those with a death:
    // every one of a tie, in the table's order.
    const weekly::DiseaseTotal* worst = nullptr;
    std::vector<std::string> worst_names, worst_labels;
    for (const auto& t : tots) {
        if (t.no_death_line || t.deaths <= 0) continue;
        if (!worst || t.cfr > worst->cfr) {
            worst = &t;
            worst_names.clear();
            worst_labels.clear();
        }
        if (t.cfr == worst->cfr) {
            worst_names.push_back(dsp(t.disease));
            worst_labels.push_back(t.disease);
        }
    }

    // The notification paragraph: every disease of the highest count leads,
    // and the runners-up are those of the next count, a tie named whole.
    std::size_t lead_end = 1;
    while (lead_end < tots.size() && tots[lead_end].cases == top.cases) ++lead_end;
    const bool one_lead = lead_end == 1;
    std::vector<std::string> leads, lead_labels;
    for (std::size_t i = 0; i < lead_end; ++i) {
        leads.push_back(dsp(tots[i].disease));
        lead_labels.push_back(tots[i].disease);
    }
    const std::string top_names = names_joined(leads, "**");
    // Beside the leading count, inside its bracket.
    const std::string lead_lacking = not_received + blank_beside(lead_labels, false);
    std::string ending = ".";
    if (tots.size() > lead_end) {
        std::vector<std::string> seconds;
        for (std::size_t i = lead_end; i < tots.size() && tots[i].cases == tots[lead_end].cases; ++i)
            seconds.push_back(dsp(tots[i].disease));
        const std::string second = names_joined(seconds, "") + " (" + fmt(tots[lead_end].cases) + ").";
        ending = T(", followed by " + second, (one_lead ? ", suivi " : ", suivies ") + i18n::elide("de", second));
    }
    const std::string top_share = share(top.cases, all_cases);
    const std::string reports =
        T("**" + nweeks + " weekly reports**",
          "**" + nweeks + " " +
              std::string(i18n::agree(static_cast<double>(data.weeks.size()), "rapport hebdomadaire",
                                      "rapports hebdomadaires")) +
              "**");
    std::vector<std::string> s;
    if (all_cases == 0)
        // No case notified: no disease leads a profile of zeros.
        s.push_back(T("Through " + reports + " in " + plabel +
                          ", the district notified no suspected case of diseases under surveillance.",
                      "À travers " + reports + " en " + plabel +
                          ", le district n'a notifié aucun cas suspect de maladies sous surveillance."));
    else
        s.push_back(
            T("Through " + reports + " in " + plabel + ", the district notified **" + fmt(all_cases) +
                  "** suspected cases of diseases under surveillance. " + top_names +
                  (one_lead ? " dominated the epidemiological profile with " + fmt(top.cases) + " cases (" + top_share +
                             " of all notifications" + lead_lacking + ")"
                       : " dominated the epidemiological profile with " + fmt(top.cases) + " cases each (" + top_share +
                             " of all notifications each" + lead_lacking + ")") +
                  ending,
              "À travers " + reports + " en " + plabel + ", le district a notifié **" +
                  fmt(all_cases) + "** cas suspects de maladies sous surveillance. " + top_names +
                  (one_lead ? " a dominé le profil épidémiologique avec " + fmt(top.cases) + " cas (" + top_share +
                             " de toutes les notifications" + lead_lacking + ")"
                       : " ont dominé le profil épidémiologique avec " + fmt(top.cases) + " cas chacune (" + top_share +
                             " de toutes les notifications chacune" + lead_lacking + ")") +
                  ending));
    if (all_deaths != 0) {
        std::string clause = ".";
        if (worst) {
            // A case fatality below CFR_TO_INVESTIGATE is named without a
            // call for investigation it does not carry.
            const std::string worst_name = names_joined(worst_names, "**");
            const bool investigate = worst->cfr >= CFR_TO_INVESTIGATE;
            const bool one = worst_names.size() == 1;
            // Its cells left blank beside it; the facility-weeks not
            // received are named beside the leading count above.
            std::string cells = blank_beside(worst_labels, true);
            if (const std::size_t n = without_deaths_of(worst_labels); n != 0) {
                const std::string count = std::to_string(n);
                cells += n == 1 ? T("; 1 facility-week with cases but without the death line, counted as nothing, "
                                    "named under the table",
                                    " ; 1 semaine de formation avec des cas mais sans la ligne des décès, comptée "
                                    "comme nulle, nommée sous le tableau")
                                : T("; " + count +
                                        " facility-weeks with cases but without the death line, counted as nothing, "
                                        "named under the table",
                                    " ; " + count +
                                        " semaines de formation avec des cas mais sans la ligne des décès, comptées "
                                        "comme nulles, nommées sous le tableau");
            }
            clause = T("; the highest case-fatality was " + worst_name + " (" + fpct(worst->cfr) + (one ? "" : " each") +
                           cells + ")" + (investigate ? ", which warrants investigation." : "."),
                       " ; la létalité la plus élevée concernait " + worst_name + " (" + fpct(worst->cfr) +
                           (one ? "" : " chacune") + cells + ")" +
                           (investigate ? ", ce qui justifie une investigation." : "."));
        }
        s.push_back(T("**" + fmt(all_deaths) + "** deaths were recorded among notified cases" + clause,
                      "**" + fmt(all_deaths) + "** décès " +
                          std::string(i18n::agree(all_deaths, "a été enregistré", "ont été enregistrés")) +
                          " parmi les cas notifiés" + clause));
    } else if (without_line != 0 && without_line == printed.size()) {
        s.push_back(T("No death line came for the diseases notified: their deaths are missing (— in the table).",
                      "Aucune ligne des décès n'est venue pour les maladies notifiées : leurs décès manquent (— dans "
                      "le tableau)."));
    } else if (without_line != 0) {
        s.push_back(T("No death was recorded among the notified cases of the diseases whose death line came; the "
                      "others' deaths are missing (— in the table).",
                      "Aucun décès n'a été enregistré parmi les cas notifiés des maladies dont la ligne des décès est "
                      "venue ; les décès des autres manquent (— dans le tableau)."));
    } else {
        s.push_back(T("No death was recorded among notified cases.",
                      "Aucun décès n'a été enregistré parmi les cas notifiés."));
    }
    out.push_back(paragraph(s));

    // The epidemic curve of the (up to) three leading diseases with cases.
    charts::NamedSeries series;
    for (std::size_t i = 0; i < tots.size() && i < 3; ++i) {
        if (!(tots[i].cases > 0)) continue;
        const std::vector<double> counts = counts_by_week(data.weeks, data.cases.find(tots[i].disease));
        series.set(dsp(tots[i].disease), std::vector<std::optional<double>>(counts.begin(), counts.end()));
    }
    if (!series.empty()) {
        std::vector<std::string> wl;
        for (const std::string& week : data.weeks) wl.push_back(week_number_text(week));
        const std::string ntop = std::to_string(series.size());
        const std::string title = T("Weekly epidemic curve — top " + ntop + " diseases, " + plabel,
                                    "Courbe épidémique hebdomadaire — " + ntop + " principales maladies, " + plabel);
        add_figure(figs, out,
                   T("Weekly notification curve of the leading diseases under surveillance (epidemiological weeks, " +
                         plabel + ")",
                     "Courbe hebdomadaire de notification des principales maladies sous surveillance (semaines "
                     "épidémiologiques, " +
                         plabel + ")"),
                   [&](const std::filesystem::path& png) {
                       return charts::multi_line(wl, series, title, png, T("cases", "cas"), 4);
                   });
    }

    // The disease table: the first 14 diseases, those with neither cases
    // nor deaths left out. It counts the weekly form, whose deaths need not
    // be the monthly report's of the other sections: it says so.
    out.push_back("");
    out.push_back(T("_Cases and deaths as the weekly surveillance form (MAPE) notified them, week by week; the "
                    "figures of the other sections come from the monthly report and can differ._",
                    "_Cas et décès tels que le formulaire de surveillance hebdomadaire (MAPE) les a notifiés, semaine "
                    "par semaine ; les chiffres des autres sections viennent du rapport mensuel et peuvent "
                    "différer._"));
    out.push_back("");
    out.push_back(T("| Disease under surveillance | Cases | Deaths | CFR |",
                    "| Maladie sous surveillance | Cas | Décès | Létalité |"));
    out.push_back("|---|---|---|---|");
    // A disease whose death line no facility-week sent has its deaths and
    // case fatality missing ("—"), not 0.
    const std::string missing = "—";
    for (std::size_t i = 0; i < tots.size() && i < 14; ++i) {
        const auto& t = tots[i];
        if (t.cases == 0 && t.deaths == 0) continue;
        out.push_back("| " + base::cell_safe(dsp(t.disease)) + " | " + fmt(t.cases) + " | " +
                      (t.no_death_line ? missing : fmt(t.deaths)) + " | " +
                      (t.no_death_line ? missing : fpct(t.cfr)) + " |");
    }
    // The diseases past the fourteenth in one row, so that the table adds
    // up to the cases and deaths the paragraph counts; its case fatality
    // over the cases of those whose death line came.
    double rest_cases = 0, rest_deaths = 0, rest_cases_with_line = 0;
    std::size_t rest = 0, rest_with_line = 0;
    for (std::size_t i = 14; i < tots.size(); ++i) {
        if (tots[i].cases == 0 && tots[i].deaths == 0) continue;
        rest_cases += tots[i].cases;
        rest_deaths += tots[i].deaths;
        ++rest;
        if (tots[i].no_death_line) continue;
        rest_cases_with_line += tots[i].cases;
        ++rest_with_line;
    }
    if (rest != 0) {
        const std::string n = std::to_string(rest);
        const double cfr = rest_cases_with_line != 0 ? 100 * rest_deaths / rest_cases_with_line : 0.0;
        out.push_back(T("| Other diseases (" + n + ") | ", "| Autres maladies (" + n + ") | ") + fmt(rest_cases) +
                      " | " + (rest_with_line == 0 ? missing : fmt(rest_deaths)) + " | " +
                      (rest_with_line == 0 ? missing : fpct(cfr)) + " |");
    }
    if (without_line != 0)
        out.insert(out.end(),
                   {"", T("_—: no facility sent the death line of the disease in the weeks of the period; its deaths "
                          "are missing, not zero, and no case fatality is read from it._",
                          "_— : aucune formation n'a envoyé la ligne des décès de la maladie dans les semaines de la "
                          "période ; ses décès manquent, ils ne sont pas nuls, et aucune létalité n'en est lue._")});
    {
        // The cases that came without their disease's death line, by
        // disease in the table's order.
        std::string listed;
        for (const std::string& label : printed) {
            const auto at = gaps.without_deaths.find(label);
            if (at == gaps.without_deaths.end()) continue;
            const std::size_t n = without_deaths_of({label});
            const std::string count = std::to_string(n);
            listed += (listed.empty() ? "" : T("; ", " ; ")) + base::line_safe(dsp(label)) + T(": ", " : ") +
                      (n == 1 ? T("1 facility-week", "1 semaine de formation")
                              : T(count + " facility-weeks", count + " semaines de formation")) +
                      ", " + facility_weeks_text(at->second);
        }
        if (!listed.empty())
            out.insert(out.end(), {"", T("_Cases that came without the disease's death line, their deaths counted as "
                                         "nothing: " + listed + "._",
                                         "_Cas venus sans la ligne des décès de leur maladie, leurs décès comptés "
                                         "comme nuls : " + listed + "._")});
    }

    {
        const BlankCells cells = gaps.blank_of(printed);
        if (const std::string note = blank_table_note(cells, blank_facilities(cells)); !note.empty())
            out.insert(out.end(), {"", note});
    }

    // The epidemic-pattern alerts, at most six, each with the cells its
    // disease's case lines left blank beside the reading.
    std::vector<std::string> alerts;
    for (const auto& t : tots) {
        if (t.cases < 1) continue;
        const std::vector<double> counts = counts_by_week(data.weeks, data.cases.find(t.disease));
        const std::string cells = blank_beside({t.disease}, false);
        if (auto alert = disease_alert(t.disease, t.cases, base::line_safe(dsp(t.disease)), data.weeks, counts, rainy,
                                       cells.empty() ? "" : cells.substr(cells.find(';') + 2), mr2_to_validate))
            alerts.push_back(std::move(*alert));
    }
    if (!alerts.empty()) {
        out.push_back("");
        out.push_back(
            T("### Suggested epidemic patterns and alerts", "### Tendances épidémiques suggérées et alertes"));
        out.push_back(T("_Interpretation of the weekly signals using standard epidemic-threshold logic and disease "
                        "knowledge — [to be confirmed by field investigation]._",
                        "_Interprétation des signaux hebdomadaires à l'aide de la logique standard des seuils "
                        "épidémiques et des connaissances sur les maladies — [à confirmer par investigation sur le "
                        "terrain]._"));
        // Every reading's weekly total lacks the facility-weeks not
        // received that the paragraph above names; where most of them did
        // not come, no pattern is read.
        if (gaps.lacking != 0) {
            const std::string n = std::to_string(gaps.lacking);
            out.insert(out.end(),
                       {"", gaps.lacking == 1
                                ? T("_Counted as nothing in the readings below: the facility-week not received named "
                                    "above._",
                                    "_Comptée comme nulle dans les lectures ci-dessous : la semaine de formation non "
                                    "reçue nommée plus haut._")
                                : T("_Counted as nothing in the readings below: the " + n +
                                        " facility-weeks not received named above._",
                                    "_Comptées comme nulles dans les lectures ci-dessous : les " + n +
                                        " semaines de formation non reçues nommées plus haut._")});
        }
        if (gaps.mostly()) {
            out.insert(out.end(),
                       {"", figure_to_validate(T("weekly totals most of whose facility-weeks were not received, from "
                                                 "which no epidemic pattern is read",
                                                 "totaux hebdomadaires dont la plupart des semaines de formation n'ont "
                                                 "pas été reçues, dont aucune tendance épidémique n'est lue"))});
            return out;
        }
        for (std::size_t i = 0; i < alerts.size() && i < 6; ++i) out.push_back("- " + alerts[i]);
    }
    return out;
}

}  // namespace corvane::legacy::halvern::report
