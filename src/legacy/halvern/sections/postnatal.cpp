// Sections 5 and 6: post-natal care of the mother, as shares of the
// facility deliveries, and of the newborn, as shares of the facility live
// births (kangaroo care of the low-birth-weight births), each with its bar
// chart of the same shares. A share of a whole or a part to validate is
// marked, its chart's caption names it, and no judgement is drawn from it.
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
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

// Under a section's shares, the note that asks to check those above 100 %:
// more mothers or newborns counted than the deliveries or live births they
// are a share of.
void postnatal_shares_to_validate(const charts::Items& shares, const std::string& of, int decimals, Lines& out) {
    FacilityMap by_label;
    for (const auto& [label, share] : shares) by_label.set(label, share);
    const std::string over = above_hundred(by_label, decimals);
    if (over.empty()) return;
    out.emplace_back();
    out.push_back(figure_to_validate(T("shares above 100% of the " + of + ": " + over,
                                       "parts supérieures à 100 % " + of + " : " + over)));
}

// The shares a section charts, and those among them that are figures to
// validate, which the caption names.
struct ChartedShares {
    charts::Items items;
    std::vector<std::string> marked;

    // A share of no whole has no bar.
    void add(const std::string& label, const Checked& share) {
        if (!share.value) return;
        items.emplace_back(label, *share.value);
        if (share.to_validate) marked.push_back(label);
    }
};

// The note naming every declared pair whose part exceeds the whole the
// section's shares are taken of (the deliveries, the live births), in the
// order of the pairs: each doubts that whole, and so every share of it;
// empty when none does.
std::string wholes_past_note(const Json& doc, const base::Regex& whole) {
    Rows rows;
    for (const Json* entry : Entries(indicators(doc)))
        if (whole.contains(entry->at("element").get_ref<const std::string&>())) rows.push_back(entry);
    const std::vector<std::string> reasons = wholes_past_reasons(doc, rows);
    return reasons.empty() ? std::string() : figure_to_validate(reasons_text(reasons));
}

// Under a section, the cells of the lines its shares count that a facility
// left blank in a month it sent its report, each share counting them as
// nothing; nothing without the period's months.
void blank_cells_note(Trend* trend, const Json& doc, const std::vector<DoseLine>& lines, Lines& out) {
    if (trend == nullptr) return;
    const BlankCells blank = counted_cells_left_blank(*trend, Entries(indicators(doc)), lines);
    if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
        out.insert(out.end(), {"", note});
}

}  // namespace

Lines postnatal_mother_section(const Json& doc, Figures& figs, const std::string& plabel, Trend* trend) {
    const Checked deliv = checked_count(doc, DELIV_FAC_RX());
    const Checked stay48 = checked_count(doc, MOTHER_STAY48_RX());
    const Checked pnc = checked_count(doc, PNC_MOTHER_RX());
    const Checked w6 = checked_count(doc, PNC_MOTHER_W6_RX());
    const Checked ebf_c = checked_count(doc, EBF_COUNSEL48_RX());
    const Checked ebf_i = checked_count(doc, EBF_INIT48_RX());
    const Checked vita = checked_count(doc, VITA_PP_RX());
    const Checked iron = checked_count(doc, IRON_PP_RX());
    const auto recorded = [](const Checked& count) { return *count.value != 0; };

    // Breastfeeding alone is not post-natal care of the mother.
    if (!recorded(deliv) ||
        (!recorded(pnc) && !recorded(stay48) && !recorded(w6) && !recorded(vita) && !recorded(iron)))
        return {no_data_line(
            "No post-natal care data reported in DHIS2 for this period",
            "Aucune donnée de soins postnatals rapportée dans DHIS2 pour cette période",
            absent_lines(indicators(doc), {{&PNC_MOTHER_RX(), "", ""}, {&MOTHER_STAY48_RX(), "", ""},
                                           {&PNC_MOTHER_W6_RX(), "", ""}, {&VITA_PP_RX(), "", ""},
                                           {&IRON_PP_RX(), "", ""}, {&EBF_COUNSEL48_RX(), "", ""},
                                           {&EBF_INIT48_RX(), "", ""}})
                    .size() == 7)};

    // A share of the deliveries that counts a facility recording more
    // stays or counselled mothers than deliveries is to validate.
    const Entries entries(indicators(doc));
    const DeclaredPair& stay_pair = declared_pair("stay48");
    const DeclaredPair& ebf_pair = declared_pair("ebf_counselling");
    const PairOver stay_over = pair_over(stay_pair, entries);
    const PairOver ebf_over = pair_over(ebf_pair, entries);
    const DeclaredPair& init_pair = declared_pair("breastfeeding_initiated");
    const DeclaredPair& vita_pair = declared_pair("vitamin_a_post_partum");
    const DeclaredPair& iron_pair = declared_pair("iron_folic_post_partum");
    const PairOver init_over = pair_over(init_pair, entries);
    const PairOver vita_over = pair_over(vita_pair, entries);
    const PairOver iron_over = pair_over(iron_pair, entries);
    const DeclaredPair& pnc_pair = declared_pair("pnc_day6_10");
    const PairOver pnc_over = pair_over(pnc_pair, entries);
    const DeclaredPair& w6_pair = declared_pair("pnc_week6");
    const PairOver w6_over = pair_over(w6_pair, entries);
    std::vector<std::string> s;
    ChartedShares perf;
    // Each share names, under the section, the deliveries it counts over no
    // part of its own line, and is to validate for them.
    PartsLacking parts(trend, DELIV_FAC_RX());
    const auto lacking = [&](Checked share, const std::string& label, const base::Regex& part) {
        if (!parts.of(label, part).alike) share.to_validate = true;
        return share;
    };
    if (recorded(stay48)) {
        const Checked p = lacking(pair_checked(checked_share(stay48, deliv), stay_over),
                                  T("48-hour stay", "séjour de 48 heures"), MOTHER_STAY48_RX());
        const bool review = may_judge(p) && *p.value < 80;
        s.push_back(T(bold_share(p, 0) +
                          " of women who delivered in facility stayed at least 48 hours under observation before "
                          "discharge, as recommended" +
                          (review ? " — early discharges before 48 hours should be reviewed." : "."),
                      bold_share(p, 0) +
                          " des femmes ayant accouché en formation sont restées au moins 48 heures en observation "
                          "avant la sortie, comme recommandé" +
                          (review ? " — les sorties précoces avant 48 heures doivent être revues." : ".")));
        perf.add(T("48h stay after delivery", "Séjour de 48h après accouchement"), p);
    }
    if (recorded(pnc)) {
        // A facility whose consultations pass its deliveries, or whose
        // deliveries were left blank, makes the share one to validate.
        const Checked p = lacking(pair_checked(checked_share(pnc, deliv), pnc_over),
                                  T("post-natal consultation day 6-10", "consultation postnatale jour 6-10"),
                                  PNC_MOTHER_RX());
        const bool low = may_judge(p) && *p.value < 80;
        s.push_back(T(std::string(low ? "Only " : "") + bold_share(p, 0) +
                          " of women who delivered in facility received a post-natal consultation (day 6–10)" +
                          (low ? " — follow-up of mothers after discharge must improve." : "."),
                      std::string(low ? "Seules " : "") + bold_share(p, 0) +
                          " des femmes ayant accouché en formation ont bénéficié d'une consultation postnatale (jour "
                          "6–10)" +
                          (low ? " — le suivi des mères après la sortie doit s'améliorer." : ".")));
        perf.add(T("PNC day 6-10", "CPoN jour 6-10"), p);
    }
    if (recorded(w6)) {
        const Checked p = lacking(pair_checked(checked_share(w6, deliv), w6_over),
                                  T("sixth-week visit", "visite de la 6e semaine"), PNC_MOTHER_W6_RX());
        s.push_back(T(bold_share(p, 0) + " returned for the sixth-week post-natal consultation.",
                      bold_share(p, 0) + " sont revenues pour la consultation postnatale de la 6e semaine."));
        perf.add(T("PNC 6th week", "CPoN 6e semaine"), p);
    }
    if (recorded(ebf_c)) {
        const Checked p = lacking(pair_checked(checked_share(ebf_c, deliv), ebf_over),
                                  T("breastfeeding counselling", "counseling sur l'allaitement"), EBF_COUNSEL48_RX());
        s.push_back(T(bold_share(p, 0) +
                          " of mothers received counselling on exclusive breastfeeding within 48 hours of delivery.",
                      bold_share(p, 0) +
                          " des mères ont reçu un counseling sur l'allaitement maternel exclusif dans les 48 heures "
                          "suivant l'accouchement."));
        perf.add(T("EBF counselling in 48h", "Counseling AME en 48h"), p);
    }
    if (recorded(ebf_i)) {
        const Checked p = lacking(pair_checked(checked_share(ebf_i, deliv), init_over),
                                  T("breastfeeding initiated", "allaitement initié"), EBF_INIT48_RX());
        s.push_back(T(bold_share(p, 0) +
                          " of mothers initiated breastfeeding in the immediate post-partum period (within 48 hours).",
                      bold_share(p, 0) +
                          " des mères ont initié l'allaitement maternel en post-partum immédiat (dans les 48 "
                          "heures)."));
        perf.add(T("Breastfeeding initiated 48h", "Allaitement initié 48h"), p);
    }
    // The two supplements read as one sentence when both are there.
    if (recorded(vita)) {
        const Checked p = lacking(pair_checked(checked_share(vita, deliv), vita_over),
                                  T("vitamin A post partum", "vitamine A post-partum"), VITA_PP_RX());
        s.push_back(T(bold_share(p, 1) + " of post-natal mothers received Vitamin A as recommended",
                      bold_share(p, 1) + " des mères en post-partum ont reçu la Vitamine A comme recommandé"));
        perf.add(T("Vitamin A", "Vitamine A"), p);
    }
    if (recorded(iron)) {
        const Checked p = lacking(pair_checked(checked_share(iron, deliv), iron_over),
                                  T("iron/folic acid post partum", "fer/acide folique post-partum"), IRON_PP_RX());
        s.push_back(T("and " + bold_share(p, 1) + " received iron/folic acid.",
                      "et " + bold_share(p, 1) + " ont reçu du fer/acide folique."));
        perf.add(T("Iron/folic acid", "Fer/acide folique"), p);
    }
    if (!recorded(vita) && !recorded(iron))
        s.push_back(
            T("Post-partum Vitamin A and iron/folic-acid supplementation are not reported in the routine export "
              "for this period — supplementation practice should be verified with the maternities and "
              "recorded in the RMA.",
              "La supplémentation en Vitamine A et en fer/acide folique en post-partum n'est pas rapportée "
              "dans l'export de routine pour cette période — la pratique de supplémentation doit être vérifiée "
              "auprès des maternités et enregistrée dans le RMA."));

    Lines out{paragraph(s)};
    if (!perf.items.empty())
        add_figure(figs, out,
                   T("Performance of district post-natal care of the mother (% of facility deliveries)",
                     "Performance des soins postnatals de la mère du district (% des accouchements en formation)") +
                       caption_to_validate(perf.marked),
                   [&](const fs::path& png) {
                       return charts::coverage_bars(
                           perf.items, T("Post-natal care of the mother, ", "Soins postnatals de la mère, ") + plabel,
                           png, 100.0, perf.marked);
                   });
    postnatal_shares_to_validate(perf.items, T("facility deliveries", "des accouchements en formation"), 0, out);
    // Every pair past the deliveries doubts each share of them: the note
    // names them all.
    if (const std::string note = wholes_past_note(doc, DELIV_FAC_RX()); !note.empty())
        out.insert(out.end(), {"", note});
    if (const std::string note = parts.note(T("deliveries", "accouchements")); !note.empty())
        out.insert(out.end(), {"", note});
    blank_cells_note(trend, doc,
                     {{T("deliveries", "accouchements"), &DELIV_FAC_RX()},
                      {T("48-hour stay", "séjour de 48 heures"), &MOTHER_STAY48_RX()},
                      {T("post-natal consultation day 6-10", "consultation postnatale jour 6-10"), &PNC_MOTHER_RX()},
                      {T("sixth-week visit", "visite de la 6e semaine"), &PNC_MOTHER_W6_RX()},
                      {T("breastfeeding counselling", "counseling sur l'allaitement"), &EBF_COUNSEL48_RX()},
                      {T("breastfeeding initiated", "allaitement initié"), &EBF_INIT48_RX()},
                      {T("vitamin A post partum", "vitamine A post-partum"), &VITA_PP_RX()},
                      {T("iron/folic acid post partum", "fer/acide folique post-partum"), &IRON_PP_RX()}},
                     out);
    return out;
}

LikeForLike kangaroo_months_lacking(Trend& trend) {
    const MissingMonths kmc = missing_months(trend, KMC_RX());
    return whole_without_parts({&kmc}, missing_months(trend, LBW_RX()));
}

Lines postnatal_newborn_section(const Json& doc, Figures& figs, const std::string& plabel, Trend* trend) {
    const Checked liveb = checked_count(doc, LIVEB_FAC_RX());
    const Checked nb48 = checked_count(doc, NB_PNC48_RX());
    const Checked nb610 = checked_count(doc, NB_PNC610_RX());
    const Checked kmc = checked_count(doc, KMC_RX());
    const Checked lbw = checked_count(doc, LBW_RX());

    // Kangaroo care alone does not make newborn post-natal data.
    if (*liveb.value == 0 || (*nb48.value == 0 && *nb610.value == 0))
        return {no_data_line("No newborn post-natal care data reported in DHIS2 for this period",
                             "Aucune donnée de soins postnatals du nouveau-né rapportée dans DHIS2 pour cette période",
                             absent_lines(indicators(doc), {{&LIVEB_FAC_RX(), "", ""}, {&NB_PNC48_RX(), "", ""},
                                                            {&NB_PNC610_RX(), "", ""}, {&KMC_RX(), "", ""},
                                                            {&LBW_RX(), "", ""}})
                                     .size() == 5)};

    // The cells of the lines counted left blank in a month a facility sent
    // its report, named under the section; and each count, a total over the
    // facilities that report its lines, with the facility-months no form
    // came in or whose form came without the line, counted as nothing and
    // named under the section: a share of a count most of whose
    // facility-months are missing is to validate.
    const std::vector<DoseLine> counted = {
        {T("live births", "naissances vivantes"), &LIVEB_FAC_RX()},
        {T("newborns seen within 48 hours", "nouveau-nés vus dans les 48 heures"), &NB_PNC48_RX()},
        {T("newborns seen day 6-10", "nouveau-nés vus jour 6-10"), &NB_PNC610_RX()},
        {T("kangaroo care", "méthode Kangourou"), &KMC_RX()},
        {T("low-birth-weight newborns", "nouveau-nés de faible poids"), &LBW_RX()}};
    const BlankCells blank =
        trend != nullptr ? counted_cells_left_blank(*trend, Entries(indicators(doc)), counted) : BlankCells{};
    std::vector<CountGaps> gaps;
    if (trend != nullptr)
        for (const DoseLine& line : counted) gaps.push_back(count_gaps(*trend, {line.rx}, line.name, blank));
    const auto mostly = [&](std::size_t k) { return k < gaps.size() && gaps[k].mostly; };
    // A 48-hour coverage that counts a facility recording more newborns
    // seen than live births is to validate, and the facilities are named.
    const DeclaredPair& nb48_pair = declared_pair("newborn_pnc48");
    const PairOver nb48_over = pair_over(nb48_pair, Entries(indicators(doc)));
    Checked p48 = pair_checked(checked_share(nb48, liveb), nb48_over);
    p48.to_validate = p48.to_validate || mostly(0) || mostly(1);
    const bool below = may_judge(p48) && *p48.value < 80;
    std::vector<std::string> s{
        T("For " + plabel + ", the district has a newborn post-natal care coverage (first 48h) of " + bold_share(p48, 1) +
              (below ? ", less than the target" : "") + ".",
          "Pour " + plabel +
              ", le district affiche une couverture en soins postnatals du nouveau-né (48 premières heures) de " +
              bold_share(p48, 1) + (below ? ", inférieure à la cible" : "") + ".")};
    ChartedShares perf;
    perf.add(T("PNC within 48h", "CPoN dans les 48h"), p48);
    const DeclaredPair& nb610_pair = declared_pair("newborn_pnc6_10");
    const PairOver nb610_over = pair_over(nb610_pair, Entries(indicators(doc)));
    if (*nb610.value != 0) {
        Checked p610 = pair_checked(checked_share(nb610, liveb), nb610_over);
        p610.to_validate = p610.to_validate || mostly(0) || mostly(2);
        s.push_back(T("Follow-up between day 6 and 10 reached " + bold_share(p610, 1) + ".",
                      "Le suivi entre le jour 6 et le jour 10 a atteint " + bold_share(p610, 1) + "."));
        perf.add(T("PNC day 6-10", "CPoN jour 6-10"), p610);
    }
    // Low-birth-weight newborns counted from months whose form held no
    // kangaroo-care figure make the share to validate.
    const LikeForLike kmc_lacking = trend != nullptr ? kangaroo_months_lacking(*trend) : LikeForLike{};
    if (*lbw.value != 0) {
        Checked pk = checked_share(kmc, lbw);
        pk.to_validate = pk.to_validate || !kmc_lacking.alike || mostly(3) || mostly(4);
        const bool low = may_judge(pk) && *pk.value < 50;
        s.push_back(T(std::string(low ? "Only " : "") + bold_share(pk, 0) +
                          " of low-birth-weight newborns benefited from Kangaroo Mother Care" +
                          (low ? " — highlighting the need to promote this life-saving practice." : "."),
                      std::string(low ? "Seuls " : "") + bold_share(pk, 0) +
                          " des nouveau-nés de faible poids de naissance ont bénéficié de la méthode Kangourou" +
                          (low ? " — soulignant la nécessité de promouvoir cette pratique qui sauve des vies." : ".")));
        perf.add(T("Kangaroo care (LBW)", "Méthode Kangourou (FPN)"), pk);
    }

    Lines out{paragraph(s)};
    if (perf.items.size() >= 2)
        add_figure(figs, out,
                   T("Performance of district post-natal care of the newborn (% of facility live births)",
                     "Performance des soins postnatals du nouveau-né du district (% des naissances vivantes en "
                     "formation)") +
                       caption_to_validate(perf.marked),
                   [&](const fs::path& png) {
                       return charts::coverage_bars(
                           perf.items,
                           T("Post-natal care of the newborn, ", "Soins postnatals du nouveau-né, ") + plabel, png,
                           100.0, perf.marked);
                   });
    postnatal_shares_to_validate(perf.items, T("facility live births", "des naissances vivantes en formation"), 1, out);
    if (*lbw.value != 0 && !kmc_lacking.alike)
        out.insert(out.end(),
                   {"", figure_to_validate(T("low-birth-weight newborns counted in the kangaroo-care share from months "
                                             "whose form held no kangaroo-care figure, which the share counts as none: " +
                                                 left_out_text(kmc_lacking),
                                             "nouveau-nés de faible poids comptés dans la part de la méthode Kangourou "
                                             "de mois dont le formulaire ne portait aucun chiffre de méthode Kangourou, "
                                             "que la part compte pour aucun : " +
                                                 left_out_text(kmc_lacking)))});
    // Every pair past the live births doubts each share of them.
    if (const std::string note = wholes_past_note(doc, LIVEB_FAC_RX()); !note.empty())
        out.insert(out.end(), {"", note});
    if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
        out.insert(out.end(), {"", note});
    if (trend != nullptr) {
        std::vector<const CountGaps*> printed{&gaps[0], &gaps[1]};
        if (*nb610.value != 0) printed.push_back(&gaps[2]);
        if (*lbw.value != 0) printed.insert(printed.end(), {&gaps[3], &gaps[4]});
        const Lines notes = counts_gaps_notes(printed);
        out.insert(out.end(), notes.begin(), notes.end());
    }
    return out;
}

}  // namespace corvane::legacy::halvern::report
