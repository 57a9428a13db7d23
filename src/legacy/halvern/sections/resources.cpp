// Sections 17 (universal health coverage), 18 (essential drugs and
// supplies) and 19 (blood safety): the State subsidies received, the
// availability of the national tracer medicines from their stock-out days,
// and the blood units collected, tested to the norms and transfused.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/markdown_safe.hpp"
#include "base/ordered_map.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::fnum;
using i18n::fpct;
using i18n::T;

namespace {

// Tracer-drug availability: the target and the amber bound, in percent,
// and the days of one facility-month.
constexpr double DRUGS_TARGET = 95;
constexpr double DRUGS_AMBER = 90;
constexpr double DRUGS_DAYS_PER_MONTH = 30;
constexpr std::size_t DRUGS_NAME_WIDTH = 44;
// Blood safety: every unit must be tested; transfusing more than this share
// of the collected units is high use.
constexpr double BLOOD_REQUIRED = 100;
constexpr double BLOOD_AMBER = 90;
constexpr double BLOOD_HIGH_USE = 0.8;

struct DrugRow {
    std::string name;
    std::size_t stocked_out = 0;
    std::size_t nf = 0;
    double avg = 0;
    double avail = 0;
    bool to_validate = false;
    // The facility-months whose forms held the drug's line, of those
    // expected of the facilities that report it (`received`: of those whose
    // monthly report came, what its days are counted over or named as
    // lacking).
    FacilityMonths months;
    std::size_t received = 0;
    // The facility-months the days are counted over, of those received (a
    // month with no document of the district counted for each facility).
    std::size_t counted = 0, expected = 0;
    // Most of them missing: the days and the availability are to validate.
    bool mostly = false;
    bool doubted() const { return to_validate || mostly; }
};

// A line of a drug's stock-out days: named so, or under a stock-out
// category.
bool stockout_entry(const Json& e) {
    if (RUPTURE_ELEMENT_RX().match(e.at("element").get_ref<const std::string&>())) return true;
    const auto category = e.find("category");
    return category != e.end() && category->is_string() &&
           RUPTURE_CAT_RX().contains(category->get_ref<const std::string&>());
}

// Whether the entry (or the cell left blank) holds the drug's stock-out
// days.
bool stockout_line_of(const Json& e, const std::string& drug) {
    return stockout_entry(e) && tracer_medicine(e.at("element").get_ref<const std::string&>()) == drug;
}

// The drugs (as drug_stocks names them) whose lines hold what cannot be: a
// count below zero, one no register holds, a cell that held no number.
std::set<std::string> drugs_to_validate(const Json& doc) {
    std::set<std::string> out;
    for (const Json& e : indicators(doc)) {
        const std::string element = e.at("element").get<std::string>();
        if (!ESSENTIAL_RX().contains(element) || !TRACER_RX().contains(element)) continue;
        if (lines_doubt(doc, Rows{&e}).empty()) continue;
        const auto named_rupture = RUPTURE_ELEMENT_RX().match(element);
        std::string name = disp(named_rupture ? named_rupture->str(1) : element, DRUGS_NAME_WIDTH);
        while (!name.empty() && name.back() == '*') name.pop_back();
        out.insert(name);
    }
    return out;
}

}  // namespace

std::optional<std::string> tracer_medicine(const std::string& element) {
    if (!ESSENTIAL_RX().contains(element) || !TRACER_RX().contains(element)) return std::nullopt;
    // A line of stock-out days under the default category names the drug
    // before its "_Nombre de jours de rupture": the row is the drug's.
    const auto named_rupture = RUPTURE_ELEMENT_RX().match(element);
    std::string name = disp(named_rupture ? named_rupture->str(1) : element, DRUGS_NAME_WIDTH);
    while (!name.empty() && name.back() == '*') name.pop_back();
    return name;
}

MissingMonths stockout_gaps(Trend& trend, const std::string& drug) {
    const auto of_month = [&trend](const std::string& month, const auto& keep) -> std::optional<std::set<std::string>> {
        const Json* doc = trend.doc(month);
        if (doc == nullptr) return std::nullopt;
        return facilities_holding(*doc, keep);
    };
    // The drug's line is on a facility's form where any of its cells is (its
    // stocks, its consumption, its stock-out days: no stock-out day is
    // often stored as no cell); its stock-out cell exported blank there is
    // a cell left blank, counted as nothing, and the month is not counted.
    const auto days_line = [&drug](const Json& e) { return stockout_line_of(e, drug); };
    const auto blank_of = [&](const std::string& month) -> std::optional<std::set<std::string>> {
        const Json* doc = trend.doc(month);
        if (doc == nullptr) return std::nullopt;
        return facilities_leaving_blank_cells(*doc, days_line);
    };
    // A form that holds the line with that cell blank is one of a facility
    // that reports the drug, even in the only month it held it: it is read
    // as holding the line, then its month is set apart as a cell left blank.
    MissingMonths gaps = missing_months(
        trend.period(),
        [&](const std::string& month) -> std::optional<std::set<std::string>> {
            std::optional<std::set<std::string>> held = of_month(month, [&drug](const Json& e) {
                return tracer_medicine(e.at("element").get_ref<const std::string&>()) == drug;
            });
            if (held)
                if (const std::optional<std::set<std::string>> blank = blank_of(month))
                    held->insert(blank->begin(), blank->end());
            return held;
        },
        trend.closures(), [&](const std::string& month) { return of_month(month, monthly_report_line); }, blank_of);
    const auto add = [](std::vector<std::string>& months, const std::string& month) {
        months.insert(std::upper_bound(months.begin(), months.end(), month), month);
    };
    for (const std::string& month : gaps.months)
        if (const std::optional<std::set<std::string>> blank = blank_of(month))
            for (const std::string& facility : *blank) {
                add(gaps.lacking[facility], month);
                add(gaps.left_blank[facility], month);
            }
    return gaps;
}

MissingMonths tracers_stock_gaps(Trend& trend, const std::vector<std::string>& drugs) {
    std::vector<MissingMonths> each;
    for (const std::string& drug : drugs) each.push_back(stockout_gaps(trend, drug));
    return lacking_every(each);
}

base::OrderedMap<DrugStock> drug_stocks(const Json& doc, std::string_view units) {
    base::OrderedMap<DrugStock> drugs;
    for (const Json& e : indicators(doc)) {
        const std::string element = e.at("element").get<std::string>();
        const std::optional<std::string> medicine = tracer_medicine(element);
        if (!medicine) continue;
        const std::string& name = *medicine;
        const auto named_rupture = RUPTURE_ELEMENT_RX().match(element);
        DrugStock* acc = drugs.find(name);
        if (!acc) acc = &drugs.set(name, {});
        const double total = e.at("total").get<double>();
        const auto held = e.find(units);
        static const Json none = Json::object();
        const Json& facilities = held != e.end() && held->is_object() ? *held : none;
        if (total > 0)
            for (const auto& [fac, v] : facilities.items()) acc->facs.insert(fac);
        if (named_rupture || RUPTURE_CAT_RX().contains(e.at("category").get<std::string>())) {
            // A negative entry is a keying error: it cannot give days back.
            if (total > 0) acc->rupt += total;
            for (const auto& [fac, v] : facilities.items())
                if (v.get<double>() > 0) acc->so.insert(fac);
        }
    }
    return drugs;
}

Lines uhc_section(const Json& doc, Figures&, const std::string& plabel, const MissingMonths& gaps,
                  const BlankCells& blank_cells) {
    Lines out;
    const double amount = rows_total_all(indicators(doc), CSU_SUBSIDY_RX());
    // An amount counted from cells that cannot be is marked, as is one of
    // 1,000,000,000,000 FCFA or more, which section 20 leaves out of its
    // sums as a keying error; so is one most of whose facility-months were
    // not received, as section 20's totals are.
    const std::string tag = validate_tag(lines_doubtful(doc, CSU_SUBSIDY_RX()) || std::fabs(amount) >= 1e12 ||
                                         mostly_missing(gaps, gaps.reporting));
    // The amount is one of section 20's revenue lines: it names what it
    // counts as nothing as section 20 does, its cells left blank beside it.
    BlankCells blank;
    for (const Json& e : indicators(doc))
        if (const std::string& element = e.at("element").get_ref<const std::string&>(); CSU_SUBSIDY_RX().contains(element))
            blank.add(finance_line_cells(unnamed_as_without_line(blank_cells, gaps.without_line), element));
    const std::string cells = bracketed(blank_note(blank, blank_facilities(blank)));
    const std::string gap = finance_gaps_sentence(gaps, true);
    if (amount != 0)
        out.push_back(T("State subsidies including UHC phase-1 payments (BIP/BF/CSU) amounted to **" + fmt(amount) +
                            " FCFA**" + tag + cells + " received by facilities of the district in " + plabel + "." +
                            (gap.empty() ? "" : " " + gap),
                        "Les subventions de l'État, y compris les paiements de la phase 1 de la CSU (BIP/BF/CSU), se "
                        "sont élevées à **" +
                            fmt(amount) + " FCFA**" + tag + cells + " reçus par les formations du district en " + plabel +
                            "." + (gap.empty() ? "" : " " + gap)));
    out.push_back(T("[UHC phase-1 enrolment counts and target achievement per facility are managed in the dedicated "
                    "CSU platform and are not part of the routine DHIS2 export — to be completed from the district "
                    "UHC focal point's data.]",
                    "[Les effectifs d'enrôlement de la phase 1 de la CSU et l'atteinte des cibles par formation sont "
                    "gérés dans la plateforme dédiée CSU et ne font pas partie de l'export DHIS2 de routine — à "
                    "compléter à partir des données du point focal CSU du district.]"));
    return out;
}

Lines drugs_section(const Json& doc, const Json&, int months, Figures& figs, Trend& trend, const PrevDoc&,
                    const std::string& plabel, const std::string&) {
    std::vector<DrugRow> rows;
    // A drug counted from lines that hold what cannot be is marked where it
    // stands, graded and ranked no more, and so is the mean that counts it.
    const std::set<std::string> doubtful = drugs_to_validate(doc);
    std::vector<std::pair<std::string, MissingMonths>> lacking;
    // The facilities that sent their monthly report in a month of the
    // period: those of them that record no drug's line are named with it.
    std::set<std::string> sending;
    for (const std::string& month : period_months(trend.period()))
        if (const Json* month_doc = trend.doc(month))
            for (const std::string& facility : facilities_holding(*month_doc, monthly_report_line))
                sending.insert(facility);
    std::vector<std::pair<std::string, std::vector<std::string>>> not_recording;
    std::set<std::string> with_not_recording;
    for (const auto& [name, acc] : drug_stocks(doc, "facilities")) {
        if (acc.facs.empty()) continue;
        DrugRow r;
        r.name = name;
        r.stocked_out = acc.so.size();
        r.to_validate = doubtful.contains(name);
        // The days are counted over the facility-months that sent them: a
        // month a facility sent no form, or a form without the lines, is no
        // month fully stocked. A month with no document of the district is
        // read as each facility's (its readiness names it).
        MissingMonths gaps = stockout_gaps(trend, name);
        r.months = facility_months(gaps, gaps.reporting);
        // A month no form came in is no month reported: it is named, and
        // counted in no denominator.
        r.received = r.months.expected - months_lacking_of(gaps).not_received;
        const std::size_t undocumented = static_cast<std::size_t>(months) > gaps.months.size()
                                             ? static_cast<std::size_t>(months) - gaps.months.size()
                                             : 0;
        // The reporting facilities are those whose days are counted in some
        // month: one whose every month of the period is missing from them
        // (its stock-out cell left blank, say) has no figure, stocked out
        // or not, and is named under the table.
        for (const std::string& facility : acc.facs) {
            const FacilityMonths own = facility_months(gaps, {facility});
            if (undocumented > 0 || own.expected == 0 || own.lacking < own.expected) ++r.nf;
        }
        // A facility that recorded none of the drug's lines in the twelve
        // months up to the period's end does not report it: none of its
        // months is in the drug's denominators, and the note says so.
        std::vector<std::string> never;
        for (const std::string& facility : sending)
            if (!std::binary_search(gaps.reporting.begin(), gaps.reporting.end(), facility))
                never.push_back(facility);
        if (!never.empty()) {
            with_not_recording.insert(name);
            not_recording.emplace_back(name + validate_tag(r.to_validate), std::move(never));
        }
        r.counted = r.months.expected - r.months.lacking + r.nf * undocumented;
        r.expected = r.received + r.nf * undocumented;
        r.avg = r.counted > 0 ? acc.rupt / static_cast<double>(r.counted) : 0.0;
        r.avail = std::max(0.0, 100.0 * (1.0 - r.avg / DRUGS_DAYS_PER_MONTH));
        r.mostly = r.months.mostly();
        // The note names a drug whose cells cannot be as to validate: its
        // months may move with them.
        lacking.emplace_back(name + validate_tag(r.to_validate), std::move(gaps));
        rows.push_back(std::move(r));
    }
    if (rows.empty())
        return {T("_No essential tracer-drug stock data reported in DHIS2 for this period._",
                  "_Aucune donnée de stock de médicaments traceurs essentiels rapportée dans DHIS2 pour cette "
                  "période._")};
    double sum_avail = 0;
    std::size_t n_so = 0;
    const DrugRow* worst = nullptr;
    std::vector<std::string> unranked;
    bool any_doubt = false, any_cell_doubt = false;
    for (const DrugRow& r : rows) {
        sum_avail += r.avail;
        n_so += r.stocked_out > 0;
        any_doubt = any_doubt || r.doubted();
        any_cell_doubt = any_cell_doubt || r.to_validate;
        if (r.doubted()) unranked.push_back(r.name);
        else if (!worst || r.avail < worst->avail) worst = &r;
    }
    const double dist_avail = sum_avail / static_cast<double>(rows.size());
    const std::string tag = validate_tag(any_doubt);
    // Beside an availability, the facility-months it is counted over where
    // some of those received came without the line or with its stock-out
    // cell left blank (the months no form came in are named under the
    // table, and counted in no denominator). Where a facility that records
    // no such line is left out, the received are those of the facilities
    // that record it, and the figure says so.
    const auto counted_over = [](const FacilityMonths& fm, std::size_t received, bool some_not_recording,
                                 bool each) -> std::string {
        const std::size_t held_n = fm.expected - fm.lacking;
        if (held_n >= received) return {};
        const std::string held = fmt(static_cast<double>(held_n)), of = fmt(static_cast<double>(received));
        const std::string from = !some_not_recording ? ""
                                 : each ? T(" from the facilities recording each line",
                                            " des formations qui portent chaque ligne")
                                        : T(" from the facilities recording the line",
                                            " des formations qui portent la ligne");
        return T("over the facility-months whose forms held the stock line: " + held + " of " + of + " received" + from,
                 "sur les mois de formation dont le formulaire portait la ligne de stock : " + held + " sur " + of +
                     " reçus" + from);
    };
    FacilityMonths all_months;
    std::size_t all_received = 0;
    for (const DrugRow& r : rows) {
        all_months += r.months;
        all_received += r.received;
    }
    const std::string mean_over = counted_over(all_months, all_received, !not_recording.empty(), true);
    // The count of medicines out of stock is counted from their cells; the
    // mean availability from the facility-months as well.
    const std::string count = std::to_string(rows.size()), so = std::to_string(n_so) + validate_tag(any_cell_doubt),
                      mean = fpct(dist_avail, 0) + tag,
                      over = mean_over.empty() ? "" : " (" + mean_over + ")";
    const bool below = dist_avail < DRUGS_TARGET;

    Lines out;
    out.push_back(T("The district tracked **" + count + "** national tracer medicines in " + plabel + "; **" + so +
                        "** experienced at least one stockout. Mean tracer-drug availability was **" + mean + "**" +
                        over + (any_doubt ? "."
                         : below   ? " — below the 95% target, so supply-chain follow-up is needed."
                                   : ", meeting the 95% availability target."),
                    "Le district a suivi **" + count + "** médicaments traceurs nationaux en " + plabel + " ; **" + so +
                        "** " + std::string(i18n::agree(static_cast<double>(n_so), "a connu", "ont connu")) +
                        " au moins une rupture. La disponibilité moyenne des médicaments traceurs était "
                        "de **" +
                        mean + "**" + over +
                        (any_doubt ? "."
                         : below   ? " — en deçà de la cible de 95 %, un suivi de la chaîne d'approvisionnement est "
                                     "nécessaire."
                                   : ", atteignant la cible de disponibilité de 95 %.")));
    if (worst && worst->avail < DRUGS_TARGET) {
        const std::string name = base::line_safe(worst->name), avail = fpct(worst->avail, 0),
                          out_of = std::to_string(worst->stocked_out), nf = std::to_string(worst->nf);
        const std::string over =
            counted_over(worst->months, worst->received, with_not_recording.contains(worst->name), false);
        const std::string over_t = over.empty() ? "" : T("; ", " ; ") + over;
        out.push_back(T("The least available product was **" + name + "** (" + avail +
                            " availability, out of stock in " + out_of + " of " + nf + " reporting facilities" +
                            over_t + ")." + not_ranked_sentence(unranked),
                        "Le produit le moins disponible était **" + name + "** (" + avail +
                            " de disponibilité, en rupture dans " + out_of + " des " + nf +
                            " formations rapportantes" + over_t + ")." + not_ranked_sentence(unranked)));
    }
    base::OrderedMap<double> bars;
    for (const DrugRow& r : rows) bars.set(r.name, r.avail);
    add_figure(figs, out,
               T("Availability of essential tracer medicines, " + plabel,
                 "Disponibilité des médicaments traceurs essentiels, " + plabel) +
                   caption_to_validate(unranked),
               [&](const fs::path& png) {
                   return charts::barh_facilities(bars,
                                                  T("Tracer-drug availability (%), " + plabel,
                                                    "Disponibilité des médicaments traceurs (%), " + plabel),
                                                  png, unranked);
               });
    out.push_back("");
    out.push_back(T("| Tracer drug | Facilities stocked-out | Facility-months reported | Avg stockout days / facility / "
                    "month | Availability |",
                    "| Médicament traceur | Formations en rupture | Mois de formation rapportés | Jours de rupture moy. / "
                    "formation / mois | Disponibilité |"));
    out.push_back("|---|---|---|---|---|");
    std::stable_sort(rows.begin(), rows.end(), [](const DrugRow& a, const DrugRow& b) { return a.avail < b.avail; });
    // A medicine whose lines hold what cannot be: each figure of its row is
    // counted from them, and each carries the mark.
    for (const DrugRow& r : rows)
        out.push_back("| " + base::cell_safe(r.name) + " | " + std::to_string(r.stocked_out) + "/" +
                      std::to_string(r.nf) + validate_tag(r.to_validate) + " | " + std::to_string(r.counted) + "/" +
                      std::to_string(r.expected) + validate_tag(r.to_validate) + " | " + fnum(r.avg, 1) +
                      validate_tag(r.doubted()) + " | " +
                      (r.doubted() ? fpct(r.avail, 0) + validate_tag(true)
                                   : grade(fpct(r.avail, 0), r.avail, DRUGS_TARGET, DRUGS_AMBER)) +
                      " |");
    // The drugs in the order the document lists them, so that a row's move
    // leaves the note as it stands.
    if (const std::string note = left_out_months_note(lacking); !note.empty()) out.insert(out.end(), {"", note});
    if (!not_recording.empty()) {
        std::string rows_text;
        for (const auto& [drug, facilities] : not_recording) {
            std::string names;
            for (const std::string& facility : facilities)
                names += (names.empty() ? "" : ", ") + base::line_safe(facility);
            rows_text += (rows_text.empty() ? "" : T("; ", " ; ")) + base::line_safe(drug) + T(": ", " : ") + names;
        }
        const std::string until = month_text(months_read(trend.period()).back());
        out.insert(out.end(),
                   {"", T("_Left out of a drug's facility-months as facilities that do not report it (no form of theirs "
                          "held its line in the twelve months up to " + until + "): " + rows_text + "._",
                          "_Écartées des mois de formation d'un médicament comme formations qui ne le rapportent pas "
                          "(aucun de leurs formulaires des douze mois jusqu'à " + until + " n'en portait la ligne) : " +
                          rows_text + "._")});
    }
    return out;
}

namespace {

// The blood counts with what each counts as nothing: the facility-months
// it lacks, and the cells its line's forms left blank, each named after its
// own line.
struct BloodCounts {
    CountGaps collected, transfused, tested, donors, positives;
    BlankCells collected_blank, transfused_blank, tested_blank, donors_blank, positives_blank;
};

BloodCounts blood_counts(Trend& trend) {
    BloodCounts out;
    const auto read = [&](const base::Regex& rx, std::string label, CountGaps& count, BlankCells& blank) {
        blank = figure_cells_left_blank(trend, {{{&rx}}}, own_line_name);
        count = count_gaps(trend, {&rx}, std::move(label), {});
        // A month whose cell is named with the cells is named there alone.
        count.gaps = without_cells_named(std::move(count.gaps), blank);
    };
    read(BLOOD_COLLECTED_RX(), T("blood units collected", "poches de sang prélevées"), out.collected,
         out.collected_blank);
    read(BLOOD_TRANSFUSED_RX(), T("blood units transfused", "poches de sang transfusées"), out.transfused,
         out.transfused_blank);
    read(BLOOD_TESTED_NORMS_RX(), T("units tested according to national norms", "poches testées selon les normes"),
         out.tested, out.tested_blank);
    read(BLOOD_DONOR_HIV_RX(), T("donors tested for HIV", "donneurs testés au VIH"), out.donors, out.donors_blank);
    read(BLOOD_DONOR_HIVPOS_RX(), T("HIV-positive donations", "dons positifs au VIH"), out.positives,
         out.positives_blank);
    return out;
}

}  // namespace

Lines blood_section(const Json& doc, Figures&, const std::string& plabel, Trend* trend) {
    const Json& list = indicators(doc);
    const double collected = rows_total_all(list, BLOOD_COLLECTED_RX());
    const auto doubt = [&](const base::Regex& rx) { return lines_doubtful(doc, rx); };
    // No count of units collected but one that cannot be: not known.
    if (collected == 0 && doubt(BLOOD_COLLECTED_RX()))
        return {T("_The blood units collected in " + plabel + " are not known (figure to validate)._",
                  "_Les poches de sang prélevées en " + plabel + " ne sont pas connues (chiffre à valider)._")};
    if (collected == 0)
        return {T("_No blood safety data reported in DHIS2 for this period._",
                  "_Aucune donnée de sécurité transfusionnelle rapportée dans DHIS2 pour cette période._")};
    const double transfused = rows_total_all(list, BLOOD_TRANSFUSED_RX());
    const double tested = rows_total_all(list, BLOOD_TESTED_NORMS_RX());
    const double don_hiv = rows_total_all(list, BLOOD_DONOR_HIV_RX());
    const double don_pos = rows_total_all(list, BLOOD_DONOR_HIVPOS_RX());
    const double tn = 100.0 * tested / collected;
    // Each count is a total over the facilities that report its line: the
    // facility-months no form came in, or whose form came without the line,
    // count as nothing, named under the section (a cell left blank is named
    // with the cells); a count most of whose facility-months are missing is
    // to validate.
    BloodCounts counts;
    if (trend != nullptr) counts = blood_counts(*trend);
    // A count whose lines hold what cannot be is marked, and so is what is
    // drawn from it; no judgement is.
    const bool collected_d = doubt(BLOOD_COLLECTED_RX()) || counts.collected.mostly,
               transfused_d = doubt(BLOOD_TRANSFUSED_RX()) || counts.transfused.mostly,
               tested_d = doubt(BLOOD_TESTED_NORMS_RX()) || counts.tested.mostly || collected_d,
               donors_d = doubt(BLOOD_DONOR_HIV_RX()) || doubt(BLOOD_DONOR_HIVPOS_RX()),
               ratio_d = collected_d || transfused_d;
    const std::string tn_text = fpct(tn, 0) + validate_tag(tested_d);
    // A share judged from counts that lack facility-months names them
    // beside it (the cells left blank with them), as the notes under the
    // section name every count's; a share to validate is judged by none.
    const auto lacking = [&](const CountGaps& part, const BlankCells& part_blank, const CountGaps& whole,
                             const BlankCells& whole_blank) {
        CountGaps p = part, w = whole;
        p.blank = part_blank;
        w.blank = whole_blank;
        return judged_gaps({&p, &w});
    };
    const std::string tn_lacking = tested_d ? std::string()
                                            : lacking(counts.tested, counts.tested_blank, counts.collected,
                                                      counts.collected_blank);
    const std::string ratio_lacking = ratio_d ? std::string()
                                              : lacking(counts.transfused, counts.transfused_blank, counts.collected,
                                                        counts.collected_blank);

    const std::string collected_t = validate_tag(collected_d), transfused_t = validate_tag(transfused_d);
    std::string en = "**" + fmt(collected) + "**" + collected_t + " blood units were collected in " + plabel +
                     " and **" + fmt(transfused) + "**" + transfused_t + " transfused. **" + tn_text + "**" +
                     tn_lacking +
                     " of collected units were tested according to national norms";
    std::string fr = "**" + fmt(collected) + "**" + collected_t + " poches de sang ont été prélevées en " + plabel +
                     " et **" + fmt(transfused) + "**" + transfused_t + " transfusées. **" + tn_text + "**" +
                     tn_lacking +
                     " des poches prélevées ont été testées selon les normes nationales";
    if (tested_d) {
        en += ".";
        fr += ".";
    } else if (tn < BLOOD_REQUIRED) {
        en += " — below the 100% requirement: no unit may be transfused untested.";
        fr += " — en deçà de l'exigence de 100 % : aucune poche ne doit être transfusée sans test.";
    } else if (tn > BLOOD_REQUIRED) {
        en += " — above 100% (more units tested than recorded collected), a recording gap to correct.";
        fr += " — au-dessus de 100 % (plus de poches testées que de poches prélevées enregistrées), un écart "
              "d'enregistrement à corriger.";
    } else {
        en += ".";
        fr += ".";
    }
    std::vector<std::string> sentences{T(en, fr)};
    if (don_hiv == 0 && donors_d)
        sentences.push_back(T("The donors tested for HIV are not known" + validate_tag(true) + ".",
                              "Les donneurs testés au VIH ne sont pas connus" + validate_tag(true) + "."));
    // A positivity share counts the donors of a facility-month whose form
    // came without the positive line over no positive: to validate, its
    // facility-months named under the section, and nothing is judged.
    PartsLacking parts(trend, BLOOD_DONOR_HIV_RX());
    if (don_hiv != 0) {
        const bool pos_lacking = !parts.of(T("HIV-positive donations", "dons positifs au VIH"), BLOOD_DONOR_HIVPOS_RX()).alike;
        // The donors' and the positive donations' counts each carry their
        // own months; the share both of them.
        const bool donors_count_d = donors_d || counts.donors.mostly, positive_d = donors_d || counts.positives.mostly;
        const std::string tag = validate_tag(donors_count_d), positive_tag = validate_tag(positive_d),
                          pos_tag = validate_tag(donors_count_d || positive_d || pos_lacking);
        const std::string pos_p = fpct(100.0 * don_pos / don_hiv) + pos_tag;
        const bool judged = !donors_count_d && !positive_d && !pos_lacking;
        sentences.push_back(T("Of " + fmt(don_hiv) + tag + " donors tested for HIV, **" + fmt(don_pos) + "**" + positive_tag +
                                  " donations were found HIV-positive (" + pos_p + ")" +
                                  (judged ? " — positive units must be traced and discarded, and donors linked to care."
                                          : "."),
                              "Sur " + fmt(don_hiv) + tag + " donneurs testés au VIH, **" + fmt(don_pos) + "**" + positive_tag +
                                  " " +
                                  std::string(i18n::agree(don_pos, "don s'est révélé positif", "dons se sont révélés positifs")) +
                                  " (" + pos_p + ")" +
                                  (judged ? " — les poches positives doivent être tracées et éliminées, et les donneurs "
                                            "orientés vers les soins."
                                          : ".")));
    }
    const std::string tn_cell = tested_d              ? tn_text
                                : tn > BLOOD_REQUIRED ? "{{Y}}" + tn_text
                                                      : grade(tn_text, tn, BLOOD_REQUIRED, BLOOD_AMBER);
    const std::string tn_assess = tested_d ? T("Figure to validate", "Chiffre à valider")
                                  : tn > BLOOD_REQUIRED  ? T("Above 100% — verify recording",
                                                             "Au-dessus de 100 % — vérifier l'enregistrement")
                                  : tn == BLOOD_REQUIRED ? T("Compliant", "Conforme")
                                                         : T("Gap in transfusion safety",
                                                             "Faille de sécurité transfusionnelle");
    const std::string ratio_assess = ratio_d ? T("Figure to validate", "Chiffre à valider")
                                     : transfused / collected > BLOOD_HIGH_USE
                                         ? T("High use of collected units", "Bonne utilisation des poches prélevées")
                                         : T("Review discard causes", "Analyser les causes de rejet");
    Lines out{
        paragraph(sentences),
        "",
        T("| Indicator | Value | Assessment |", "| Indicateur | Valeur | Appréciation |"),
        "|---|---|---|",
        "| " + T("Units tested per norms", "Poches testées selon les normes") + " | " + tn_cell +
            base::cell_safe(tn_lacking) + " | " + tn_assess + " |",
        "| " + T("Transfusion/collection ratio", "Ratio transfusion/prélèvement") + " | " +
            pct(transfused, collected) + validate_tag(ratio_d) + base::cell_safe(ratio_lacking) + " | " +
            ratio_assess + " |",
    };
    // The counts printed (the donors' only where their sentence gives a
    // figure), with the months they lack.
    std::vector<const CountGaps*> printed{&counts.collected, &counts.transfused, &counts.tested};
    if (don_hiv != 0) printed.insert(printed.end(), {&counts.donors, &counts.positives});
    const Lines notes = counts_gaps_notes(printed);
    out.insert(out.end(), notes.begin(), notes.end());
    if (const std::string note = parts.note(T("donors tested for HIV", "donneurs testés au VIH")); !note.empty())
        out.insert(out.end(), {"", note});
    // The cells a facility left blank in a month it sent its report, on the
    // lines of the counts printed above, each count holding them as nothing;
    // every line of a count is summed, so each is read.
    BlankCells blank = counts.collected_blank;
    blank.add(counts.transfused_blank);
    blank.add(counts.tested_blank);
    if (don_hiv != 0) {
        blank.add(counts.donors_blank);
        blank.add(counts.positives_blank);
    }
    if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
        out.insert(out.end(), {"", note});
    return out;
}

}  // namespace corvane::legacy::halvern::report
