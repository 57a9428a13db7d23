// Sections 6 and 7: the programme signals to verify and the facility
// priorities for follow-up.
#include <algorithm>
#include <cmath>
#include <map>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/malaria/bands.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using engine::CheckResult;
using i18n::T;

// Builds two tables of the letter: programme shares that hint at service problems, and facilities
// grouped by the follow-up they need. signals adds up a check's whole (a) and part (b) over the
// listed facilities, writes a sentence of detail for each share and lets mark shade the rows that
// rest on incoherent figures. Lines absent from the extract are named under the table. priorities
// works apart from it, sorting r.units by their priority key into fixed groups. Both collect their
// rows first and hand them to the shared writer w at the end, since fills and cell styles refer to
// row numbers.
void Letter::signals() {
    w.h1(T("6. Programme signals to verify", "6. Signaux du programme \u00E0 v\u00E9rifier"));
    w.para(T("Beyond data quality, the same figures point to service patterns the district team should follow up:",
             "Au-del\u00E0 de la qualit\u00E9 des donn\u00E9es, les m\u00EAmes chiffres montrent des tendances de service \u00E0 "
             "suivre par l'\u00E9quipe du district :"));
    // Totals one check over the listed facilities, with the kind the check is registered under, so
    // the sum is judged by the same sort of rule as a single facility.
    auto agg = [&](std::string_view key) {
        std::vector<CheckResult> results;
        for (const UnitResult* u : listed) results.push_back(u->check(key));
        return Agg(results, engine::BY_CHECK(key).kind);
    };
    // Reads the whole when the flag is true and the part when it is false. A blank counts as 0,
    // which is good enough for sorting and printing but cannot tell a blank from a zero; gave_none
    // makes that distinction.
    auto side = [](const UnitResult* u, std::string_view key, bool a) {
        const CheckResult& c = u->check(key);
        return (a ? c.a : c.b).value_or(0.0);
    };
    // A facility that gave none: its part stored as 0 beside a whole above
    // 0. A part left blank is not a zero: the line was not sent, and the
    // completeness dashboards name it.
    auto gave_none = [](const UnitResult* u, std::string_view key) {
        const CheckResult& c = u->check(key);
        return c.a && *c.a > 0 && c.b && std::fabs(*c.b) <= 1e-9;
    };
    // A row's place in this vector is also its index in fills and in o.cell_fills, so rows may
    // only be appended, not sorted or removed afterwards.
    std::vector<std::vector<std::string>> rows;
    // A share whose part cannot exceed its whole, added up over facilities
    // of which some entered a part above their whole, is a figure to
    // validate, as those facilities' own figures are in section 5: the row
    // is shaded as theirs are, a share above 100% is printed in red, the
    // facilities are named with their figures, and the share without them
    // is given. No service question is asked of a share to validate,
    // whether or not the share itself is above its whole: the question
    // would rest on figures the district must first correct.
    std::vector<std::optional<std::string>> fills;
    word::TableOptions o;
    // Call it after the rest of the detail is written and before the row is pushed: it takes
    // rows.size() as the index of the row to come and extends detail in place. It returns true
    // when at least one facility's part is above its whole, which lets the caller hold back its
    // service question.
    auto mark = [&](std::string_view key, const Agg& total, std::string& detail) {
        const std::vector<const UnitResult*> bad = past_whole(key, listed);
        if (bad.empty()) return false;
        std::vector<std::string> items;
        for (const UnitResult* u : bad) {
            const CheckResult& c = u->check(key);
            items.push_back(label(*u) + " (" + num(c.b) + T(" of ", " sur ") + num(c.a) + ")");
        }
        // The share is worked out again from the facilities whose own figure is not shown as
        // impossible. With 30 of 20 at one facility and 40 of 80 at the others, the total reads 70
        // of 100, and without the first it is 40 of 80, or 50%.
        std::vector<CheckResult> rest;
        for (const UnitResult* u : listed)
            if (!u->check(key).shown_impossible()) rest.push_back(u->check(key));
        const Agg without(rest, engine::BY_CHECK(key).kind);
        // The total can look plausible even though one facility's figure is not, as in 70 of 100
        // above. The wording then asks for validation without calling the total itself impossible,
        // and the value is not printed in red.
        const bool over = total.status == "incoherent" || total.status == "nd";
        detail += " " + (over ? T("Logically impossible, a figure to validate: it includes ",
                                  "Logiquement impossible, chiffre \u00E0 valider : il comprend ")
                              : T("A figure to validate: it includes ", "Chiffre \u00E0 valider : il comprend ")) +
                  T("the figures found incoherent in section 5 at ",
                    "les chiffres jug\u00E9s incoh\u00E9rents en section 5 \u00E0 ") +
                  names(items) + ".";
        // If no whole is left once those facilities are taken out, the sentence is dropped, as it
        // would give a share of nothing.
        if (without.a && *without.a > 1e-9)
            detail += " " + T("Without them, ", "Sans eux, ") + num(without.b) + T(" of ", " sur ") + num(without.a) +
                      " (" + pct0(share(without.b, without.a)) + ").";
        const int row = static_cast<int>(rows.size());
        // Grows the list just far enough for this row and leaves the rows skipped before it
        // without a fill. If rows 0 and 1 are unmarked and row 2 is marked, the size goes from 0
        // to 3 and the first two entries stay empty.
        fills.resize(rows.size() + 1);
        fills[rows.size()] = std::string(bands::ROW_INCOHERENT);
        if (over) o.cell_fills[{row, 0}] = word::Cell("", std::nullopt, "C00000", true);
        return true;
    };

    const bool free_stored = stored(engine::BY_CHECK("c17s"));
    // The row needs both a stored line and a whole other than zero. A stored line whose total is
    // zero gives no row, and is not listed as absent either.
    if (const Agg total = agg("c17s"); free_stored && total.a && *total.a != 0) {
        std::vector<const UnitResult*> none;
        for (const UnitResult* u : listed)
            if (gave_none(u, "c17s")) none.push_back(u);
        // Largest number of cases first, so the cut to three below keeps the facilities where
        // giving none weighs most. Facilities with equal numbers stay in the order of listed.
        std::stable_sort(none.begin(), none.end(),
                         [&](const UnitResult* x, const UnitResult* y) { return side(x, "c17s", true) > side(y, "c17s", true); });
        if (none.size() > 3) none.resize(3);
        std::string detail = num(total.b) + T(" of ", " sur ") + num(total.a) + ".";
        if (!none.empty()) {
            std::vector<std::string> items;
            for (const UnitResult* u : none) items.push_back(label(*u) + T(" (0 of ", " (0 sur ") + num(side(u, "c17s", true)) + ")");
            detail += " " + T("None treated free at ", "Aucun trait\u00E9 gratuitement \u00E0 ") + names(items) + ".";
        }
        // mark is called for its effect as well as its answer: it may lengthen detail and shade
        // the row, so it must run even if the question were dropped.
        if (!mark("c17s", total, detail))
            detail += " " + T("Policy is free treatment for every confirmed under-5 case: a recording gap, or real charging?",
                              "La politique est la gratuit\u00E9 pour tout cas confirm\u00E9 de moins de 5 ans : lacune "
                              "d'enregistrement, ou paiement r\u00E9el ?");
        rows.push_back({pct0(share(total.b, total.a)),
                        T("Confirmed simple malaria in under-5s treated free",
                          "Paludisme simple confirm\u00E9 de moins de 5 ans trait\u00E9 gratuitement"),
                        detail});
    }
    const bool milda_stored = stored(engine::BY_CHECK("c16"));
    if (const Agg total = agg("c16"); milda_stored && total.a && *total.a != 0) {
        std::vector<std::string> items;
        for (const UnitResult* u : listed)
            if (gave_none(u, "c16"))
                items.push_back(label(*u) + " (" + num(side(u, "c16", true)) + T(" ANC1)", " CPN1)"));
        std::string detail = num(total.b) + T(" of ", " sur ") + num(total.a) + ".";
        if (!items.empty()) detail += " " + T("None issued at ", "Aucune remise \u00E0 ") + names(items) + ".";
        // The answer is not used, because this row asks no service question that would have to be
        // held back.
        mark("c16", total, detail);
        rows.push_back({pct0(share(total.b, total.a)),
                        T("ANC1 women who received a MILDA", "Femmes en CPN1 ayant re\u00E7u une MILDA"), detail});
    }
    {
        // The confirmed cases of section 2, facility by facility.
        double severe_total = 0, confirmed_total = 0;
        std::vector<const UnitResult*> heavy;
        for (const UnitResult* u : listed) {
            // This row is built from the stored values and not from a check, so it has no stored
            // test and no call to mark. A missing count adds 0 to its total.
            const double s = engine::severe_of(u->values).value_or(0.0), c = engine::confirmed_of(u->values).value_or(0.0);
            severe_total += s;
            confirmed_total += c;
            const Number part = share(s, c);
            // The floor of 5 confirmed cases keeps tiny numbers from naming a facility: 3 severe
            // of 5 is 60% and is named, while 2 of 3 is 67% and is not.
            if (part && c >= 5 && *part >= 50) heavy.push_back(u);
        }
        std::stable_sort(heavy.begin(), heavy.end(), [](const UnitResult* x, const UnitResult* y) { return x->name < y->name; });
        if (confirmed_total != 0) {
            std::string detail = num(severe_total) + T(" of ", " sur ") + num(confirmed_total) + ".";
            if (!heavy.empty())
                detail += " " + T("Half or more severe at ", "La moiti\u00E9 ou plus graves \u00E0 ") + label_names(heavy) + ".";
            detail += " " + T("Check classification against national severe-malaria criteria.",
                              "V\u00E9rifier la classification selon les crit\u00E8res nationaux du paludisme grave.");
            rows.push_back({pct0(share(severe_total, confirmed_total)),
                            T("Confirmed cases classified as severe", "Cas confirm\u00E9s class\u00E9s graves"), detail});
        }
    }
    const bool sp_stored = stored(engine::BY_CHECK("c15"));
    if (const Agg total = agg("c15"); sp_stored && total.a && *total.a != 0) {
        std::string detail = num(total.b) + T(" doses for ", " doses pour ") + num(total.a) + T(" visits.", " visites.");
        const UnitResult* lowest = nullptr;
        double lowest_ratio = 0;
        for (const UnitResult* u : listed) {
            const CheckResult& c = u->check("c15");
            // Fewer than 10 visits say too little about practice, and a blank part is not a low
            // one. Skipping a whole below 10 also rules out a division by zero on the next line.
            if (c.a.value_or(0) < 10 || !c.b) continue;
            const double ratio = *c.b / *c.a;
            // The strict comparison keeps the first listed facility on a tie. With 15 of 20 (0.75)
            // and then 6 of 10 (0.6), the second becomes the lowest.
            if (!lowest || ratio < lowest_ratio) {
                lowest = u;
                lowest_ratio = ratio;
            }
        }
        // The lowest facility is named when it gave fewer than 8 doses per 10 visits; otherwise
        // the row shows the total without pointing at anyone.
        if (lowest && lowest_ratio < 0.8) {
            const CheckResult& c = lowest->check("c15");
            detail += " " + label(*lowest) + T(" gave SP at ", " a donn\u00E9 la SP \u00E0 ") + num(c.b) + T(" of ", " des ") +
                      num(c.a) + T(" visits.", " visites.");
        }
        mark("c15", total, detail);
        rows.push_back({pct0(share(total.b, total.a)),
                        T("SP doses per ANC visit (IPTp)", "Doses de SP par visite CPN (TPI)"), detail});
    }
    std::vector<std::string> missing;
    if (!free_stored) missing.push_back(T("free treatment of under-5s", "gratuit\u00E9 chez les moins de 5 ans"));
    if (!milda_stored) missing.push_back(T("MILDA at ANC1", "MILDA en CPN1"));
    if (!sp_stored) missing.push_back(T("SP doses per ANC visit", "doses de SP par visite CPN"));
    if (!rows.empty()) {
        o.first_bold = true;
        if (!fills.empty()) {
            // Rows added after the last marked one have no entry yet, so the list is brought to
            // one entry per row before it is handed over.
            fills.resize(rows.size());
            o.row_fills = fills;
        }
        w.table(T("Programme signals derived from the " + month + " figures",
                  "Signaux du programme tir\u00E9s des chiffres " + i18n::de_name(month)),
                {T("Value", "Valeur"), T("Indicator", "Indicateur"), T("Detail", "D\u00E9tail")}, rows,
                {18, 55, static_cast<double>(word::TEXT_W - 73)}, o);
    }
    // Written even when the table is not, so a section without signals still tells the reader
    // which lines were lacking.
    if (!missing.empty())
        w.small(T("Not shown, because a line it needs is not in this extract: ",
                  "Non affich\u00E9, car une ligne n\u00E9cessaire est absente de l'extrait : ") +
                names(missing) + ".");
}

// Goes through r.units and not the listed facilities. A unit lands in a row by its priority key;
// the groups are fixed in order, and a group without members leaves no row.
void Letter::priorities() {
    w.h1(T("7. Facility priorities for follow-up", "7. Priorit\u00E9s de suivi des formations"));
    struct Group {
        std::string_view key;
        std::string label, follow_up;
        // Among the facilities to clarify, those expected whose values are
        // entered but whose report is not marked received have their own
        // row: they are to report, and the data set is to be completed.
        bool unreceived = false;
    };
    const Group groups[] = {
        {"no_data", T("1. No usable data", "1. Aucune donn\u00E9e utilisable"),
         T("Phone call this week; complete report or formal non-functionality note",
           "Appel cette semaine ; rapport complet ou note formelle de non-fonctionnalit\u00E9")},
        // Two issues or more: a failed check counts one, blank lines one more.
        {"several",
         T("2. Two issues or more (failed checks, blank lines)",
           "2. Deux probl\u00E8mes ou plus (contr\u00F4les \u00E9chou\u00E9s, lignes vides)"),
         T("Supportive supervision with register review", "Supervision formative avec revue des registres")},
        {"one", T("3. One issue to fix", "3. Un probl\u00E8me \u00E0 corriger"),
         T("Remote correction, confirmed by the district HIS focal point",
           "Correction \u00E0 distance, confirm\u00E9e par le point focal SIS du district")},
        {"clarify", T("To complete in DHIS2", "\u00C0 compl\u00E9ter dans DHIS2"),
         T("Expected and entered, but the report is not marked received: mark it complete in DHIS2",
           "Attendu et saisi, mais le rapport n'est pas marqu\u00E9 re\u00E7u : le marquer complet dans DHIS2"),
         true},
        {"clarify", T("To clarify", "\u00C0 clarifier"),
         T("Confirm whether they should report; activate or close their DHIS2 data sets",
           "Confirmer s'ils doivent rapporter ; activer ou fermer leurs ensembles de donn\u00E9es DHIS2")},
        {"none", T("No issue in " + month, "Aucun probl\u00E8me en " + month),
         T("Acknowledge; improve promptness where below 100% over three months",
           "F\u00E9liciter ; am\u00E9liorer la promptitude l\u00E0 o\u00F9 elle est sous 100 % sur trois mois")},
    };
    std::vector<std::vector<std::string>> rows;
    for (const Group& g : groups) {
        std::vector<std::pair<std::string, const UnitResult*>> members;
        // Two keys need more than an equal priority. The none group also requires clean, so a unit
        // is not praised on its priority alone, and the clarify units are split in two by
        // comparing their status with the group's flag. For the other groups the flag plays no
        // part.
        for (const UnitResult& u : r.units)
            if (u.priority == g.key && (g.key != "none" || clean(u)) &&
                (g.key != "clarify" || (u.status == "unreceived") == g.unreceived))
                members.emplace_back(base::casefold(u.name), &u);
        // Sorted on the casefolded name so that capitals do not affect the order. The folded text
        // serves for sorting; the name printed is the unit's own.
        std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (members.empty()) continue;
        std::string cell;
        // A regional letter gives counts per district instead of names, for example "A: 2; B: 1",
        // with the districts in the sorted order of the map.
        if (r.regional()) {
            std::map<std::string, int> counts;
            for (const auto& [folded, u] : members) ++counts[u->district.value_or("")];
            for (const auto& [district, n] : counts) cell += (cell.empty() ? "" : "; ") + district + ": " + std::to_string(n);
        } else {
            std::vector<std::string> items;
            for (const auto& [folded, u] : members) {
                std::string item = short_name(u->name);
                // In a traced letter the months with a problem follow the name, so the district
                // knows which reports to open. The group without issues has none to show.
                if (traced && g.key != "none")
                    if (const auto months = problem_months(*u); !months.empty())
                        item += " (" + compact_months(months) + ")";
                items.push_back(item);
            }
            cell = names(items);
        }
        rows.push_back({g.label, cell, g.follow_up});
    }
    word::TableOptions o;
    o.first_bold = true;
    w.table(T("Facility priority groups and follow-up", "Groupes de priorit\u00E9 et suivi"),
            {T("Priority", "Priorit\u00E9"), T("Facilities", "Formations"), T("Follow-up", "Suivi")}, rows,
            {38, 72, static_cast<double>(word::TEXT_W - 110)}, o);
}

}  // namespace corvane::products::malaria::document
