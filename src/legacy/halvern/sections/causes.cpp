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
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

using i18n::T;

namespace {

struct DirectDeathCause {
    const char* en;
    const char* fr;
    FacilityMap (*deaths)(const Entries&);
    // The morbidity block's own line of the same deaths, when it has one:
    // the cause then shows the one figure its programme section shows, in
    // the morbidity line's place, rather than the two readings added.
    const base::Regex& (*morbidity_line)();
};
// The programme blocks' deaths, in the order they join the ranking.
const DirectDeathCause DIRECT_DEATH_CAUSES[] = {
    {"Malaria", "Paludisme", malaria_deaths, MAL_DEATH_CAUSE_RX},
    {"Maternal", "Maternel", [](const Entries& ind) { return totals_rx_all(ind, MATDEATH_RX()); }, nullptr},
    {"Neonatal (first 24h)", "Néonatal (24 premières heures)",
     [](const Entries& ind) { return totals_rx_all(ind, NEODEATH24_RX()); }, nullptr},
    {"Tuberculosis", "Tuberculose", tb_deaths, TB_DEATH_CAUSE_RX},
    {"Hypertensive disease", "Maladie hypertensive",
     [](const Entries& ind) {
         return fac_max(totals_rx_all(ind, HTADEATH_RX()), totals_rx_all(ind, HTA_DEATH_CAUSE_RX()));
     },
     HTA_DEATH_CAUSE_RX},
    {"Heart failure", "Insuffisance cardiaque",
     [](const Entries& ind) { return totals_rx_all(ind, CARDIACDEATH_RX()); }, nullptr},
    {"Diabetes", "Diabète", diabetes_deaths, DIAB_DEATH_CAUSE_RX},
};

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
    FacilityMap all = causes_en(ind, kind);
    if (kind == "Deces")
        for (const DirectDeathCause& cause : DIRECT_DEATH_CAUSES) {
            // The larger of two lines of the same deaths: per facility and month.
            const double v = sum(month_by_month(ind, by_month, cause.deaths));
            // The names the morbidity line of these deaths goes by: its value
            // is already within v.
            FacilityMap own;
            if (cause.morbidity_line) {
                Rows rows;
                for (const Json* entry : Entries(ind))
                    if (cause.morbidity_line().contains(entry->at("element").get_ref<const std::string&>()))
                        rows.push_back(entry);
                own = causes_en(rows, kind);
            }
            if (!own.empty()) {
                bool first = true;
                for (const auto& [name, held] : own) {
                    all.set(name, first ? v : 0.0);
                    first = false;
                }
                continue;
            }
            if (v == 0) continue;
            const std::string name = T(cause.en, cause.fr);
            if (double* held = all.find(name)) *held += v;
            else all.set(name, v);
        }
    FacilityMap ranked;
    for (const auto& [name, v] : all)
        if (v > 0) ranked.set(name, v);
    return ranked;
}

// The causes of one kind (by the name the ranking gives them) whose
// morbidity lines hold what cannot be: a count below zero, one no register
// holds, a cell that held no number (a cause is no part past its whole:
// the deaths attributed are, which the section marks).
std::set<std::string> causes_to_validate(const Json& doc, const std::string& kind) {
    std::set<std::string> out;
    const bool fr = i18n::is_fr();
    for (const Json* entry : Entries(indicators(doc))) {
        const auto m = MORBIDITY_RX().match(entry->at("element").get_ref<const std::string&>());
        if (!m || m->group(1) != kind || lines_doubt(doc, Rows{entry}).empty()) continue;
        const std::string cause = base::strip(m->str(2));
        std::string key = fr ? cause : labels::en(cause);
        while (!key.empty() && key.back() == '*') key.pop_back();
        out.insert(key);
    }
    if (kind != "Deces") return out;
    // The programme blocks' deaths, under the name the ranking gives them.
    const std::pair<const DirectDeathCause*, std::vector<const base::Regex*>> direct[] = {
        {&DIRECT_DEATH_CAUSES[0], {&MAL_DEATH_RX(), &MAL_DEATH_CAUSE_RX()}},
        {&DIRECT_DEATH_CAUSES[1], {&MATDEATH_RX()}},
        {&DIRECT_DEATH_CAUSES[2], {&NEODEATH24_RX()}},
        {&DIRECT_DEATH_CAUSES[3], {&TB_DEATH_RX(), &TB_DEATH_CAUSE_RX()}},
        {&DIRECT_DEATH_CAUSES[4], {&HTADEATH_RX(), &HTA_DEATH_CAUSE_RX()}},
        {&DIRECT_DEATH_CAUSES[5], {&CARDIACDEATH_RX()}},
        {&DIRECT_DEATH_CAUSES[6], {&DIAB_DEATH_LINE_RX(), &DIAB_DEATH_CAUSE_RX()}},
    };
    for (const auto& [cause, lines] : direct) {
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const base::Regex* rx) { return !lines_doubt(doc, *rx).empty(); }))
            continue;
        // Where the morbidity block holds the same deaths, the ranking names
        // them by that line.
        bool named = false;
        if (cause->morbidity_line)
            for (const Json* entry : Entries(indicators(doc))) {
                const auto m = MORBIDITY_RX().match(entry->at("element").get_ref<const std::string&>());
                if (!m || m->group(1) != kind || !cause->morbidity_line().contains(m->str(0))) continue;
                std::string key = fr ? base::strip(m->str(2)) : labels::en(base::strip(m->str(2)));
                while (!key.empty() && key.back() == '*') key.pop_back();
                out.insert(key);
                named = true;
            }
        if (!named) out.insert(T(cause->en, cause->fr));
    }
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
                     const std::string& plabel, const MonthEntries* by_month) {
    const Json& ind = indicators(doc);
    const MonthEntries months = by_month ? *by_month : MonthEntries{Entries(ind)};
    const std::string noun = T(noun_en, causes_french_noun(kind, noun_en));
    const bool deaths = kind == "Deces";
    const FacilityMap ranked = causes_ranked(ind, kind, months);
    if (ranked.empty()) {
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
    // cause left out of the table made.
    const std::set<std::string> doubtful = causes_to_validate(doc, kind);
    std::vector<std::string> unranked(doubtful.begin(), doubtful.end());
    charts::Items lead;
    for (const auto& item : top)
        if (!doubtful.contains(item.first)) lead.push_back(item);

    std::string lead_en, lead_fr;
    if (lead.empty()) {
        Lines out{T("No cause of " + noun + " can be ranked.", "Aucune cause " + i18n::elide("de", noun) + " ne peut être classée.") +
                  not_ranked_sentence(unranked)};
        return out;
    }
    if (kind == "Cons") {
        // The one best all-cause element, not the sum of its wordings; the
        // causes' own total when none reports.
        double denom = sum(facility_totals_rx(ind, ALL_CONS_RX()));
        if (denom != 0) {
            // A share of all consultations counted from lines to validate
            // is marked, as is one above 100 %.
            const bool to_validate = lead[0].second > denom || lines_doubtful(doc, ALL_CONS_RX()) ||
                                     lines_doubtful(doc, CAUSE_CONS_RX());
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
    std::string s = T("The leading cause of " + noun + " was **" + name(0) + "** with **" + fmt(lead[0].second) +
                          "** cases" + lead_en,
                      "La première cause " + i18n::elide("de", noun) + " était **" + name(0) + "** avec **" + fmt(lead[0].second) +
                          "** cas" + lead_fr);
    if (lead.size() >= 3)
        s += T(", followed by " + name(1) + " (" + fmt(lead[1].second) + ") and " + name(2) + " (" +
                   fmt(lead[2].second) + ")." + left_out,
               ", suivie " + i18n::elide("de", name(1)) + " (" + fmt(lead[1].second) + ") et " + name(2) + " (" +
                   fmt(lead[2].second) + ")." + left_out);
    else if (lead.size() == 2)
        s += T(", followed by " + name(1) + " (" + fmt(lead[1].second) + ").",
               ", suivie " + i18n::elide("de", name(1)) + " (" + fmt(lead[1].second) + ").") +
             left_out;
    else
        s += "." + left_out;

    std::string past_note;
    if (deaths) {
        // More deaths given a cause than recorded, in the district's sums or
        // at a facility the sums count: the total is to validate.
        const DeclaredPair& pair = declared_pair("deaths_by_cause");
        const FacilityMap recorded_fac = month_by_month(ind, months, recorded_deaths);
        PairOver over = pair_over(pair, pair.part(Entries(ind)), recorded_fac);
        over.total_over = !recorded_fac.empty() && total > sum(recorded_fac);
        over.part_sum = total;
        past_note = pair_note(pair, over);
        const bool recorded_doubt =
            lines_doubtful(doc, TOTALDEATH_OLD_RX()) || lines_doubtful(doc, TOTALDEATH_NEW_RX());
        const std::string tag = validate_tag(over.any() || !doubtful.empty() || recorded_doubt);
        s += T(" A total of **" + fmt(total) + "**" + tag +
                   " deaths were attributed to identified causes across the district in " + plabel + ".",
               " Au total, **" + fmt(total) + "**" + tag +
                   " décès ont été attribués à des causes identifiées dans le district en " + plabel + ".");
        const double recorded = sum(recorded_fac);
        // A share to validate draws no reading on cause-of-death reporting.
        const std::string recorded_tag = validate_tag(recorded_doubt);
        const bool judged = tag.empty();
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
                   return charts::top_causes(top,
                                             T("Principal causes of " + noun + ", " + plabel,
                                               "Principales causes " + i18n::elide("de", noun) + ", " + plabel),
                                             png);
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
    for (const auto& [cause, count] : top)
        out.push_back("| " + base::cell_safe(cause) + " | " + fmt(count) + validate_tag(doubtful.contains(cause)) +
                      " | " + share(count, top_sum) + share_tag + " |");
    return out;
}

}  // namespace corvane::legacy::halvern::report
