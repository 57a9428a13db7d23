// Section 1 of the regional review: the tiles, the district table, the key
// findings and the priority recommendations.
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
using document::parts::join;
using document::parts::total;

namespace {

// Puts the joined cells between outer bars to make one Markdown table row: cells "a" and "b"
// become "| a | b |". Cell text goes in as given, so it must not hold a bare bar of its own.
std::string row_line(const std::vector<std::string>& cells) { return "| " + join(cells, " | ") + " |"; }

// A class with no entry in the district's map counts as 0, so callers can add up or print the
// classes without testing for absence.
int class_count(const engine::DistrictResult& d, std::string_view cls) {
    const int* n = d.classes.find(cls);
    return n == nullptr ? 0 : *n;
}

// Counts facilities, not flags: the comparison adds 1 when a facility has at least one hard flag,
// so one with three hard flags still counts once. The summary uses it for the whole region and the
// ranking for one district at a time.
int hard_count(const std::vector<engine::UnitResult>& units) {
    int n = 0;
    for (const auto& u : units) n += !u.hard_flags().empty();
    return n;
}

// The figure can be missing or blank. Callers test it with blank before reading it, because no
// figure held is not the same as zero deaths.
std::optional<double> mpdsr(const engine::DistrictResult& d, std::string_view key) {
    return document::parts::get(d.mpdsr, key);
}

}  // namespace

// The order of the calls here is the order of the text on the page. One pass over the districts
// gathers the regional sums, which then become tiles.
void RegionalBuilder::summary() {
    add({"## 1. " + T("Executive summary", "Synthèse"), ""});
    // Reports are summed before the rate is taken, so a large district weighs more than a small
    // one. Districts with 90 of 100 and 5 of 10 reports give 95 of 110, about 86%, where the mean
    // of their two rates would be 70%.
    long long expected = 0, received = 0;
    for (const auto& d : districts) {
        auto rep = district_reporting(d.district);
        expected += rep.expected;
        received += rep.received;
    }
    auto rate = parts::rate_of(received, expected);
    // This mean is taken over the region's facilities, not over the district scores.
    auto mean = document::mean_score(units);
    int district_red = 0, district_yellow = 0, district_green = 0;
    int red = 0, yellow = 0, green = 0, grey = 0;
    // Starts empty rather than at 0, and only a district with a figure adds to it. Districts
    // holding blank, 2, blank and 3 give 5; if all are blank it stays empty, which the tile can
    // tell from a true zero.
    std::optional<double> maternal;
    for (const auto& d : districts) {
        // A district without a score enters none of the three counts, so they can add up to less
        // than the number of districts. Its facilities are still counted by class below.
        if (d.score) {
            district_red += d.dq_class == engine::RED;
            district_yellow += d.dq_class == engine::YELLOW;
            district_green += d.dq_class == engine::GREEN;
        }
        red += class_count(d, engine::RED);
        yellow += class_count(d, engine::YELLOW);
        green += class_count(d, engine::GREEN);
        grey += class_count(d, engine::GREY);
        if (auto md = mpdsr(d, "maternal_deaths"); !document::parts::blank(md)) maternal = maternal.value_or(0) + *md;
    }
    int hard = hard_count(units);
    auto str = [](long long n) { return document::count_text(n); };
    auto neutral = std::optional<std::string_view>();

    std::vector<std::string> tiles;
    tiles.push_back(tile(neutral, str(static_cast<long long>(districts.size())) + " / " +
                                      str(static_cast<long long>(units.size())),
                         T("districts / facilities reviewed", "districts / formations revus")));
    // With nothing expected there is no ratio to judge, so the tile says so in words instead of
    // showing 0/0 in a colour.
    if (expected == 0)
        tiles.push_back(tile(neutral, T("not held", "non disponible"), T("RMA reports received", "RMA reçus")));
    else
        tiles.push_back(tile(engine::band(rate, rules, false), str(received) + "/" + str(expected),
                             T("RMA reports received", "RMA reçus")));
    // The class is worked out only when a mean exists; otherwise the tile stays neutral.
    tiles.push_back(tile(mean ? std::optional(engine::dq_class(mean, rules)) : neutral, num(mean, 1),
                         T("mean facility data quality score", "score moyen de qualité des formations")));
    tiles.push_back(tile(neutral, str(district_red) + " / " + str(district_yellow) + " / " + str(district_green),
                         T("districts red / yellow / green", "districts rouge / jaune / vert")));
    tiles.push_back(tile(neutral,
                         str(red) + " / " + str(yellow) + " / " + str(green) + " / " + str(grey),
                         T("facilities red / yellow / green / not scored",
                           "formations rouge / jaune / vert / non notées")));
    tiles.push_back(tile(hard ? engine::RED : engine::GREEN, str(hard),
                         T("facilities with impossible values", "formations avec valeurs impossibles")));
    // A single death is enough for red. No figure held and a sum of 0 both stay neutral.
    tiles.push_back(tile(maternal && *maternal != 0 ? std::optional(engine::RED) : neutral,
                         mpdsr_on ? num(maternal, 0) : std::string(DASH),
                         T("maternal deaths (RMA)", "décès maternels (RMA)")));
    tiles.push_back(tile(neutral, mpdsr_on ? num(total(r.totals, Var::MAT_DEATHS_NOTIFIED), 0) : std::string(DASH),
                         T("maternal deaths notified weekly", "décès maternels notifiés (hebdo.)")));
    for (auto& t : indicator_tiles()) tiles.push_back(std::move(t));

    // The rows are cut by position: tiles 1 to 4, 5 to 8, then what indicator_tiles gave. The
    // first eight must therefore always be pushed, which is why a missing figure still gets a
    // tile. The line of dashes has to follow the first row for Markdown to see a table, and it
    // sets four columns, so a tile added above also moves the cuts.
    add(row_line({tiles.begin(), tiles.begin() + 4}));
    add("|---|---|---|---|");
    add(row_line({tiles.begin() + 4, tiles.begin() + 8}));
    add(row_line({tiles.begin() + 8, tiles.end()}));
    add("");
    for (const auto& text : summary_built_on_notes()) note(text);
    ranking();
    add({"### 1.1 " + T("Key findings", "Principaux constats"), ""});
    for (const auto& text : key_findings()) para(text);
    add({"### 1.2 " + T("Priority recommendations", "Recommandations prioritaires"), ""});
    // The order of region_items is the order of priority. The numbers are added only here, so a
    // topic with nothing to report leaves no gap in the list.
    auto items = region_items();
    if (items.empty()) para(T("No urgent action was found.", "Aucune action urgente."));
    for (std::size_t i = 0; i < items.size(); ++i)
        add(std::to_string(i + 1) + ". " + items[i].first + " **" + T("Who:", "Qui :") + "** " + items[i].second +
            ".");
    // In Markdown a blank line closes the last list item, so the text that follows is not read as
    // part of it.
    add("");
    // Facility detail is in each district's RH review (the district activity
    // report holds none of it).
    note(T("Each district's facility-level detail is in its own district report. Annex A is the action plan by "
           "district for the regional review meeting.",
           "Le détail par formation de chaque district figure dans son rapport de district. L'annexe A est le plan "
           "d'actions par district pour la réunion régionale."));
}

// One row per district in the order worst_districts gives; the title's "worst first" rests on that
// order, as nothing is sorted here.
void RegionalBuilder::ranking() {
    std::vector<std::vector<std::string>> rows;
    for (const auto* d : worst_districts()) {
        auto rep = district_reporting(d->district);
        auto rate = parts::rate_of(rep.received, rep.expected);
        int hard = hard_count(d->facilities);
        auto top = top_check(*d);
        // The class is read only when there is a score; an unscored district shows NS in grey.
        std::string score = d->score ? shade(d->dq_class, num(d->score, 1)) : shade(engine::GREY, "NS");
        std::string classes = std::to_string(class_count(*d, engine::RED)) + " / " +
                              std::to_string(class_count(*d, engine::YELLOW)) + " / " +
                              std::to_string(class_count(*d, engine::GREEN)) + " / " +
                              std::to_string(class_count(*d, engine::GREY));
        // This tests whether a rate exists, not whether it is zero. A district that sent none of
        // its expected reports still gets a coloured rate of 0, and the dash is kept for no rate
        // at all.
        std::string received = rate ? shade(engine::band(rate, rules, false), pc(rate, 0)) : std::string(DASH);
        std::string impossible = hard ? shade(engine::RED, std::to_string(hard)) : std::string("0");
        std::string problem =
            top ? parts::check_label(top->id) + " (" + pc(top->share, 0) + ")" : std::string(DASH);
        // The six cells must stay in the order of the six headings passed to the table below.
        rows.push_back({parts::cell(d->district), score, classes, received, impossible, problem});
    }
    table(T("Data quality by district, " + label + " (worst first)",
            "Qualité des données par district, " + label + " (du pire au meilleur)"),
          {T("District", "District"), T("DQ score", "Score QD"),
           T("Facilities R / Y / G / NS", "Formations R / J / V / NS"), T("RMA received", "RMA reçus"),
           T("Facilities with impossible values", "Formations avec valeurs impossibles"),
           T("Most frequent problem (% of facilities)", "Problème le plus fréquent (% des formations)")},
          rows, {4});
    // The limits 50 and 80 are plain text here, not read from the rules, in both languages.
    para(T("A district's score is the mean of its facilities' scores (red below 50, yellow 50 to 79, green 80 and "
           "above). NS: facilities not scored (no data or zeros only).",
           "Le score d'un district est la moyenne des scores de ses formations (rouge sous 50, jaune 50 à 79, vert à "
           "partir de 80). NS : formations non notées."));
}

// Returns pairs of Markdown text and the people who are to act, in five groups. A group with
// nothing to report adds nothing, so an empty result means that none of the five applied.
std::vector<std::pair<std::string, std::string>> RegionalBuilder::region_items() const {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string who_mpdsr = T("district MPDSR focal point and regional MPDSR focal point",
                                    "point focal SDMPR du district et point focal SDMPR régional");
    const std::string who_district = T("district health service", "service de santé de district");
    const std::string who_data = T("district and regional data managers",
                                   "gestionnaires des données du district et de la région");
    const auto worst = worst_districts();

    // 1. Maternal deaths needing action, one item per district.
    for (const auto* d : worst) {
        auto urgent = urgent_units(d->district);
        if (urgent.empty()) continue;
        std::vector<std::string> awaiting, not_on_rma;
        // The conditional picks the list to append to, so an urgent facility lands in exactly one
        // of them. The district's single item then holds one or both sentences, joined by a
        // semicolon.
        for (const auto* u : urgent) (notified_not_on_rma(*u) ? not_on_rma : awaiting).push_back(u->unit);
        std::vector<std::string> items;
        if (!awaiting.empty())
            items.push_back(T("maternal death awaiting notification or review at ",
                              "décès maternel en attente de notification ou de revue à ") +
                            names(awaiting));
        if (!not_on_rma.empty())
            items.push_back(T("death notified weekly but not on the RMA at ",
                              "décès notifié en hebdomadaire mais absent du RMA à ") +
                            names(not_on_rma));
        out.emplace_back("**" + parts::line(d->district) + "**: " + join(items, "; ") +
                             T(". Confirm notification, record the death and hold the review within 7 days.",
                               ". Confirmer la notification, enregistrer le décès et tenir la revue sous 7 jours."),
                         who_mpdsr);
    }

    // 2. Perinatal deaths not fully reviewed, one item for all.
    std::vector<std::string> perinatal;
    // A district is listed when it has deaths and its D9 is under 100 or not held; a missing D9
    // does not excuse it. With 4 deaths and D9 at 75 it is listed, with D9 at 100 or with 0 deaths
    // it is not.
    for (const auto* d : worst) {
        auto deaths = mpdsr(*d, "perinatal_deaths"), d9 = mpdsr(*d, "D9");
        if (document::parts::blank(deaths) || *deaths == 0) continue;
        if (document::parts::blank(d9) || *d9 < 100) perinatal.push_back(parts::line(d->district));
    }
    if (!perinatal.empty())
        out.emplace_back(T("**Perinatal deaths not fully reviewed** in ", "**Décès périnatals non entièrement revus** : ") +
                             join(perinatal, ", ") +
                             T(". Hold the monthly review (section 4). It counts stillbirths reviewed plus neonatal "
                               "deaths at 0 to 27 days.",
                               ". Tenir la revue mensuelle (section 4). Elle compte les morti-naissances revues plus "
                               "les décès néonatals de 0 à 27 jours."),
                         who_mpdsr);

    // 3. RMA reports received below 80%, lowest first.
    std::vector<std::pair<double, std::string_view>> low;
    for (const auto& d : districts) {
        auto rep = district_reporting(d.district);
        auto rate = parts::rate_of(rep.received, rep.expected);
        // Strictly below 80, so a rate of exactly 80 stays off the list, as does a district
        // without a rate. The name is a view into the district's own text, not a copy.
        if (rate && *rate < 80) low.emplace_back(*rate, d.district);
    }
    // Pairs compare by rate first and then by name, so equal rates come out in name order.
    std::sort(low.begin(), low.end());
    if (!low.empty()) {
        std::vector<std::string> entries;
        for (const auto& [rate, name] : low) entries.push_back(parts::line(name) + " " + pc(rate, 0));
        out.emplace_back(T("**RMA reports received below 80%**: ", "**RMA reçus sous 80 %** : ") + join(entries, ", ") +
                             T(". Obtain the missing reports (section 5).", ". Obtenir les rapports manquants (section 5)."),
                         who_data);
    }

    // 4. Red districts, one item each.
    for (const auto* d : worst) {
        if (!d->score || d->dq_class != engine::RED) continue;
        std::string name = parts::line(d->district), score = num(d->score, 1);
        const int red = class_count(*d, engine::RED);
        // The total takes in facilities that were not scored, so the ones that are not red are not
        // necessarily yellow or green.
        std::string reds = document::count_text(red),
                    all = document::count_text(static_cast<long long>(d->facilities.size()));
        out.emplace_back(T("**" + name + "**: data quality score " + score + " (red); " + reds + " of " + all +
                               " facilities red. Hold a data validation session with the facilities before the next "
                               "submission.",
                           "**" + name + "** : score de qualité " + score + " (rouge) ; " + reds +
                               (red == 1 ? " formation rouge sur " : " formations rouges sur ") + all +
                               ". Tenir une séance de validation avec les formations avant la prochaine transmission."),
                         who_district);
    }

    // 5. Checks flagged at FLAGGED_ALERT% or more of the facilities of the
    // most districts (at most three).
    std::map<std::string_view, std::vector<std::string>> spread;  // id -> districts, in district order
    // Turns the data round, from the checks of each district to the districts of each check. A
    // check without a share is passed over, and a share equal to FLAGGED_ALERT counts.
    for (const auto& d : districts)
        for (auto entry : d.checks)
            if (entry.value.share && *entry.value.share >= FLAGGED_ALERT)
                spread[entry.id].push_back(parts::line(d.district));
    std::vector<std::pair<std::string_view, const std::vector<std::string>*>> ranked;
    // The pointers lead into the lists held by spread, which must not change while ranked is in
    // use.
    for (const auto& [id, list] : spread) ranked.emplace_back(id, &list);
    // The size is negated so that the longest list comes first while ids still ascend, and made
    // signed first because negating an unsigned size would wrap round. Checks a, b, c and d with
    // 4, 2, 4 and 1 districts rank as a, c, b, d, and the loop below keeps a, c and b.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return std::tuple(-static_cast<long long>(a.second->size()), a.first) <
               std::tuple(-static_cast<long long>(b.second->size()), b.first);
    });
    const std::string alert = std::to_string(FLAGGED_ALERT);
    for (std::size_t i = 0; i < ranked.size() && i < 3; ++i) {
        const auto& [id, list] = ranked[i];
        std::string label_ = parts::check_label(id), count = std::to_string(list->size()), who = join(*list, ", ");
        std::string fix = parts::check_fix(id);
        out.emplace_back(T("**" + label_ + "** flagged at " + alert + "% or more of facilities in " + count +
                               " district(s): " + who + ". " + fix + " (section 7).",
                           "**" + label_ + "** signalé dans " + alert + " % des formations ou plus dans " + count +
                               " district(s) : " + who + ". " + fix + " (section 7)."),
                         who_district);
    }
    return out;
}

}  // namespace corvane::products::rh::regional
