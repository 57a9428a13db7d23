// Sections 6b (family planning: uptake, new acceptors against the women of
// reproductive age, the method mix) and 13 (civil status registration:
// birth declarations against the facility live births, per facility).
#include <algorithm>
#include <optional>

#include "base/markdown_safe.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::fpct;
using i18n::T;

namespace {

constexpr std::string_view FAP_BAND = "Population_Femmes en Age de Procreer (FAP 15-49 ans)";

// A facility needs this many live births before its declaration rate is
// ranked.
constexpr double MIN_RANKED_BIRTHS = 5;


// Method name -> summed total of its entries with a positive total, methods
// in order of first appearance. A name is the element's text after the
// method prefix without its bracketed parts, so the old and new wording of
// one method ("DIU", "DIU (Cuivre)") add up.
FacilityMap method_mix(const Json& rows) {
    FacilityMap methods;
    for (const Json& entry : rows) {
        const std::string& element = entry.at("element").get_ref<const std::string&>();
        const auto found = FP_METHOD_RX().search(element);
        if (!found) continue;
        const double value = entry.at("total").get<double>();
        if (!(value > 0)) continue;
        const std::string name = base::strip(charts::without_brackets(found->str(1)));
        if (double* held = methods.find(name))
            *held += value;
        else
            methods.set(name, value);
    }
    return methods;
}

// A method as the report shows it: the French name in French, its English
// display name in English.
std::string method_display(const std::string& name) { return i18n::is_fr() ? name : labels::en(name); }

// The opening sentence of the family-planning counts. A line that no
// facility reported is said to be missing, never written as a figure.
std::string fp_counts_sentence(const std::optional<double>& visits, const std::string& visits_t,
                               const std::optional<double>& new_acc, const std::string& new_t,
                               const std::optional<double>& counsel, const std::string& counsel_t,
                               const std::string& plabel) {
    if (visits && new_acc && counsel)
        return T("The district recorded **" + fmt(*visits) + "**" + visits_t + " family-planning visits in " + plabel +
                     ", with **" + fmt(*new_acc) + "**" + new_t + " new acceptors and " + fmt(*counsel) + counsel_t +
                     " clients counselled.",
                 "Le district a enregistré **" + fmt(*visits) + "**" + visits_t +
                     " visites de planification familiale en " + plabel + ", avec **" + fmt(*new_acc) + "**" +
                     new_t + " nouvelles acceptatrices et " + fmt(*counsel) + counsel_t + " clientes conseillées.");
    struct Count {
        const std::optional<double>& value;
        std::string tag;
        bool bold;
        std::string_view en, fr;
    };
    const Count counts[] = {{visits, visits_t, true, "family-planning visits", "visites de planification familiale"},
                            {new_acc, new_t, true, "new acceptors", "nouvelles acceptatrices"},
                            {counsel, counsel_t, false, "clients counselled", "clientes conseillées"}};
    std::vector<std::string> held, lacking;
    for (const Count& c : counts) {
        if (c.value) {
            const std::string figure = c.bold ? "**" + fmt(*c.value) + "**" : fmt(*c.value);
            held.push_back(figure + c.tag + " " + T(std::string(c.en), std::string(c.fr)));
        } else {
            lacking.push_back(T(std::string(c.en), std::string(c.fr)));
        }
    }
    const auto list = [](const std::vector<std::string>& items, const std::string& last) {
        std::string out;
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
        return out;
    };
    std::vector<std::string> sentences;
    if (!held.empty())
        sentences.push_back(T("The district recorded " + list(held, " and ") + " in " + plabel + ".",
                              "Le district a enregistré " + list(held, " et ") + " en " + plabel + "."));
    sentences.push_back(T("No facility reported a figure of " + list(lacking, " or ") + " for " + plabel + ".",
                          "Aucune formation n'a rapporté de chiffre " + i18n::elide("de", list(lacking, " ni de ")) +
                              " pour " + plabel + "."));
    return paragraph(sentences);
}

}  // namespace

Lines family_planning_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                              const std::string& plabel) {
    const Json& rows = indicators(doc);
    // A line no facility reports is missing ("—"), not a recorded 0.
    const std::optional<double> visits = rows_total_if_reported(rows, FP_VISITS_RX());
    const std::optional<double> new_acc = rows_total_if_reported(rows, FP_NEW_RX());
    const std::optional<double> counsel = rows_total_if_reported(rows, FP_COUNSEL_RX());
    const double pp = rows_total(rows, FP_PP_RX());
    const FacilityMap methods = method_mix(rows);

    if (visits.value_or(0) == 0 && new_acc.value_or(0) == 0 && methods.empty())
        return {no_data_line("No family planning data reported in DHIS2 for this period",
                             "Aucune donnée de planification familiale rapportée dans DHIS2 pour cette période",
                             absent_lines(rows, {{&FP_VISITS_RX(), "", ""}, {&FP_NEW_RX(), "", ""},
                                                 {&FP_COUNSEL_RX(), "", ""}, {&FP_PP_RX(), "", ""},
                                                 {&FP_METHOD_RX(), "", ""}})
                                     .size() == 5)};

    const double fap = period_target(dpop, FAP_BAND, months);
    // A count whose lines hold what cannot be is marked, and so is what is
    // drawn from it; no judgement is.
    // Each count is a total over the facilities that report its lines: a
    // month a facility sent no form, or a form without the line, and a cell
    // it left blank count as nothing. They are named (beside the share the
    // section judges, under the paragraph for the other counts), and a count
    // most of whose facility-months are missing is to validate, with no
    // judgement drawn from it.
    const CountGaps visits_c =
        count_gaps(trend, FP_VISITS_RX(), T("family-planning visits", "visites de planification familiale"));
    const CountGaps new_c = count_gaps(trend, FP_NEW_RX(), T("new acceptors", "nouvelles acceptatrices"));
    const CountGaps counsel_c = count_gaps(trend, FP_COUNSEL_RX(), T("clients counselled", "clientes conseillées"));
    const CountGaps pp_c = count_gaps(trend, FP_PP_RX(), T("post-partum adopters", "adoptantes en post-partum"));
    CountGaps methods_c = count_gaps(trend, FP_METHOD_RX(), T("contraceptive methods", "méthodes contraceptives"));
    // A method's blank cell is named by its method.
    {
        std::vector<std::string> names;
        for (const Json& entry : rows)
            if (const auto found = FP_METHOD_RX().search(entry.at("element").get_ref<const std::string&>()))
                if (std::find(names.begin(), names.end(), found->str(1)) == names.end()) names.push_back(found->str(1));
        std::vector<base::Regex> method_rx;
        method_rx.reserve(names.size());
        std::vector<DoseLine> lines;
        for (const std::string& name : names) {
            method_rx.emplace_back("M[ée]thode de contraception_" + base::regex_escape(name) + "$",
                                   base::Regex::IGNORECASE);
            lines.push_back({method_display(base::strip(charts::without_brackets(name))), &method_rx.back()});
        }
        if (!lines.empty()) methods_c.blank = cells_left_blank(trend, lines, monthly_report_element);
    }
    const auto tag = [&](const base::Regex& rx, const CountGaps& c) {
        return validate_tag(lines_doubtful(doc, rx) || c.mostly);
    };
    const std::string visits_t = tag(FP_VISITS_RX(), visits_c), new_t = tag(FP_NEW_RX(), new_c),
                      counsel_t = tag(FP_COUNSEL_RX(), counsel_c), pp_t = tag(FP_PP_RX(), pp_c),
                      methods_t = tag(FP_METHOD_RX(), methods_c);
    std::vector<std::string> s{fp_counts_sentence(visits, visits_t, new_acc, new_t, counsel, counsel_t, plabel)};
    // Against a population that lacks areas whose facilities are counted,
    // the share is to validate and read against nothing.
    const std::vector<std::string> gap = population_gap(dpop);
    const bool share_told = fap != 0 && new_acc.value_or(0) != 0;
    if (share_told) {
        const std::string lacking = judged_gaps({&new_c});
        if (!new_t.empty() || !gap.empty())
            s.push_back(T("New acceptors represent **" + pct(*new_acc, fap) + "**" + validate_tag(true) + lacking +
                              " of the estimated women of reproductive age.",
                          "Les nouvelles acceptatrices représentent **" + pct(*new_acc, fap) + "**" +
                              validate_tag(true) + lacking + " des femmes en âge de procréer estimées."));
        else
            s.push_back(T("New acceptors represent **" + pct(*new_acc, fap) + "**" + lacking +
                              " of the estimated women of reproductive age — modern contraceptive uptake remains an "
                              "area to expand.",
                          "Les nouvelles acceptatrices représentent **" + pct(*new_acc, fap) + "**" + lacking +
                              " des femmes en âge de procréer estimées — l'adoption de la contraception moderne reste à "
                              "développer."));
    }
    if (pp != 0)
        s.push_back(T(fmt(pp) + pp_t + " women adopted a method in the immediate post-partum period.",
                      fmt(pp) + pp_t + " femmes ont adopté une méthode dans le post-partum immédiat."));
    Lines out{paragraph(s)};
    if (!gap.empty() && share_told)
        out.insert(out.end(), {"", figure_to_validate(T("the share of the women of reproductive age, counted against ",
                                                        "la part des femmes en âge de procréer, rapportée à ") +
                                                      population_gap_reason(gap))});
    // The counts printed, but the acceptors where the share names theirs
    // (the notes still say the share is to validate when most of its
    // months are missing).
    const CountGaps share_named{new_c.label, {}, {}, new_c.mostly};
    std::vector<const CountGaps*> printed;
    if (share_told) printed.push_back(&share_named);
    if (visits) printed.push_back(&visits_c);
    if (new_acc && !share_told) printed.push_back(&new_c);
    if (counsel) printed.push_back(&counsel_c);
    if (pp != 0) printed.push_back(&pp_c);
    if (!methods.empty()) printed.push_back(&methods_c);
    const Lines notes = counts_gaps_notes(printed);
    if (methods.empty()) {
        out.insert(out.end(), notes.begin(), notes.end());
        return out;
    }

    std::vector<std::pair<std::string, double>> top(methods.begin(), methods.end());
    std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const double total_m = sum(methods);
    // Shares of methods counted from lines that hold what cannot be are
    // marked, the ranking with them.
    if (top.size() >= 2) {
        const std::string first = base::line_safe(method_display(top[0].first));
        const std::string second = base::line_safe(method_display(top[1].first));
        const std::string share_1 = share(top[0].second, total_m) + methods_t;
        const std::string share_2 = share(top[1].second, total_m) + methods_t;
        out.push_back(T("The contraceptive method mix is led by **" + first + "** (" + share_1 +
                            " of methods provided), followed by " + second + " (" + share_2 + ").",
                        "L'éventail des méthodes contraceptives est dominé par **" + first + "** (" + share_1 +
                            " des méthodes fournies), suivi " + i18n::elide("de", second) + " (" + share_2 + ")."));
    }
    // Methods past the eighth still count in the shares above.
    charts::Items items;
    for (std::size_t i = 0; i < top.size() && i < 8; ++i)
        items.emplace_back(method_display(top[i].first), top[i].second);
    add_figure(
        figs, out,
        T("Family planning method mix, " + plabel, "Éventail des méthodes de planification familiale, " + plabel) +
            methods_t,
        [&](const fs::path& png) {
            return charts::top_causes(
                items, T("Contraceptive method mix, " + plabel, "Éventail des méthodes contraceptives, " + plabel),
                png);
        });
    out.insert(out.end(), notes.begin(), notes.end());
    return out;
}

Lines civil_status_section(const Json& doc, Figures& figs, Trend& trend, const std::string& plabel) {
    const Json& rows = indicators(doc);
    const FacilityMap liveb_fac = facility_totals_rx(rows, LIVEB_FAC_RX());
    const FacilityMap civ_fac = birth_declarations(rows);
    const double liveb = sum(liveb_fac);
    const double civ = sum(civ_fac);
    const double civd = rows_total(rows, CIVREG_DEATH_RX());

    if (civ == 0 && civd == 0)
        return {T("_No civil status registration data reported in DHIS2 for this period._",
                  "_Aucune donnée d'enregistrement à l'état civil rapportée dans DHIS2 pour cette période._")};

    // Without facility live births there is no rate to judge: the rate is
    // not available, and neither "only" nor the reminder is said; nor of a
    // rate to validate, which is marked.
    const bool rated = liveb != 0;
    const double p_b = rated ? 100.0 * civ / liveb : 0.0;
    // No facility declares more births than it recorded: one that does is a
    // figure to validate, and so is the district's rate that counts it.
    const DeclaredPair& declared = declared_pair("birth_declarations");
    const std::string note = pair_note(declared, pair_over(declared, Entries(rows)));
    // Live births that another of their pairs doubts (a facility recording
    // newborns' care over no live birth, in the period or one of its
    // months) are no whole for the declarations either: the rate is to
    // validate, those facilities ranked on nothing, and named.
    Rows births_rows;
    for (const Json* entry : Entries(rows))
        if (LIVEB_FAC_RX().contains(entry->at("element").get_ref<const std::string&>())) births_rows.push_back(entry);
    const std::set<std::string> births_past = wholes_past(doc, births_rows);
    const std::vector<std::string> births_reasons = wholes_past_reasons(doc, births_rows, declared.id);
    // The cells of the declarations and the live births left blank in a
    // month the facility sent its report: each rate counts them as nothing.
    const BlankCells blank = counted_cells_left_blank(
        trend, rows, {{T("birth declarations", "déclarations de naissance"), &CIVREG_RX()},
                {T("live births", "naissances vivantes"), &LIVEB_FAC_RX()}});
    // Each count is a total over the facilities that report its lines: the
    // facility-months no form came in, or whose form came without the line,
    // count as nothing, named under the section; a count most of whose
    // facility-months are missing is to validate, and so is the rate.
    const CountGaps liveb_g = count_gaps(trend, {&LIVEB_FAC_RX()}, T("live births", "naissances vivantes"), blank),
                    civ_g = count_gaps(trend, {&CIVREG_RX()}, T("birth declarations", "déclarations de naissance"), blank),
                    civd_g = count_gaps(trend, {&CIVREG_DEATH_RX()}, T("death declarations", "déclarations de décès"), {});
    Checked civ_c = checked_value(civ, doc, CIVREG_RX()), liveb_c = checked_value(liveb, doc, LIVEB_FAC_RX());
    civ_c.to_validate = civ_c.to_validate || civ_g.mostly;
    liveb_c.to_validate = liveb_c.to_validate || liveb_g.mostly;
    const bool doubtful = checked_share(civ_c, liveb_c).to_validate || !note.empty() || !births_past.empty();
    // The counts carry their own verdicts, as every other table of them
    // does: the declarations past the live births they are a part of, the
    // live births a part exceeds; the rate over them is doubted by either.
    const std::string liveb_text = fmt(liveb) + validate_tag(liveb_c), civ_text = fmt(civ) + validate_tag(civ_c);
    const bool low = rated && p_b < 80 && !doubtful;
    const std::string rate = "**" + (rated ? fpct(p_b) : pct(civ, liveb)) + "**" + validate_tag(doubtful);
    std::vector<std::string> s{
        T(std::string(low ? "Only " : "") + rate + " of the " + liveb_text +
              " facility live births were declared to the civil status registry (" + civ_text + " declarations)",
          std::string(low ? "Seules " : "") + rate + " des " + liveb_text +
              " naissances vivantes en formation ont été déclarées à l'état civil (" + civ_text + " déclarations)"),
        T("and **" + fmt(civd) + "**" + validate_tag(civd_g.mostly) + " death declarations were transmitted.",
          "et **" + fmt(civd) + "**" + validate_tag(civd_g.mostly) + " déclarations de décès ont été transmises.")};
    if (low)
        s.push_back(
            T("Every maternity should hand the birth declaration to the family before discharge — "
              "registration is a right of the child and conditions access to school and services.",
              "Chaque maternité devrait remettre la déclaration de naissance à la famille avant la sortie — "
              "l'enregistrement est un droit de l'enfant et conditionne l'accès à l'école et aux services."));
    Lines out{paragraph(s)};
    {
        std::vector<const CountGaps*> printed{&liveb_g, &civ_g, &civd_g};
        const Lines notes = counts_gaps_notes(printed);
        out.insert(out.end(), notes.begin(), notes.end());
    }

    // A facility that sent no declaration figure is not ranked: its rate is
    // unknown, not 0 %. A recorded 0 is ranked. Each rate stands as
    // computed, a rate above 100 % marked where it stands.
    FacilityMap ratio;
    for (const auto& [name, births] : liveb_fac)
        if (const double* declared = civ_fac.find(name); declared && births >= MIN_RANKED_BIRTHS)
            ratio.set(name, 100.0 * *declared / births);
    std::vector<std::string> to_validate = shares_to_validate(ratio);
    // A rate that cannot be, or one counted from a count that cannot be, is
    // drawn apart and not ranked.
    const std::set<std::string> facilities_doubtful = places_to_validate(doc, {&CIVREG_RX(), &LIVEB_FAC_RX()});
    for (const auto& [name, rate] : ratio)
        if ((facilities_doubtful.contains(name) || births_past.contains(name)) &&
            std::find(to_validate.begin(), to_validate.end(), name) == to_validate.end())
            to_validate.push_back(name);
    // A facility that sent no declaration figure for most of the period is
    // a figure to validate and not ranked; one that lacks a month is ranked
    // with the months named, its rate counting them as nothing.
    const MissingMonths gaps = missing_months(trend, CIVREG_RX());
    std::vector<std::string> mostly;
    for (const auto& [name, rate] : ratio)
        if (mostly_missing(gaps, {name}) && std::find(to_validate.begin(), to_validate.end(), name) == to_validate.end())
            mostly.push_back(name);
    to_validate.insert(to_validate.end(), mostly.begin(), mostly.end());
    const FacilityMap rankable =
        without_places(ratio, std::set<std::string>(to_validate.begin(), to_validate.end()));
    // Named, in the sentence and the figure's caption alike: every place
    // left out, the ones whose count held no number, and the facilities
    // that declare births but sent none of the period's months (named with
    // their months as the ones mostly missing are).
    std::vector<std::string> skipped = to_validate;
    for (const std::string& name : facilities_doubtful)
        if (!ratio.contains(name)) skipped.push_back(name);
    std::vector<std::string> silent;
    for (const std::string& name : sent_none_of(gaps, [&](const std::string& n) { return ratio.contains(n); }))
        if (std::find(skipped.begin(), skipped.end(), name) == skipped.end()) {
            skipped.push_back(name);
            silent.push_back(name);
        }
    // A rate that counts one of the cells left blank above as nothing is
    // not ranked: it is named beside the ranking with its cells.
    const std::vector<std::string> blank_out = ranked_over_blank(rankable, blank);
    const FacilityMap ranked = without_places(rankable, {blank_out.begin(), blank_out.end()});
    if (ratio.size() >= 2 && !ranked.empty()) {
        const std::string& lo = first_smallest_key(ranked);
        const std::string lo_rate = share_text(Checked{ranked.at(lo), false});
        const std::string lo_gap = missing_note(gaps, lo);
        mostly.insert(mostly.end(), silent.begin(), silent.end());
        const std::string left_out = not_ranked_sentence(skipped) + not_ranked_blank_sentence(blank, blank_out);
        // Every facility of a tie is named, each with the months it lacks.
        const std::vector<std::string> lowest = smallest_keys(ranked);
        if (lowest.size() == 1)
            out.push_back(T("The weakest registration practice is at **" + base::line_safe(lo) + "** (" + lo_rate +
                                " of its live births declared" + lo_gap + ")." + left_out,
                            "La plus faible pratique d'enregistrement est à **" + base::line_safe(lo) + "** (" +
                                lo_rate + " de ses naissances vivantes déclarées" + lo_gap + ")." + left_out));
        else {
            const std::string where =
                tied_names(lowest, "**", [&](const std::string& name) { return missing_note(gaps, name); });
            out.push_back(T("The weakest registration practice is at " + where + " (" + lo_rate +
                                " of their live births declared)." + left_out,
                            "La plus faible pratique d'enregistrement est à " + where + " (" + lo_rate +
                                " de leurs naissances vivantes déclarées)." + left_out));
        }
    }
    if (ratio.size() >= 2) {
        add_figure(figs, out,
                   T("Percentage of births declared to the civil status registry per facility, " + plabel,
                     "Pourcentage de naissances déclarées à l'état civil par formation, " + plabel) +
                       caption_to_validate(skipped),
                   [&](const fs::path& png) {
                       return charts::barh_facilities(
                           ratio,
                           T("Birth declarations as % of live births, " + plabel,
                             "Déclarations de naissance en % des naissances vivantes, " + plabel),
                           png, to_validate);
                   });
    }
    if (!note.empty()) out.insert(out.end(), {"", note});
    if (!births_reasons.empty()) out.insert(out.end(), {"", figure_to_validate(reasons_text(births_reasons))});
    if (const std::string months_note =
            not_ranked_months_note(gaps, mostly, "birth-declaration", "de déclarations de naissance");
        !months_note.empty())
        out.insert(out.end(), {"", months_note});
    if (const std::string cells = blank_table_note(blank, blank_facilities(blank)); !cells.empty())
        out.insert(out.end(), {"", cells});
    return out;
}

}  // namespace corvane::legacy::halvern::report
