// The same-contact slides: one contact's antigens side by side for every
// unit that gave them, the unit whose counts disagree the most named under
// the chart and, when the gap is wide, pointed at by a red arrow.
#include <algorithm>
#include <string>
#include <vector>

#include "base/text_forms.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

namespace ref = epi_reference_tables;
using i18n::T;

// A spread strictly above it is pointed at on the chart.
constexpr double kPointerAbove = 20.0;


}  // namespace

void _simultaneous(Deck& deck, const Context& ctx, const std::vector<std::string>& antigens,
                   std::string_view label) {
    // A district deck compares its vaccinating facilities, each by its own
    // doses; the regional deck its districts.
    const bool regional = is_regional(ctx);
    const std::vector<std::string> candidates = regional ? _districts(ctx) : _facility_units(ctx);
    const epi_contacts::CountOf value_of(_contact_count_of(ctx));

    // A unit that gave none of the contact's antigens has nothing to
    // compare and would only flatten the scale.
    std::vector<std::string> units;
    for (const std::string& unit : candidates)
        if (std::any_of(antigens.begin(), antigens.end(), [&](const std::string& antigen) {
                const Value value = value_of(unit, antigen);
                return value && *value != 0;
            }))
            units.push_back(unit);

    Series series;
    for (const std::string& antigen : antigens) {
        std::vector<Value> values;
        values.reserve(units.size());
        for (const std::string& unit : units) values.push_back(value_of(unit, antigen));
        series.emplace_back(ref::label_of(antigen), std::move(values));
    }

    const auto gap = epi_contacts::widest_unit(units, value_of, antigens);
    std::optional<std::string> note;
    std::string spread;
    // Units whose count at this contact is to validate: no gap is named
    // while they stand, since which unit differs most stands on them.
    std::string unsure;
    for (const std::string& unit : units)
        if (std::any_of(antigens.begin(), antigens.end(),
                        [&](const std::string& antigen) { return formatting::is_to_validate(value_of(unit, antigen)); }))
            unsure += (unsure.empty() ? "" : ", ") + unit;
    if (!unsure.empty())
        note = T("To validate: the doses of " + unsure + " at this contact, built on a dose cell below zero or holding "
                 "no number. No gap between antigens is named while they stand.",
                 "\u00c0 valider : les doses de " + unsure + " \u00e0 ce contact, calcul\u00e9es sur une case de doses "
                 "n\u00e9gative ou sans nombre. Aucun \u00e9cart entre antig\u00e8nes n'est nomm\u00e9 tant "
                 "qu'elles restent.");
    if (gap && gap->spread > epi_contacts::CONSISTENCY_LIMIT) {
        spread = base::format_fixed(gap->spread, 0);
        const std::string low = ref::label_of(gap->low);
        note = T(gap->unit + " differs by " + spread + "% between antigens given at the same visit. " + low +
                     " is the lower count. Either a vaccine was not given, or it was given and not recorded.",
                 gap->unit + " pr\u00e9sente un \u00e9cart de " + spread + "\u202f% entre des antig\u00e8nes administr\u00e9s au m\u00eame contact. " +
                     low + " est l'effectif le plus bas. Soit un vaccin n'a pas \u00e9t\u00e9 administr\u00e9, soit il l'a \u00e9t\u00e9 sans "
                           "\u00eatre enregistr\u00e9.");
    }
    // An antigen of the same visit that the chart does not compare is named
    // as left out, with the spread it would show, as the report says it.
    for (const epi_contacts::ContactGroup& group : epi_contacts::SAME_CONTACT()) {
        if (group.antigens != antigens) continue;
        for (const std::string& code : group.left_out) {
            if (!ctx.model.total(code)) continue;
            const std::string sentence = epi_sections2::left_out_of_contact(group, code, candidates, value_of);
            note = note && !note->empty() ? *note + " " + sentence : sentence;
        }
        break;
    }
    const std::string contact(label);
    Slide& slide = deck.chart(T("Vaccines administered simultaneously at the " + contact,
                                "Vaccins administr\u00e9s simultan\u00e9ment au " + contact),
                              units, series, {.note = note, .callout_room = gap && gap->spread > kPointerAbove});
    if (gap && gap->spread > kPointerAbove)
        _point_at(deck, slide, units, gap->index, T(spread + "% gap", "\u00e9cart " + spread + "\u202f%"));
}

void _point_at(Deck& /*deck*/, Slide& slide, const std::vector<std::string>& categories, std::optional<int> index,
               std::string_view caption) {
    if (!index || categories.empty()) return;
    // The chart's plot band, in proportion to the frame the chart primitive
    // draws: the categories evenly spaced from 0.6 in inside its left edge
    // to 0.3 in inside its right edge. Close to, not measured from, the
    // rendered columns. The caption and the arrow under it sit in the top of
    // the chart's frame, which the chart keeps free over its bars
    // (ChartOptions::callout_room), clear of the slide's heading.
    const double band_left = static_cast<double>(MARGIN + office::inches(0.6));
    const double band_width = static_cast<double>(FULL_WIDTH - office::inches(0.9));
    const double step = band_width / static_cast<double>(std::max<std::size_t>(categories.size(), 1));
    const double x = band_left + step * *index + step / 2 - static_cast<double>(office::inches(0.14));
    const Emu left = static_cast<Emu>(x);
    const Emu caption_top = CHART_TOP + office::inches(0.1);
    const Emu caption_height = office::inches(0.35);
    slide.shape(office::ShapeKind::down_arrow, left, caption_top + caption_height, office::inches(0.28),
                office::inches(0.55), RED);

    office::RunStyle style;
    style.size = 11;
    style.bold = true;
    style.font = std::string(BODY_FONT);
    style.colour = std::string(RED);
    office::TextParagraph paragraph;
    paragraph.runs.push_back({std::string(caption), style});
    paragraph.align = office::Align::center;
    const Emu caption_width = office::inches(3.0);
    const Emu caption_left =
        std::clamp(left + office::inches(0.14) - caption_width / 2, MARGIN, MARGIN + FULL_WIDTH - caption_width);
    slide.text_box(caption_left, caption_top, caption_width, caption_height, {paragraph});
}

}  // namespace corvane::legacy::epi_report::epi_pptx
