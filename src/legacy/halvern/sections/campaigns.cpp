// Section 7b (supplementary campaigns): the campaign exports of the
// district when they hold anything, one sentence and one table per
// campaign; otherwise the routine immunisation months in which an antigen
// surged far above its typical month, as likely campaign activity. The
// section draws no figure.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/markdown_safe.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/metadata.hpp"
#include "legacy/halvern/read/campaigns.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"

namespace corvane::legacy::halvern::report {

using i18n::fnum;
using i18n::T;

namespace {

// A month's doses above both this factor of the typical month and the
// floor count as a surge; shorter series are not examined (three values:
// quarters are examined too).
constexpr double CAMPAIGN_SURGE_FACTOR = 2.2;
// A small antigen must not pass on the factor alone: with a typical month of 8, a month of 19
// doses is above 2.2 × 8 = 17.6 but stays under this floor and is no surge.
constexpr double CAMPAIGN_DOSE_FLOOR = 20;
// With three values the middle one is the typical month, so a single surge month cannot set the
// level it is measured against.
constexpr std::size_t CAMPAIGN_MIN_SERIES = 3;
// Cuts the table only: the sentence above it names the months of all the surges found.
constexpr std::size_t CAMPAIGN_SURGE_ROWS = 10;
// The note on blank cells is built from the same rows, so it names no element the table leaves
// out.
constexpr std::size_t CAMPAIGN_ELEMENT_ROWS = 8;

// One antigen in one month. campaign_surges fills it by position in a braced list, so a change in
// the order of the fields must be made there too.
struct CampaignSurge {
    std::string antigen;  // English label
    std::string month;    // short month name in the report language
    // Keys the list of months in campaign_routine_lines, which puts it in calendar order; the
    // names alone would sort by letter.
    std::size_t month_pos = 0;  // the month's place in the period
    double doses = 0;
    double typical = 0;
    // The facilities left out of the series, as they lack a month of the
    // line (empty when every one sent each month).
    std::string not_counted;
};

// Applied only when a row or note is written, so a surge carries the English label until then. An
// antigen not listed here prints the same in both languages.
std::string campaign_antigen_name(std::string_view antigen) {
    if (antigen == "Measles/RR") return T("Measles/RR", "Rougeole/RR");
    if (antigen == "Yellow fever") return T("Yellow fever", "Fièvre jaune");
    if (antigen == "OPV") return T("OPV", "VPO");
    return std::string(antigen);
}

// Expects a non-empty list, which campaigns_section checks; an empty one would give a sentence
// that counts 0 campaigns and names none.
Lines campaign_dataset_lines(const std::vector<campaigns::Campaign>& list, const std::string& period,
                             const std::string& plabel) {
    Lines out;
    std::string names;
    bool year_export = false;
    for (const auto& c : list) {
        names += (names.empty() ? "" : ", ") + T(c.campaign_label, campaigns::french_label(c.campaign_label));
        // One campaign from a year's export is enough to turn the opening sentence to the year,
        // since that sentence speaks of the whole list at once.
        year_export = year_export || c.from_year_export;
    }
    const std::string n = std::to_string(list.size());
    // A year's export is not dated within the year: its campaigns are said
    // to be the year's, not the month's or the quarter's.
    const std::string year = period.substr(0, std::min<std::size_t>(4, period.size()));
    if (year_export)
        out.push_back(T("The campaign exports of " + year + " record **" + n +
                            "** supplementary campaign(s) in the district: " + names + ".",
                        "Les exports de campagnes de " + year + " enregistrent **" + n +
                            "** campagne(s) supplémentaire(s) dans le district : " + names + "."));
    else
        out.push_back(T("During " + plabel + ", **" + n +
                            "** supplementary campaign(s) were recorded in the district: " + names + ".",
                        "Durant " + plabel + ", **" + n +
                            "** campagne(s) supplémentaire(s) ont été enregistrées dans le district : " + names + "."));
    for (const auto& c : list) {
        const campaigns::ElementRow& lead = campaigns::headline(c);
        // The element name stands in running text here and in a table cell below, hence line_safe
        // here and cell_safe there.
        const std::string lead_name = base::line_safe(disp(lead.element_name));
        const std::string units = std::to_string(lead.facilities);
        const std::string label = T(c.campaign_label, campaigns::french_label(c.campaign_label));
        out.push_back(T("**" + label + "** — " + lead_name + ": **" + fmt(lead.total) + "** (across " +
                            units + " facilities/areas).",
                        "**" + label + "** — " + lead_name + " : **" + fmt(lead.total) + "** (sur " +
                            units + " " +
                            std::string(i18n::agree(static_cast<double>(lead.facilities), "formation/aire",
                                                    "formations/aires")) +
                            ")."));
        out.push_back("");
        out.push_back(T("| " + label + " — indicator | Value | Facilities |",
                        "| " + label + " — indicateur | Valeur | Formations |"));
        out.push_back("|---|---|---|");
        // This one bound serves both the rows printed and the rows handed to campaign_blank_cells;
        // the two must stay equal for the note to match the table.
        const std::size_t shown = std::min(c.rows.size(), CAMPAIGN_ELEMENT_ROWS);
        for (std::size_t i = 0; i < shown; ++i) {
            const auto& r = c.rows[i];
            out.push_back("| " + base::cell_safe(disp(r.element_name)) + " | " + fmt(r.total) + " | " +
                          std::to_string(r.facilities) + " |");
        }
        out.push_back("");
        // The facilities column counts the units that sent a figure, a 0
        // among them; a cell left blank is none, and is named here.
        const BlankCells blank = campaign_blank_cells(
            {c.rows.begin(), c.rows.begin() + static_cast<std::ptrdiff_t>(shown)});
        // The note brings its own empty line after it, so a campaign without blank cells adds
        // nothing and the next one still starts after a single empty line.
        if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
            out.insert(out.end(), {note, ""});
    }
    // Written once, after the last campaign, whatever the exports held.
    out.push_back(T("[TO BE UPDATED BY THE DISTRICT TEAM: complete with any campaign not captured in DHIS2 (dates, "
                    "targets, coverage achieved).]",
                    "[À COMPLÉTER PAR L'ÉQUIPE DU DISTRICT : compléter avec toute campagne non capturée dans DHIS2 "
                    "(dates, cibles, couvertures atteintes).]"));
    return out;
}

// The surges of every campaign antigen, antigen by antigen, month by month.
std::vector<CampaignSurge> campaign_surges(const Json& doc, Trend& trend) {
    // Each short month name's place in the period, for the calendar order.
    std::map<std::string, std::size_t> place;
    // The month number is read from characters 4 and 5 of the month key: "202403" gives "03", so
    // 3. The places are looked up by series label further down, so month_abbr and the labels must
    // spell the months alike: a label not found would silently get place 0. The first entry of a
    // name is kept, so places are distinct only while no month name recurs in the period.
    for (std::size_t i = 0; i < trend.months().size(); ++i)
        place.emplace(month_abbr(std::stoi(trend.months()[i].substr(4, 2))), i);
    std::vector<CampaignSurge> spikes;
    for (const auto& antigen : CAMPAIGN_ANTIGENS()) {
        const auto element = best_element(indicators(doc), antigen.rx);
        // An antigen for which the document has no matching element is passed over, without a line
        // in the report.
        if (!element) continue;
        // Held by value because the values may be replaced below, while the labels stay and go on
        // naming the months by index.
        Series series = trend.series_element(*element);
        const std::size_t n = series.values.size();
        if (n < CAMPAIGN_MIN_SERIES) continue;
        // A month a facility left unsent counts as nothing and lowers the
        // typical month: the series is read over the facilities that sent
        // the line in every month, the others named.
        const base::Regex line = one_line_rx(*element);
        // The expression is built from the one element chosen above, so the check for unsent
        // months and the recount below concern the same line as the series.
        const LikeForLike compared = every_month(missing_months(trend, line));
        if (!compared.alike) {
            // Recounts each month over the facilities that sent them all. If a facility giving 50
            // of 100 doses skips two months of three, the raw series 50, 50, 120 has a typical
            // month of 50 and shows a surge that is partly its absence.
            std::vector<double> held;
            for (const std::string& month : trend.months())
                if (const Json* month_doc = trend.doc(month)) {
                    const FacilityMap doses = facility_totals_rx(indicators(*month_doc), line);
                    double of_held = 0;
                    for (const std::string& facility : compared.held_by_both) of_held += value_or_zero(doses, facility);
                    held.push_back(of_held);
                }
            // A month without a document adds no value, and the recount would then no longer line
            // up with the labels. The antigen is dropped rather than have doses set against the
            // wrong month.
            if (held.size() != n) continue;
            series.values = std::move(held);
        }
        const std::string not_counted = compared.alike ? std::string() : left_out_text(compared);
        // Sorted in a copy, since the series itself must keep month order for its labels.
        std::vector<double> sorted = series.values;
        std::sort(sorted.begin(), sorted.end());
        // The middle value, or the upper of the two middle ones when n is even (the seventh of
        // twelve). For 100, 110, 400 it is 110, the limit is 242 and 400 is a surge; the mean,
        // 203, would be pulled up by that very month and put the limit at 447.
        const double typical = sorted[n / 2];
        // Without a typical level no ratio can be given: the table divides by this value. An
        // antigen with 0, 0, 300 therefore yields no surge.
        if (typical == 0) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const double doses = series.values[i];
            // Both limits are strict, and each month is tested by itself, so one antigen can give
            // several surges.
            if (doses > CAMPAIGN_SURGE_FACTOR * typical && doses > CAMPAIGN_DOSE_FLOOR)
                spikes.push_back(
                    {std::string(antigen.lbl), series.labels[i], place[series.labels[i]], doses, typical, not_counted});
        }
    }
    return spikes;
}

Lines campaign_routine_lines(const Json& doc, Trend& trend) {
    Lines out;
    out.push_back(T(
        "The dedicated mass-campaign datasets (LLIN distribution, NTD mass drug administration) hold no entered data "
        "for this district. Campaign activity is therefore inferred from routine immunization, where a supplementary "
        "immunization activity leaves a sharp monthly surge above the antigen's baseline.",
        "Les jeux de données dédiés aux campagnes de masse (distribution de MILDA, administration massive de "
        "médicaments contre les MTN) ne contiennent aucune donnée saisie pour ce district. L'activité de campagne est "
        "donc déduite de la vaccination de routine, où une activité de vaccination supplémentaire laisse une nette "
        "flambée mensuelle au-dessus de la base de l'antigène."));
    // The list is also empty when the antigens were passed over before the test, for a series
    // under three values or a typical month of zero.
    std::vector<CampaignSurge> spikes = campaign_surges(doc, trend);
    if (!spikes.empty()) {
        // Several antigens surging in the same month give that month once, since emplace ignores a
        // place already held.
        std::map<std::size_t, std::string> months;
        for (const auto& s : spikes) months.emplace(s.month_pos, s.month);
        std::string named;
        for (const auto& [pos, name] : months) named += (named.empty() ? "" : ", ") + name;
        out.push_back(T("Likely supplementary campaign activity was detected in **" + named +
                            "**, when one or more antigens surged well above their typical monthly level:",
                        "Une activité de campagne supplémentaire probable a été détectée en **" + named +
                            "**, lorsqu'un ou plusieurs antigènes ont flambé bien au-dessus de leur niveau mensuel "
                            "habituel :"));
        out.push_back("");
        out.push_back(T("| Antigen | Campaign month | Doses that month | Typical month | Surge |",
                        "| Antigène | Mois de campagne | Doses ce mois | Mois typique | Flambée |"));
        out.push_back("|---|---|---|---|---|");
        // Ranked by doses, not by ratio: 3,000 doses at 2.5 times come before 100 at 5 times.
        // Equal doses keep the order of campaign_surges, by antigen and then by month.
        std::stable_sort(spikes.begin(), spikes.end(),
                         [](const CampaignSurge& a, const CampaignSurge& b) { return a.doses > b.doses; });
        const std::size_t shown = std::min(spikes.size(), CAMPAIGN_SURGE_ROWS);
        for (std::size_t i = 0; i < shown; ++i) {
            const auto& s = spikes[i];
            // The typical month is never zero here, as campaign_surges drops such antigens. 400
            // doses against 110 print as 3.6.
            out.push_back("| " + campaign_antigen_name(s.antigen) + " | " + s.month + " | " + fmt(s.doses) + " | " +
                          fmt(s.typical) + " | " + fnum(s.doses / s.typical, 1) + "\u00D7 |");
        }
        // The antigens read over the facilities that sent every month.
        std::map<std::string, std::string> partial;
        // Goes over the printed rows only, so no antigen absent from the table is explained. An
        // antigen's surges share one text, and the first stands for them all.
        for (std::size_t i = 0; i < shown; ++i)
            if (!spikes[i].not_counted.empty())
                partial.emplace(campaign_antigen_name(spikes[i].antigen), spikes[i].not_counted);
        if (!partial.empty()) {
            std::string list;
            for (const auto& [antigen, left_out] : partial)
                list += (list.empty() ? "" : T("; ", " ; ")) + antigen + T(": ", " : ") + left_out;
            out.push_back("");
            out.push_back(T("_Counted over the facilities that sent the antigen in every month of the period; not "
                            "counted, for a month not received: " + list + "._",
                            "_Comptés sur les formations qui ont envoyé l'antigène chaque mois de la période ; non "
                            "comptées, pour un mois non reçu : " + list + "._"));
        }
    } else {
        out.push_back(T("No supplementary-activity surge was detected in routine immunization for the period, "
                        "suggesting no mass campaign took place (or campaign doses were not separated from routine "
                        "reporting).",
                        "Aucune flambée d'activité supplémentaire n'a été détectée dans la vaccination de routine pour "
                        "la période, suggérant qu'aucune campagne de masse n'a eu lieu (ou que les doses de campagne "
                        "n'ont pas été séparées du rapportage de routine)."));
    }
    // Asked for whether or not a surge was found, as a surge only suggests a campaign.
    out.push_back(T("[TO BE UPDATED BY THE DISTRICT TEAM: list the supplementary campaigns conducted during the "
                    "period (LLIN mass distribution, SIA/vaccination campaigns, MDA, Vitamin A/deworming, screening "
                    "campaigns), with dates, targets and coverage achieved.]",
                    "[À COMPLÉTER PAR L'ÉQUIPE DU DISTRICT : lister les campagnes supplémentaires menées durant la "
                    "période (distribution de masse de MILDA, AVS/campagnes de vaccination, distribution de masse de "
                    "médicaments, Vitamine A/déparasitage, campagnes de dépistage), avec dates, cibles et couvertures "
                    "atteintes.]"));
    return out;
}

}  // namespace

// Groups the blank cells by unit name, then period, then element. The names are made distinct
// before anything is filed under them, because two units with one name would otherwise merge into
// one entry.
BlankCells campaign_blank_cells(const std::vector<campaigns::ElementRow>& rows) {
    // A set, so that a unit with several blank cells counts once in the tally of names below and
    // is not taken for two units sharing a name.
    std::set<std::string> units;
    for (const campaigns::ElementRow& r : rows)
        for (const campaigns::BlankValue& b : r.blank) units.insert(b.org_unit);
    BlankCells out;
    // Leaves before the unit tree is read, which is needed only to name units.
    if (units.empty()) return out;
    OrgTree tree;
    // Without the file the tree stays empty and each unit goes by its identifier.
    if (std::filesystem::exists(apppaths::META() / "orgunit_tree_LM.json")) tree = load_tree(apppaths::META());
    std::map<std::string, std::string> names;
    std::map<std::string, int> uses;
    for (const std::string& unit : units) {
        const auto at = tree.find(unit);
        const std::string name = at != tree.end() && at->second.name && !base::strip(*at->second.name).empty()
                                     ? base::strip(*at->second.name)
                                     : unit;
        names[unit] = name;
        ++uses[name];
    }
    // Runs after the full tally, so each of the units sharing a name gets its identifier, the
    // first included: two named "Centre" become "Centre (a1)" and "Centre (b2)". A unit already
    // shown by its identifier is left as it is.
    for (auto& [unit, name] : names)
        if (uses[name] > 1 && name != unit) name += " (" + unit + ")";
    // The units were gathered from these same rows, so each lookup in names finds its entry.
    for (const campaigns::ElementRow& r : rows)
        for (const campaigns::BlankValue& b : r.blank)
            out.of[names[b.org_unit]][b.period].insert(disp(r.element_name) + '\x1f');
    return out;
}

Lines campaigns_section(const Json& doc, const std::string& dname, const std::string& period,
                        const std::string& plabel, Figures&, Trend& trend) {
    const auto list = campaigns::load(title_case(dname), period);
    // A single campaign in the exports settles the form of the section: routine immunisation is
    // then not examined. This comes before the test on months, so a one-month report still prints
    // its exports.
    if (!list.empty()) return campaign_dataset_lines(list, period, plabel);
    // Surges need months to compare, and a trend without months has none, so the section says so
    // instead of reporting that no surge was found.
    if (trend.months().empty())
        return {T("[Campaign activity cannot be assessed on a single-month report. Generate a quarterly or annual "
                  "report to detect supplementary campaigns.]",
                  "[L'activité de campagne ne peut être évaluée sur un rapport d'un seul mois. Générez un rapport "
                  "trimestriel ou annuel pour détecter les campagnes supplémentaires.]")};
    return campaign_routine_lines(doc, trend);
}

}  // namespace corvane::legacy::halvern::report
