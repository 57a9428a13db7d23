// Section 4.1.4: whether the antigens given at one visit agree, read on the
// scope's totals, drawn by facility and handed to the same-contact finding.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::epi_sections2 {

namespace {

using formatting::Value;
using i18n::T;

// Whether the facility's dose cell of the antigen is below zero or of no
// number: its count is set against no other.
bool contact_cell_to_validate(const epi_data::Model& model, std::string_view facility, std::string_view code) {
    // Matches both the facility and the antigen, so one bad cell does not shut out the facility's
    // other antigens. The scope totals use the model's own test by antigen instead.
    return std::any_of(model.doses_below_zero.begin(), model.doses_below_zero.end(),
                       [&](const epi_data::DoseBelowZero& cell) { return cell.facility == facility && cell.antigen == code; });
}

// The clause a sentence built without the figures to validate ends with.
std::string contact_clause(const std::vector<std::string>& names) {
    // No names gives an empty text, so a caller can add the result to a sentence without testing
    // it first.
    if (names.empty()) return {};
    std::string joined;
    // The names go into running Markdown text, so each is passed through the line escaping before
    // it is joined.
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + core::render::markdown::line_safe(name);
    const bool one = names.size() == 1;
    // The clause opens with a space because it is set behind a sentence that already ends in a
    // full stop. One name takes "reads" and "is", several take "read" and "are".
    return T(" " + joined + (one ? " reads" : " read") + " \"To validate\" and " + (one ? "is" : "are") +
                 " set against no other count here.",
             " " + joined + (one ? " est" : " sont") + " \"\u00c0 valider\" et " + (one ? "n'est compar\u00e9" : "ne sont compar\u00e9s") +
                 " \u00e0 aucun autre effectif ici.");
}

// A contact whose scope totals disagree beyond the limit.
struct FlaggedContact {
    // Names the visit in the sentences, and is also the key by which the section finds the group
    // again.
    std::string phrase;
    // Distance between the highest and the lowest total, as a percentage of the highest.
    double spread = 0;
    std::vector<std::pair<std::string, double>> pairs;  // code, scope total, in group order
};

// Gives a result only for a contact to be reported. No usable total, totals that are all zero, or
// a spread within the limit each return nothing. Totals of 500, 480 and 400 give (500 - 400) * 100
// / 500, a spread of 20.
std::optional<FlaggedContact> flagged_contact(const epi_data::Model& model, const ContactGroup& group) {
    FlaggedContact contact{group.phrase, 0, {}};
    // Totals that are missing or rest on an unread cell are left out, but a total of zero stays
    // in: 500 against 0 is a spread of 100. The facility rows below treat zero differently.
    for (const auto& code : group.antigens)
        if (const Value total = model.total(code); total && !model.dose_below_zero(code))
            contact.pairs.emplace_back(code, *total);
    // Has to come before the first element is read, which an empty list does not have.
    if (contact.pairs.empty()) return std::nullopt;
    double high = contact.pairs.front().second, low = high;
    for (const auto& [code, total] : contact.pairs) {
        high = std::max(high, total);
        low = std::min(low, total);
    }
    // The highest total is the divisor below, so a contact with no doses at all stops here.
    if (high == 0) return std::nullopt;
    // Scaled before the division, so that a spread of a tenth is exactly 10.0.
    contact.spread = (high - low) * 100.0 / high;
    // The limit itself is still acceptable; only a spread above it is flagged.
    if (!(contact.spread > CONSISTENCY_LIMIT)) return std::nullopt;
    return contact;
}

std::string contact_sentence(const FlaggedContact& contact) {
    // The first of equal totals, in group order, for either end.
    const auto* high = &contact.pairs.front();
    // Both ends start on the first pair, so there must be at least one; a flagged contact has that
    // by construction.
    const auto* low = high;
    // The strict comparisons keep the earlier of two equal totals. For 500, 450 and 450 the high
    // end is the first antigen and the low end the second, not the third.
    for (const auto& pair : contact.pairs) {
        if (pair.second > high->second) high = &pair;
        if (pair.second < low->second) low = &pair;
    }
    const std::string spread = formatting::pct(contact.spread);
    const std::string high_label = epi_vocabulary::label_of(high->first);
    const std::string low_label = epi_vocabulary::label_of(low->first);
    const std::string high_count = formatting::num(high->second);
    const std::string low_count = formatting::num(low->second);
    return T("At the " + contact.phrase + " contact the spread is " + spread + ": " + high_label + " recorded " +
                 high_count + " and " + low_label + " recorded " + low_count + ".",
             "Au contact " + contact.phrase + " l'\u00e9cart est de " + spread + " : " + high_label + " enregistre " +
                 high_count + " et " + low_label + " " + low_count + ".");
}

// One row per facility and contact with at least two non-zero counts.
std::vector<findings::ContactRow> facility_contact_rows(const epi_data::Model& model,
                                                        const std::vector<std::string>& facilities,
                                                        const std::vector<ContactGroup>& groups) {
    // Filled facility by facility and, within each, in the order of the groups.
    std::vector<findings::ContactRow> rows;
    for (const auto& facility : facilities)
        for (const auto& group : groups) {
            // Points at the code strings inside the groups instead of copying them, so the groups
            // must stay alive and unchanged while the row is worked out.
            std::vector<std::pair<const std::string*, double>> values;
            for (const auto& code : group.antigens)
                if (const Value count = model.facility(facility, code);
                    count && *count != 0 && !contact_cell_to_validate(model, facility, code))
                    values.emplace_back(&code, *count);
            // A zero count was already dropped, along with missing counts and cells to validate,
            // so a facility that records just one antigen of the visit has nothing to be compared
            // with and gets no row, rather than a spread of 100.
            if (values.size() < 2) continue;
            // Only the value is needed for the high end, while the low end keeps its code too,
            // because the finding names the antigen with the lower count.
            double high = values.front().second;
            const auto* low = &values.front();
            for (const auto& value : values) {
                high = std::max(high, value.second);
                if (value.second < low->second) low = &value;
            }
            // The divisor cannot be zero, since zero counts were left out above. Counts of 80 and
            // 60 give (80 - 60) * 100 / 80, a gap of 25.
            rows.push_back(
                {facility, (high - low->second) * 100.0 / high, epi_vocabulary::label_of(*low->first), group.phrase});
        }
    return rows;
}

// The antigens given at a contact's visit that the comparison leaves out,
// each named with the widest spread among the units were it compared too;
// nothing when the model holds none of them.
Lines left_out_of_contacts(const epi_data::Model& model, const std::vector<std::string>& facilities,
                           const std::vector<ContactGroup>& groups) {
    Lines lines;
    // Hides the cells to validate behind an empty value, so that the search for the widest spread
    // does not take them for counts.
    const epi_contacts::CountOf count_of = [&model](const std::string& unit, const std::string& code) {
        return contact_cell_to_validate(model, unit, code) ? Value() : model.facility(unit, code);
    };
    for (const auto& group : groups)
        for (const auto& code : group.left_out) {
            // An antigen without a total is not mentioned. A total of zero is still a total and
            // gets its sentence.
            if (!model.total(code)) continue;
            const std::string sentence = left_out_of_contact(group, code, facilities, count_of);
            // The sentence is already in the report's language, so the same text is passed for
            // both.
            detail::append(lines, narrative::note(sentence, sentence));
        }
    return lines;
}

}  // namespace

// States that the antigen is not compared and, where the units show a spread, how wide it would be
// if it were. The figure is for information: no limit is applied to it here.
std::string left_out_of_contact(const ContactGroup& group, const std::string& code,
                                const std::vector<std::string>& units, const epi_contacts::CountOf& count_of) {
    // Works on a copy, so the group's own list of compared antigens stays as it is.
    std::vector<std::string> with = group.antigens;
    with.push_back(code);
    const std::string label = epi_vocabulary::label_of(code);
    std::string en = label + ", also given at the " + group.phrase +
                     " visit, is not compared with the antigens of that contact";
    std::string fr = label + ", \u00e9galement administr\u00e9 \u00e0 la visite " + group.phrase +
                     ", n'est pas compar\u00e9 aux antig\u00e8nes de ce contact";
    // With no comparable unit, or with counts that all agree, the sentence keeps only its first
    // part. The full stop is added at the end for that reason, after the optional clause.
    if (const auto gap = widest_unit(units, count_of, with); gap && gap->spread > 0) {
        const std::string unit = core::render::markdown::line_safe(gap->unit);
        en += "; compared with them, the widest spread is " + unit + "'s, " + formatting::pct(gap->spread) + " (" +
              epi_vocabulary::label_of(gap->low) + " the lower count)";
        fr += " ; compar\u00e9 \u00e0 eux, l'\u00e9cart le plus large est celui de " + unit + ", " +
              formatting::pct(gap->spread) + " (" + epi_vocabulary::label_of(gap->low) + " l'effectif le plus bas)";
    }
    return i18n::T(en + ".", fr + ".");
}

// For each contact draws one grouped bar chart and sets the note on the widest facility and the
// source line under it. A contact without a chart leaves no lines.
Lines _contact_figures(const report_context::Context& ctx) {
    const epi_data::Model& model = ctx.model;
    const std::vector<std::string> facilities = detail::by_folded_name(model);
    const std::string period = ctx.period_label();
    Lines lines;
    for (const auto& group : SAME_CONTACT()) {
        // Antigens without a total are dropped first, so that the chart has no series for a
        // vaccine the model does not hold.
        std::vector<std::string> given;
        for (const auto& code : group.antigens)
            if (model.total(code)) given.push_back(code);
        if (given.empty()) continue;

        // Facilities with at least one non-zero count among these antigens; the others would take
        // up room on the axis without a bar.
        std::vector<std::string> charted;
        for (const auto& facility : facilities)
            if (std::any_of(given.begin(), given.end(), [&](const std::string& code) {
                    // Cells to validate are not looked at here. They become gaps when the series
                    // are filled, and the facility can still show its other bars.
                    const Value count = model.facility(facility, code);
                    return count && *count != 0;
                }))
                charted.push_back(facility);

        figures::Series series;
        for (const auto& code : given) {
            figures::Values values;
            // When no facility has a count to draw, the chart falls back to the scope's totals:
            // one value for each antigen under a single category.
            if (charted.empty()) {
                values.push_back(model.total(code));
            } else {
                // One value per charted facility, in the order of that list. A cell to validate
                // adds an empty value instead of being skipped, because skipping it would shift
                // the later bars onto the wrong facility.
                for (const auto& facility : charted)
                values.push_back(contact_cell_to_validate(model, facility, code) ? Value()
                                                                                 : model.facility(facility, code));
            }
            series.set(epi_vocabulary::label_of(code), std::move(values));
        }
        // Must make the same choice as the series above, so that there are as many categories as
        // values in each series.
        const std::vector<std::string> categories = charted.empty() ? std::vector{ctx.scope_label()} : charted;
        const std::string title =
            T("Vaccines given together at the " + group.phrase + " contact \u2014 " + period,
              "Vaccins administr\u00e9s ensemble au contact " + group.phrase + " \u2014 " + period);
        // Without a figure maker the contact is passed over entirely, its note and source line
        // included, as both belong under a picture.
        if (!ctx.figures) continue;
        const auto png = ctx.figures->grouped_bars(categories, series, title, "Doses", true);
        // The drawing may also return no image, with the same result as having no figure maker.
        if (!png) continue;

        detail::append(lines, formatting::figure(detail::figure_path(*png),
                                                 T("Vaccines given together at the " + group.phrase + " contact",
                                                   "Vaccins administr\u00e9s ensemble au contact " + group.phrase)));
        // The note names a facility, so it is left out when the chart shows just the scope's
        // totals.
        if (!charted.empty()) {
            const epi_contacts::CountOf count_of = [&model](const std::string& unit, const std::string& code) {
                return contact_cell_to_validate(model, unit, code) ? Value() : model.facility(unit, code);
            };
            // Charted facilities with at least one cell to validate. They are named after the note
            // because the comparison was made without those cells.
            std::vector<std::string> unjudged;
            for (const auto& facility : charted)
                if (std::any_of(given.begin(), given.end(), [&](const std::string& code) {
                        return contact_cell_to_validate(model, facility, code);
                    }))
                    unjudged.push_back(facility);
            // Compares the antigens that have a total, over the charted facilities only.
            const auto gap = widest_unit(charted, count_of, given);
            // Same strict test as for the totals: a widest spread equal to the limit brings no
            // note.
            if (gap && gap->spread > CONSISTENCY_LIMIT) {
                const std::string unit = core::render::markdown::line_safe(gap->unit);
                // Shown without decimals, while the limit was tested on the full value.
                const std::string spread = i18n::fnum(gap->spread, 0);
                const std::string low = epi_vocabulary::label_of(gap->low);
                detail::append(
                    lines,
                    narrative::note(unit + " differs by " + spread + "% between antigens given at this visit. " + low +
                                        " is the lower count. Either a vaccine was not given, or it was given and "
                                        "not recorded.",
                                    unit + " pr\u00e9sente un \u00e9cart de " + spread +
                                        " % entre des antig\u00e8nes administr\u00e9s \u00e0 ce contact. " + low +
                                        " est l'effectif le plus bas. Soit un vaccin n'a pas \u00e9t\u00e9 "
                                        "administr\u00e9, soit il l'a \u00e9t\u00e9 sans \u00eatre enregistr\u00e9."));
                // The clause belongs on the text of the note, which is the last line but one when
                // the note closes with an empty line. Adding it to the last line would put it in a
                // paragraph of its own. The size test protects the index.
                if (!unjudged.empty() && lines.size() >= 2) lines[lines.size() - 2] += contact_clause(unjudged);
            }
        }
        detail::append(lines, narrative::dhis2_source(period));
    }
    return lines;
}

// Judges the visit twice, on the scope's totals and facility by facility. The totals are worked
// out first but printed last, after the charts and the facility findings, because their sentence
// may refer to the spreads above it.
Lines consistency(const report_context::Context& ctx) {
    const epi_data::Model& model = ctx.model;
    const std::vector<ContactGroup> groups = SAME_CONTACT();
    Lines lines{T("### 4.1.4 Consistency of antigens given at the same contact",
                  "### 4.1.4 Coh\u00e9rence des antig\u00e8nes administr\u00e9s au m\u00eame contact"),
                ""};
    detail::append(
        lines, narrative::lead("A child receives several antigens at one visit. Where the counts for one contact "
                               "differ, either a vaccine was not given or it was given and not recorded.",
                               "Un enfant re\u00e7oit plusieurs antig\u00e8nes lors d'une m\u00eame visite. Lorsque "
                               "les effectifs d'un m\u00eame contact diff\u00e8rent, soit un vaccin n'a pas "
                               "\u00e9t\u00e9 administr\u00e9, soit il l'a \u00e9t\u00e9 sans \u00eatre "
                               "enregistr\u00e9."));

    std::vector<FlaggedContact> flagged;
    // Remembers whether a single facility went beyond the limit. If the totals do not, the closing
    // sentence must explain why spreads are shown above it.
    bool units_differ = false;
    for (const auto& group : groups)
        if (auto contact = flagged_contact(model, group)) flagged.push_back(std::move(*contact));

    detail::append(lines, _contact_figures(ctx));
    {
        const std::vector<std::string> facilities = detail::by_folded_name(model);
        // Names of the facilities with a cell to validate in one of the groups. A facility may
        // have such cells at several contacts, so the search before the insertion keeps it from
        // being named twice.
        std::vector<std::string> unjudged;
        for (const auto& facility : facilities)
            for (const auto& group : groups)
                if (std::any_of(group.antigens.begin(), group.antigens.end(), [&](const std::string& code) {
                        return contact_cell_to_validate(model, facility, code);
                    }) &&
                    std::find(unjudged.begin(), unjudged.end(), facility) == unjudged.end())
                    unjudged.push_back(facility);
        const std::vector<findings::ContactRow> rows = facility_contact_rows(model, facilities, groups);
        // A row may carry no gap, so its presence is tested before it is compared with the limit.
        units_differ = std::any_of(rows.begin(), rows.end(),
                                   [](const findings::ContactRow& row) { return row.gap && *row.gap > CONSISTENCY_LIMIT; });
        // Receives the rows within the limit as well; the limit is passed along so that the
        // finding applies the same one as this section.
        Lines found = findings::same_contact(rows, CONSISTENCY_LIMIT);
        const std::string clause = contact_clause(unjudged);
        // Empty lines are left as they are, since text on them would join paragraphs that they
        // separate.
        for (std::string& text : found)
            if (!text.empty() && !clause.empty()) text += clause;
        detail::append(lines, found);
        detail::append(lines, left_out_of_contacts(model, facilities, groups));
    }

    if (flagged.empty()) {
        // The cast drops a fraction: a limit of 12.5 would print as 12, so the sentence states the
        // limit exactly only while it is a whole number.
        const std::string limit = std::to_string(static_cast<long long>(CONSISTENCY_LIMIT));
        // Antigen labels this time, not facility names, because the sentence below is about the
        // totals.
        std::vector<std::string> unjudged;
        for (const auto& group : groups)
            for (const auto& code : group.antigens)
                if (model.dose_below_zero(code)) unjudged.push_back(epi_vocabulary::label_of(code));
        // The scope's totals, apart from the units' own figures above.
        const std::string scope = core::render::markdown::line_safe(ctx.scope_label());
        const std::string of_scope = core::render::markdown::line_safe(ctx.of_scope());
        // High and low facilities can even out in a sum. One with 100 and 50 and another with 50
        // and 100 both give 150 and 150, no spread in the total against 50% in each. The longer
        // ending tells the reader this.
        lines.push_back(T("In the totals of " + scope + ", no contact shows a spread beyond " + limit + "%" +
                              (units_differ ? "; the spreads above are those of single units, which the totals "
                                              "add together."
                                            : "."),
                          "Dans les totaux " + of_scope + ", aucun contact ne pr\u00e9sente un \u00e9cart "
                              "sup\u00e9rieur \u00e0 " + limit + " %" +
                              (units_differ ? " ; les \u00e9carts ci-dessus sont ceux d'unit\u00e9s prises une \u00e0 "
                                              "une, que les totaux additionnent."
                                            : ".")) +
                        contact_clause(unjudged));
        lines.emplace_back();
        // Returning here leaves out the closing request, which speaks of the contacts flagged
        // above and would have none to point to.
        return lines;
    }
    for (const auto& contact : flagged) {
        std::vector<std::string> unjudged;
        // Goes back from the flagged contact to its group by the phrase, so two groups must not
        // share one. The group is needed because the antigens with an unread total are no longer
        // in the contact's own pairs.
        for (const auto& group : groups)
            if (group.phrase == contact.phrase)
                for (const auto& code : group.antigens)
                    if (model.dose_below_zero(code)) unjudged.push_back(epi_vocabulary::label_of(code));
        // The spread comes from the antigens that could be read, and the clause names those that
        // were set aside.
        lines.push_back(contact_sentence(contact) + contact_clause(unjudged));
        lines.emplace_back();
    }
    // Asked once, after the last flagged contact, and worded to cover them all.
    detail::request(
        lines,
        "establish for each contact above whether the vaccine was out of stock, not offered, or given without "
        "being recorded",
        "\u00e9tablir pour chaque contact ci-dessus si le vaccin \u00e9tait en rupture, non propos\u00e9, ou "
        "administr\u00e9 sans \u00eatre enregistr\u00e9");
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections2
