// Section 5: cold chain and injection safety, adverse events following
// immunisation (5.1), and vaccine and injection material stock (5.2).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_sections3 {

using formatting::num;
using formatting::pct;
using formatting::Value;
using i18n::T;

namespace {

template <std::size_t N>
bool holds_key(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Keeps a key that was not reported apart from a reported zero: the first gives an empty value,
// the second a value of 0. The sentences below depend on that difference.
Value cold_value(const epi_data::Model& model, std::string_view key) {
    const double* held = model.cold_chain.find(key);
    return held ? Value(*held) : std::nullopt;
}

}  // namespace

// Slot 0 stands for the monthly activity report and slot 1 for the management form. Both can be
// true when districts differ: one district with management data and another without gives {true,
// true}. Both stay false when the model keeps no district detail for the key.
std::array<bool, 2> cold_chain_forms(const epi_data::Model& model, std::string_view key) {
    std::array<bool, 2> forms{false, false};
    const auto* by_district = model.cold_chain_months.find(key);
    if (!by_district) return forms;
    // A district that holds the key on the management form is counted from
    // it, never from its monthly activity report.
    for (const auto& [district, held] : *by_district) forms[held[1].empty() ? 0 : 1] = true;
    return forms;
}

// The case of both forms has to be tested before the single ones, or a mixed scope would be named
// after one form only. An empty string means the form is not known, and the caller then leaves the
// brackets out.
std::string cold_chain_form_name(const epi_data::Model& model, std::string_view key) {
    const std::array<bool, 2> forms = cold_chain_forms(model, key);
    if (forms[0] && forms[1])
        return T("monthly activity report or EPI management form (GAS-PEV), district by district",
                 "rapport mensuel d'activit\u00e9s ou formulaire de gestion PEV (GAS-PEV), selon le district");
    if (forms[1]) return T("EPI management form (GAS-PEV)", "formulaire de gestion PEV (GAS-PEV)");
    if (forms[0]) return T("monthly activity report", "rapport mensuel d'activit\u00e9s");
    return {};
}

// Both counts must be held, and the comparison is strict: 12 functional against 10 approved is
// true, 10 against 10 is false. The table cell and the paragraph on functional units both treat
// such a pair as figures to validate.
bool functional_past_approved(const epi_data::Model& model) {
    const double* approved = model.cold_chain.find("cce_total");
    const double* working = model.cold_chain.find("cce_functional");
    return approved && working && *working > *approved;
}

// States that more units were functional than approved without testing it, so a caller must have
// established that first. The cold chain part does so by calling it only for a share above 100
// percent.
std::string functional_past_approved_text(const epi_data::Model& model) {
    const std::string working = num(cold_value(model, "cce_functional"));
    const std::string total = num(cold_value(model, "cce_total"));
    // Each count with the form it was read from, where the model knows it.
    const auto form_of = [&model](std::string_view key) {
        // The brackets and the leading space belong to the form name, so an unknown form leaves no
        // empty pair of brackets in the sentence.
        const std::string form = cold_chain_form_name(model, key);
        return form.empty() ? form : " (" + form + ")";
    };
    const std::string working_form = form_of("cce_functional");
    const std::string total_form = form_of("cce_total");
    return T(working + " units were reported functional" + working_form + " against " + total + " approved" +
                 total_form + ": more units were reported functional than approved, so the two counts do not "
                 "describe the same equipment. Figures to validate.",
             working + " \u00e9quipements d\u00e9clar\u00e9s fonctionnels" + working_form + " pour " + total +
                 " homologu\u00e9s" + total_form + " : plus d'\u00e9quipements ont \u00e9t\u00e9 "
                 "d\u00e9clar\u00e9s fonctionnels qu'homologu\u00e9s ; les deux effectifs ne portent donc pas sur "
                 "le m\u00eame parc. Chiffres \u00e0 valider.");
}

// Only the keys counted at a date can be marked, so a conflict between the two equipment counts
// leaves the alarm and safety box cells alone. Both equipment cells are marked together, since the
// conflict does not tell which count is wrong.
std::string cold_chain_cell(const epi_data::Model& model, std::string_view key) {
    const Value value = cold_value(model, key);
    if (value && holds_key(epi_config::COUNTED_AT_A_DATE, key) && functional_past_approved(model))
        return formatting::marked_to_validate(num(value));
    return num(value);
}

std::string cold_chain_source_text(const report_context::Context& ctx) {
    // Each figure named with the form it was read from: the two equipment
    // counts apart, since one district can fill one on each form.
    struct Group {
        std::vector<std::string_view> keys;
        std::string_view en, fr;
    };
    // The lists below hold pointers to these groups, which stay valid because the array is static.
    // The order here is also the order in which the groups are named in the source line.
    static const Group GROUPS[] = {{{"cce_total"}, "approved equipment", "\u00e9quipements homologu\u00e9s"},
                                   {{"cce_functional"}, "functional equipment", "\u00e9quipements fonctionnels"},
                                   {{"alarms_low", "alarms_high"}, "alarms", "alarmes"},
                                   {{"safety_boxes_used", "safety_boxes_destroyed"}, "safety boxes",
                                    "bo\u00eetes de s\u00e9curit\u00e9"}};
    std::vector<const Group*> management, activity;
    bool equipment = false;
    for (const Group& group : GROUPS) {
        std::array<bool, 2> forms{false, false};
        for (const auto key : group.keys) {
            // A key without a figure in the model is skipped, so the source line does not name a
            // form for a value the table cannot show.
            if (!ctx.model.cold_chain.find(key)) continue;
            const std::array<bool, 2> own = cold_chain_forms(ctx.model, key);
            // The forms of a group are the union over its keys: low alarms from one form and high
            // alarms from the other set both slots.
            forms[0] = forms[0] || own[0];
            forms[1] = forms[1] || own[1];
            // Set once a held key is a count at a date. It decides whether the closing remark on
            // equipment is added to the source.
            equipment = equipment || holds_key(epi_config::COUNTED_AT_A_DATE, key);
        }
        // These are two separate tests, not an either-or, so a group read from both forms is named
        // under each of them.
        if (forms[1]) management.push_back(&group);
        if (forms[0]) activity.push_back(&group);
    }
    // Puts no separator before the first name, the word for "and" before the last, and a comma
    // before those between. Three groups read "approved equipment, alarms and safety boxes", two
    // read "alarms and safety boxes", and one stands alone.
    const auto words = [](const std::vector<const Group*>& groups, bool french) {
        std::string text;
        for (std::size_t i = 0; i < groups.size(); ++i)
            text += std::string(i == 0 ? "" : (i + 1 == groups.size() ? (french ? " et " : " and ") : ", ")) +
                    std::string(french ? groups[i]->fr : groups[i]->en);
        return text;
    };
    // Equipment is a count at a date, not the months added.
    const std::string dated = equipment ? T("; equipment: each unit's count at its last report of the period",
                                            " ; \u00e9quipements : effectif de chaque unit\u00e9 \u00e0 son dernier "
                                            "rapport de la p\u00e9riode")
                                        : std::string();
    // With no figure from the management form there is nothing to tell apart, so the general DHIS2
    // source line is used. This also covers figures whose form is unknown. The equipment remark is
    // still added.
    if (management.empty()) return narrative::src_dhis2(ctx) + dated;
    const std::string period = ctx.period_label();
    // Both languages are built in full side by side, because the group names and the joining word
    // differ between them. A change to one string needs the same change in the other.
    std::string en = "DHIS2 EPI management form (GAS-PEV), " + period + " (" + words(management, false) + ")";
    std::string fr = "formulaire de gestion PEV DHIS2 (GAS-PEV), " + period + " (" + words(management, true) + ")";
    if (!activity.empty()) {
        en += "; DHIS2 monthly activity report, " + period + " (" + words(activity, false) + ")";
        fr += " ; rapport mensuel d'activit\u00e9s DHIS2, " + period + " (" + words(activity, true) + ")";
    }
    return T(en, fr) + dated;
}

namespace {

// Writes the table first, then the sentences that interpret it. Each sentence checks its own
// figures, so a missing pair drops that sentence and not the rest. Only an entirely empty cold
// chain ends the part early.
void cold_chain_part(const report_context::Context& ctx, Lines& lines) {
    const epi_data::Model& model = ctx.model;
    if (model.cold_chain.empty()) {
        detail::paragraph(lines, T("No cold-chain data was reported for this period.",
                            "Aucune donn\u00e9e de cha\u00eene du froid n'a \u00e9t\u00e9 rapport\u00e9e sur la "
                            "p\u00e9riode."));
        return;
    }
    std::vector<std::vector<std::string>> rows;
    // Each fixed row is printed even when the model has no figure for it, so the table keeps the
    // same shape from one report to the next.
    for (const auto& row : COLD_CHAIN_ROWS) rows.push_back({T(row.en, row.fr), cold_chain_cell(model, row.key)});
    const std::string where = ctx.scope_label() + ", " + ctx.period_label();
    detail::append(lines, formatting::table({T("Measure", "\u00c9l\u00e9ment"), T("Value", "Valeur")}, rows,
                                          T("Cold chain and injection safety, " + where,
                                            "Cha\u00eene du froid et s\u00e9curit\u00e9 des injections, " + where),
                                          cold_chain_source_text(ctx)));

    const Value total = cold_value(model, "cce_total");
    const Value working = cold_value(model, "cce_functional");
    // Nothing is written when no share can be worked out. For 9 of 12 units the share is 75
    // percent and the ordinary sentence follows; for 12 of 10 it is 120 percent and the text on
    // conflicting counts takes its place.
    if (const Value share = formatting::coverage(working, total)) {
        // A share above 100 % is no functioning rate: it is not printed as one.
        if (*share > 100.0) detail::paragraph(lines, functional_past_approved_text(model));
        else
            detail::paragraph(lines, T(num(working) + " of " + num(total) + " approved cold-chain units were functional, " +
                                pct(share) + ".",
                            num(working) + " des " + num(total) +
                                " \u00e9quipements homologu\u00e9s \u00e9taient fonctionnels, soit " + pct(share) + "."));
    }

    const Value low = cold_value(model, "temp_min");
    const Value high = cold_value(model, "temp_max");
    // One reading is enough to enter. A missing one passes the recordable test below, so it does
    // not by itself turn the sentence into a "to validate" one.
    if (low || high) {
        // A reading no cold chain can record is not printed as a
        // temperature: it reads "to validate", and only the readings that can
        // be are held against the safe range below.
        const auto recordable = [](Value reading) { return !reading || epi_config::recordable_temperature(*reading); };
        // The range sentence quotes both readings as temperatures, so it needs both to pass. One
        // impossible reading moves the pair to the other wording.
        if (recordable(low) && recordable(high)) {
            detail::paragraph(lines, T("Recorded temperatures ranged from " + num(low) + " C to " + num(high) +
                                           " C. These are the lowest and highest single readings anywhere in the "
                                           "scope, not an average.",
                                       "Les temp\u00e9ratures enregistr\u00e9es vont de " + num(low) + " C \u00e0 " +
                                           num(high) +
                                           " C. Il s'agit des relev\u00e9s extr\u00eames observ\u00e9s dans le "
                                           "p\u00e9rim\u00e8tre, et non d'une moyenne."));
        } else {
            // Judges each reading on its own: with a plausible low and an impossible high, the low
            // is still printed in degrees and only the high reads "to validate".
            const auto en = [&recordable](Value value) {
                return recordable(value) ? "is " + num(value) + " C" : std::string("is to validate");
            };
            const auto fr = [&recordable](Value value) {
                return recordable(value) ? "est de " + num(value) + " C" : std::string("est \u00e0 valider");
            };
            detail::paragraph(lines, T("The lowest single reading anywhere in the scope " + en(low) +
                                           "; the highest " + en(high) + ".",
                                       "Le relev\u00e9 le plus bas du p\u00e9rim\u00e8tre " + fr(low) +
                                           " ; le plus haut " + fr(high) + "."));
            detail::paragraph(lines, formatting::unrecordable_temperature_text());
        }
        // The alarm sentence speaks of "those readings", so it sits inside this block and appears
        // only after a sentence on temperatures. Either alarm count is enough to print it.
        const Value alarms_low = cold_value(model, "alarms_low");
        const Value alarms_high = cold_value(model, "alarms_high");
        if (alarms_low || alarms_high) {
            // Only the high count chooses between singular and plural, because the noun follows
            // that number in the sentence. A missing high count is treated as 0 for the grammar
            // alone; the printed figure still comes from the empty value.
            const double high_count = alarms_high ? std::trunc(*alarms_high) : 0.0;
            detail::paragraph(lines,
                       T("Temperature alarms are a separate element from those readings: " + num(alarms_low) +
                             " below +2 C and " + num(alarms_high) + " " +
                             narrative::agree(high_count, "alarm", "alarms") +
                             " above +8 C. An alarm count is not a thermometer reading.",
                         "Les alarmes de temp\u00e9rature sont un \u00e9l\u00e9ment distinct de ces relev\u00e9s : " +
                             num(alarms_low) + " sous +2 C et " + num(alarms_high) + " " +
                             narrative::agree(high_count, "alarme au-dessus de +8 C", "alarmes au-dessus de +8 C") +
                             ". Un nombre d'alarmes n'est pas un relev\u00e9 de thermom\u00e8tre."));
        }
        // The limits themselves are inside the range: readings of 2.0 and 8.0 print nothing, while
        // a low of 1.5 or a high of 8.4 does. The recordable test is repeated here so that an
        // impossible reading does not raise a warning about vaccines.
        if ((low && recordable(low) && *low < 2.0) || (high && recordable(high) && *high > 8.0)) {
            detail::paragraph(lines, T("At least one reading fell outside the +2 C to +8 C range vaccines must be held in.",
                                "Au moins un relev\u00e9 sort de la plage +2 C \u00e0 +8 C dans laquelle les vaccins "
                                "doivent \u00eatre conserv\u00e9s."));
            detail::paragraph(lines, formatting::for_the_unit(
                                  "identify the facilities where the temperature left the safe range and state what "
                                  "was done with the vaccines held there",
                                  "identifier les formations o\u00f9 la temp\u00e9rature est sortie de la plage et "
                                  "indiquer ce qui a \u00e9t\u00e9 fait des vaccins qui y \u00e9taient "
                                  "conserv\u00e9s"));
        }
    }

    // Both counts must be held, since treating a missing destroyed count as zero would report each
    // used box as not destroyed. With 120 used and 100 destroyed the sentence says 20; equal
    // counts, or more destroyed than used, print nothing.
    const Value used = cold_value(model, "safety_boxes_used");
    const Value destroyed = cold_value(model, "safety_boxes_destroyed");
    if (used && destroyed && *used > *destroyed)
        detail::paragraph(lines, T(num(*used - *destroyed) + " more safety boxes were used than destroyed.",
                            num(*used - *destroyed) +
                                " bo\u00eetes de s\u00e9curit\u00e9 de plus ont \u00e9t\u00e9 utilis\u00e9es que "
                                "d\u00e9truites."));
}

// As with the cold chain values, a severity that was not reported stays empty and is not turned
// into zero.
Value severity_of(const epi_data::States& severities, std::string_view which) {
    const double* held = severities.find(which);
    return held ? Value(*held) : std::nullopt;
}

void adverse_events_part(const report_context::Context& ctx, Lines& lines) {
    const epi_data::Model& model = ctx.model;
    if (model.aefi.empty()) {
        detail::paragraph(lines, T("No adverse event following immunisation was reported for this period.",
                            "Aucune manifestation adverse post-immunisation n'a \u00e9t\u00e9 notifi\u00e9e sur la "
                            "p\u00e9riode."));
        return;
    }
    // Largest total first; equal totals keep the model's order.
    std::vector<std::pair<std::string, double>> order;
    // The sum takes in each severity held for the vaccine, not just the mild and severe ones
    // shown. A vaccine can therefore rank higher than its two printed columns would suggest.
    for (const auto& [vaccine, severities] : model.aefi) {
        double sum = 0.0;
        for (const auto& [severity, cases] : severities) sum += cases;
        order.emplace_back(vaccine, sum);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    std::vector<std::vector<std::string>> rows;
    double mild_total = 0.0;
    double severe_total = 0.0;
    for (const auto& entry : order) {
        // The lookup is dereferenced without a test because each name in the order list was taken
        // from this same map just above.
        const epi_data::States& severities = *model.aefi.find(entry.first);
        const Value mild = severity_of(severities, "mild");
        const Value severe = severity_of(severities, "severe");
        // A missing severity adds nothing to the totals, but its cell is still printed from the
        // empty value, so the row does not claim a reported zero.
        mild_total += mild.value_or(0.0);
        severe_total += severe.value_or(0.0);
        // The red marker is put in front only for a held count other than zero. Dereferencing is
        // guarded by the test on its left.
        const std::string severe_cell =
            severe && *severe != 0.0 ? std::string(formatting::RED) + num(severe) : num(severe);
        rows.push_back({aefi_label(entry.first), num(mild), severe_cell});
    }
    // Added after the rows are built, so the total stays last whatever the sort order.
    rows.push_back({"**Total**", num(mild_total), num(severe_total)});
    detail::append(lines, formatting::table({T("Vaccine", "Vaccin"), T("Mild", "Non graves"), T("Severe", "Graves")},
                                          rows,
                                          T("Adverse events following immunisation, " + ctx.period_label(),
                                            "MAPI, " + ctx.period_label()),
                                          narrative::src_dhis2(ctx)));
    // What follows names severe events and asks for the outcome of their investigation, which
    // makes no sense without one. The table has already been written at this point.
    if (severe_total == 0.0) return;

    // Named in the order of their keys, not of the rows.
    std::vector<std::string> keys;
    // Uses the same test as the red cells, so the vaccines named in the sentence are the ones
    // marked in the table.
    for (const auto& [vaccine, severities] : model.aefi) {
        const Value severe = severity_of(severities, "severe");
        if (severe && *severe != 0.0) keys.push_back(vaccine);
    }
    // Sorting happens on the keys, before they become labels, so the order of the names is the
    // same in both report languages.
    std::sort(keys.begin(), keys.end());
    std::string named;
    for (const auto& key : keys) named += (named.empty() ? "" : ", ") + aefi_label(key);
    // The whole part of the total chooses between singular and plural, while the printed figure
    // keeps the total as it is.
    const double count = std::trunc(severe_total);
    detail::paragraph(lines,
               T(num(severe_total) + " " +
                     narrative::agree(count, "severe adverse event was", "severe adverse events were") +
                     " reported, following " + named + ". Every severe event requires investigation.",
                 num(severe_total) + " " +
                     narrative::agree(count, "MAPI grave a \u00e9t\u00e9 notifi\u00e9e",
                                      "MAPI graves ont \u00e9t\u00e9 notifi\u00e9es") +
                     ", apr\u00e8s " + named + ". Toute MAPI grave doit \u00eatre investigu\u00e9e."));
    detail::paragraph(lines, formatting::for_the_unit(
                          "confirm that each severe adverse event above was investigated and state the outcome",
                          "confirmer que chaque MAPI grave ci-dessus a \u00e9t\u00e9 investigu\u00e9e et en indiquer "
                          "les conclusions"));
}

// Shared by the filled table and the blank one, so both carry the same title for a period.
std::string stock_caption(const report_context::Context& ctx) {
    return T("Vaccine stock management, " + ctx.period_label(), "Gestion des stocks de vaccins, " + ctx.period_label());
}

// The movements as the stock table heads them.
struct StockCellMovement {
    // The key is compared with the movement stored in the cell; the other two are the words
    // printed for it. The views point at string literals, so nothing has to own the text.
    std::string_view key, en, fr;
};
constexpr StockCellMovement STOCK_CELL_MOVEMENTS[] = {
    {"opening", "opening stock", "stock initial"}, {"received", "received", "re\u00e7u"},
    {"used", "used", "utilis\u00e9"},             {"closing", "closing stock", "stock final"},
    {"lost", "lost", "perdu"},                     {"stockout_days", "stock-out days", "jours de rupture"},
};

// The note naming every stock cell below zero or sent holding no number
// (vaccine, movement, facility, month, value as sent); none when no cell is.
Lines stock_cells_note(const report_context::Context& ctx) {
    Lines lines;
    for (const epi_data::StockCellToValidate& cell : ctx.model.stock_cells_to_validate) {
        // The facility name and the text as sent come from imported data, so both go through
        // line_safe before they enter a markdown line.
        const std::string facility =
            core::render::markdown::line_safe(ctx.model.keys.facility_name(cell.facility));
        const std::string month = periods::label(cell.month, ctx.lang);
        std::string vaccine = cell.vaccine;
        // A vaccine without a French name of its own keeps the stored name in both languages.
        if (const auto french = epi_reference_tables::french_vaccine_name(vaccine)) vaccine = T(vaccine, *french);
        // The loop goes on after a match and compares against the text already replaced. A printed
        // word must therefore not equal the key of a later entry, or it would be replaced twice.
        // "opening" becomes "opening stock", which matches no key. A movement not in the list
        // stays as stored.
        std::string movement = cell.movement;
        for (const auto& [key, en, fr] : STOCK_CELL_MOVEMENTS)
            if (movement == key) movement = T(en, fr);
        // A cell with no movement leaves the brackets out and names the vaccine alone.
        const std::string line = vaccine + (movement.empty() ? "" : " (" + movement + ")");
        const std::string sent = core::render::markdown::line_safe(cell.text);
        const std::string value = formatting::num(cell.value);
        // An empty sent text selects the wording for a figure below zero, which quotes the number.
        // Any other text selects the wording for an entry that is no number, which quotes what was
        // sent.
        lines.push_back(
            cell.text.empty()
                ? T("The stock of " + line + " at " + facility + " in " + month + " reads " + value +
                        ": a stock figure below zero cannot be, so every figure of that vaccine reads \"To validate\".",
                    "Le stock de " + line + " \u00e0 " + facility + " en " + month + " vaut " + value +
                        " : un chiffre de stock n\u00e9gatif est impossible, chaque chiffre de ce vaccin est \"\u00c0 "
                        "valider\".")
                : T("The stock of " + line + " at " + facility + " in " + month + " was sent as \"" + sent +
                        "\", which is no number: every figure of that vaccine reads \"To validate\".",
                    "Le stock de " + line + " \u00e0 " + facility + " en " + month + " a \u00e9t\u00e9 envoy\u00e9 "
                        "comme \"" + sent + "\", qui n'est pas un nombre : chaque chiffre de ce vaccin est \"\u00c0 "
                        "valider\"."));
        // The blank line makes each note its own markdown paragraph; without it neighbouring notes
        // would run together.
        lines.emplace_back();
    }
    return lines;
}

// The table, the notes on excluded figures and the findings follow one another, and the later
// steps rely on what the earlier ones collected: the list of vaccines with a row, the full stock
// and the names held back.
void stock_part(const report_context::Context& ctx, Lines& lines) {
    const epi_data::Model& model = ctx.model;
    if (model.stocks.empty()) {
        detail::paragraph(lines, T("No stock movement was returned for this period. The stock section of the monthly report "
                            "was not part of the import.",
                            "Aucun mouvement de stock n'a \u00e9t\u00e9 retourn\u00e9 pour cette p\u00e9riode. La section stocks du "
                            "rapport mensuel ne figurait pas dans l'import."));
        // Without any stock the table is still drawn, with dashes in place of figures, so the
        // section keeps its layout and no zero is mistaken for a report.
        std::vector<std::vector<std::string>> rows;
        for (const auto code : BLANK_STOCK_ANTIGENS) {
            std::vector<std::string> row{epi_vocabulary::label_of(code)};
            // Seven cells are the antigen name and six dashes. The number must match the seven
            // headers below, so a new column means changing both.
            row.resize(7, formatting::dash());
            rows.push_back(std::move(row));
        }
        detail::append(lines, formatting::table({T("Antigen", "Antig\u00e8ne"), T("Opening stock", "Stock initial"),
                                               T("Received", "Re\u00e7u"), T("Used", "Utilise"),
                                               T("Closing stock", "Stock final"), T("Lost", "Perdu"),
                                               T("Stock-out days", "Jours de rupture")},
                                              rows, stock_caption(ctx)));
        detail::paragraph(lines, formatting::for_the_unit("re-fetch the period so the stock section is included",
                                                   "relancer la recuperation pour inclure la section stocks"));
        // Leaving here skips the grid and the findings, which would have nothing to count.
        return;
    }
    // Two collections are filled together: the vaccine list fixes which rows the table has and
    // their order, while the held stock is what the findings count. A vaccine outside the fixed
    // list goes into the second only.
    std::vector<std::string> vaccines;
    epi_data::Stock held;
    for (const auto key : STOCK_VACCINES)
        if (const epi_data::StockBucket* bucket = model.stocks.find(key)) {
            vaccines.emplace_back(key);
            held.set(std::string(key), *bucket);
        }
    // The findings count every vaccine the stock section holds, as the
    // regional report counts this district's; the ones without a row are
    // said apart.
    for (const auto& [key, bucket] : model.stocks)
        if (!held.find(key)) held.set(key, bucket);
    // The grid asks for each vaccine's record through the callback. Its rows are taken to follow
    // the order of the vaccine list, and the loop that blanks figures further down relies on that
    // match.
    const auto grid = epi_reference_tables::stock_grid(
        vaccines, [&](const std::string& key) -> std::optional<epi_reference_tables::StockRecord> {
            const epi_data::StockBucket* bucket = model.stocks.find(key);
            if (!bucket) return std::nullopt;
            return epi_reference_tables::stock_record(*bucket);
        });
    detail::append(lines, narrative::lead("Vaccine and injection material stock is presented in the table below, from "
                                        "the monthly report's stock section.",
                                        "Les stocks de vaccins et de consommables sont pr\u00e9sent\u00e9s dans le tableau "
                                        "ci-dessous, \u00e0 partir de la section stocks du rapport mensuel."));
    // A vaccine named in words is named in the report language.
    std::vector<std::vector<std::string>> rows = grid.rows;
    // A vaccine with a stock cell below zero or of no number has no level,
    // movement or loss to state: each of its figures reads "To validate".
    std::vector<std::string> held_back;
    // Row i is matched with vaccine i, so this must run before anything reorders the rows. The
    // double bound leaves alone any row that has no vaccine behind it.
    for (std::size_t i = 0; i < rows.size() && i < vaccines.size(); ++i)
        if (model.stock_to_validate(vaccines[i])) {
            // Starts at column 1 because column 0 holds the vaccine's name, which has to stay
            // readable.
            for (std::size_t c = 1; c < rows[i].size(); ++c) rows[i][c] = formatting::to_validate_cell();
            held_back.push_back(rows[i].front());
        }
    // Only the first cell is translated, and a name without a French form is left as the grid gave
    // it.
    for (auto& row : rows)
        if (!row.empty())
            if (const auto french = epi_reference_tables::french_vaccine_name(row.front()))
                row.front() = T(row.front(), *french);
    detail::append(lines, formatting::table(grid.headers, rows, stock_caption(ctx)));
    // Reads the finished rows, so it has to come after the cells have been replaced, or it would
    // miss the vaccines held back above.
    detail::append(lines, narrative::to_validate_note(rows));
    detail::append(lines, stock_cells_note(ctx));
    detail::append(lines, findings::stock_left_out(model.stock_left_out, false));
    detail::append(lines, findings::levels_left_out(model.opening_left_out, model.closing_left_out, false));
    detail::append(lines, findings::below_zero_facilities(model.facility_stock));
    // Only facilities whose stock-out days differ from zero are entered, so a facility that had
    // none is not passed on to the findings.
    base::OrderedMap<double> by_facility;
    for (const auto& [facility, store] : model.facility_stock)
        if (const double days = findings::stockout_days(store); days != 0.0) by_facility.set(facility, days);
    // Receives the full stock as well as the list of vaccines with a row, which lets the findings
    // tell the ones shown in the table from the ones that are not.
    Lines found = findings::stock(held, ctx.month_count(), by_facility, vaccines, findings::StockTable::rows);
    if (!held_back.empty()) {
        // What the findings count leaves those vaccines' figures out.
        std::string names;
        for (const std::string& name : held_back) names += (names.empty() ? "" : ", ") + name;
        const bool one = held_back.size() == 1;
        // Begins with a space because it is added to the end of a finished sentence. One name
        // gives "reads" and "is", two or more give "read" and "are", and the French text follows
        // the same rule.
        const std::string clause = T(" " + names + (one ? " reads" : " read") + " \"To validate\" and " +
                                         (one ? "is" : "are") + " to be read in none of these figures.",
                                     " " + names + (one ? " est" : " sont") + " \"\u00c0 valider\" et " +
                                         (one ? "n'est" : "ne sont") + " \u00e0 lire dans aucun de ces chiffres.");
        // A digit is taken as the sign that a line states a figure, so only those lines get the
        // clause. Blank separators and sentences without numbers stay as they are.
        for (std::string& text : found)
            if (!text.empty() && std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                text += clause;
    }
    detail::append(lines, found);
    detail::append(lines, narrative::dhis2_source(ctx.period_label()));
}

}  // namespace

// The two fixed names are tested first and so win over the label table. A key found in neither
// place is returned unchanged, so an unexpected vaccine still appears in the report under its
// stored name.
std::string aefi_label(std::string_view key) {
    if (key == "YF") return T("Yellow fever", "Fi\u00e8vre jaune");
    if (key == "VitaminA") return T("Vitamin A", "Vitamine A");
    for (const auto& [held, label] : AEFI_LABELS) {
        if (held != key) continue;
        // The French documents name the malaria vaccine in words; its row does too.
        if (const auto french = epi_reference_tables::french_vaccine_name(key)) return T(label, *french);
        return std::string(label);
    }
    return std::string(key);
}

// The order of the calls is the order of the printed section. Each part appends to the same lines
// and may stop early when it has no data, which ends only that part: the headings after it are
// still written.
Lines stocks(const report_context::Context& ctx) {
    Lines lines;
    detail::paragraph(lines, T("## 5. Cold chain, injection safety and adverse events",
                        "## 5. Cha\u00eene du froid, s\u00e9curit\u00e9 des injections et MAPI"));
    cold_chain_part(ctx, lines);
    detail::paragraph(lines, T("### 5.1 Adverse events following immunisation",
                        "### 5.1 Manifestations adverses post-immunisation (MAPI)"));
    adverse_events_part(ctx, lines);
    detail::paragraph(lines, T("### 5.2 Vaccine and injection material stock",
                        "### 5.2 Stocks de vaccins et de consommables"));
    stock_part(ctx, lines);
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections3
