// Sections 5 and 6: post-natal care of the mother, as shares of the
// facility deliveries, and of the newborn, as shares of the facility live
// births (kangaroo care of the low-birth-weight births), each with its bar
// chart of the same shares.
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"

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

}  // namespace

Lines postnatal_mother_section(const Json& doc, Figures& figs, const std::string& plabel) {
    const Json& rows = indicators(doc);
    const double deliv = rows_total(rows, DELIV_FAC_RX());
    const double stay48 = rows_total(rows, MOTHER_STAY48_RX());
    const double pnc = rows_total(rows, PNC_MOTHER_RX());
    const double w6 = rows_total(rows, PNC_MOTHER_W6_RX());
    const double ebf_c = rows_total(rows, EBF_COUNSEL48_RX());
    const double ebf_i = rows_total(rows, EBF_INIT48_RX());
    const double vita = rows_total(rows, VITA_PP_RX());
    const double iron = rows_total(rows, IRON_PP_RX());

    // Breastfeeding alone is not post-natal care of the mother.
    if (deliv == 0 || (pnc == 0 && stay48 == 0 && w6 == 0 && vita == 0 && iron == 0))
        return {T("_No post-natal care data reported in DHIS2 for this period._",
                  "_Aucune donnée de soins postnatals rapportée dans DHIS2 pour cette période._")};

    std::vector<std::string> s;
    charts::Items perf;
    const auto share_of = [&](double n) { return 100.0 * n / deliv; };
    if (stay48 != 0) {
        const double p = share_of(stay48);
        s.push_back(T("**" + fpct(p, 0) +
                          "** of women who delivered in facility stayed at least 48 hours under observation before "
                          "discharge, as recommended" +
                          (p >= 80 ? "." : " — early discharges before 48 hours should be reviewed."),
                      "**" + fpct(p, 0) +
                          "** des femmes ayant accouché en formation sont restées au moins 48 heures en observation "
                          "avant la sortie, comme recommandé" +
                          (p >= 80 ? "." : " — les sorties précoces avant 48 heures doivent être revues.")));
        perf.emplace_back(T("48h stay after delivery", "Séjour de 48h après accouchement"), p);
    }
    if (pnc != 0) {
        const double p = share_of(pnc);
        const bool low = p < 80;
        s.push_back(T(std::string(low ? "Only " : "") + "**" + fpct(p, 0) +
                          "** of women who delivered in facility received a post-natal consultation (day 6–10)" +
                          (low ? " — follow-up of mothers after discharge must improve." : "."),
                      std::string(low ? "Seules " : "") + "**" + fpct(p, 0) +
                          "** des femmes ayant accouché en formation ont bénéficié d'une consultation postnatale (jour "
                          "6–10)" +
                          (low ? " — le suivi des mères après la sortie doit s'améliorer." : ".")));
        perf.emplace_back(T("PNC day 6-10", "CPoN jour 6-10"), p);
    }
    if (w6 != 0) {
        const double p = share_of(w6);
        s.push_back(T("**" + fpct(p, 0) + "** returned for the sixth-week post-natal consultation.",
                      "**" + fpct(p, 0) + "** sont revenues pour la consultation postnatale de la 6e semaine."));
        perf.emplace_back(T("PNC 6th week", "CPoN 6e semaine"), p);
    }
    if (ebf_c != 0) {
        const double p = share_of(ebf_c);
        s.push_back(T("**" + fpct(p, 0) +
                          "** of mothers received counselling on exclusive breastfeeding within 48 hours of delivery.",
                      "**" + fpct(p, 0) +
                          "** des mères ont reçu un counseling sur l'allaitement maternel exclusif dans les 48 heures "
                          "suivant l'accouchement."));
        perf.emplace_back(T("EBF counselling in 48h", "Counseling AME en 48h"), p);
    }
    if (ebf_i != 0) {
        const double p = share_of(ebf_i);
        s.push_back(
            T("**" + fpct(p, 0) +
                  "** of mothers initiated breastfeeding in the immediate post-partum period (within 48 hours).",
              "**" + fpct(p, 0) +
                  "** des mères ont initié l'allaitement maternel en post-partum immédiat (dans les 48 "
                  "heures)."));
        perf.emplace_back(T("Breastfeeding initiated 48h", "Allaitement initié 48h"), p);
    }
    // The two supplements read as one sentence when both are there.
    if (vita != 0) {
        s.push_back(T("**" + pct(vita, deliv) + "** of post-natal mothers received Vitamin A as recommended",
                      "**" + pct(vita, deliv) + "** des mères en post-partum ont reçu la Vitamine A comme recommandé"));
        perf.emplace_back(T("Vitamin A", "Vitamine A"), share_of(vita));
    }
    if (iron != 0) {
        s.push_back(T("and **" + pct(iron, deliv) + "** received iron/folic acid.",
                      "et **" + pct(iron, deliv) + "** ont reçu du fer/acide folique."));
        perf.emplace_back(T("Iron/folic acid", "Fer/acide folique"), share_of(iron));
    }
    if (vita == 0 && iron == 0)
        s.push_back(
            T("Post-partum Vitamin A and iron/folic-acid supplementation are not reported in the routine export "
              "for this period — supplementation practice should be verified with the maternities and "
              "recorded in the RMA.",
              "La supplémentation en Vitamine A et en fer/acide folique en post-partum n'est pas rapportée "
              "dans l'export de routine pour cette période — la pratique de supplémentation doit être vérifiée "
              "auprès des maternités et enregistrée dans le RMA."));

    Lines out{paragraph(s)};
    if (!perf.empty())
        add_figure(figs, out,
                   T("Performance of district post-natal care of the mother (% of facility deliveries)",
                     "Performance des soins postnatals de la mère du district (% des accouchements en formation)"),
                   [&](const fs::path& png) {
                       return charts::coverage_bars(
                           perf, T("Post-natal care of the mother, ", "Soins postnatals de la mère, ") + plabel, png);
                   });
    postnatal_shares_to_validate(perf, T("facility deliveries", "des accouchements en formation"), 0, out);
    return out;
}

Lines postnatal_newborn_section(const Json& doc, Figures& figs, const std::string& plabel) {
    const Json& rows = indicators(doc);
    const double liveb = rows_total(rows, LIVEB_FAC_RX());
    const double nb48 = rows_total(rows, NB_PNC48_RX());
    const double nb610 = rows_total(rows, NB_PNC610_RX());
    const double kmc = rows_total(rows, KMC_RX());
    const double lbw = rows_total(rows, LBW_RX());

    // Kangaroo care alone does not make newborn post-natal data.
    if (liveb == 0 || (nb48 == 0 && nb610 == 0))
        return {T("_No newborn post-natal care data reported in DHIS2 for this period._",
                  "_Aucune donnée de soins postnatals du nouveau-né rapportée dans DHIS2 pour cette période._")};

    const double p48 = 100.0 * nb48 / liveb;
    std::vector<std::string> s{
        T("For " + plabel + ", the district has a newborn post-natal care coverage (first 48h) of **" + fpct(p48) +
              "**" + (p48 < 80 ? ", less than the target" : "") + ".",
          "Pour " + plabel +
              ", le district affiche une couverture en soins postnatals du nouveau-né (48 premières heures) de **" +
              fpct(p48) + "**" + (p48 < 80 ? ", inférieure à la cible" : "") + ".")};
    charts::Items perf{{T("PNC within 48h", "CPoN dans les 48h"), p48}};
    if (nb610 != 0) {
        const double p610 = 100.0 * nb610 / liveb;
        s.push_back(T("Follow-up between day 6 and 10 reached **" + fpct(p610) + "**.",
                      "Le suivi entre le jour 6 et le jour 10 a atteint **" + fpct(p610) + "**."));
        perf.emplace_back(T("PNC day 6-10", "CPoN jour 6-10"), p610);
    }
    if (lbw != 0) {
        const double pk = 100.0 * kmc / lbw;
        const bool low = pk < 50;
        s.push_back(T(std::string(low ? "Only " : "") + "**" + fpct(pk, 0) +
                          "** of low-birth-weight newborns benefited from Kangaroo Mother Care" +
                          (low ? " — highlighting the need to promote this life-saving practice." : "."),
                      std::string(low ? "Seuls " : "") + "**" + fpct(pk, 0) +
                          "** des nouveau-nés de faible poids de naissance ont bénéficié de la méthode Kangourou" +
                          (low ? " — soulignant la nécessité de promouvoir cette pratique qui sauve des vies." : ".")));
        perf.emplace_back(T("Kangaroo care (LBW)", "Méthode Kangourou (FPN)"), pk);
    }

    Lines out{paragraph(s)};
    if (perf.size() >= 2)
        add_figure(figs, out,
                   T("Performance of district post-natal care of the newborn (% of facility live births)",
                     "Performance des soins postnatals du nouveau-né du district (% des naissances vivantes en "
                     "formation)"),
                   [&](const fs::path& png) {
                       return charts::coverage_bars(
                           perf, T("Post-natal care of the newborn, ", "Soins postnatals du nouveau-né, ") + plabel,
                           png);
                   });
    postnatal_shares_to_validate(perf, T("facility live births", "des naissances vivantes en formation"), 1, out);
    return out;
}

}  // namespace corvane::legacy::halvern::report
