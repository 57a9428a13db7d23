// Annex A of the regional review: the action plan by district, urgent
// districts first, then by priority class, score and name.
#include <algorithm>
#include <tuple>

#include "core/i18n.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/regional.hpp"
#include "products/rh/regional_parts.hpp"

namespace corvane::products::rh::regional {

using core::i18n::T;

// Districts are put in order first, then each one's issues are gathered and written as one row per
// issue. The heading goes out before it is known whether any row exists, so an empty plan still
// has its heading, followed by a single sentence.
void RegionalBuilder::plan() {
    add({"[[PAGE:LANDSCAPE]]", ""});
    add({"## " + T("Annex A. Action plan by district (to be completed)",
                   "Annexe A. Plan d\u2019actions par district (à compléter)"),
         ""});
    // The sort key is worked out once per district, so the comparison does not call the look-ups
    // again. `name` and `d` point into `districts`, which must outlive the list.
    struct Keyed {
        int calm;  // 0 with an urgent facility
        int rank;
        double score;
        std::string_view name;
        const engine::DistrictResult* d;
    };
    // A blank score sorts as 0 here, so within one priority class an unscored district comes ahead
    // of those with a positive score.
    std::vector<Keyed> order;
    for (const auto& d : districts)
        order.push_back({urgent_units(d.district).empty() ? 1 : 0, document::priority_order(district_priority(d)),
                         d.score.value_or(0.0), d.district, &d});
    // The urgent flag outweighs the class and the score: (0, 2, 71.0) comes before (1, 0, 40.0).
    // The name settles equal scores.
    std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.calm, a.rank, a.score, a.name) < std::tie(b.calm, b.rank, b.score, b.name);
    });

    std::vector<std::vector<std::string>> rows;
    // Counts rows, not districts: a district with three issues takes three numbers and the next
    // district carries on from there.
    int counter = 0;
    for (const auto& k : order) {
        const engine::DistrictResult& d = *k.d;
        // Rows keep the order in which issues are added: deaths, missing reports, red facilities,
        // checks, then the count of checks left over.
        std::vector<std::pair<std::string, std::string>> issues;  // (issue, fix)
        std::vector<std::string> urgent;
        for (const auto* u : urgent_units(d.district)) urgent.push_back(u->unit);
        if (!urgent.empty())
            issues.emplace_back(T("Maternal death needing follow-up: ", "Décès maternel à suivre : ") + names(urgent),
                                T("Confirm notification and review within 7 days",
                                  "Confirmer notification et revue sous 7 jours"));
        // Every facility with a form not sent is named here, not the short
        // list of section 5: the plan is where the reports are chased.
        auto reports = district_reporting(d.district);
        // Passing the full size as the limit keeps `names` from cutting the list; `form_missing`
        // supplies the note for each facility in `missing`.
        if (!reports.missing.empty())
            issues.emplace_back(T("Reports missing: ", "Rapports manquants : ") +
                                    names(reports.missing, static_cast<int>(reports.missing.size()),
                                          &reports.form_missing),
                                T("Obtain and enter the missing RMA", "Obtenir et saisir les RMA manquants"));
        // An unscored facility is not listed as red, whatever its class field holds.
        std::vector<std::string> red;
        for (const auto& u : d.facilities)
            if (u.scored() && u.dq_class == engine::RED) red.push_back(u.unit);
        if (!red.empty())
            issues.emplace_back(T("Red facilities: ", "Formations rouges : ") + names(red),
                                T("Data validation session with these facilities",
                                  "Séance de validation avec ces formations"));
        struct Alert {
            std::string_view id;
            int flagged;
            double share;
        };
        // A check without a share is passed over. The share is compared before rounding, so 30.0
        // is listed and 29.6 is not.
        std::vector<Alert> alerts;
        for (auto entry : d.checks)
            if (entry.value.share && *entry.value.share >= FLAGGED_ALERT)
                alerts.push_back({entry.id, entry.value.flagged, *entry.value.share});
        // The number of facilities comes before the share: 5 flagged at 40% ranks above 3 flagged
        // at 75%. Equal counts go to the higher share, then to the lower id.
        std::sort(alerts.begin(), alerts.end(), [](const Alert& a, const Alert& b) {
            return std::tuple(-a.flagged, -a.share, a.id) < std::tuple(-b.flagged, -b.share, b.id);
        });
        for (std::size_t i = 0; i < alerts.size() && i < static_cast<std::size_t>(MAX_PLAN_CHECKS); ++i) {
            std::string share = document::pc(alerts[i].share, 0), n = std::to_string(alerts[i].flagged);
            issues.emplace_back(std::string(alerts[i].id) + T(" at ", " dans ") + share +
                                    T(" of facilities (", " des formations (") + n + ")",
                                parts::check_fix(alerts[i].id));
        }
        // With five alerts, three get their own row and this one reads "2 more check(s): section
        // 7".
        if (alerts.size() > static_cast<std::size_t>(MAX_PLAN_CHECKS)) {
            std::string more = std::to_string(alerts.size() - MAX_PLAN_CHECKS);
            issues.emplace_back(more + T(" more check(s): section 7", " autre(s) contrôle(s) : section 7"),
                                T("See section 7", "Voir la section 7"));
        }
        // A district without issues takes no row and no number.
        if (issues.empty()) continue;
        std::string_view priority = district_priority(d);
        // An urgent death changes only the word; the shade still comes from the district's class,
        // so an "Urgent" cell can have different colours.
        std::string word = urgent.empty() ? document::class_word(priority) : std::string("Urgent");
        std::string cell = document::shade(priority, word);
        // The four blank cells are the columns filled in by hand. The row must keep nine cells to
        // match the header below.
        for (auto& [issue, fix] : issues)
            rows.push_back({std::to_string(++counter), parts::cell(d.district), cell, issue, fix, " ", " ", " ", " "});
    }
    // Returning here also leaves out the key and the signature line.
    if (rows.empty()) {
        para(T("No district needs a corrective action.", "Aucun district ne demande d'action."));
        return;
    }
    // The key comes before the plan: the plan runs over pages, and a page
    // cannot be kept from opening with a paragraph that follows such a table.
    const std::string alert = std::to_string(FLAGGED_ALERT);
    // The percentage is taken from FLAGGED_ALERT, so the sentence follows the constant that
    // selects the checks.
    para(T("Checks listed are those flagged at " + alert +
               "% or more of a district's facilities. Priority is the district's data quality class. Urgent means a "
               "maternal death awaits notification, recording or review.",
           "Les contrôles listés sont ceux signalés dans " + alert +
               " % ou plus des formations du district. La priorité est la classe de qualité du district. Urgent "
               "signifie qu'un décès maternel attend sa notification, son enregistrement ou sa revue."));
    table(T("Action plan by district (responsible, deadline, follow-up and evidence to be filled in)",
            "Plan d'actions par district (responsable, échéance, suivi et preuve à compléter)"),
          {T("No", "N°"), T("District", "District"), T("Priority", "Priorité"), T("Issue", "Problème"),
           T("Recommended corrective action", "Action correctrice proposée"), T("Responsible", "Responsable"),
           T("Deadline", "Échéance"), T("Follow-up status", "Suivi"), T("Evidence / remarks", "Preuve / remarques")},
          rows, {0});
    para(T("Prepared by (regional data manager): name, signature, date. Validated by (Regional Delegate for Public "
           "Health): name, signature, date.",
           "Préparé par (gestionnaire régional des données) : nom, signature, date. Validé par (Délégué régional de "
           "la Santé publique) : nom, signature, date."));
}

}  // namespace corvane::products::rh::regional
