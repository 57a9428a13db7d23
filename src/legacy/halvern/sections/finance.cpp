// Section 20 (health financing): the revenue the district's facilities
// earned by source, the loans they took, their expenditure by category and
// the operating balance once the salaries the State pays are set aside, in
// one paragraph, with up to three figures (revenue by source, expenditure
// by category, revenue by facility).
//
// Lines are keyed by their English name in both languages (the curated
// finance table's label, or a cleaned short form of at most 44
// characters), so the loans and the State's salaries are recognised in
// either; a French report shows the table's French line name. The previous
// month's balance is neither revenue nor expenditure, and an entry of 10^12
// FCFA or more is a keying error left out of every sum and named under the
// paragraph.
#include <algorithm>
#include <cmath>
#include <set>

#include "base/markdown_safe.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::T;

namespace {

constexpr std::size_t FINANCE_KEY_WIDTH = 44;
constexpr std::size_t FINANCE_CHART_ITEMS = 10;
constexpr std::size_t FINANCE_LABEL_WIDTH = 30;  // characters of a chart label's line
const std::string LOANS_KEY = "Loans received";
const std::string STATE_SALARIES_KEY = "Salaries (State)";

struct FinanceSums {
    FacilityMap rev;      // revenue line -> amount
    FacilityMap exp;      // expenditure category -> amount
    FacilityMap fac_rev;  // facility -> revenue earned (its loans are no revenue)
    std::vector<FinanceLeftOut> left_out;
    bool earned_short = false, loans_short = false, spent_short = false;  // a sum leaves an entry out
    // The lines (by key) and facilities whose cells cannot be (an amount
    // below zero, a cell that held no number): every figure counting them
    // is to validate, and no judgement is drawn from it.
    std::set<std::string> doubtful, doubtful_facilities;
    bool rev_doubt = false, exp_doubt = false;
};

// The mark finance_entries leaves on an entry whose cells cannot be.
constexpr const char* FINANCE_DOUBT_KEY = "to_validate_facilities";

// A line's name as the report shows it: in French the finance table's French
// name of an English label, any other label as it is.
std::string finance_display(const std::string& key) {
    if (!i18n::is_fr()) return key;
    for (const auto& [fr, en] : labels::FINANCE_EN)
        if (en == key) return fr;
    return key;
}

FinanceSums gather_finance(const std::vector<Json>& finance) {
    FinanceSums out;
    const auto add = [](FacilityMap& map, const std::string& key, double v) {
        if (double* held = map.find(key))
            *held += v;
        else
            map.set(key, v);
    };
    for (const Json& entry : finance) {
        const double total = entry.at("total").get<double>();
        const std::string element = entry.at("element").get<std::string>();
        const std::string name = label(element);
        if (SOLDE_RX().contains(name)) continue;
        const std::string key = labels::en(name, FINANCE_KEY_WIDTH);
        if (total >= FINANCE_ENTRY_BOUND) {
            out.left_out.push_back({finance_display(key), total});
            if (REV_RX().match(element)) (key == LOANS_KEY ? out.loans_short : out.earned_short) = true;
            else if (EXP_RX().match(element)) out.spent_short = true;
            // The sums that leave it out lack a line the facilities sent:
            // to validate, and no judgement is drawn from them.
            if (REV_RX().match(element)) out.rev_doubt = true;
            else if (EXP_RX().match(element)) out.exp_doubt = true;
            continue;
        }
        const auto doubt = entry.find(FINANCE_DOUBT_KEY);
        const bool doubtful = doubt != entry.end() && doubt->is_array();
        if (doubtful && (REV_RX().match(element) || EXP_RX().match(element))) {
            out.doubtful.insert(key);
            for (const Json& facility : *doubt) out.doubtful_facilities.insert(facility.get<std::string>());
            (REV_RX().match(element) ? out.rev_doubt : out.exp_doubt) = true;
        }
        if (total == 0) continue;
        if (REV_RX().match(element)) {
            add(out.rev, key, total);
            // A facility's bar is what the paragraph calls its revenue: the
            // loans it took are named apart, and no bar counts them.
            const auto facilities = entry.find("facilities");
            if (key != LOANS_KEY && facilities != entry.end() && facilities->is_object())
                for (const auto& [facility, v] : facilities->items())
                    if (v.is_number()) add(out.fac_rev, facility, v.get<double>());
        } else if (EXP_RX().match(element)) {
            add(out.exp, key, total);
        }
    }
    return out;
}

FinanceTotals finance_totals_of(const FinanceSums& sums) {
    FinanceTotals out;
    out.revenue = !sums.rev.empty();
    out.loans = value_or_zero(sums.rev, LOANS_KEY);
    out.earned = sum(sums.rev) - out.loans;
    out.spent = sum(sums.exp);
    out.left_out = sums.left_out;
    out.earned_short = sums.earned_short;
    out.loans_short = sums.loans_short;
    out.spent_short = sums.spent_short;
    return out;
}

// The mark of a revenue line counted from cells that cannot be.
std::string line_tag_of(const FinanceSums& sums, const std::string& key) {
    return validate_tag(sums.doubtful.contains(key));
}

// The map's items by amount, largest first, equal amounts in map order.
charts::Items finance_ranked(const FacilityMap& map) {
    charts::Items items(map.begin(), map.end());
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return items;
}

std::string revenue_sentence(const charts::Items& top_r, double earned, const std::string& plabel,
                             const FinanceSums& sums, const BlankCells& blank) {
    const std::string tag = validate_tag(sums.rev_doubt);
    // The lines of one amount, from `from` on: a tie is named whole, at the
    // lead and after it, each line with its own mark.
    const auto run_of = [&](std::size_t from) {
        std::size_t to = from;
        while (to < top_r.size() && top_r[to].second == top_r[from].second) ++to;
        return to;
    };
    const auto names = [&](std::size_t from, std::size_t to, std::string_view mark) {
        std::vector<std::string> each;
        for (std::size_t i = from; i < to; ++i)
            each.push_back(std::string(mark) + base::line_safe(finance_display(top_r[i].first)) + std::string(mark) +
                           (to - from > 1 ? line_tag_of(sums, top_r[i].first) : std::string()));
        std::string out;
        for (std::size_t i = 0; i < each.size(); ++i)
            out += (i == 0 ? "" : i + 1 == each.size() ? T(" and ", " et ") : std::string(", ")) + each[i];
        return out;
    };
    const std::size_t lead_end = run_of(0);
    const bool one = lead_end == 1;
    const std::string first = names(0, lead_end, "**");
    const std::string amount = fmt(top_r[0].second) + (one ? line_tag_of(sums, top_r[0].first) : std::string());
    // A leading line whose total counts a cell left blank has it named.
    const BlankCells lead_blank =
        one ? blank.of_doses({finance_display(top_r[0].first)}) : BlankCells{};
    const std::string of_earned =
        share(top_r[0].second, earned) + tag + blank_note(lead_blank, blank_facilities(lead_blank));
    std::string en = "Facilities of the district generated total revenue of **" + fmt(earned) + " FCFA**" + tag +
                     " in " + plabel + ", led by " + first + " (" + amount + " FCFA, " + of_earned +
                     (one ? ")" : " each)");
    std::string fr = "Les formations du district ont généré des recettes totales de **" + fmt(earned) + " FCFA**" +
                     tag + " en " + plabel + ", en tête " + first + " (" + amount + " FCFA, " + of_earned +
                     (one ? ")" : " chacune)");
    if (top_r.size() > lead_end) {
        const std::size_t next_end = run_of(lead_end);
        const std::string second = names(lead_end, next_end, "") + " (" + fmt(top_r[lead_end].second) +
                                   (next_end - lead_end == 1 ? line_tag_of(sums, top_r[lead_end].first) : std::string()) +
                                   ").";
        en += ", followed by " + second;
        fr += ", suivi " + i18n::elide("de", second);
    } else {
        en += ".";
        fr += ".";
    }
    return T(en, fr);
}

std::string expenditure_sentence(const FacilityMap& exp, double spent, const FinanceSums& sums) {
    // Every line of a tie dominates, each with its own mark.
    const std::vector<std::string> tops = largest_keys(exp);
    const std::string& top = tops.front();
    const double amount = value_or_zero(exp, top);
    const std::string tag = validate_tag(sums.exp_doubt);
    const bool one = tops.size() == 1;
    std::vector<std::string> each;
    for (const std::string& key : tops)
        each.push_back(finance_display(key) + (one ? std::string() : line_tag_of(sums, key)));
    std::string named;
    for (std::size_t i = 0; i < each.size(); ++i)
        named += (i == 0 ? "" : i + 1 == each.size() ? T(" and ", " et ") : std::string(", ")) + base::line_safe(each[i]);
    const std::string tail = named + " (" + fmt(amount) + (one ? line_tag_of(sums, top) : std::string()) + " FCFA, " +
                             share(amount, spent) + tag + (one ? ")." : T(" each).", " chacune)."));
    return T("Recorded expenditure totalled **" + fmt(spent) + " FCFA**" + tag + ", dominated by " + tail,
             "Les dépenses enregistrées ont totalisé **" + fmt(spent) + " FCFA**" + tag + ", dominées par " + tail);
}

std::string balance_sentence(double state_sal, double op_spent, double bal, const FinanceSums& sums) {
    const bool to_validate = sums.rev_doubt || sums.exp_doubt;
    const bool deficit = bal < 0;
    const std::string amount = fmt(std::fabs(bal));
    if (to_validate)
        return T("Excluding State-paid salaries (" + fmt(state_sal) + " FCFA" +
                     validate_tag(sums.doubtful.contains(STATE_SALARIES_KEY)) +
                     ", which do not transit facility accounts), operational expenditure is " + fmt(op_spent) +
                     " FCFA" + validate_tag(sums.exp_doubt) + ", leaving a balance of **" + fmt(bal) + " FCFA**" +
                     validate_tag(true) + ".",
                 "Hors salaires payés par l'État (" + fmt(state_sal) + " FCFA" +
                     validate_tag(sums.doubtful.contains(STATE_SALARIES_KEY)) +
                     ", qui ne transitent pas par les comptes des formations), les dépenses opérationnelles sont de " +
                     fmt(op_spent) + " FCFA" + validate_tag(sums.exp_doubt) + ", laissant un solde de **" + fmt(bal) +
                     " FCFA**" + validate_tag(true) + ".");
    return T("Excluding State-paid salaries (" + fmt(state_sal) +
                 " FCFA, which do not transit facility accounts), operational expenditure is " + fmt(op_spent) +
                 " FCFA, leaving **" + (deficit ? "a deficit" : "a surplus") + " of " + amount + " FCFA**" +
                 (deficit ? " — expenditure control and revenue recovery should be reviewed at the management "
                            "committee."
                          : "."),
             "Hors salaires payés par l'État (" + fmt(state_sal) +
                 " FCFA, qui ne transitent pas par les comptes des formations), les dépenses opérationnelles sont "
                 "de " +
                 fmt(op_spent) + " FCFA, laissant **" + (deficit ? "un déficit" : "un excédent") + " de " + amount +
                 " FCFA**" +
                 (deficit ? " — le contrôle des dépenses et le recouvrement des recettes devraient être revus au "
                            "comité de gestion."
                          : "."));
}

// The first `n` items with their names as the report shows them, a long
// name on two lines: one on a single line narrows the plot until the
// amounts under it run into each other.
charts::Items finance_chart_items(const charts::Items& items, std::size_t n) {
    charts::Items out;
    for (std::size_t i = 0; i < items.size() && i < n; ++i)
        out.emplace_back(charts::wrap(finance_display(items[i].first), FINANCE_LABEL_WIDTH), items[i].second);
    return out;
}

}  // namespace

FinanceTotals finance_totals(const std::vector<Json>& finance) { return finance_totals_of(gather_finance(finance)); }

std::string finance_left_out_note(const std::vector<std::pair<std::string, std::vector<FinanceLeftOut>>>& left_out) {
    std::string items;
    std::size_t count = 0;
    for (const auto& [who, lines] : left_out)
        for (const FinanceLeftOut& line : lines) {
            items += (items.empty() ? "" : T("; ", " ; ")) + (who.empty() ? "" : base::line_safe(who) + ", ") +
                     base::line_safe(line.line) + " (" + fmt(line.amount) + " FCFA)";
            ++count;
        }
    if (count == 0) return {};
    const std::string bound = fmt(FINANCE_ENTRY_BOUND);
    if (count == 1)
        return T("_Left out of these sums as a probable keying error (an entry of " + bound +
                     " FCFA or more): " + items + "._",
                 "_Écartée de ces sommes comme erreur de saisie probable (une entrée de " + bound +
                     " FCFA ou plus) : " + items + "._");
    return T("_Left out of these sums as probable keying errors (entries of " + bound + " FCFA or more): " + items +
                 "._",
             "_Écartées de ces sommes comme erreurs de saisie probables (des entrées de " + bound +
                 " FCFA ou plus) : " + items + "._");
}

std::vector<Json> finance_entries(const Json& doc) {
    std::vector<Json> out;
    for (const Json& entry : indicators(doc)) {
        const std::string element = entry.at("element").get<std::string>();
        if (!FINANCE_RX().match(element)) continue;
        // The facilities whose cells on the line cannot be, for the sums
        // to mark what counts them; a line they leave at 0 is kept for it.
        const std::set<std::string> doubtful =
            places_to_validate(doc, base::Regex("^" + base::regex_escape(element) + "$"));
        if (entry.at("total").get<double>() == 0 && doubtful.empty()) continue;
        out.push_back(entry);
        if (!doubtful.empty()) out.back()[FINANCE_DOUBT_KEY] = Json(std::vector<std::string>(doubtful.begin(), doubtful.end()));
    }
    return out;
}

// A finance line's name as section 20 names it; nothing for an element of
// no line its sums count (the previous month's balance; the loans where
// only what is earned is counted).
std::optional<std::string> finance_line_name(const std::string& element, bool earned_only) {
    const bool earning = REV_RX().match(element).has_value();
    if (!earning && (earned_only || !EXP_RX().match(element))) return std::nullopt;
    const std::string name = label(element);
    if (SOLDE_RX().contains(name)) return std::nullopt;
    const std::string key = labels::en(name, FINANCE_KEY_WIDTH);
    if (earned_only && key == LOANS_KEY) return std::nullopt;
    return finance_display(key);
}

BlankCells finance_cells_left_blank(Trend& trend, bool earned_only) {
    return named_cells_left_blank(
        trend, [earned_only](const std::string& element) { return finance_line_name(element, earned_only); },
        [](const std::string& element) { return monthly_report_element(element); });
}

MissingMonths finance_months_missing(Trend& trend) { return missing_months(trend, FINANCE_RX()); }

std::string finance_gaps_sentence(const MissingMonths& gaps, bool one_amount) {
    const std::string gap = district_missing_note(gaps);
    if (gap.empty()) return {};
    const std::string list = gap.substr(gap.find(';') + 2);
    return one_amount ? T("This amount counts nothing for " + list + ".", "Ce montant ne compte rien pour " + list + ".")
                      : T("These totals count nothing for " + list + ".", "Ces totaux ne comptent rien pour " + list + ".");
}

BlankCells finance_line_cells(const BlankCells& blank, const std::string& element) {
    const std::optional<std::string> name = finance_line_name(element, false);
    if (!name) return {};
    return blank.of_doses({*name});
}

Lines finance_section(const std::vector<Json>& finance, Figures& figs, const std::string& plabel,
                      const PrevDoc& /*prev_doc*/, const MissingMonths& gaps, const BlankCells& blank_cells) {
    // Totals most of whose facility-months were not received are figures to
    // validate, and no judgement is drawn from them.
    // A facility-month whose form came without any finance line is named
    // once, as such, not again for its cells left blank.
    const BlankCells blank = unnamed_as_without_line(blank_cells, gaps.without_line);
    FinanceSums sums = gather_finance(finance);
    if (mostly_missing(gaps, gaps.reporting)) sums.rev_doubt = sums.exp_doubt = true;
    const FinanceTotals totals = finance_totals_of(sums);
    const std::string left_out = finance_left_out_note({{"", totals.left_out}});
    if (sums.rev.empty()) {
        Lines none{T("_No revenue data reported this period; to be completed manually._",
                     "_Aucune donnée de recettes rapportée cette période ; à compléter manuellement._")};
        if (!left_out.empty()) none.insert(none.end(), {"", left_out});
        return none;
    }

    const double loans = totals.loans, earned = totals.earned, spent = totals.spent;
    // The lines of what was earned, largest first: the loans are no revenue,
    // named apart, neither leading the revenue nor drawn as one of its bars.
    const charts::Items top_r = finance_ranked(without_places(sums.rev, {LOANS_KEY}));
    const std::string loans_tag = validate_tag(sums.doubtful.contains(LOANS_KEY));
    const std::string loans_sentence =
        loans == 0 ? std::string()
                   : T("In addition, " + fmt(loans) + " FCFA" + loans_tag + " was received as loans.",
                       "En outre, " + fmt(loans) + " FCFA" + loans_tag + " ont été reçus sous forme d'emprunts.");
    if (top_r.empty()) {
        Lines none{T("_No revenue data reported this period; to be completed manually._",
                     "_Aucune donnée de recettes rapportée cette période ; à compléter manuellement._"),
                   "", loans_sentence};
        if (!left_out.empty()) none.insert(none.end(), {"", left_out});
        return none;
    }

    std::vector<std::string> sentences{revenue_sentence(top_r, earned, plabel, sums, blank)};
    if (!loans_sentence.empty()) sentences.push_back(loans_sentence);
    if (spent != 0) {
        const double state_sal = value_or_zero(sums.exp, STATE_SALARIES_KEY);
        const double op_spent = spent - state_sal;
        sentences.push_back(expenditure_sentence(sums.exp, spent, sums));
        sentences.push_back(balance_sentence(state_sal, op_spent, earned - op_spent, sums));
    }
    // The months a facility sent no finance line count as nothing in the
    // totals: named beside them.
    if (const std::string gap = finance_gaps_sentence(gaps, false); !gap.empty()) sentences.push_back(gap);
    Lines out{paragraph(sentences)};
    // The cells left blank count as nothing in the totals: named under them.
    if (const std::string cells = blank_table_note(blank, blank_facilities(blank)); !cells.empty())
        out.insert(out.end(), {"", cells});
    if (!left_out.empty()) out.insert(out.end(), {"", left_out});

    const charts::Items rev_items = finance_chart_items(top_r, FINANCE_CHART_ITEMS);
    std::vector<std::string> rev_marked, exp_marked;
    for (const std::string& key : sums.doubtful)
        if (key != LOANS_KEY) (sums.rev.contains(key) ? rev_marked : exp_marked).push_back(finance_display(key));
    add_figure(figs, out,
               T("Facility revenue by source, " + plabel, "Recettes des formations par source, " + plabel) +
                   caption_to_validate(rev_marked),
               [&](const fs::path& png) {
                   return charts::top_causes(
                       rev_items, T("Revenue by source (FCFA), " + plabel, "Recettes par source (FCFA), " + plabel),
                       png);
               });
    if (!sums.exp.empty()) {
        const charts::Items exp_items = finance_chart_items(finance_ranked(sums.exp), FINANCE_CHART_ITEMS);
        add_figure(figs, out,
                   T("Facility expenditure by category, " + plabel,
                     "Dépenses des formations par catégorie, " + plabel) +
                       caption_to_validate(exp_marked),
                   [&](const fs::path& png) {
                       return charts::top_causes(exp_items,
                                                 T("Expenditure by category (FCFA), " + plabel,
                                                   "Dépenses par catégorie (FCFA), " + plabel),
                                                 png);
                   });
    }
    if (sums.fac_rev.size() > 1) {
        // A bar most of whose facility's months sent no finance line is a
        // figure to validate, drawn apart; the caption names it, and names
        // the months the other bars count as nothing.
        std::vector<std::string> bars_marked, bars_lacking;
        for (const auto& [name, amount] : sums.fac_rev) {
            if (sums.doubtful_facilities.contains(name) || mostly_missing(gaps, {name})) bars_marked.push_back(name);
            else if (gaps.lacking.contains(name)) bars_lacking.push_back(name);
        }
        std::sort(bars_marked.begin(), bars_marked.end());
        std::string lacking = missing_note(gaps, bars_lacking);
        if (!lacking.empty())
            lacking = (bars_marked.empty() ? " \u2014 " : T("; ", " ; ")) +
                      T("months counted as nothing: ", "mois comptés comme nuls : ") +
                      lacking.substr(lacking.find(';') + 2);
        add_figure(figs, out,
                   T("Total revenue per health facility, " + plabel,
                     "Recettes totales par formation sanitaire, " + plabel) +
                       caption_to_validate(bars_marked) + lacking,
                   [&](const fs::path& png) {
                       return charts::barh_facilities(
                           sums.fac_rev,
                           T("Revenue by facility (FCFA), " + plabel, "Recettes par formation (FCFA), " + plabel),
                           png, bars_marked);
                   });
    }
    return out;
}

}  // namespace corvane::legacy::halvern::report
