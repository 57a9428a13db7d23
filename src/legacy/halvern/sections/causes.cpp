// Sections 14, 15 and 16: the principal causes of consultation,
// hospitalisation and death reported in the monthly report's morbidity
// block, ranked, charted and tabled; for deaths also the deaths the
// programme blocks report and the share of all recorded deaths that a
// cause explains.
#include <algorithm>
#include <set>

#include "base/markdown_safe.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/death_causes.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

using i18n::T;

namespace {

std::string causes_french_noun(const std::string& kind, const std::string& noun) {
    if (kind == "Cons") return "consultations";
    if (kind == "Hospi") return "hospitalisations";
    if (kind == "Deces") return "décès";
    return noun;
}

// The causes of one kind with a positive total, in order of first
// appearance; for deaths the programme blocks' deaths are added under the
// same display name (or as new causes at the end).
FacilityMap causes_ranked(const Json& ind, const std::string& kind, const MonthEntries& by_month) {
    FacilityMap ranked;
    for (const auto& [name, facilities] : causes_by_facility(Entries(ind), kind, by_month))
        ranked.set(name, sum(facilities));
    return ranked;
}

// The causes of one kind (by the name the ranking gives them) whose lines
// hold what cannot be: a count below zero, one no register holds, a cell
// that held no number; for consultations and hospitalisations also a line
// that is the part of a declared pair past its whole (the malaria
// consultations past the all-cause ones): the count is to validate with
// the share taken of it. (The deaths given a cause are weighed against the
// deaths recorded by the section itself, facility by facility.)
std::set<std::string> causes_to_validate(const Json& doc, const std::string& kind) {
    return causes_counted_from(Entries(indicators(doc)), kind, [&](const std::string& element) {
        return kind == "Deces" ? !lines_doubt(doc, one_line_rx(element)).empty()
                               : lines_doubtful(doc, one_line_rx(element));
    });
}

// The causes a facility of `places` counts deaths of: the figures of a
// facility past the deaths it recorded (which of its causes holds the
// deaths too many is not known).
std::set<std::string> causes_of_places(const CauseFacilities& causes, const std::vector<std::string>& places) {
    std::set<std::string> out;
    for (const auto& [name, facilities] : causes)
        if (std::any_of(places.begin(), places.end(), [&](const std::string& place) {
                const double* v = facilities.find(place);
                return v && *v != 0;
            }))
            out.insert(name);
    return out;
}

}  // namespace

AllDeaths deaths_of_all_causes(const Json& ind, const MonthEntries* by_month) {
    const MonthEntries months = by_month ? *by_month : MonthEntries{Entries(ind)};
    const double recorded = sum(month_by_month(ind, months, recorded_deaths)),
                 by_cause = sum(causes_ranked(ind, "Deces", months));
    if (by_cause > recorded) return {by_cause, true};
    return {recorded, false};
}

Lines causes_section(const Json& doc, const std::string& kind, const std::string& noun_en, Figures& figs,
                     const std::string& plabel, const MonthEntries* by_month, Trend* trend) {
    const Json& ind = indicators(doc);
    const MonthEntries months = by_month ? *by_month : MonthEntries{Entries(ind)};
    const std::string noun = T(noun_en, causes_french_noun(kind, noun_en));
    const bool deaths = kind == "Deces";
    const CauseFacilities by_facility = causes_by_facility(Entries(ind), kind, months);
    FacilityMap ranked;
    for (const auto& [name, facilities] : by_facility) ranked.set(name, sum(facilities));
    if (ranked.empty()) {
        // Every cause fell to zero or below: where a keying error took them
        // there, they are no data missing but figures to validate, shown
        // marked and ranked on none, as in a table that ranks others.
        std::vector<std::string> unranked;
        Lines rows;
        const std::set<std::string> doubtful = causes_to_validate(doc, kind);
        for (const auto& [cause, facilities] : causes_by_facility(Entries(ind), kind, months, true))
            if (doubtful.contains(cause)) {
                unranked.push_back(cause);
                rows.push_back("| " + base::cell_safe(cause) + " | " + fmt(sum(facilities)) + validate_tag(true) +
                               " | — |");
            }
        if (!unranked.empty()) {
            Lines out{T("No cause of " + noun + " can be ranked.",
                        "Aucune cause " + i18n::elide("de", noun) + " ne peut être classée.") +
                          not_ranked_sentence(unranked),
                      "",
                      T("| Cause | Cases | % of top-ten" + validate_tag(true) + " |",
                        "| Cause | Cas | % du top dix" + validate_tag(true) + " |"),
                      "|---|---|---|"};
            out.insert(out.end(), rows.begin(), rows.end());
            return out;
        }
        if (deaths)
            return {T("_No cause-specific " + noun +
                          " data reported in DHIS2 for this period. Facility mortality reporting in this district is "
                          "very sparse and should be reinforced._",
                      "_Aucune donnée " + i18n::elide("de", noun) +
                          " par cause rapportée dans DHIS2 pour cette période. Le rapportage de la mortalité en "
                          "formation dans ce district est très lacunaire et doit être renforcé._")};
        return {T("_No cause-specific " + noun + " data reported in DHIS2 for this period._",
                  "_Aucune donnée " + i18n::elide("de", noun) + " par cause rapportée dans DHIS2 pour cette période._")};
    }

    charts::Items top(ranked.begin(), ranked.end());
    std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (top.size() > 10) top.resize(10);
    const double total = sum(ranked);
    // A cause counted from lines that hold what cannot be is not ranked:
    // the sentence ranks the others and names it; its count in the table is
    // marked, and so is every share of a total that counts it or that a
    // cause left out of the table made. So is each cause of deaths that a
    // facility giving more deaths a cause than it recorded counts (every
    // cause, when only the district's sums are past the deaths recorded).
    const PairOver over = deaths ? deaths_past_recorded(Entries(ind), months) : PairOver{};
    std::set<std::string> doubtful = causes_to_validate(doc, kind);
    if (!over.facilities.empty()) doubtful.merge(causes_of_places(by_facility, over.facilities));
    else if (over.total_over)
        for (const auto& [name, count] : ranked) doubtful.insert(name);
    std::vector<std::string> unranked(doubtful.begin(), doubtful.end());
    charts::Items lead;
    for (const auto& item : top)
        if (!doubtful.contains(item.first)) lead.push_back(item);
    // A cause set aside as to validate at or above the first of the others
    // could lead: none is named as leading then, as when every cause is set
    // aside.
    if (!lead.empty() && std::any_of(doubtful.begin(), doubtful.end(), [&](const std::string& cause) {
            const double* count = ranked.find(cause);
            return count && *count >= lead[0].second;
        }))
        lead.clear();

    std::string lead_en, lead_fr;
    std::string past_note;
    // The malaria consultations past the all-cause ones, or beside a band
    // of them left blank: the note names the facilities, whether or not a
    // cause is left to rank.
    if (kind == "Cons") {
        const DeclaredPair& cons = declared_pair("malaria_consultations");
        if (const PairOver cons_over = pair_over(cons, Entries(ind)); cons_over.any())
            past_note = pair_note(cons, cons_over);
    }
    if (!lead.empty() && kind == "Cons") {
        // The one best all-cause element, not the sum of its wordings; the
        // causes' own total when none reports.
        double denom = sum(facility_totals_rx(ind, ALL_CONS_RX()));
        if (denom != 0) {
            // A share of all consultations counted from lines to validate
            // is marked, as is one above 100 %.
            const bool to_validate = lead[0].second > denom || lines_doubtful(doc, ALL_CONS_RX()) ||
                                     lines_doubtful(doc, CAUSE_CONS_RX()) || !past_note.empty();
            lead_en = " (" + share(lead[0].second, denom) + " of all " + noun +
                      (to_validate ? ", a figure to validate" : "") + ")";
            lead_fr = " (" + share(lead[0].second, denom) + " de toutes les " + noun +
                      (to_validate ? ", chiffre à valider" : "") + ")";
        } else if (total != 0) {
            // Without the all-cause line, the share is of the causes' own
            // total, and says so.
            const std::string tag = validate_tag(!doubtful.empty());
            lead_en = " (" + share(lead[0].second, total) + " of the " + noun + " listed by cause" + tag + ")";
            lead_fr = " (" + share(lead[0].second, total) + " des " + noun + " rapportées par cause" + tag + ")";
        }
    }

    const auto name = [&](std::size_t k) { return base::line_safe(lead[k].first); };
    const std::string left_out = not_ranked_sentence(unranked);
    std::string s;
    if (lead.empty()) {
        // With every cause to validate none is ranked; the table still
        // shows them, marked.
        s = T("No cause of " + noun + " can be ranked.",
              "Aucune cause " + i18n::elide("de", noun) + " ne peut être classée.") +
            left_out;
    } else {
        // Causes of one count share the lead: each is named.
        const std::size_t k = tied_at_end(lead, false).size();
        const std::string n = fmt(lead[0].second), cases = lead[0].second == 1 ? "case" : "cases";
        if (k == 1)
            s = T("The leading cause of " + noun + " was **" + name(0) + "** with **" + n + "** " + cases + lead_en,
                  "La première cause " + i18n::elide("de", noun) + " était **" + name(0) + "** avec **" + n +
                      "** cas" + lead_fr);
        else {
            std::vector<std::string> tied;
            for (std::size_t i = 0; i < k; ++i) tied.push_back(lead[i].first);
            s = T("The leading causes of " + noun + " were " + names_joined(tied, "**") + " with **" + n + "** " +
                      cases + " each" + lead_en,
                  "Les premières causes " + i18n::elide("de", noun) + " étaient " + names_joined(tied, "**") +
                      " avec **" + n + "** cas chacune" + lead_fr);
        }
        // The runners-up in runs of one count: a tie is named whole,
        // wherever it falls; two runs are named where the first is one cause.
        std::vector<std::vector<std::string>> runs;
        std::vector<double> counts;
        for (std::size_t i = k; i < lead.size(); ++i) {
            if (counts.empty() || lead[i].second != counts.back()) {
                runs.emplace_back();
                counts.push_back(lead[i].second);
            }
            runs.back().push_back(lead[i].first);
        }
        const auto at = [&](std::size_t r) { return tied_places(runs[r], fmt(counts[r]), ""); };
        const std::string followed_fr = ", suivie" + std::string(k > 1 ? "s " : " ");
        if (runs.empty())
            s += "." + left_out;
        else if (runs.size() == 1 || runs[0].size() > 1)
            s += T(", followed by " + at(0) + ".", followed_fr + i18n::elide("de", at(0)) + ".") + left_out;
        else if (runs[1].size() == 1)
            s += T(", followed by " + at(0) + " and " + at(1) + ".",
                   followed_fr + i18n::elide("de", at(0)) + " et " + at(1) + ".") +
                 left_out;
        else
            s += T(", followed by " + at(0) + ", then " + at(1) + ".",
                   followed_fr + i18n::elide("de", at(0)) + ", puis " + i18n::elide("de", at(1)) + ".") +
                 left_out;
    }

    bool recorded_shown = false;  // the sentence counts the deaths recorded
    if (deaths) {
        const FacilityMap recorded_fac = month_by_month(ind, months, recorded_deaths);
        past_note = pair_note(declared_pair("deaths_by_cause"), over);
        const bool recorded_doubt =
            lines_doubtful(doc, TOTALDEATH_OLD_RX()) || lines_doubtful(doc, TOTALDEATH_NEW_RX());
        const std::string tag = validate_tag(over.any() || !doubtful.empty() || recorded_doubt);
        const bool one = total == 1;
        s += T(" A total of **" + fmt(total) + "**" + tag + (one ? " death was" : " deaths were") +
                   " attributed to identified causes across the district in " + plabel + ".",
               " Au total, **" + fmt(total) + "**" + tag + (one ? " décès a été attribué" : " décès ont été attribués") +
                   " à des causes identifiées dans le district en " + plabel + ".");
        const double recorded = sum(recorded_fac);
        // A share to validate draws no reading on cause-of-death reporting.
        const std::string recorded_tag = validate_tag(recorded_doubt);
        const bool judged = tag.empty();
        recorded_shown = recorded > total;
        if (recorded > total)
            s += T(" Facilities however recorded **" + fmt(recorded) + "**" + recorded_tag + " deaths in total — " +
                       (judged ? "only " : "") + pct(total, recorded) + tag + " were attributed to a specific cause" +
                       (judged ? "; cause-of-death reporting must be strengthened." : "."),
                   " Les formations ont cependant enregistré **" + fmt(recorded) + "**" + recorded_tag +
                       " décès au total — " + (judged ? "seuls " : "") + pct(total, recorded) + tag +
                       " ont été attribués à une cause précise" +
                       (judged ? " ; le rapportage des causes de décès doit être renforcé." : "."));
    }

    Lines out{s};
    if (!past_note.empty()) out.insert(out.end(), {"", past_note, ""});
    // The deaths recorded, where the paragraph counts them: their cells left
    // blank, counted as nothing. (A death cause's cell is left blank in a
    // month without one.)
    if (recorded_shown && trend) {
        const BlankCells blank = figure_cells_left_blank(*trend, recorded_deaths_lines(), own_line_name);
        if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty()) {
            if (!out.back().empty()) out.emplace_back();
            out.insert(out.end(), {note, ""});
        }
    }
    // The caption and the share column count the causes the table shows.
    const std::string shown = top.size() == 10 ? "" : std::to_string(top.size());
    const std::string count_en = shown.empty() ? "Ten" : shown, count_fr = shown.empty() ? "Dix" : shown;
    add_figure(figs, out,
               (top.size() == 1 ? T("Principal cause of " + noun + ", " + plabel,
                                    "Principale cause " + i18n::elide("de", noun) + ", " + plabel)
                                : T(count_en + " principal causes of " + noun + ", " + plabel,
                                    count_fr + " principales causes " + i18n::elide("de", noun) + ", " + plabel)) +
                   caption_to_validate(unranked),
               [&](const std::filesystem::path& png) {
                   // The causes to validate are drawn apart, as the caption names them.
                   return charts::top_causes(top,
                                             T("Principal causes of " + noun + ", " + plabel,
                                               "Principales causes " + i18n::elide("de", noun) + ", " + plabel),
                                             png, unranked);
               });

    double top_sum = 0;
    for (const auto& item : top) top_sum += item.second;
    out.push_back("");
    // The causes the shares count are to validate when one of them, or one
    // the table might have shown, is.
    const std::string share_tag = validate_tag(!doubtful.empty());
    out.push_back(shown.empty() ? T("| Cause | Cases | % of top-ten" + share_tag + " |",
                                    "| Cause | Cas | % du top dix" + share_tag + " |")
                                : T("| Cause | Cases | % of top-" + shown + share_tag + " |",
                                    "| Cause | Cas | % du top " + shown + share_tag + " |"));
    out.push_back("|---|---|---|");
    std::set<std::string> tabled;
    for (const auto& [cause, count] : top) tabled.insert(cause);
    for (const auto& [cause, count] : top)
        out.push_back("| " + base::cell_safe(cause) + " | " + fmt(count) + validate_tag(doubtful.contains(cause)) +
                      " | " + share(count, top_sum) + share_tag + " |");
    // A cause to validate whose lines come to zero or below (a keying error)
    // is no share and no bar, yet the reader sees the count the sentence
    // leaves unranked.
    for (const auto& [cause, facilities] : causes_by_facility(Entries(ind), kind, months, true))
        if (doubtful.contains(cause) && !ranked.contains(cause)) {
            out.push_back("| " + base::cell_safe(cause) + " | " + fmt(sum(facilities)) + validate_tag(true) +
                          " | — |");
            tabled.insert(cause);
        }
    // The causes of consultation and hospitalisation are ranked on totals
    // over every facility that records their lines: a month a facility sent
    // none of them counts as nothing in each, and is named under the table.
    // (A facility records a cause of death only in a month it had one: a
    // month without is no month missing.)
    if (!deaths && trend) {
        const MissingMonths gaps = missing_months(*trend, kind == "Cons" ? CAUSE_CONS_RX() : CAUSE_HOSPI_RX());
        if (const std::string note = missing_table_note(gaps, gaps.reporting); !note.empty())
            out.insert(out.end(), {"", note});
    }
    // So is a cell of a cause's line, or of the all-cause consultations the
    // lead's share is taken of, left blank in a month the facility sent its
    // report. (A death cause's cell is left blank in a month without one.)
    if (!deaths && trend) {
        std::vector<base::Regex> patterns;
        std::vector<std::string> names;
        for (const Json* entry : Entries(ind)) {
            const std::string& element = entry->at("element").get_ref<const std::string&>();
            if (std::string cause = cause_of_line(element, kind); !cause.empty()) {
                patterns.push_back(one_line_rx(element));
                names.push_back(std::move(cause));
            }
        }
        std::vector<DoseLine> lines;
        for (std::size_t i = 0; i < patterns.size(); ++i) lines.push_back({names[i], &patterns[i]});
        if (kind == "Cons") lines.push_back({T("all consultations", "toutes les consultations"), &ALL_CONS_RX()});
        const BlankCells blank = counted_cells_left_blank(*trend, Entries(ind), lines);
        if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
            out.insert(out.end(), {"", note});
    }
    // The early neonatal deaths are a count of the maternity's form: a
    // month a facility that reports them sent the form without their line,
    // or sent no form, counts as none, and is named under the table.
    if (deaths && trend && tabled.contains(T("Neonatal (first 24h)", "Néonatal (24 premières heures)")))
        if (const std::string lacking = count_gaps_text(missing_months(*trend, NEODEATH24_RX()),
                                                        missing_months(*trend, {&LIVEB_FAC_RX(), &DELIV_FAC_RX()}));
            !lacking.empty()) {
            // A cell of the line that cannot be (below zero, or that held no
            // number) may be what a month lacks: the months are to validate.
            const std::string tag = validate_tag(!places_to_validate(doc, NEODEATH24_RX()).empty());
            out.insert(out.end(), {"", T("_Months missing from the early neonatal deaths (first 24h), counted as none: " +
                                             lacking + tag + "._",
                                         "_Mois absents du compte des décès néonatals (24 premières heures), comptés "
                                         "pour aucun : " +
                                             lacking + tag + "._")});
        }
    return out;
}

}  // namespace corvane::legacy::halvern::report
