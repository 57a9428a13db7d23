// The findings items of one run: what the data shows and the corrective
// action it implies, never a cause. Sections 8 to 10 read the one list.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_sections3 {

using formatting::pct;
using formatting::Value;
using i18n::T;

namespace {

using core::render::markdown::line_safe;
using epi_vocabulary::label_of;
using Items = std::vector<FindingItem>;

// A percentage of two counts as doses x 100 / base: one rounding, so that
// 1,100 doses of a target of 1,000 are exactly 110 and 70 of 1,000 lost
// exactly 7, and a figure at a limit is not read as above it (the quotient
// first, then x 100, gives 110.00000000000001 and 7.000000000000001).
Value share_of(Value part, Value base) {
    // A missing count, a missing base or a base of zero gives no percentage, and the callers then
    // raise no item.
    if (!part || !base || *base == 0) return std::nullopt;
    return *part * 100.0 / *base;
}

// Appends to the caller's string in place and returns that same string, so callers may ignore the
// result. The first piece gets no comma.
const std::string& joined_with_comma(std::string& text, std::string_view piece) {
    if (!text.empty()) text += ", ";
    text += piece;
    return text;
}

// Whether the facility's counted dose cell of the antigen is below zero or
// of no number: its count is set against no other.
bool finding_cell_to_validate(const epi_data::Model& model, std::string_view facility, std::string_view code) {
    // The month of the cell is not looked at: one such month is enough to set aside the facility's
    // count of that antigen for the whole period.
    return std::any_of(model.doses_below_zero.begin(), model.doses_below_zero.end(),
                       [&](const epi_data::DoseBelowZero& cell) { return cell.facility == facility && cell.antigen == code; });
}

// The clause an item drawn without the counts to validate ends with: they
// are named, and were set against nothing.
std::string unjudged_clause(const std::vector<std::string>& names) {
    // An empty list gives an empty text, so callers can append the result without a test. The
    // clause carries its own leading space: names A and B give " (A, B read "To validate" and are
    // left out)".
    if (names.empty()) return {};
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + line_safe(name);
    const bool one = names.size() == 1;
    return T(" (" + joined + (one ? " reads" : " read") + " \"To validate\" and " + (one ? "is" : "are") +
                 " left out)",
             " (" + joined + (one ? " est" : " sont") + " \"\u00c0 valider\" et " +
                 (one ? "n'est pas compt\u00e9" : "ne sont pas compt\u00e9s") + ")");
}

// Steps 1 and 2: the four tracked coverages, the low ones sharing one
// catch-up action that names them all. A coverage over a dose cell to
// validate gives no item and takes no part in the action, which says so.
void coverage_items(const report_context::Context& ctx, Items& items) {
    std::string low_labels;
    std::vector<std::string> unjudged;
    for (const char* code : {"Penta1", "Penta3", "MR1", "BCG"}) {
        // Tested before the target is looked up, so an antigen with a cell to validate is listed
        // as left out even when it has no target.
        if (ctx.model.dose_below_zero(code)) {
            unjudged.push_back(label_of(code));
            continue;
        }
        const auto field = targets::denominator_name(code);
        const Value target = field ? ctx.target(*field) : std::nullopt;
        const Value coverage = share_of(ctx.model.total(code), target);
        // No denominator field, no target, a target of zero or no total all end here without an
        // item.
        if (!coverage) continue;
        const std::string label = label_of(code);
        // Both limits are strict. A coverage equal to the plausibility limit is not called high,
        // and one equal to the objective is not called low; anything between the two gives no
        // item.
        if (*coverage > formatting::IMPLAUSIBLE_ABOVE) {
            items.push_back({"coverage_high",
                             T(label + " coverage is " + pct(coverage) + ", above a credible range",
                               "la couverture " + label + " est de " + pct(coverage) + ", hors plage cr\u00e9dible"),
                             T("Reconcile the vaccination registers with the target population for the areas concerned",
                               "Rapprocher les registres de vaccination de la population cible pour les aires "
                               "concern\u00e9es"),
                             T("EPI Unit and data manager", "Service PEV et gestionnaire de donn\u00e9es")});
        } else if (*coverage < epi_vocabulary::OBJECTIVE) {
            joined_with_comma(low_labels, label);
            const std::string objective = detail::whole(epi_vocabulary::OBJECTIVE);
            // The action is left empty here because it names every low antigen, and that list is
            // complete only after the loop.
            items.push_back({"coverage_low",
                             T(label + " coverage is " + pct(coverage) + ", below the " + objective + "% objective",
                               "la couverture " + label + " est de " + pct(coverage) + ", sous l'objectif de " +
                                   objective + " %"),
                             "", T("District EPI focal point", "Point focal PEV du district")});
        }
    }
    // With no low coverage there is no shared action, so the antigens left out are not named at
    // this point either.
    if (low_labels.empty()) return;
    const std::string action =
        T("Plan catch-up sessions in the lowest health areas and review the microplan for " + low_labels,
          "Planifier des s\u00e9ances de rattrapage dans les aires les plus faibles et revoir le microplan pour " +
              low_labels) +
        unjudged_clause(unjudged);
    // Items are found by their kind, so the "coverage_low" written above and the one tested here
    // must stay the same. A low item whose kind differed would keep an empty action.
    for (auto& item : items)
        if (item.kind == "coverage_low") item.action = action;
}

void dropout_item(const report_context::Context& ctx, Items& items) {
    const auto& rules = epi_reference_tables::DROPOUTS;
    const auto sdor = std::find_if(rules.begin(), rules.end(), [](const auto& rule) { return rule.name == "SDOR"; });
    // The limit is read from the SDOR rule of the reference table. Without that rule there is
    // nothing to judge against, and no item is raised.
    if (sdor == rules.end()) return;
    // A dropout over a dose cell to validate is no dropout.
    if (ctx.model.dose_below_zero("Penta1") || ctx.model.dose_below_zero("Penta3")) return;
    // The model's dropout, its rounding aside.
    const Value first = ctx.model.total("Penta1");
    const Value last = ctx.model.total("Penta3");
    // The difference is taken on counts before the single division: 1,000 first doses and 930 last
    // doses give 70 * 100 / 1,000 = exactly 7. More last than first doses give a negative dropout,
    // such as -5 for 1,050. A missing or zero first count gives none.
    const Value dropout = first && last ? share_of(*first - *last, first) : std::nullopt;
    // Strictly above the limit, so a dropout that equals it raises nothing. This relies on the
    // unrounded value: the text rounds only when it is written.
    if (!dropout || *dropout <= sdor->limit) return;
    const std::string limit = detail::whole(sdor->limit);
    items.push_back({"dropout",
                     T("Penta 1 to Penta 3 dropout is " + pct(dropout) + ", above the " + limit + "% limit",
                       "l'abandon Penta 1 - Penta 3 est de " + pct(dropout) + ", au-dessus de la limite de " + limit +
                           " %"),
                     T("Trace defaulters from the vaccination registers and reinstate appointment follow-up",
                       "Rechercher les perdus de vue \u00e0 partir des registres de vaccination et r\u00e9tablir le "
                       "suivi des rendez-vous"),
                     T("Health area heads", "Responsables des aires de sant\u00e9")});
}

// The data sets of the completeness table in a reproducible order: the
// report's own four in their order, then any other by identifier.
std::vector<std::string> datasets_in_order(const epi_data::Percents& completeness) {
    std::vector<std::string> known;
    // Walks the labels and not the table, which is what puts the known data sets in the report's
    // order. A label whose data set is absent from the table is skipped.
    for (const auto& [uid, name] : epi_vocabulary::DATASET_LABELS)
        if (completeness.contains(uid)) known.emplace_back(uid);
    std::vector<std::string> others;
    for (const auto& [uid, months] : completeness)
        if (std::find(known.begin(), known.end(), uid) == known.end()) others.push_back(uid);
    // The sort makes the result independent of the order in which the table is walked, so the same
    // data gives the same sentence on each run.
    std::sort(others.begin(), others.end());
    known.insert(known.end(), others.begin(), others.end());
    return known;
}

std::string dataset_name(std::string_view uid) {
    for (const auto& [held, name] : epi_vocabulary::DATASET_LABELS)
        if (held == uid) return std::string(name);
    // A data set without a label is shown by its identifier, so its low months are still reported.
    return std::string(uid);
}

void completeness_item(const report_context::Context& ctx, Items& items) {
    // Two sources, in order of preference: the monthly facility rates of the scope, and the data
    // set table only when there are no such rates. The two are not mixed in one item.
    const auto rates = epi_data::facility_month_rates(ctx.model, ctx.scope);
    std::string entries;
    std::string problem;
    if (!rates.empty()) {
        for (const auto& [month, share] : rates)
            if (share < REPORTING_THRESHOLD)
                joined_with_comma(entries, periods::label(month, ctx.lang) + " (" + pct(share, 0) + ")");
        // Rates that exist and all reach the threshold end the matter here. The data set table is
        // not consulted, even if it holds low months.
        if (entries.empty()) return;
        problem = T("On the monthly facility table, reporting completeness was below 90% in " + entries,
                    "dans le tableau mensuel des formations, la compl\u00e9tude est inf\u00e9rieure \u00e0 90 % en " +
                        entries);
    } else {
        for (const auto& uid : datasets_in_order(ctx.model.completeness)) {
            std::vector<std::pair<std::string, double>> months;
            // The identifiers come from this same table, so the lookup finds its entry and can be
            // dereferenced.
            for (const auto& [month, share] : *ctx.model.completeness.find(uid)) months.emplace_back(month, share);
            // Sorted by month key before any label is made, because labels in words would not sort
            // in calendar order.
            std::sort(months.begin(), months.end());
            for (const auto& [month, share] : months)
                if (share < REPORTING_THRESHOLD)
                    joined_with_comma(entries, dataset_name(uid) + " " + periods::label(month, ctx.lang) + " (" +
                                                   pct(share, 1) + ")");
        }
        if (entries.empty()) return;
        problem = T("The reporting rate was below 90% for " + entries,
                    "le taux de rapportage est inf\u00e9rieur \u00e0 90 % pour " + entries);
    }
    // However many months or data sets are low, they share one item and one action.
    items.push_back({"completeness", problem,
                     T("Obtain the outstanding monthly returns and record the reason each was late",
                       "Obtenir les rapports mensuels manquants et consigner le motif de chaque retard"),
                     T("Data manager", "Gestionnaire de donn\u00e9es")});
}

// The French corrective step of a contact ("Ouvrir" or ", ouvrir" after a
// facility).
std::string french_correction(std::string_view opening, std::string_view phrase, std::string_view low) {
    // The text goes on directly after the opening, so the opening must end in the verb. The low
    // antigen is named in both cases, given but not recorded and not given, because the counts
    // alone do not tell which of them happened.
    const std::string l(low);
    return std::string(opening) + " le pointage et le registre du contact " + std::string(phrase) + ". L\u00e0 o\u00f9 " +
           l + " a \u00e9t\u00e9 administr\u00e9 sans \u00eatre enregistr\u00e9, saisir ces doses. L\u00e0 o\u00f9 " + l +
           " \u00e9tait en rupture ou n'a pas \u00e9t\u00e9 propos\u00e9, consigner le manque et planifier les doses "
           "manquantes";
}

// The scope's spread over one contact: present totals only (a zero takes
// part, a total over a dose cell to validate does not), at least two, the
// largest not zero.
struct ScopeSpread {
    // The spread is a percentage of the largest total. The other field holds the antigen's code
    // and not its label, so the caller passes it through label_of before showing it.
    double spread = 0.0;
    std::string low;
};
std::optional<ScopeSpread> scope_spread(const epi_data::Model& model, const std::vector<std::string>& antigens) {
    std::vector<std::pair<std::string, double>> pairs;
    for (const auto& code : antigens)
        if (const Value total = model.total(code); total && !model.dose_below_zero(code))
            pairs.emplace_back(code, *total);
    // One total alone has nothing to differ from, so the contact has no scope spread.
    if (pairs.size() < 2) return std::nullopt;
    auto highest = pairs.begin();
    auto lowest = pairs.begin();
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        // Strict comparisons keep the first antigen in the contact's order when totals are equal,
        // so the one named as lowest does not change from run to run.
        if (it->second > highest->second) highest = it;
        if (it->second < lowest->second) lowest = it;
    }
    // A largest total of zero can't serve as the divisor.
    if (highest->second == 0.0) return std::nullopt;
    // Totals of 200, 150 and 180 give (200 - 150) / 200 * 100 = 25, with the second antigen as the
    // low one.
    return ScopeSpread{(highest->second - lowest->second) / highest->second * 100.0, lowest->first};
}

void consistency_items(const report_context::Context& ctx, Items& items) {
    const epi_data::Model& model = ctx.model;
    std::vector<std::string> facilities = model.facility_names();
    // The facilities go to widest_unit in folded name order, so upper and lower case do not affect
    // it. The stable sort keeps the model's order for names that fold alike.
    std::stable_sort(facilities.begin(), facilities.end(),
                     [](const std::string& a, const std::string& b) { return base::casefold(a) < base::casefold(b); });
    // A facility's cell to validate is set against none of its other counts.
    const epi_contacts::CountOf value_of = [&](const std::string& unit, const std::string& antigen) -> Value {
        // Returning no value, and not zero, matters here: a zero would read as a real count and
        // could make a wide gap by itself.
        if (finding_cell_to_validate(model, unit, antigen)) return std::nullopt;
        return model.facility(unit, antigen);
    };
    for (const auto& group : epi_contacts::SAME_CONTACT()) {
        // The antigens of the contact over a cell to validate: their total,
        // and the facility's own count, are left out.
        std::vector<std::string> unjudged;
        // This test covers the antigen over the whole model, so an antigen is named as left out
        // when even one facility has such a cell. The other facilities' counts still take part in
        // the gap below.
        for (const auto& code : group.antigens)
            if (model.dose_below_zero(code)) unjudged.push_back(label_of(code));
        const auto scope = scope_spread(model, group.antigens);
        const auto gap = epi_contacts::widest_unit(facilities, value_of, group.antigens);
        // The scope and the single facilities are judged apart, since either can hide the other:
        // facilities that err in opposite directions can even out in the totals, and one
        // facility's gap can vanish in a large sum. Each contact gives at most one item, whichever
        // of the two is over the limit.
        const bool scope_over = scope && scope->spread > epi_contacts::CONSISTENCY_LIMIT;
        const bool facility_over = gap && gap->spread > epi_contacts::CONSISTENCY_LIMIT;
        if (!scope_over && !facility_over) continue;
        std::string clause;
        std::string action;
        // The facility comes first even when the scope is over the limit too, because the action
        // can then say where to go.
        if (facility_over) {
            const std::string low = label_of(gap->low);
            const std::string unit = line_safe(gap->unit);
            const std::string spread = detail::whole(gap->spread);
            clause = T("The widest gap is " + unit + " (" + spread + "%); " + low + " is the lower count",
                       "L'\u00e9cart le plus large est " + unit + " (" + spread + " %) ; " + low +
                           " est l'effectif le plus bas");
            action = T("At " + unit + ", " + epi_contacts::contact_correction(group.phrase, low),
                       french_correction("\u00c0 " + unit + ", ouvrir", group.phrase, low));
        } else {
            // Reaching this branch means the facility gap is not over the limit, so the scope one
            // is. That is why scope holds a value here and can be read without a test.
            const std::string low = label_of(scope->low);
            clause = T(low + " is the lower count", low + " est l'effectif le plus bas");
            // The correction text is written to follow "At" and a facility name. Here it opens the
            // sentence, hence the capital.
            action = T(detail::first_upper(epi_contacts::contact_correction(group.phrase, low)),
                       french_correction("Ouvrir", group.phrase, low));
        }
        std::string problem;
        // With the scope over the limit, the clause follows a full stop and keeps its capital.
        // Otherwise it continues the sentence after a comma and takes a small first letter, "The
        // widest gap" becoming "the widest gap".
        if (scope_over)
            problem = T("across the district, antigens given at the " + group.phrase + " contact differ by " +
                            pct(scope->spread) + ". " + clause,
                        "sur l'ensemble du district, les antig\u00e8nes administr\u00e9s au contact " + group.phrase +
                            " diff\u00e8rent de " + pct(scope->spread) + ". " + clause);
        else
            problem = T("at the " + group.phrase + " contact, " + detail::first_lower(clause),
                        "au contact " + group.phrase + ", " + detail::first_lower(clause));
        // Added to both the problem and the action, so that either text read alone says which
        // antigens were not compared.
        const std::string left_out = unjudged_clause(unjudged);
        items.push_back({"consistency", problem + left_out, action + left_out,
                         T("Health area heads", "Responsables des aires de sant\u00e9")});
    }
}

void denominator_items(const report_context::Context& ctx, Items& items) {
    // The quality findings are optional in the context. Without them none of the three items below
    // can be raised.
    if (!ctx.findings) return;
    const quality::Findings& found = *ctx.findings;
    if (!found.no_denominator.empty()) {
        // The count is held twice: as a number for the choice between singular and plural, and as
        // text for the sentence.
        const auto n = static_cast<double>(found.no_denominator.size());
        const std::string count = std::to_string(found.no_denominator.size());
        items.push_back({"no_denominator",
                         T(count + " " + narrative::agree(n, "health area", "health areas") +
                               " reported doses with no target in the selected source",
                           count + " " +
                               narrative::agree(n, "aire de sant\u00e9 a rapport\u00e9",
                                                "aires de sant\u00e9 ont rapport\u00e9") +
                               " des doses sans cible dans la source retenue"),
                         T("Have the target workbook corrected so every reporting area carries a denominator",
                           "Faire corriger le fichier des cibles afin que chaque aire rapportant dispose d'un "
                           "d\u00e9nominateur"),
                         T("Regional EPI Unit", "Service PEV r\u00e9gional")});
    }
    if (!found.implausible.empty()) {
        const auto n = static_cast<double>(found.implausible.size());
        const std::string count = std::to_string(found.implausible.size());
        // Starting from the first entry is possible because the list is not empty. The strict
        // comparison below keeps the earlier area when two share the highest coverage.
        const quality::Implausible* worst = &found.implausible.front();
        for (const auto& entry : found.implausible)
            if (entry.coverage > worst->coverage) worst = &entry;
        const std::string area = line_safe(worst->area);
        // The areas over a Penta 1 cell to validate are judged against no
        // limit: the count leaves them out and says so.
        std::string unjudged;
        // These areas are named only alongside an implausible item. When no area is implausible,
        // this clause does not appear at all.
        for (const std::string& name : quality::areas_to_validate(ctx.model, "Penta1"))
            unjudged += (unjudged.empty() ? "" : ", ") + line_safe(name);
        if (!unjudged.empty())
            unjudged = T(" (Penta 1 of " + unjudged + " reads \"To validate\" and is left out)",
                         " (le Penta 1 de " + unjudged + " est \"\u00c0 valider\" et n'est pas compt\u00e9)");
        items.push_back(
            {"implausible",
             T(count + " " + narrative::agree(n, "health area shows", "health areas show") +
                   " Penta 1 at or above 150%, highest " + area + " at " + pct(worst->coverage),
               count + " " +
                   narrative::agree(n, "aire de sant\u00e9 pr\u00e9sente", "aires de sant\u00e9 pr\u00e9sentent") +
                   " un Penta 1 \u00e0 150 % ou au-dessus, la plus \u00e9lev\u00e9e \u00e9tant " + area + " \u00e0 " +
                   pct(worst->coverage)) +
                 unjudged,
             T("Verify the catchment population of those areas against where the children are actually vaccinated",
               "V\u00e9rifier la population de responsabilit\u00e9 de ces aires au regard du lieu r\u00e9el de "
               "vaccination des enfants"),
             T("Regional EPI Unit", "Service PEV r\u00e9gional")});
    }
    if (!found.missing_months.empty()) {
        std::string months;
        for (const auto& month : found.missing_months) joined_with_comma(months, periods::label(month, ctx.lang));
        items.push_back({"missing_months",
                         T("no data at all was returned for " + months,
                           "aucune donn\u00e9e n'a \u00e9t\u00e9 retourn\u00e9e pour " + months),
                         T("Fetch and import the missing months before this report is used for a decision",
                           "Extraire et importer les mois manquants avant d'utiliser ce rapport pour une "
                           "d\u00e9cision"),
                         T("Data manager", "Gestionnaire de donn\u00e9es")});
    }
}

// The dose cells below zero or of no number, named (antigen, facility,
// month, value as sent): the findings above draw nothing from them, so the
// conclusion says why, and the action is to have them corrected.
void to_validate_item(const report_context::Context& ctx, Items& items) {
    const epi_data::Model& model = ctx.model;
    // With no such cell the list gets no item, so a run without them does not mention validation
    // here.
    if (model.doses_below_zero.empty()) return;
    std::vector<std::string> cells;
    // One entry per cell, so a facility with two such months for the same antigen is named twice,
    // each time with its own month and value.
    for (const epi_data::DoseBelowZero& cell : model.doses_below_zero) {
        const std::string facility(model.keys.facility_name(cell.facility));
        const std::string month = periods::label(cell.month, ctx.lang);
        // A text that was kept is quoted as it was sent, which covers values that are no number.
        // Only a cell without text falls back to its formatted number.
        const std::string value = cell.text.empty() ? formatting::num(cell.value)
                                                    : T("sent as \"", "envoy\u00e9 comme \"") + cell.text + "\"";
        cells.push_back(T(label_of(cell.antigen) + " at " + facility + " in " + month + " (" + value + ")",
                          label_of(cell.antigen) + " \u00e0 " + facility + " en " + month + " (" + value + ")"));
    }
    // Chooses the verb and noun for one cell or several, in both languages, so the two sentence
    // forms must be changed together.
    const bool one = cells.size() == 1;
    const std::string named = findings::_named(cells);
    items.push_back(
        {"dose_to_validate",
         T(named + (one ? " is no count of doses: the figures built on it read" : " are no counts of doses: the "
                                                                                 "figures built on them read") +
               " \"To validate\" and no finding is drawn from them",
           named + (one ? " n'est pas un nombre de doses : les chiffres qui en d\u00e9pendent sont"
                        : " ne sont pas des nombres de doses : les chiffres qui en d\u00e9pendent sont") +
               " \"\u00c0 valider\" et aucun constat n'en est tir\u00e9"),
         T("Have the unit correct the monthly report behind each figure reading \"To validate\", then read those "
           "figures again",
           "Faire corriger par l'unit\u00e9 le rapport mensuel derri\u00e8re chaque chiffre \"\u00c0 valider\", "
           "puis relire ces chiffres"),
         T("Data manager", "Gestionnaire de donn\u00e9es")});
}

// The text with its first character replaced by `recase` of it.
template <typename Recase>
std::string recase_first(std::string_view text, Recase recase) {
    if (text.empty()) return {};
    char32_t cp = 0;
    // The first character is measured in UTF-8 bytes, because an accented capital such as the
    // French A with a grave accent takes two. Changing the case of one byte alone would break it.
    std::size_t length = base::decode_utf8_at(text, 0, cp);
    // A first byte that can't be decoded is treated as a character of one byte, so the text is
    // still split after it and nothing is lost.
    if (length == 0) length = 1;
    return recase(text.substr(0, length)) + std::string(text.substr(length));
}

}  // namespace

namespace detail {

std::string first_upper(std::string_view text) {
    return recase_first(text, [](std::string_view c) { return base::to_upper(c); });
}
std::string first_lower(std::string_view text) {
    return recase_first(text, [](std::string_view c) { return base::to_lower(c); });
}
// For limits and spreads shown without decimals. It serves display only: the comparisons in this
// code use the unrounded values.
std::string whole(double value) { return base::format_fixed(value, 0); }

}  // namespace detail

// The order of the calls is the order of the items in the list. Each step here adds its own items
// at the end, and one with nothing to report adds none, so the list may be empty.
std::vector<FindingItem> collect_findings(const report_context::Context& ctx) {
    Items items;
    // This step goes back over the list to fill in the shared action of its low items, which it
    // finds by kind.
    coverage_items(ctx, items);
    dropout_item(ctx, items);
    completeness_item(ctx, items);
    consistency_items(ctx, items);
    denominator_items(ctx, items);
    detail::stock_items(ctx, items);
    // Placed last because its text explains why the findings before it drew nothing from the cells
    // it names.
    to_validate_item(ctx, items);
    return items;
}

}  // namespace corvane::legacy::epi_report::epi_sections3
