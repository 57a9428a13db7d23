// Section 7, its later parts: dropout between first and later doses for the
// district and per facility, vaccine wastage per facility, the gap between
// antigens given at the same visit, and the vaccination sessions held.
#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "base/markdown_safe.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/sections/immunization_blocks.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report::immunization {

using i18n::fpct;
using i18n::T;

// Whole: a long name wraps in its cell.
std::string facility_cell(std::string_view name) { return base::cell_safe(name); }

namespace {

// Names ordered by a score, largest first; equal scores keep their order.
template <class Score>
std::vector<std::string> by_score_desc(std::vector<std::string> names, Score score) {
    std::vector<std::pair<std::string, double>> scored;
    for (std::string& n : names) {
        const double v = score(n);
        scored.emplace_back(std::move(n), v);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> out;
    for (auto& item : scored) out.push_back(std::move(item.first));
    return out;
}

// A month a facility's stock card closed below zero: more doses were used
// than it held, its opening and what it received.
struct ClosedBelowZero {
    std::string month;
    double closing = 0;
};

// Facility -> the months its card of the stock line closed below zero, in
// month order. A month counts where the facility reported the card's
// opening: without one there is no balance to speak of.
base::OrderedMap<std::vector<ClosedBelowZero>> cards_below_zero(const std::vector<MonthEntries>& months,
                                                                const base::Regex& stock_rx) {
    base::OrderedMap<std::vector<ClosedBelowZero>> out;
    for (const MonthEntries& m : months) {
        const FacilityMap received = fac_by_cat(m.ind, stock_rx, RECEIVED_CAT_RX());
        const FacilityMap used = fac_by_cat(m.ind, stock_rx, CONSUMED_CAT_RX());
        for (const auto& [facility, opening] : fac_by_cat(m.ind, stock_rx, OPENING_CAT_RX())) {
            const double closing = opening + value_or_zero(received, facility) - value_or_zero(used, facility);
            if (!(closing < 0)) continue;
            std::vector<ClosedBelowZero>* held = out.find(facility);
            if (held == nullptr) held = &out.set(facility, {});
            held->push_back({m.month, closing});
        }
    }
    return out;
}

}  // namespace

namespace {

std::set<std::string> below_zero_at(const Entries& ind, const base::Regex& first, const base::Regex& later,
                                    const std::function<bool(const std::string&)>& listed) {
    const FacilityMap p1_fac = facility_totals_rx(ind, PENTA1_RX()), bcg_fac = facility_totals_rx(ind, BCG_RX());
    const FacilityMap first_fac = facility_totals_rx(ind, first), later_fac = facility_totals_rx(ind, later);
    const auto below_zero = [&](const std::string& f) {
        const bool in_table = listed ? listed(f) : value_or_zero(p1_fac, f) + value_or_zero(bcg_fac, f) >= 5;
        const auto rate = dropout(value_or_zero(first_fac, f), value_or_zero(later_fac, f));
        return in_table && rate && *rate < 0;
    };
    std::set<std::string> out;
    for (const auto& item : p1_fac)
        if (below_zero(item.first)) out.insert(item.first);
    for (const auto& item : bcg_fac)
        if (!p1_fac.contains(item.first) && below_zero(item.first)) out.insert(item.first);
    return out;
}

// The facilities the dropout table lists: five or more Penta 1 and BCG
// doses together, or doses of the Penta or BCG/MR1 lines to validate, so
// that the sentences and the notes name the same ones.
std::function<bool(const std::string&)> dropout_table_listing(const Section& s) {
    return [p1_fac = facility_totals_rx(s.ind, PENTA1_RX()), bcg_fac = facility_totals_rx(s.ind, BCG_RX()),
            p1_p3 = s.doubtful({&PENTA1_RX(), &PENTA3_RX()}),
            bcg_mr1 = s.doubtful({&BCG_RX(), &MR1_RX()})](const std::string& f) {
        return value_or_zero(p1_fac, f) + value_or_zero(bcg_fac, f) >= 5 || p1_p3.contains(f) || bcg_mr1.contains(f);
    };
}

}  // namespace

void Section::find_doses_past_consumed() {
    past_consumed.clear();
    for (const WastageAntigen& w : WASTAGE_ANTIGENS()) {
        const FacilityMap admin = totals_rx_all(ind, w.admin_rx);
        for (const auto& [facility, consumed] : fac_by_cat(ind, w.stock_rx, CONSUMED_CAT_RX()))
            if (consumed > 0 && value_or_zero(admin, facility) > consumed)
                past_consumed.insert({facility, std::string(w.label_a)});
    }
}

std::set<std::string> Section::doses_past_consumed(std::initializer_list<std::string_view> antigens) const {
    std::set<std::string> out;
    for (const auto& [facility, antigen] : past_consumed)
        if (std::find(antigens.begin(), antigens.end(), antigen) != antigens.end()) out.insert(facility);
    return out;
}

bool pair_below_zero_at_a_facility(const Entries& ind, const base::Regex& first, const base::Regex& later,
                                   const std::function<bool(const std::string&)>& listed) {
    return !below_zero_at(ind, first, later, listed).empty();
}

std::set<std::string> facilities_pair_below_zero(const Entries& ind, const base::Regex& first,
                                                 const base::Regex& later) {
    return below_zero_at(ind, first, later, {});
}

bool district_pair_to_validate(const Section& s, const base::Regex& first, const base::Regex& later,
                               std::string_view first_name, std::string_view later_name) {
    return !s.doubtful({&first, &later}).empty() ||
           pair_below_zero_at_a_facility(s.ind, first, later, dropout_table_listing(s)) ||
           s.counts_blank({first_name, later_name});
}

bool pair_to_validate(const Json& doc, Trend& trend, const base::Regex& first, const base::Regex& later,
                      std::string_view first_name, std::string_view later_name) {
    Section s{indicators(doc), district_file(doc.value("orgunit", "")), i18n::is_fr(), {}, &doc, &trend, {}, {}, {}};
    // The district's rate reads the cells of every band, not those of each.
    s.blank = dose_cells_left_blank(trend, s.fr, s.ind);
    return district_pair_to_validate(s, first, later, first_name, later_name);
}

bool mr2_dropout_to_validate(const Json& doc, Trend& trend) {
    const bool fr = i18n::is_fr();
    return pair_to_validate(doc, trend, MR1_RX(), MR2_RX(), antigen_name("MR1", fr), antigen_name("MR2", fr));
}

DropoutResult dropout_rates(Section& s) {
    const FacilityMap bcg_fac = facility_totals_rx(s.ind, BCG_RX());
    const FacilityMap mr1_fac = facility_totals_rx(s.ind, MR1_RX());
    DropoutResult result{facility_totals_rx(s.ind, PENTA1_RX()), false};
    const FacilityMap& p1_fac = result.p1_fac;
    const FacilityMap p3_fac = facility_totals_rx(s.ind, PENTA3_RX());
    const FacilityMap mr2_fac = facility_totals_rx(s.ind, MR2_RX());

    const double bcg = sum(bcg_fac), mr1 = sum(mr1_fac), p1 = sum(p1_fac), p3 = sum(p3_fac), mr2 = sum(mr2_fac);
    // The facilities whose doses of a pair's lines cannot be as they stand:
    // their rate of the pair is to validate, and so is the district's.
    const std::set<std::string> bcg_mr1 = s.doubtful({&BCG_RX(), &MR1_RX()});
    const std::set<std::string> p1_p3 = s.doubtful({&PENTA1_RX(), &PENTA3_RX()});
    const std::set<std::string> mr1_mr2 = s.doubtful({&MR1_RX(), &MR2_RX()});
    // A facility that left a cell of a pair's doses blank in a month it
    // sent counts it as nothing: its rate of the pair is to validate, not
    // graded nor ranked, the cells named under the table.
    const BlankCells bcg_mr1_blank = s.blank.of_doses({"BCG", s.af("MR1")});
    const BlankCells p1_p3_blank = s.blank.of_doses({"Penta 1", "Penta 3"});
    const BlankCells mr1_mr2_blank = s.blank.of_doses({s.af("MR1"), s.af("MR2")});
    // A facility that administered more doses of an antigen than its stock
    // card gives as consumed: its rate of every pair counting that antigen
    // is to validate, not graded nor ranked. The district's rate stands.
    const std::set<std::string> bcg_mr1_past = s.doses_past_consumed({"BCG", "Measles/RR"});
    const std::set<std::string> p1_p3_past = s.doses_past_consumed({"Penta"});
    const std::set<std::string> mr1_mr2_past = s.doses_past_consumed({"Measles/RR"});
    // The facilities the table below lists: the sentences and the notes name
    // the same ones, whatever the count of first doses.
    const auto in_table = dropout_table_listing(s);
    struct Pair {
        std::string label;
        std::optional<double> rate;
        bool to_validate;
    };
    // A district rate is to validate on the same grounds as a facility's:
    // district_pair_to_validate decides it for the paragraph and for every
    // reading of the pairs elsewhere.
    const std::array<Pair, 3> pairs = {{
        {T("BCG → MR1", "BCG → RR1"), dropout(bcg, mr1), district_pair_to_validate(s, BCG_RX(), MR1_RX(), "BCG", s.af("MR1"))},
        {"Penta1 → Penta3", dropout(p1, p3), district_pair_to_validate(s, PENTA1_RX(), PENTA3_RX(), "Penta 1", "Penta 3")},
        {T("MR1 → MR2", "RR1 → RR2"), dropout(mr1, mr2),
         district_pair_to_validate(s, MR1_RX(), MR2_RX(), s.af("MR1"), s.af("MR2"))},
    }};
    // The sentences speak of the rates they follow: those above the target
    // by name unless all are, a negative one as a figure to check; a rate to
    // validate is read against no target.
    std::vector<std::string> items, above, negative;
    std::size_t judged = 0;
    for (const auto& [label, rate, to_validate] : pairs) {
        if (!rate) continue;
        // A rate below zero keeps its sign at the decimal shown, as the
        // facilities' cells do: -0.04 is no "0.0%" and no lack of dropout.
        const std::string shown = label + " " + deviation_text(*rate, 1);
        items.push_back(shown + validate_tag(to_validate));
        // A rate below zero is said to be one to validate, marked or not.
        if (*rate < 0) negative.push_back(shown);
        if (to_validate) continue;
        ++judged;
        if (*rate > 10) above.push_back(items.back());
    }
    if (items.empty()) return result;
    result.any_rate = true;

    const std::string list = joined(items, ", ");
    std::vector<std::string> sentences = {T("District-wide dropout rates stand at " + list + ".",
                                            "Les taux d'abandon à l'échelle du district sont de " + list + ".")};
    if (!above.empty() && above.size() == items.size() && judged == items.size())
        sentences.push_back(T("These remain well above the <10% target, highlighting challenges in retaining "
                              "children through the full immunization schedule.",
                              "Ils restent bien au-dessus de la cible de <10 %, soulignant les difficultés à maintenir "
                              "les enfants tout au long du calendrier vaccinal complet."));
    else if (!above.empty()) {
        const std::string named = joined(above, ", ");
        const bool one = above.size() == 1;
        sentences.push_back(T(named + (one ? " remains" : " remain") +
                                  " above the <10% target, highlighting challenges in retaining children through "
                                  "the full immunization schedule.",
                              named + (one ? " reste" : " restent") +
                                  " au-dessus de la cible de <10 %, soulignant les difficultés à maintenir les enfants "
                                  "tout au long du calendrier vaccinal complet."));
    }
    if (!negative.empty()) {
        const std::string named = joined(negative, ", ");
        sentences.push_back(T("A negative dropout (" + named +
                                  ") counts more later doses than first ones: a figure to validate with the "
                                  "facilities.",
                              "Un taux d'abandon négatif (" + named +
                                  ") compte plus de doses suivantes que de premières doses : un chiffre à valider "
                                  "avec les formations sanitaires."));
    }
    // A facility's rate to validate is not ranked.
    FacilityMap fac_drop;
    for (const auto& [facility, doses] : p1_fac)
        if (doses >= 10 && !p1_p3.contains(facility))
            fac_drop.set(facility, *dropout(doses, value_or_zero(p3_fac, facility)));
    // A facility that sent no Penta figure for most of the period is a rate
    // to validate, not ranked; one that lacks a month is ranked with the
    // months named.
    const MissingMonths gaps = s.trend ? missing_months(*s.trend, {&PENTA1_RX(), &PENTA3_RX()}) : MissingMonths{};
    const MissingMonths dose_gaps =
        s.trend ? missing_months(*s.trend, {&BCG_RX(), &MR1_RX(), &PENTA1_RX(), &PENTA3_RX(), &MR2_RX()})
                : MissingMonths{};
    // Those whose Penta rate it marks for most months not sent.
    const auto penta_mostly_missing = [&](const std::string& f) {
        return mostly_missing(dose_gaps, {f}) || mostly_missing(gaps, {f});
    };
    std::vector<std::string> unranked(p1_p3.begin(), p1_p3.end()), silent;
    const auto add_silent = [&](const std::string& f) {
        if (std::find(silent.begin(), silent.end(), f) == silent.end()) silent.push_back(f);
    };
    for (const auto& [facility, rate] : fac_drop)
        if (penta_mostly_missing(facility)) add_silent(facility);
        else if (p1_p3_blank.left(facility) || p1_p3_past.contains(facility)) unranked.push_back(facility);
    for (const auto& [facility, doses] : p1_fac)
        if (in_table(facility) && penta_mostly_missing(facility)) add_silent(facility);
    for (const auto& [facility, doses] : bcg_fac)
        if (!p1_fac.contains(facility) && in_table(facility) && penta_mostly_missing(facility)) add_silent(facility);
    // A facility that records Penta but sent none of the period's months is
    // named with those left out, its months with theirs.
    for (const std::string& facility :
         sent_none_of(gaps, [&](const std::string& f) { return p1_fac.contains(f) || p1_p3.contains(f); }))
        add_silent(facility);
    for (const std::string& facility : silent)
        if (std::find(unranked.begin(), unranked.end(), facility) == unranked.end()) unranked.push_back(facility);
    // A negative dropout counts more third doses than first ones: a figure
    // to validate, as a health area's is, ranked neither way.
    for (const auto& [facility, rate] : fac_drop)
        if (rate < 0 && std::find(unranked.begin(), unranked.end(), facility) == unranked.end())
            unranked.push_back(facility);
    fac_drop = without_places(fac_drop, std::set<std::string>(unranked.begin(), unranked.end()));
    // The facilities left out are named once, after the rankings.
    bool ranked = false;
    if (!fac_drop.empty()) {
        // Every facility of a tie is named, each with the months it lacks.
        const auto gap = [&](const std::string& facility) { return missing_note(gaps, facility); };
        const std::vector<std::string> worst = largest_keys(fac_drop);
        if (fac_drop.at(worst.front()) > 30) {
            const std::string at = tied_places(worst, fpct(fac_drop.at(worst.front()), 0), "**", gap);
            sentences.push_back(T("The dropout is most severe at " + at + ".", "L'abandon est le plus sévère à " + at + "."));
            ranked = true;
        }
    }
    if (ranked && !unranked.empty()) sentences.push_back(not_ranked_sentence(unranked).substr(1));
    s.out.push_back(paragraph(sentences));
    if (ranked)
        if (const std::string months_note = not_ranked_months_note(gaps, silent, "Penta", "de Penta");
            !months_note.empty())
            s.out.insert(s.out.end(), {"", months_note});

    // Facilities of the Penta 1 map, then those only in the BCG map: equal
    // sums keep that order, so a run repeats byte for byte.
    std::vector<std::string> names;
    for (const auto& item : p1_fac) names.push_back(item.first);
    for (const auto& item : bcg_fac)
        if (!p1_fac.contains(item.first)) names.push_back(item.first);
    const auto fl = by_score_desc(std::move(names), [&](const std::string& f) {
        return value_or_zero(p1_fac, f) + value_or_zero(bcg_fac, f);
    });
    // A facility's rate built on a count that cannot be, or on a period
    // most of whose months it sent none of these doses: printed with its
    // mark, graded no more.
    // A negative rate is such a figure too, named under the table.
    const auto cell = [](std::optional<double> rate, bool to_validate) {
        if (!rate || (!to_validate && *rate >= 0)) return grade_dev(rate);
        return deviation_text(*rate) + validate_tag(true);
    };
    struct DosePair {
        const FacilityMap& first;
        const FacilityMap& later;
        const char *first_en, *first_fr, *later_en, *later_fr;
        FacilityMap negative;  // facility -> its negative rate, in table order
    };
    std::array<DosePair, 3> dose_pairs = {{
        {bcg_fac, mr1_fac, "BCG", "BCG", "MR1", "RR1", {}},
        {p1_fac, p3_fac, "Penta 1", "Penta 1", "Penta 3", "Penta 3", {}},
        {mr1_fac, mr2_fac, "MR1", "RR1", "MR2", "RR2", {}},
    }};
    std::vector<std::string> rows, listed;
    std::string past_consumed_rows;
    for (const std::string& f : fl) {
        const double b = value_or_zero(bcg_fac, f), m1 = value_or_zero(mr1_fac, f), q1 = value_or_zero(p1_fac, f);
        if (!in_table(f)) continue;
        const bool gap = mostly_missing(dose_gaps, {f});
        for (DosePair& pair : dose_pairs)
            if (const auto rate = dropout(value_or_zero(pair.first, f), value_or_zero(pair.later, f)); rate && *rate < 0)
                pair.negative.set(f, *rate);
        rows.push_back("| " + facility_cell(f) + " | " +
                       cell(dropout(b, m1),
                            gap || bcg_mr1.contains(f) || bcg_mr1_blank.left(f) || bcg_mr1_past.contains(f)) +
                       " | " +
                       cell(dropout(q1, value_or_zero(p3_fac, f)),
                            penta_mostly_missing(f) || p1_p3.contains(f) || p1_p3_blank.left(f) || p1_p3_past.contains(f)) +
                       " | " +
                       cell(dropout(m1, value_or_zero(mr2_fac, f)),
                            gap || mr1_mr2.contains(f) || mr1_mr2_blank.left(f) || mr1_mr2_past.contains(f)) +
                       " |");
        listed.push_back(f);
        // The rates of the row counted from doses past those consumed.
        struct Past {
            const std::set<std::string>& facilities;
            std::optional<double> rate;
            std::string label;
        };
        std::vector<std::string> past;
        for (const Past& p :
             {Past{bcg_mr1_past, dropout(b, m1), T("BCG → MR1", "BCG → RR1")},
              Past{p1_p3_past, dropout(q1, value_or_zero(p3_fac, f)), "Penta1 → Penta3"},
              Past{mr1_mr2_past, dropout(m1, value_or_zero(mr2_fac, f)), T("MR1 → MR2", "RR1 → RR2")}})
            if (p.rate && p.facilities.contains(f)) past.push_back(p.label);
        if (!past.empty())
            past_consumed_rows += (past_consumed_rows.empty() ? "" : T("; ", " ; ")) + base::line_safe(f) + " (" +
                                  joined(past, ", ") + ")";
    }
    // The cells left blank on the pairs' doses, which the district's rates
    // count as nothing too.
    BlankCells pairs_blank = bcg_mr1_blank;
    pairs_blank.add(p1_p3_blank);
    pairs_blank.add(mr1_mr2_blank);
    const std::string blank_cells_note = blank_table_note(pairs_blank, blank_facilities(pairs_blank));
    if (rows.empty()) {
        if (!blank_cells_note.empty()) s.out.insert(s.out.end(), {"", blank_cells_note});
        return result;
    }
    s.out.emplace_back();
    s.out.push_back(T("### Dropout rates per health facility", "### Taux d'abandon par formation sanitaire"));
    s.out.push_back(T("_Target < 10%. Negative values indicate more follow-up than initial doses (over-reporting or "
                      "data errors)._",
                      "_Cible < 10 %. Les valeurs négatives indiquent plus de doses de suivi que de doses initiales "
                      "(sur-notification ou erreurs de données)._"));
    s.out.push_back(T("| Health facility | BCG → MR1 | Penta1 → Penta3 | MR1 → MR2 |",
                      "| Formation sanitaire | BCG → RR1 | Penta1 → Penta3 | RR1 → RR2 |"));
    s.out.emplace_back("|---|---|---|---|");
    s.out.insert(s.out.end(), rows.begin(), rows.end());
    // A month whose dose cell was left blank is named with its cell alone.
    if (const std::string note = missing_table_note(without_cells_named(dose_gaps, pairs_blank), listed);
        !note.empty()) {
        s.out.emplace_back();
        s.out.push_back(note);
    }
    std::vector<std::string> negative_reasons;
    for (const DosePair& pair : dose_pairs) {
        if (pair.negative.empty()) continue;
        std::string list;
        for (const auto& [name, drop] : pair.negative)
            list += (list.empty() ? "" : ", ") + base::line_safe(name) + " (" + deviation_text(drop) + ")";
        const std::string first_en = pair.first_en, first_fr = pair.first_fr, later_en = pair.later_en,
                          later_fr = pair.later_fr;
        negative_reasons.push_back(T("more " + later_en + " doses than " + first_en +
                                         " doses, a negative dropout, in the health facilities " + list,
                                     "plus de doses de " + later_fr + " que de " + first_fr +
                                         ", un abandon négatif, dans les formations sanitaires " + list));
    }
    if (!negative_reasons.empty()) {
        s.out.emplace_back();
        s.out.push_back(figure_to_validate(reasons_text(negative_reasons)));
    }
    if (!past_consumed_rows.empty()) {
        s.out.emplace_back();
        s.out.push_back(figure_to_validate(
            T("dropout counted from doses administered past the doses the stock card gives as consumed (see the "
              "wastage table) at " + past_consumed_rows,
              "abandon calculé sur des doses administrées au-delà des doses que la fiche de stock donne comme "
              "consommées (voir le tableau des pertes) à " + past_consumed_rows)));
    }
    if (!blank_cells_note.empty()) s.out.insert(s.out.end(), {"", blank_cells_note});
    s.out.emplace_back();
    return result;
}

void vaccine_wastage(Section& s, const std::vector<MonthEntries>& months) {
    base::OrderedMap<FacilityMap> wastage;
    // Antigen -> the cards below zero of the facilities it has a rate for.
    base::OrderedMap<base::OrderedMap<std::vector<ClosedBelowZero>>> below;
    // (facility, antigen) of a rate counted from doses that cannot be.
    std::set<std::pair<std::string, std::string>> doubtful;
    // (facility, antigen) whose doses consumed are below zero or held no
    // number, which leave it no rate.
    std::set<std::pair<std::string, std::string>> consumed_doubtful;
    const auto no_number = s.doc ? s.doc->find(std::string(parse::NO_NUMBER_CELLS)) : Json::const_iterator{};
    for (const WastageAntigen& w : WASTAGE_ANTIGENS()) {
        const FacilityMap consumed = fac_by_cat(s.ind, w.stock_rx, CONSUMED_CAT_RX());
        const FacilityMap admin = totals_rx_all(s.ind, w.admin_rx);
        for (const auto& [facility, c] : consumed)
            if (c < 0) consumed_doubtful.insert({facility, std::string(w.label_a)});
        if (s.doc && no_number != s.doc->end() && no_number->is_array())
            for (const Json& cell : *no_number)
                if (cell.is_object() && w.stock_rx.contains(cell.value("element", "")) &&
                    CONSUMED_CAT_RX().contains(cell.value("category", "")))
                    consumed_doubtful.insert({cell.value("facility", ""), std::string(w.label_a)});
        for (const std::string& facility : s.doubtful({&w.stock_rx, &w.admin_rx}))
            doubtful.insert({facility, std::string(w.label_a)});
        const auto cards = cards_below_zero(months, w.stock_rx);
        for (const auto& [facility, c] : consumed) {
            if (!(c > 0)) continue;
            const double rate = 100 * (c - value_or_zero(admin, facility)) / c;
            FacilityMap* rates = wastage.find(facility);
            if (rates == nullptr) rates = &wastage.set(facility, {});
            rates->set(std::string(w.label_a), rate);
            if (const auto* card = cards.find(facility)) {
                auto* of_antigen = below.find(w.label_a);
                if (of_antigen == nullptr) of_antigen = &below.set(std::string(w.label_a), {});
                of_antigen->set(facility, *card);
            }
        }
    }
    if (wastage.empty()) return;

    std::vector<std::string> names;
    for (const auto& item : wastage) names.push_back(item.first);
    const auto wfl = by_score_desc(std::move(names), [&](const std::string& f) { return sum(wastage.at(f)); });

    std::string head = "| " + T("Health facility", "Formation sanitaire");
    std::string sep = "|---|";
    for (const WastageAntigen& w : WASTAGE_ANTIGENS()) {
        head += " | " + s.af(w.label_a);
        sep += "---|";
    }
    s.out.push_back(T("### Vaccine wastage rate per health facility",
                      "### Taux de perte de vaccins par formation sanitaire"));
    s.out.push_back(T("_Wastage = (doses consumed − doses administered) ÷ doses consumed. Target ≤ 10%; more doses "
                      "administered than consumed is a stock/administration data mismatch, not a wastage rate: "
                      "to validate._",
                      "_Perte = (doses consommées − doses administrées) ÷ doses consommées. Cible ≤ 10 % ; plus de "
                      "doses administrées que consommées est un écart de données stock/administration, non un taux "
                      "de perte : à valider._"));
    s.out.push_back(head + " |");
    s.out.push_back(sep);
    // More doses administered than consumed, and doses consumed from a card
    // that closed below zero (more used than it held, so not what left it):
    // no wastage rate, each named under the table.
    // A facility that sent none of these lines for most of the period has
    // its rates marked, graded no more; the months it lacks are named under
    // the table.
    std::vector<const base::Regex*> wastage_lines;
    for (const WastageAntigen& w : WASTAGE_ANTIGENS()) {
        wastage_lines.push_back(&w.stock_rx);
        wastage_lines.push_back(&w.admin_rx);
    }
    const MissingMonths gaps = s.trend ? missing_months(*s.trend, wastage_lines) : MissingMonths{};
    std::string mismatched, overdrawn;
    for (const std::string& f : wfl) {
        const bool gap = mostly_missing(gaps, {f});
        const FacilityMap& rates = wastage.at(f);
        std::string row = "| " + facility_cell(f);
        std::string antigens, cards;
        for (const WastageAntigen& w : WASTAGE_ANTIGENS()) {
            const double* rate = rates.find(w.label_a);
            const auto* of_antigen = below.find(w.label_a);
            const std::vector<ClosedBelowZero>* card = of_antigen ? of_antigen->find(f) : nullptr;
            if (card) {
                std::string closings;
                for (const ClosedBelowZero& c : *card)
                    closings +=
                        (closings.empty() ? "" : ", ") + fmt(c.closing) + T(" in ", " en ") + month_text(c.month);
                cards += (cards.empty() ? "" : T("; ", " ; ")) + s.af(w.label_a) + T(": ", " : ") + closings;
            }
            const bool past = s.past_consumed.contains({f, std::string(w.label_a)});
            if (past) antigens += (antigens.empty() ? "" : ", ") + s.af(w.label_a);
            if (card || past) {
                row += " | " + T("To validate", "À valider");
                continue;
            }
            if (rate && (gap || doubtful.contains({f, std::string(w.label_a)}))) {
                row += " | " + fpct(*rate, 0) + validate_tag(true);
                continue;
            }
            // No rate, as the doses consumed cannot be: the cell says so.
            if (!rate && consumed_doubtful.contains({f, std::string(w.label_a)})) {
                row += " | —" + validate_tag(true);
                continue;
            }
            row += " | " + grade_dev(rate ? std::optional<double>(*rate) : std::nullopt);
        }
        s.out.push_back(row + " |");
        if (!antigens.empty())
            mismatched += (mismatched.empty() ? "" : T("; ", " ; ")) + base::line_safe(f) + " (" + antigens + ")";
        if (!cards.empty())
            overdrawn += (overdrawn.empty() ? "" : T("; ", " ; ")) + base::line_safe(f) + " (" + cards + ")";
    }
    if (const std::string note = missing_table_note(gaps, wfl); !note.empty()) {
        s.out.emplace_back();
        s.out.push_back(note);
    }
    if (!mismatched.empty()) {
        s.out.emplace_back();
        s.out.push_back(figure_to_validate(T("more doses administered than consumed at " + mismatched,
                                             "plus de doses administrées que consommées à " + mismatched)));
    }
    if (!overdrawn.empty()) {
        s.out.emplace_back();
        s.out.push_back(figure_to_validate(
            T("wastage over a stock card that closed below zero, more doses used than the card held, at " + overdrawn,
              "perte calculée sur une fiche de stock close sous zéro, plus de doses utilisées que la fiche n'en "
              "détenait, à " +
                  overdrawn)));
    }
    s.out.emplace_back();
}

void same_visit_and_sessions(Section& s, const FacilityMap& p1_fac) {
    std::vector<std::pair<std::string, double>> sync;
    for (auto [label, total] : {std::pair<std::string, double>{"OPV1", sum(facility_totals_rx(s.ind, OPV1_RX()))},
                                {"Penta 1", sum(p1_fac)},
                                {"PCV13-1", sum(facility_totals_rx(s.ind, PCV1_RX()))}})
        if (total != 0) sync.emplace_back(std::move(label), total);
    // A gap is read between counts that can be only.
    const bool comparable = s.doubtful({&OPV1_RX(), &PENTA1_RX(), &PCV1_RX()}).empty();
    if (sync.size() == 3 && comparable) {
        const auto hi = std::max_element(sync.begin(), sync.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
        const auto lo = std::min_element(sync.begin(), sync.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
        const double gap = 100.0 * (hi->second - lo->second) / hi->second;
        // A gap over a dose cell a facility left blank counts it as
        // nothing: the gap is shown marked, with the cells, and no reading
        // is drawn from it.
        const BlankCells same_visit_blank = s.blank.of_doses({"OPV1", "Penta 1", "PCV13-1"});
        if (gap > 5 && !same_visit_blank.of.empty()) {
            const std::string pairs = hi->first + " " + fmt(hi->second) + " vs " + lo->first + " " + fmt(lo->second);
            const std::string cells = blank_note(same_visit_blank, blank_facilities(same_visit_blank));
            s.out.push_back(T("Vaccines administered at the same visit differ (" + pairs + ", a " + fpct(gap, 0) +
                                  " gap)" + validate_tag(true) + cells + ".",
                              "Les vaccins administrés à la même visite diffèrent (" + pairs + ", un écart de " +
                                  fpct(gap, 0) + ")" + validate_tag(true) + cells + "."));
        } else if (gap > 5) {
            const std::string pairs = hi->first + " " + fmt(hi->second) + " vs " + lo->first + " " + fmt(lo->second);
            s.out.push_back(T("Vaccines administered at the same visit show discrepancies (" + pairs + ", a " +
                                  fpct(gap, 0) +
                                  " gap), indicating synchronization challenges — supply shortages or missed "
                                  "opportunities during the same session should be investigated.",
                              "Les vaccins administrés à la même visite montrent des écarts (" + pairs +
                                  ", un écart de " + fpct(gap, 0) +
                                  "), indiquant des difficultés de synchronisation — les ruptures "
                                  "d'approvisionnement ou les occasions manquées lors d'une même séance devraient "
                                  "être investiguées."));
        }
    }

    const double fixed = sum(held_activity(s.ind, FIXED_SESS_RX()));
    const double mobile = sum(held_activity(s.ind, MOBILE_SESS_RX()));
    const double talks = sum(held_activity(s.ind, TALKS_RX()));
    if (fixed == 0 && mobile == 0) return;
    const std::string doubt = validate_tag(!s.doubtful({&FIXED_SESS_RX(), &MOBILE_SESS_RX(), &TALKS_RX()}).empty());
    // The cells of the sessions and talks held that a facility left blank
    // in a month it sent count as nothing: named under the sentence. A
    // planned or sensitised cell is no part of what was held.
    BlankCells held_blank;
    if (s.trend != nullptr)
        for (const base::Regex* rx : {&FIXED_SESS_RX(), &MOBILE_SESS_RX(), &TALKS_RX()}) {
            if (rx == &TALKS_RX() && talks == 0) continue;
            BlankCells line = counted_line_cells_left_blank(*s.trend, Entries(s.ind), *rx);
            for (auto& [facility, months] : line.of)
                for (auto& [month, cells] : months)
                    std::erase_if(cells, [](const std::string& cell) {
                        const std::size_t cut = cell.find('\x1f');
                        const std::string category = cut == std::string::npos ? std::string() : cell.substr(cut + 1);
                        return ACTIVITY_CAT_RX().contains(category) && !HELD_CAT_RX().contains(category);
                    });
            for (auto& [facility, months] : line.of) std::erase_if(months, [](const auto& m) { return m.second.empty(); });
            std::erase_if(line.of, [](const auto& f) { return f.second.empty(); });
            held_blank.add(line);
        }
    const std::string f = fmt(fixed), m = fmt(mobile), t = fmt(talks);
    s.out.push_back(T("The district held **" + f + "** fixed and **" + m + "** outreach/mobile vaccination sessions" + doubt +
                          (talks != 0 ? ", supported by " + t + " educational talks." : std::string(".")) +
                          " Planned-versus-realized session tracking should be completed from the district "
                          "microplan.",
                      "Le district a tenu **" + f + "** séances de vaccination en stratégie fixe et **" + m +
                          "** en stratégie avancée/mobile" + doubt +
                          (talks != 0 ? ", appuyées par " + t + " causeries éducatives." : std::string(".")) +
                          " Le suivi des séances planifiées par rapport aux réalisées devrait être complété à partir "
                          "du microplan du district."));
    if (const std::string cells = blank_table_note(held_blank, blank_facilities(held_blank)); !cells.empty())
        s.out.insert(s.out.end(), {"", cells});
}

}  // namespace corvane::legacy::halvern::report::immunization
