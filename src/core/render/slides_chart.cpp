// The native bar chart slide: categories read from the top, every bar
// labelled, the numbers carried by the chart's embedded workbook.
#include <algorithm>

#include "base/text_forms.hpp"
#include "core/render/slides.hpp"
#include "office/chart.hpp"

namespace corvane::core::render::slides {

namespace {

// One decimal place, ties to even on the exact binary value (30.25 -> 30.2).
double one_decimal(double v) {
    double out = 0;
    base::parse_double(base::format_fixed(v, 1), out);
    return out;
}

}  // namespace

void Deck::chart(const ChartSpec& spec) {
    clear();
    if (spec.categories.empty() || spec.series.empty()) return;
    const std::size_t n = spec.categories.size();
    // Refused before the slide is opened, so a bad block adds nothing.
    office::BarChart c;
    c.direction = office::BarDirection::bar;
    c.grouping = office::BarGrouping::clustered;
    // A horizontal bar chart draws its first category at the bottom: the
    // categories and every list that goes with them are stored reversed.
    c.categories.assign(spec.categories.rbegin(), spec.categories.rend());
    for (const SeriesSpec& s : spec.series) {
        if (s.values.size() > n)
            throw base::ValueError("The chart series " + base::quote_text(s.name) + " has " + std::to_string(s.values.size()) +
                                   " values for " + std::to_string(n) + " categories.");
        if (s.colours.size() > n)
            throw base::ValueError("The chart series " + base::quote_text(s.name) + " has " + std::to_string(s.colours.size()) +
                                   " colours for " + std::to_string(n) + " categories.");
        office::ChartSeries out;
        out.name = s.name;
        // A shorter list is padded at its end, so entry k stays with category k.
        std::vector<std::optional<double>> values = s.values;
        values.resize(n);
        for (auto& v : values)
            if (v) v = one_decimal(*v);
        out.values.assign(values.rbegin(), values.rend());
        if (s.colour) out.fill = office::rgb_hex(*s.colour);
        for (std::size_t k = 0; k < s.colours.size(); ++k)
            out.point_fills[n - 1 - k] = office::rgb_hex(s.colours[k].empty() ? "7A8794" : s.colours[k]);
        c.series.push_back(std::move(out));
    }
    const double text_size = n <= 16 ? 12 : n <= 26 ? 10 : 8;
    c.text_size = text_size;
    c.font = std::string(BODY_FONT);
    c.legend = c.series.size() >= 2 ? std::optional(office::LegendPosition::top) : std::nullopt;
    c.gap_width = c.series.size() == 1 ? 45 : 60;
    c.overlap = 0;
    office::DataLabels labels;
    labels.show_value = true;
    labels.number_format = spec.number_format;
    labels.source_linked = false;
    labels.position = "outEnd";
    labels.font_size = n <= 20 ? 11 : 9;
    c.labels = labels;
    c.value_min = 0;
    if (spec.maximum && *spec.maximum != 0) c.value_max = *spec.maximum;
    c.value_gridlines = true;
    c.gridline_color = "E3E6EA";
    c.value_tick_size = 11;
    c.category_tick_size = text_size;

    office::SlideWriter& slide = content_slide(spec.title && !spec.title->empty() ? *spec.title
                                            : heading_.empty()                  ? section_
                                                                                : heading_);
    Emu top = TOP;
    if (!spec.caption.empty()) {
        text(slide, LEFT, top - in(0.08), BODY_W, in(0.4), spec.caption, 13, MUTED, true);
        top += in(0.4);
    }
    if (!spec.legend.empty()) {
        text(slide, LEFT, top - in(0.08), BODY_W, in(0.35), spec.legend, 12, MUTED);
        top += in(0.36);
    }
    slide.chart(c, LEFT, top, BODY_W, TOP + BODY_H - top);
}

}  // namespace corvane::core::render::slides
