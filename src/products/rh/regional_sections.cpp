// Sections 4 to 8 of the regional review: deaths, report submission,
// completeness, checks and outliers, one row per district.
#include <algorithm>
#include <map>
#include <tuple>

#include "core/i18n.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/regional.hpp"
#include "products/rh/regional_parts.hpp"

namespace corvane::products::rh::regional {

using core::i18n::T;
using document::DASH;
using document::num;
using document::pc;
using document::shade;
using document::parts::blank;
using document::parts::get;
using document::parts::join;
using document::parts::total;

namespace {

// A count absent or zero counts 0 in an ordering.
double count_or_0(const engine::Mpdsr& m, std::string_view key) {
    auto v = get(m, key);
    // Used for sorting only. The table cells read the value through `get`, so a blank there stays
    // distinct from a reported 0.
    return blank(v) ? 0.0 : *v;
}

std::string plain(long long n) { return document::count_text(n); }

}  // namespace

// ---- section 4 -----------------------------------------------------------------

void RegionalBuilder::deaths() {
    // This test comes before anything is added, so the base class writes the whole section when
    // the death lines are not mapped or no deaths are held. Moving it below the heading would
    // leave a regional heading in front of the base text.
    if (!mpdsr_mapped || !deaths_held) {
        Builder::deaths();
        return;
    }
    add({"## 4. " + T("Maternal, neonatal and perinatal death surveillance and response",
                      "Surveillance des décès maternels, néonatals et périnatals et riposte"),
         ""});
    para(T("A maternal death is a sentinel event: it is notified within 24 hours and reviewed. The monthly form holds "
           "the deaths and the reviews. The weekly form notifies deaths and has no review line. Each district's "
           "facilities are in that district's own report.",
           "Un décès maternel est un événement sentinelle : il est notifié sous 24 heures et revu. Le formulaire "
           "mensuel porte les décès et les revues. Le formulaire hebdomadaire notifie les décès et n'a pas de ligne "
           "de revue. Les formations de chaque district sont dans le rapport de ce district."));
    add({"### 4.1 " + T("Mortality summary", "Synthèse de la mortalité"), ""});
    mortality_table();
    para(death_sources_(district_mpdsr, r.totals));
    add({"### 4.2 " + T("Deaths, notification and review by district", "Décès, notification et revue par district"),
         ""});

    // Holds pointers into `districts`, so the sort below moves pointers and leaves the name order
    // of `districts` as it is for the other sections.
    std::vector<const engine::DistrictResult*> shown;
    for (const auto& d : districts)
        if (engine::reported_death(d.totals, d.mpdsr)) shown.push_back(&d);
    // The mortality summary and the heading of 4.2 are already written at this point; only the
    // table and its notes are replaced by the sentence.
    if (shown.empty()) {
        para(T("No district reported a maternal death, a stillbirth, an early neonatal death, a weekly notification "
               "or a review in this period.",
               "Aucun district n'a rapporté de décès maternel, de mort-né, de décès néonatal précoce, de notification "
               "hebdomadaire ou de revue sur cette période."));
        return;
    }
    // Counts are negated so that the largest come first while names still ascend. A district with
    // 2 maternal and 0 perinatal deaths precedes one with 1 and 9. A blank and a 0 tie, and the
    // name decides.
    std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) {
        auto key = [](const engine::DistrictResult* d) {
            return std::tuple(-count_or_0(d->mpdsr, "maternal_deaths_window"), -count_or_0(d->mpdsr, "perinatal_deaths"),
                              std::string_view(d->district));
        };
        return key(a) < key(b);
    });

    // Set while the rows are built and read after the table, so the explanation of three-part
    // cells appears only when at least one row has such a cell.
    bool three_parts = false;
    std::vector<std::vector<std::string>> rows;
    for (const auto* d : shown) {
        const Values& t = d->totals;
        const engine::Mpdsr& m = d->mpdsr;
        auto window = get(m, "maternal_deaths_window");
        // Either count alone is enough: a district whose monthly count is blank but which has one
        // weekly notification is bold too. The blank test must come first because `window` may
        // hold no value.
        bool bold = (!blank(window) && *window != 0) || engine::n(t[Var::MAT_DEATHS_NOTIFIED]) != 0;
        std::string name = parts::cell(d->district);
        std::string perinatal = document::perinatal_count_cell(t);
        // The " + " separator in the finished text is what marks a three-part cell. If
        // `perinatal_count_cell` wrote its parts with another separator, the note under the table
        // would no longer appear.
        three_parts = three_parts || perinatal.find(" + ") != std::string::npos;
        // The trailing underscore keeps this list from hiding the function `names`, which is
        // called on it at the end of the row.
        std::vector<std::string> names_;
        for (const auto* u : urgent_units(d->district)) names_.push_back(u->unit);
        // Maternal cells take the maternal window and band, perinatal cells take this window and
        // the perinatal band. The row order above uses `perinatal_deaths` instead, a different
        // key.
        auto peri_window = get(m, "perinatal_deaths_window");
        rows.push_back({bold ? "**" + name + "**" : name,
                        num(total(t, Var::MAT_DEATHS_HF)) + " / " + num(total(t, Var::MAT_DEATHS_COMMUNITY)),
                        document::count_rate(total(t, Var::MAT_DEATHS_NOTIFIED), get(m, "D7"), engine::maternal_band,
                                             window, rules),
                        document::count_rate(total(t, Var::MAT_DEATHS_REVIEWED), get(m, "D8"), engine::maternal_band,
                                             window, rules),
                        perinatal,
                        document::count_rate(total(t, Var::PERINATAL_DEATHS_NOTIFIED), get(m, "D9b"),
                                             engine::perinatal_band, peri_window, rules),
                        document::count_rate(total(t, Var::PERINATAL_DEATHS_REVIEWED), get(m, "D9"),
                                             engine::perinatal_band, peri_window, rules),
                        names_.empty() ? std::string(DASH) : names(names_)});
    }
    table(T("Deaths, notification and review by district, " + label,
            "Décès, notification et revue par district, " + label),
          {T("District", "District"), T("RMA mat. HF / comm.", "RMA mat. FOSA / comm."), T("Weekly mat.", "Mat. hebdo."),
           T("Mat. reviewed, month", "Mat. revus, mois"), T("RMA perinatal", "RMA périnatal"),
           T("Weekly peri.", "Péri. hebdo."), T("Peri. reviewed, month", "Péri. revus, mois"),
           T("Facilities needing action", "Formations à suivre")},
          rows, {1, 2, 3, 4, 5, 6});
    // Counts the districts left out of the table: with 10 districts and 7 shown, the sentence is
    // about 3.
    std::string omitted = document::none_omitted(static_cast<long long>(districts.size() - shown.size()), "district",
                                                 "districts", "district", "districts");
    // The space belongs to the optional sentence, so the paragraph has no double space when
    // nothing was omitted.
    std::string gap = omitted.empty() ? "" : omitted + " ";
    std::string parts3 =
        three_parts ? T(" When the perinatal cell is written as three parts, they are fresh stillbirths, macerated "
                        "stillbirths and early neonatal deaths. One of those lines was not reported, so no total is "
                        "given. A dash in that cell was not reported. It is not zero.",
                        " Quand la case périnatale est écrite en trois parties, ce sont les mort-nés frais, les "
                        "mort-nés macérés et les décès néonatals précoces. L'une de ces lignes n'a pas été rapportée, "
                        "donc aucun total n'est donné. Un tiret dans cette case n'a pas été rapporté. Ce n'est pas un "
                        "zéro.")
                    : "";
    para(T("The table lists only districts with a maternal death, a stillbirth, an early neonatal death, a weekly "
           "notification or a review. " +
               gap + "A blank is \"not reported\" or a dash, never 0. Districts with a maternal death are in bold." +
               parts3,
           "Le tableau ne liste que les districts avec un décès maternel, un mort-né, un décès néonatal précoce, une "
           "notification hebdomadaire ou une revue. " +
               gap +
               "Une case vide est « non rapporté » ou un tiret, jamais 0. Les districts avec un décès maternel sont en "
               "gras." +
               parts3));
}

// ---- sections 5 and 6 ----------------------------------------------------------

void RegionalBuilder::reports() {
    add({"## 5. " + T("Report submission by district", "Transmission des rapports par district"), ""});
    // One facility with a reporting record is enough to write the table. With none, or with an
    // empty list, the section says the check could not be made, because a table of zeros would
    // read as reports not sent.
    bool any = std::any_of(r.reporting.begin(), r.reporting.end(), [](const auto& e) { return e.second.has_value(); });
    if (!any) {
        note(T("Report submission could not be checked: the store holds no facility-level RMA reporting rates for " +
                   label + ". Fetch the period again.",
               "La transmission n'a pas pu être vérifiée : la base ne contient pas les taux de complétude RMA par "
               "formation pour " +
                   label + ". Retélécharger la période."));
        return;
    }
    para(T("The submission day is not in the DHIS2 download, so it is not in this table. A report is on time only "
           "when DHIS2 marks it on time.",
           "Le jour de transmission n'est pas dans le téléchargement DHIS2, il n'est donc pas dans ce tableau. Un "
           "rapport est à temps seulement quand DHIS2 le marque à temps."));
    // Keeps the summed reports beside the rate, so `district_reporting` runs once per district and
    // the table shows the same figures that set the order.
    struct Row {
        const engine::DistrictResult* d;
        DistrictReports rep;
        std::optional<double> received;
    };
    std::vector<Row> order;
    for (const auto& d : districts) {
        auto rep = district_reporting(d.district);
        // Worked out before `rep` is moved into the row; the move hands over its two lists of text
        // without copying them.
        auto received = parts::rate_of(rep.received, rep.expected);
        order.push_back({&d, std::move(rep), received});
    }
    // A district with nothing expected has no rate and sorts as 0, among the lowest, although its
    // cell shows a dash. It ties with a district that sent 0 of 12 reports, and the name decides.
    std::stable_sort(order.begin(), order.end(), [](const Row& a, const Row& b) {
        return std::tuple(a.received.value_or(0.0), std::string_view(a.d->district)) <
               std::tuple(b.received.value_or(0.0), std::string_view(b.d->district));
    });
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : order) {
        auto empty = empty_months(row.d->district);
        // Both percentages are shares of the reports expected. With 10 expected, 8 received and 4
        // on time the cells show 80% and 40%; the second is not 4 out of 8.
        rows.push_back({parts::cell(row.d->district), plain(row.rep.expected), plain(row.rep.received),
                        parts::pct_cell(row.received, rules),
                        parts::pct_cell(parts::rate_of(row.rep.on_time, row.rep.expected), rules),
                        row.rep.missing.empty() ? std::string(DASH)
                                                : names(row.rep.missing, MAX_NAMES, &row.rep.form_missing),
                        empty.empty() ? std::string(DASH) : month_names(empty)});
    }
    table(T("RMA reports by district, " + label + " (lowest first)", "RMA par district, " + label + " (le plus bas d'abord)"),
          {T("District", "District"), T("Expected", "Attendus"), T("Received", "Reçus"), T("Received %", "% reçus"),
           T("On time %", "% à temps"), T("Facilities with a report missing", "Formations avec rapport manquant"),
           T("Months with no RH data", "Mois sans donnée SR")},
          rows, {1, 2, 3, 4});
}

void RegionalBuilder::completeness() {
    add({"## 6. " + T("Completeness of required data elements", "Complétude des éléments obligatoires"), ""});
    // `mean` stays empty when no facility of the district has a share to count, which is kept
    // apart from a mean of 0.
    struct Row {
        const engine::DistrictResult* d;
        std::optional<double> mean;
    };
    std::vector<Row> order;
    for (const auto& d : districts) {
        const std::vector<double> shares = completeness_shares(d);
        std::optional<double> mean;
        // Every share weighs the same, whatever the size of the facility: 90, 70 and 50 give 70.
        // The test on the list prevents a division by zero.
        if (!shares.empty()) mean = engine::exact_sum(shares) / static_cast<double>(shares.size());
        order.push_back({&d, mean});
    }
    // A district without a mean sorts as 0 and so comes first, beside any district whose mean
    // really is 0.
    std::stable_sort(order.begin(), order.end(), [](const Row& a, const Row& b) {
        return std::tuple(a.mean.value_or(0.0), std::string_view(a.d->district)) <
               std::tuple(b.mean.value_or(0.0), std::string_view(b.d->district));
    });
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : order) {
        // Without a mean there is nothing to judge, so both cells get a dash and the search for
        // low facilities is skipped.
        if (!row.mean) {
            rows.push_back({parts::cell(row.d->district), std::string(DASH), std::string(DASH)});
            continue;
        }
        // Facilities that sent nothing are kept out of this list, in line with the mean, which
        // leaves them out too. The limit is strict: exactly 80 is not listed. The list keeps the
        // order of the district's facilities.
        std::vector<std::string> low;
        for (const auto& u : row.d->facilities)
            if (!sent_nothing(u) && u.completeness_pct < 80) low.push_back(u.unit);
        rows.push_back({parts::cell(row.d->district), parts::pct_cell(row.mean, rules),
                        low.empty() ? std::string(DASH) : names(low)});
    }
    table(T("Completeness by district, " + label, "Complétude par district, " + label),
          {T("District", "District"), T("Mean completeness", "Complétude moyenne"),
           T("Facilities under 80%", "Formations sous 80 %")},
          rows, {1});
    para(T("The line-by-line grid for every facility is in that district's report.",
           "La grille ligne par ligne de chaque formation est dans le rapport du district."));
}

// ---- section 7 -----------------------------------------------------------------

void RegionalBuilder::checks_by_district() {
    // The landscape page stays in force through `extra_by_district`, and the switch back to
    // portrait at the end must come after that call, or its table would be set on a portrait page.
    add({"[[PAGE:LANDSCAPE]]", ""});
    add({"## 7. " + T("Where the problems are: share of facilities flagged, by check",
                      "Où sont les problèmes : part des formations signalées, par contrôle"),
         ""});
    // A check gets a column when at least one district has an entry for it, even if no facility is
    // flagged. This one list, in the order of `check_ids`, drives the cells, the header and the
    // legend, which keeps them aligned.
    std::vector<std::string_view> active;
    for (auto id : engine::check_ids())
        if (std::any_of(districts.begin(), districts.end(), [&](const auto& d) { return d.checks.contains(id); }))
            active.push_back(id);
    const auto worst = worst_districts();
    std::vector<std::vector<std::string>> rows;
    for (const auto* d : worst) {
        std::vector<std::string> row{parts::cell(d->district)};
        for (auto id : active) {
            // Three cases are kept apart. No entry or no facility assessed gives a dash, since
            // nothing was tested. Tested with none flagged gives a plain 0 without colour.
            // Otherwise the cell holds the share and the count: 4 flagged out of 16 reads "25%
            // (4)".
            const engine::CheckShare* c = d->checks.find(id);
            if (c == nullptr || c->assessed == 0)
                row.emplace_back(DASH);
            else if (c->flagged == 0)
                row.emplace_back("0");
            else
                row.push_back(shade(engine::pct_flagged_band(c->share, rules),
                                    pc(c->share, 0) + " (" + plain(c->flagged) + ")"));
        }
        rows.push_back(std::move(row));
    }
    std::vector<std::string> header{T("District", "District")};
    std::vector<int> right;
    std::vector<std::string> legend;
    // Column 0 is the district name, so check number i sits in column i + 1.
    for (std::size_t i = 0; i < active.size(); ++i) {
        header.emplace_back(active[i]);
        right.push_back(static_cast<int>(i + 1));
        legend.push_back(parts::check_label(active[i]));
    }
    table(T("Facilities flagged by check and district, " + label + ": % of facilities assessed (number)",
            "Formations signalées par contrôle et district, " + label + " : % des formations évaluées (nombre)"),
          header, rows, right);
    std::string items = join(legend, "; ");
    // The limits in this sentence are fixed text, while the cell colours come from `rules`; a
    // change to the bands there has to be made here as well.
    para(T("Green below 10%, yellow 10\u201329%, red 30% and above. " + items + ".",
           "Vert sous 10 %, jaune 10\u201329 %, rouge à partir de 30 %. " + items + "."));
    extra_by_district();
    add({"[[PAGE:PORTRAIT]]", ""});
}

void RegionalBuilder::extra_by_district() {
    // Rows are collected before anything is written, because the layout depends on how many
    // districts have something to show.
    std::vector<std::vector<std::string>> found;
    // One flag per check, indexed by `check_index`, recording which checks appear in a row. The
    // legend then explains those and no others.
    std::vector<bool> used(engine::CHECK_COUNT, false);
    for (const auto* d : worst_districts()) {
        std::vector<std::string> items;
        for (auto id : engine::extra_ids()) {
            const engine::CheckShare* c = d->checks.find(id);
            // Unlike the main table, a check that is absent or has no flag leaves no trace here:
            // the cell is a list of problems, not a grid.
            if (c == nullptr || c->flagged == 0) continue;
            items.push_back(std::string(id) + " " + pc(c->share, 0) + " (" + plain(c->flagged) + ")");
            used[static_cast<std::size_t>(engine::check_index(id))] = true;
        }
        if (!items.empty()) found.push_back({parts::cell(d->district), join(items, "; ")});
    }
    // With nothing flagged the method adds no table and no sentence, and section 7 ends with the
    // main table's legend.
    if (found.empty()) return;
    std::vector<std::string> header{T("District", "District"), T("Checks flagged", "Contrôles signalés")};
    std::vector<std::vector<std::string>> rows;
    // A single district keeps the two-column table; a second pair of columns would be empty.
    if (found.size() == 1) {
        rows = found;
    } else {
        // Side by side: the first half down the left pair of columns.
        header.push_back(header[0]);
        header.push_back(header[1]);
        // Rounded up so that the left side takes the odd one. Five districts give half = 3, and
        // the rows pair 0 with 3, 1 with 4, and 2 with nothing. Reading down the left pair and
        // then the right keeps the order of `worst_districts`.
        std::size_t half = (found.size() + 1) / 2;
        for (std::size_t i = 0; i < half; ++i) {
            std::vector<std::string> row = found[i];
            // The last row is filled with two empty cells when the count is odd, so that it has
            // four cells like the header.
            if (half + i < found.size())
                row.insert(row.end(), found[half + i].begin(), found[half + i].end());
            else
                row.insert(row.end(), {"", ""});
            rows.push_back(std::move(row));
        }
    }
    table(T("Cross-checks flagged outside the score, " + label + ": % of facilities assessed (number)",
            "Contrôles croisés signalés hors score, " + label + " : % des formations évaluées (nombre)"),
          header, rows);
    std::vector<std::string> legend;
    // Walking `extra_ids` again gives the legend the order of the checks, not the order in which
    // districts happened to show them. Since `found` is not empty here, at least one entry is
    // present.
    for (auto id : engine::extra_ids())
        if (used[static_cast<std::size_t>(engine::check_index(id))]) legend.push_back(parts::check_label(id));
    para(join(legend, "; ") + ".");
}

// ---- section 8 -----------------------------------------------------------------

void RegionalBuilder::unusual() {
    add({"## 8. " + T("Outliers by district", "Valeurs aberrantes par district"), ""});
    // Facility name -> its district (the first facility of that name).
    std::map<std::string_view, std::optional<std::string_view>> district_of;
    // The map holds views of the strings in `units`, not copies. `try_emplace` does nothing for a
    // name already present, which is how the first facility wins. A facility without a "district"
    // entry is stored with no district.
    for (const auto& u : units) {
        const std::string* d = u.extra.find("district");
        district_of.try_emplace(u.unit, d == nullptr ? std::nullopt : std::optional<std::string_view>(*d));
    }
    // Outliers whose facility is unknown or has no district share one group with an empty
    // `district`, so they are still counted in the table.
    struct Group {
        std::optional<std::string_view> district;
        std::vector<const engine::Outlier*> outliers;
        long long extreme = 0;
    };
    std::vector<Group> groups;
    // Groups are created in the order their first outlier is met. Two missing districts compare
    // equal, so they fall in the same group.
    for (const auto* o : outliers) {
        auto it = district_of.find(o->unit);
        std::optional<std::string_view> district = it == district_of.end() ? std::nullopt : it->second;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.district == district; });
        // Adding a group can move the vector's storage, so `g` is set again from the iterator that
        // `insert` returns.
        if (g == groups.end()) g = groups.insert(groups.end(), Group{district, {}, 0});
        g->outliers.push_back(o);
        // The comparison adds 1 when it is true and 0 otherwise.
        g->extreme += o->severity == "extreme";
    }
    // A test that could not run for a facility is said so, never passed as
    // clean.
    for (const auto& text : outliers_not_assessed()) para(text);
    // The paragraphs on tests that could not run are already written, so they appear with or
    // without outliers. The sentence for no outliers may itself be empty, and then no paragraph is
    // added for it.
    if (groups.empty()) {
        if (auto none = no_outlier_sentence(); !none.empty()) para(none);
        return;
    }
    // Most extreme values first: a district with 3 extreme values precedes one with 1 extreme and
    // 9 unusual. Equal counts go by name, and a group without a district sorts as an empty name,
    // ahead of the named ones.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return std::tuple(-a.extreme, a.district.value_or("")) < std::tuple(-b.extreme, b.district.value_or(""));
    });
    std::vector<std::vector<std::string>> rows;
    for (const auto& g : groups) {
        std::vector<std::string> extreme_units;
        for (const auto* o : g.outliers)
            if (o->severity == "extreme") extreme_units.push_back(o->unit);
        // One facility can have several extreme values, and `names` does not remove repeats.
        // Sorting brings equal names together, which `unique` needs, and `erase` then drops the
        // leftovers at the end.
        std::sort(extreme_units.begin(), extreme_units.end());
        extreme_units.erase(std::unique(extreme_units.begin(), extreme_units.end()), extreme_units.end());
        // A district that is missing and one stored as empty text both show a dash, though they
        // remain separate rows.
        bool named = g.district && !g.district->empty();
        // The unusual count is what remains after the extreme ones: 7 outliers with 2 extreme give
        // 5. Any severity other than "extreme" therefore lands in that column. An extreme count of
        // 0 is written without the red shade.
        rows.push_back({named ? parts::cell(*g.district) : std::string(DASH),
                        g.extreme ? shade(engine::RED, plain(g.extreme)) : std::string("0"),
                        plain(static_cast<long long>(g.outliers.size()) - g.extreme),
                        extreme_units.empty() ? std::string(DASH) : names(extreme_units)});
    }
    para(T("Values far from the same facility's previous 12 months. Each district verifies them against the "
           "registers; the values are listed in the district reports.",
           "Valeurs éloignées des 12 mois précédents de la même formation. Chaque district les vérifie dans les "
           "registres ; elles sont listées dans les rapports de district."));
    table(T("Outlier values by district, " + label, "Valeurs aberrantes par district, " + label),
          {T("District", "District"), T("Extreme", "Extrêmes"), T("Unusual", "Inhabituelles"),
           T("Facilities with an extreme value", "Formations avec valeur extrême")},
          rows, {1, 2});
}

}  // namespace corvane::products::rh::regional
