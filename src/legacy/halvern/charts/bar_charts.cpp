// Bars: barh_facilities, top_causes, grouped_pair, coverage_bars.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/error.hpp"
#include "base/regex.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"

namespace corvane::legacy::halvern::charts {

namespace {

// A horizontal chart of one GREEN bar per item, the largest at the top.
struct SingleBars {
    std::size_t cut;     // characters kept of a name
    double per_bar;      // inches of height per bar
    int value_bins;      // intervals of the value axis; 0 automatic
};
// Ten facilities take 0.28 * 10 + 0.7 = 3.5 inches and ten causes 3.7. Three facilities would take
// 1.54, so the minimum of 1.6 in single_height applies.
constexpr SingleBars FACILITIES{32, 0.28, 5};
constexpr SingleBars CAUSES{46, 0.3, 0};

// The legend's name of the bars that are figures to validate.
std::string marked_series() { return i18n::T("figure to validate", "chiffre à valider"); }

double single_height(const SingleBars& kind, std::size_t n) { return std::max(1.6, kind.per_bar * double(n) + 0.7); }

// Shared by barh_facilities and top_causes. The items are taken by value because they are sorted
// here. Returns nullptr for an empty list, which saved turns into no file.
std::unique_ptr<plot::Figure> single_bars(Items items, const SingleBars& kind, const std::string& title,
                                          const std::vector<std::string>& to_validate = {}) {
    if (items.empty()) return nullptr;
    // Ascending, because position 0 is the bottom of the axis. Later steps rely on this order: the
    // first item is the smallest value and the last the largest. Of equal values, the one given
    // later stands higher.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::size_t n = items.size();
    std::vector<double> y, values;
    std::vector<std::string> names;
    // The bars that are figures to validate stand apart from the others'
    // hue, in a series of their own that the legend names; every label is
    // the bar's value.
    std::vector<double> y_marked, marked;
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < n; ++i) {
        // Compared with the full name, before it is cut, so `to_validate` must hold uncut names.
        const bool mark = std::find(to_validate.begin(), to_validate.end(), items[i].first) != to_validate.end();
        (mark ? y_marked : y).push_back(double(i));
        (mark ? marked : values).push_back(items[i].second);
        names.push_back(first_chars(items[i].first, kind.cut));
        // What the reader sees of the bar: the cut name, its series, the value, its label and the
        // colour. Plain bars have an empty series name.
        shown.push_back({names.back(), mark ? marked_series() : "", items[i].second, fmt(items[i].second),
                         std::string(mark ? YELLOW : GREEN)});
    }
    auto fig = new_figure(single_height(kind, n));
    plot::Axes& ax = fig->axes();
    // Both series share one set of positions, so marked and plain bars stay in order of size.
    // Plain bars carry no legend text, and the legend appears only when there is a marked bar.
    if (!y.empty()) ax.barh(y, values, {.thickness = 0.62, .colour = std::string(GREEN)});
    if (!y_marked.empty()) {
        ax.barh(y_marked, marked, {.thickness = 0.62, .colour = std::string(YELLOW), .label = marked_series()});
        ax.legend({.loc = plot::LegendLoc::LowerRight, .font_size = 8, .frame = false});
    }
    std::vector<double> at;
    for (std::size_t i = 0; i < n; ++i) at.push_back(double(i));
    ax.set_yticks(at, names);
    // A value below zero (a count to validate) draws its bar left of zero,
    // inside the plot, as its label does.
    const double vmin = std::min(0.0, items.front().second);
    // The range takes in zero, where the bars start. If every value is zero it would have no
    // width, so the upper end becomes 1.
    double vmax = std::max(0.0, items.back().second);
    if (vmax - vmin == 0) vmax = 1;
    // Label gaps and margins are shares of this range. For values from 0 to 100 the largest bar's
    // label starts at 101.2 and the axis ends at 112; with a smallest value of -20 the range is
    // 120 and the axis runs from -34.4 to 114.4.
    const double span = vmax - vmin;
    for (std::size_t i = 0; i < n; ++i)
        ax.text(shown[i].value + 0.012 * span, double(i), shown[i].label,
                {.size = 8, .colour = std::string(INK), .ha = plot::HAlign::Left, .va = plot::VAlign::Center});
    ax.set_xlim(vmin < 0 ? vmin - 0.12 * span : 0.0, vmax + 0.12 * span);
    if (kind.value_bins > 0) ax.xaxis().set_locator({.nbins = kind.value_bins});
    // Ticks of tens of thousands or more read as the bars' own labels do
    // ("500k", "1.5M"): their full digits run into each other.
    if (std::max(std::fabs(vmin), vmax) >= 10'000) ax.xaxis().set_formatter([](double v) { return fmt(v); });
    // Lines across the categories would add nothing to the bars; those of the value axis stay.
    ax.grid(false, "y");
    set_title(ax, title);
    finish(ax);
    // `shown` lists the bars from the bottom up, in the order of the sorted items.
    record(*fig, title, shown);
    return fig;
}

// Unicode letters count, so a word with accents breaks like one without.
bool letter(char32_t c) { return u_isalpha(UChar32(c)) != 0; }

// The pieces a line may break between: runs of spaces, and words cut after
// a hyphen that has two letters before it and two after it (a hyphen
// between them allowed: "x-ray-proof").
std::vector<std::u32string> chunks(const std::u32string& text) {
    // The pieces joined again give the text unchanged. "Penta-valent" gives "Penta-" and "valent";
    // "x-ray" stays whole, having one letter before its hyphen, and "Covid-19" does too, as digits
    // follow.
    std::vector<std::u32string> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t j = i;
        if (text[i] == U' ') {
            while (j < n && text[j] == U' ') ++j;
        } else {
            while (j < n && text[j] != U' ') {
                ++j;
                if (text[j - 1] == U'-' && j >= 3 && letter(text[j - 2]) && letter(text[j - 3]) && j < n &&
                    letter(text[j]) &&
                    ((j + 1 < n && letter(text[j + 1])) ||
                     (j + 2 < n && text[j + 1] == U'-' && letter(text[j + 2]))))
                    break;
            }
        }
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

bool blank(const std::u32string& s) { return std::all_of(s.begin(), s.end(), [](char32_t c) { return c == U' '; }); }

// The largest value of both series, but 1 when none is above zero, so that the axis keeps a width.
double grouped_top(const std::vector<double>& a, const std::vector<double>& b) {
    double top = 0;
    for (double v : a) top = std::max(top, v);
    for (double v : b) top = std::max(top, v);
    return top == 0 ? 1 : top;
}

}  // namespace

double barh_facilities_height(std::size_t n) { return single_height(FACILITIES, n); }
double top_causes_height(std::size_t n) { return single_height(CAUSES, n); }
double grouped_pair_height(std::size_t n) { return std::max(1.8, 0.42 * double(n) + 0.8); }

std::unique_ptr<plot::Figure> barh_facilities_figure(const base::OrderedMap<double>& fac_totals,
                                                     const std::string& title,
                                                     const std::vector<std::string>& to_validate) {
    // The map's entries are copied into a list, since single_bars reorders what it draws.
    return single_bars(Items(fac_totals.begin(), fac_totals.end()), FACILITIES, title, to_validate);
}

std::unique_ptr<plot::Figure> top_causes_figure(const Items& items, const std::string& title,
                                                const std::vector<std::string>& to_validate) {
    return single_bars(items, CAUSES, title, to_validate);
}

std::unique_ptr<plot::Figure> grouped_pair_figure(const std::vector<std::string>& fac_labels,
                                                  const std::vector<double>& series_a,
                                                  const std::vector<double>& series_b, const std::string& name_a,
                                                  const std::string& name_b, const std::string& title) {
    // The three lists are read by the same index, so unequal lengths are refused before anything
    // is read.
    if (series_a.size() != fac_labels.size() || series_b.size() != fac_labels.size())
        throw base::ValueError("a grouped chart of " + std::to_string(fac_labels.size()) + " facilities was given " +
                               std::to_string(series_a.size()) + " and " + std::to_string(series_b.size()) +
                               " values");
    // Holds indexes into the caller's lists, not values, so that a facility's label and both its
    // figures stay together through the sorting. A facility with zero in both series is left out;
    // if that leaves none, there is no figure.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < fac_labels.size(); ++i)
        if (series_a[i] != 0 || series_b[i] != 0) kept.push_back(i);
    if (kept.empty()) return nullptr;
    // Sorted by the sum of the two values, the smallest first and so at the bottom: a facility
    // with 10 and 5 stands above one with 12 and 0.
    std::stable_sort(kept.begin(), kept.end(), [&](std::size_t p, std::size_t q) {
        return series_a[p] + series_b[p] < series_a[q] + series_b[q];
    });
    const std::size_t n = kept.size();
    std::vector<double> ya, yb, y, a, b;
    std::vector<std::string> names;
    for (std::size_t k = 0; k < n; ++k) {
        y.push_back(double(k));
        // Offsets of 0.21 with bars 0.38 thick put the first series at 0.02 to 0.40 above the
        // centre and the second as far below it. That leaves 0.04 between the two bars and 0.2 to
        // the next facility's pair.
        ya.push_back(double(k) + 0.21);
        yb.push_back(double(k) - 0.21);
        a.push_back(series_a[kept[k]]);
        b.push_back(series_b[kept[k]]);
        names.push_back(first_chars(fac_labels[kept[k]], 32));
    }
    auto fig = new_figure(grouped_pair_height(n));
    plot::Axes& ax = fig->axes();
    ax.barh(ya, a, {.thickness = 0.38, .colour = std::string(BLUE), .label = name_a});
    ax.barh(yb, b, {.thickness = 0.38, .colour = std::string(AQUA), .label = name_b});
    ax.set_yticks(y, names);
    const double vmax = grouped_top(a, b);
    // A value below zero (a count to validate) draws its bar left of zero,
    // inside the plot, as its label does.
    double vmin = 0;
    for (double v : a) vmin = std::min(vmin, v);
    for (double v : b) vmin = std::min(vmin, v);
    // As in single_bars, gaps and margins are shares of the range. grouped_top is at least above
    // zero and the lower end at most zero, so this is never zero.
    const double span = vmax - vmin;
    const plot::TextStyle value{.size = 7, .colour = std::string(INK), .ha = plot::HAlign::Left,
                                .va = plot::VAlign::Center};
    std::vector<Shown> shown;
    // Two passes rather than one, so `shown` lists the whole first series and then the whole
    // second.
    for (std::size_t k = 0; k < n; ++k) {
        ax.text(a[k] + 0.012 * span, ya[k], fmt(a[k]), value);
        shown.push_back({names[k], name_a, a[k], fmt(a[k]), std::string(BLUE)});
    }
    for (std::size_t k = 0; k < n; ++k) {
        ax.text(b[k] + 0.012 * span, yb[k], fmt(b[k]), value);
        shown.push_back({names[k], name_b, b[k], fmt(b[k]), std::string(AQUA)});
    }
    ax.set_xlim(vmin < 0 ? vmin - 0.14 * span : 0.0, vmax + 0.14 * span);
    ax.grid(false, "y");
    ax.legend({.loc = plot::LegendLoc::LowerRight, .font_size = 8, .frame = false});
    set_title(ax, title);
    finish(ax);
    record(*fig, title, shown);
    return fig;
}

std::string without_brackets(std::string_view label) {
    // Matches up to the nearest closing bracket, so text after it survives: "BCG (0-11 m) doses"
    // becomes "BCG doses". The blanks before the bracket go with it; a bracket that is not closed
    // stays.
    static const base::Regex brackets(R"(\s*\(.*?\))");
    return brackets.sub("", label);
}

// Breaks a text into lines of at most `width` code points, as far as its pieces allow. "Penta 1
// dropout" at 12 gives "Penta 1" and "dropout": the blank after the 1 still fits, the next word
// does not, and the blank at the line's end is dropped.
std::string wrap(std::string_view text, std::size_t width) {
    std::u32string spaced = base::to_u32(text);
    // Tabs and line breaks become blanks first, because chunks splits at U' ' alone.
    for (char32_t& c : spaced)
        if (base::is_space(c)) c = U' ';
    std::vector<std::u32string> rest = chunks(spaced);
    // Reversed so that the next piece is at the back, where it can be taken off cheaply.
    std::reverse(rest.begin(), rest.end());
    std::vector<std::u32string> lines;
    while (!rest.empty()) {
        // A line after the first does not start with a blank; blanks at the very start of the text
        // are kept.
        if (!lines.empty() && blank(rest.back())) rest.pop_back();
        std::vector<std::u32string> line;
        std::size_t used = 0;
        while (!rest.empty() && used + rest.back().size() <= width) {
            used += rest.back().size();
            line.push_back(std::move(rest.back()));
            rest.pop_back();
        }
        // Reached with the next piece not fitting. One that is no longer than a full line simply
        // waits for the next line; a longer one would not fit there either and is dealt with here.
        if (!rest.empty() && rest.back().size() > width) {
            // A piece longer than a line is cut after its last hyphen that
            // fits what is left of this one; without such a hyphen it is
            // never cut ("Breastfeedin|g"): it stands whole on a line of its
            // own, wider than the others.
            std::u32string& piece = rest.back();
            // The room left on this line, at least 1 for a width of zero.
            const std::size_t room = width < 1 ? 1 : width > used ? width - used : 0;
            // Searching back from room - 1 keeps the hyphen itself within the room.
            // "A-123456789012" at width 12 gives "A-" and then "123456789012". The test that
            // follows refuses a cut that would leave nothing but hyphens on the line.
            const std::size_t hyphen = room > 0 ? piece.rfind(U'-', room - 1) : std::u32string::npos;
            if (hyphen != std::u32string::npos && hyphen > 0 &&
                std::any_of(piece.begin(), piece.begin() + long(hyphen), [](char32_t c) { return c != U'-'; })) {
                line.push_back(piece.substr(0, hyphen + 1));
                piece.erase(0, hyphen + 1);
            } else if (line.empty() || (line.size() == 1 && blank(line.back()))) {
                // Taken whole only when the line holds nothing but perhaps a blank. Otherwise the
                // line is closed and the piece comes up again on the next one, so the loop still
                // moves on.
                line.push_back(std::move(piece));
                rest.pop_back();
            }
        }
        // A run of spaces is one piece, so one removal clears the end of the line. A line left
        // empty by it is not written.
        if (!line.empty() && blank(line.back())) line.pop_back();
        if (!line.empty()) {
            std::u32string joined;
            for (const auto& p : line) joined += p;
            lines.push_back(std::move(joined));
        }
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += base::to_utf8(lines[i]);
    }
    return out;
}

std::vector<std::string> coverage_tick_labels(const std::vector<std::string>& labels) {
    std::vector<std::string> out;
    for (const auto& l : labels) {
        std::string short_label = without_brackets(l);
        // More than eight labels stay on one line because coverage_tick_style slants them from the
        // same count on. The two limits must change together.
        out.push_back(labels.size() > 8 ? short_label : wrap(short_label, 12));
    }
    return out;
}

plot::TickLabelStyle coverage_tick_style(std::size_t n) {
    if (n > 8) return {.size = 8, .rotation = 30, .ha = plot::HAlign::Right};
    return {.size = 8};
}

std::string coverage_axis_title() { return i18n::T("coverage %", "couverture %"); }

std::string coverage_value_label(double v) { return i18n::fpct(v, 1); }

namespace {
constexpr double VALUE_PAD = 2;       // points between a bar's top and its value label
constexpr double LINE_CLEARANCE = 1;  // points kept between the target line and a label
}  // namespace

// Draws the bars in the order given, unlike the horizontal charts. It works in two stages: bars,
// line, axes and title first, then a layout that fixes the scale, and after it the texts whose
// places depend on that scale. Returns nullptr for an empty list.
std::unique_ptr<plot::Figure> coverage_bars_figure(const Items& items, const std::string& title, double target,
                                                   const std::vector<std::string>& to_validate) {
    if (items.empty()) return nullptr;
    const std::size_t n = items.size();
    std::vector<double> x, values;
    std::vector<std::string> labels;
    // As barh_facilities draws them, the bars to validate apart.
    std::vector<bool> marks;
    std::vector<double> x_plain, plain, x_marked, marked;
    for (std::size_t i = 0; i < n; ++i) {
        x.push_back(double(i));
        labels.push_back(items[i].first);
        values.push_back(items[i].second);
        marks.push_back(std::find(to_validate.begin(), to_validate.end(), items[i].first) != to_validate.end());
        (marks.back() ? x_marked : x_plain).push_back(double(i));
        (marks.back() ? marked : plain).push_back(items[i].second);
    }
    auto fig = new_figure(3.0);
    plot::Axes& ax = fig->axes();
    if (!x_plain.empty()) ax.bar(x_plain, plain, {.thickness = 0.58, .colour = std::string(GREEN)});
    if (!x_marked.empty()) {
        ax.bar(x_marked, marked, {.thickness = 0.58, .colour = std::string(YELLOW), .label = marked_series()});
        // Under the tick labels, clear of the bars, their values and the
        // target's label.
        ax.legend({.loc = plot::LegendLoc::UpperCenter, .bbox_to_anchor = std::pair{0.5, -0.26}, .font_size = 8,
                   .frame = false});
    }
    ax.axhline(target, {.colour = std::string(TARGET), .width = 1.2, .dash = plot::Dash::Dashed});
    // Gives each bar a slot one unit wide, with bar i in the middle of it; x_at further down
    // depends on these limits.
    ax.set_xlim(-0.5, double(n) - 0.5);
    // The target takes part, so its line is inside the plot even when all bars are lower. With a
    // target of 90 and a largest value of 95 the axis ends at 1.18 * 95 = 112.1, which leaves room
    // for the labels.
    const double m = std::max(target, *std::max_element(values.begin(), values.end()));
    ax.set_xticks(x, coverage_tick_labels(labels));
    ax.xaxis().set_tick_label_style(coverage_tick_style(n));
    ax.set_ylim(0.0, 1.18 * m);
    ax.set_ylabel(coverage_axis_title());
    ax.grid(false, "x");
    set_title(ax, title);
    finish(ax);
    // The labels go on once the plot's scale is known: a value label the
    // target line would cross stands just above the line, and the target's
    // own label goes where no bar and no value label covers it.
    lay_out(*fig);
    // Positions on the laid-out figure grow downwards, so a higher value has a smaller y. The
    // scale can be taken from the upper limit alone because the axis starts at zero.
    const plot::Box area = fig->boxes().area;
    const double per_unit = (area.bottom - area.top) / ax.yaxis().view_limits().second;
    const double per_bar = (area.right - area.left) / double(n);
    auto x_at = [&](double d) { return area.left + (d + 0.5) * per_bar; };
    auto y_at = [&](double v) { return area.bottom - v * per_unit; };
    // Must match the family and size the labels are drawn with below, or the measured boxes would
    // not be those of the texts.
    const plot::Font font{style().font_family, 8, false};

    // The boxes the target's label has to avoid: for each bar the bar itself, 0.29 to either side
    // as half its thickness of 0.58, and its value label.
    std::vector<plot::Box> taken;
    std::vector<bool> above_line(n);
    for (std::size_t i = 0; i < n; ++i) {
        taken.push_back({x_at(x[i] - 0.29), y_at(values[i]), x_at(x[i] + 0.29), area.bottom});
        const plot::TextExtent e = plot::measure_text(coverage_value_label(values[i]), font);
        // The label would reach from `bottom` up to `top`, which is the smaller number.
        const double bottom = y_at(values[i]) - VALUE_PAD, top = bottom - e.height, line = y_at(target);
        above_line[i] = line <= bottom + LINE_CLEARANCE && line >= top - LINE_CLEARANCE;
        const double b = above_line[i] ? line - VALUE_PAD - LINE_CLEARANCE : bottom;
        taken.push_back({x_at(x[i]) - e.width / 2, b - e.height, x_at(x[i]) + e.width / 2, b});
    }

    const std::string target_text = target_label(target, "%");
    const plot::TextExtent te = plot::measure_text(target_text, font);
    // The target's label rests just above its line; only its horizontal place is still open.
    const double label_bottom = y_at(target) - LINE_CLEARANCE;
    struct Spot {
        double x;
        plot::HAlign ha;
        double offset;
    };
    // Places to try, in order of preference: the right end of the line, the left end, then centred
    // on each bar from the last to the first. The first that fits is used.
    std::vector<Spot> spots{{double(n) - 0.5, plot::HAlign::Right, -VALUE_PAD},
                            {-0.5, plot::HAlign::Left, VALUE_PAD}};
    for (std::size_t i = n; i-- > 0;) spots.push_back({x[i], plot::HAlign::Center, 0});
    // A place fits when the whole label is inside the plot area and touches none of the boxes in
    // `taken`. The offset is part of the test, so the label must later be drawn with the same one.
    auto fits = [&](const Spot& s) {
        const double anchor = x_at(s.x) + s.offset;
        const double left = s.ha == plot::HAlign::Left ? anchor
                            : s.ha == plot::HAlign::Right ? anchor - te.width
                                                          : anchor - te.width / 2;
        const plot::Box box{left, label_bottom - te.height, left + te.width, label_bottom};
        if (box.left < area.left || box.right > area.right || box.top < area.top) return false;
        return std::none_of(taken.begin(), taken.end(), [&](const plot::Box& t) { return t.overlaps(box); });
    };
    const auto spot = std::find_if(spots.begin(), spots.end(), fits);
    if (spot != spots.end()) {
        ax.text(spot->x, target, target_text,
                {.size = 8, .colour = std::string(TARGET), .ha = spot->ha, .va = plot::VAlign::Bottom,
                 .offset_x = spot->offset, .offset_y = LINE_CLEARANCE});
    } else {
        // Bars and labels above the line everywhere: beside the plot area,
        // at the line's right end.
        ax.text(double(n) - 0.5, target, target_text,
                {.size = 8, .colour = std::string(TARGET), .ha = plot::HAlign::Left, .va = plot::VAlign::Center,
                 .offset_x = VALUE_PAD});
    }
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < n; ++i) {
        // Repeats the placing used for `taken`: a moved label hangs on the target, 3 points above
        // the line, any other on its value, 2 points above the bar. Changing one of the two places
        // means changing both.
        ax.text(x[i], above_line[i] ? target : values[i], coverage_value_label(values[i]),
                {.size = 8, .colour = std::string(INK), .ha = plot::HAlign::Center, .va = plot::VAlign::Bottom,
                 .offset_y = above_line[i] ? VALUE_PAD + LINE_CLEARANCE : VALUE_PAD});
        shown.push_back({labels[i], marks[i] ? marked_series() : "", values[i], coverage_value_label(values[i]),
                         std::string(marks[i] ? YELLOW : GREEN)});
    }
    // The target's label now stands outside the plot area, so the layout runs again to take it
    // into account. The texts are tied to data values with offsets in points and follow the new
    // scale.
    if (spot == spots.end()) lay_out(*fig);
    record(*fig, title, shown);
    return fig;
}

// This and the three functions below build their figure and pass it to saved. They return the path
// written, or nothing, with no file, when there was nothing to draw.
Path barh_facilities(const base::OrderedMap<double>& fac_totals, const std::string& title,
                     const std::filesystem::path& path, const std::vector<std::string>& to_validate) {
    return saved(barh_facilities_figure(fac_totals, title, to_validate), path);
}

Path top_causes(const Items& items, const std::string& title, const std::filesystem::path& path,
                const std::vector<std::string>& to_validate) {
    return saved(top_causes_figure(items, title, to_validate), path);
}

Path grouped_pair(const std::vector<std::string>& fac_labels, const std::vector<double>& series_a,
                  const std::vector<double>& series_b, const std::string& name_a, const std::string& name_b,
                  const std::string& title, const std::filesystem::path& path) {
    // Lists of unequal length throw before a file is touched, since the figure is built first.
    return saved(grouped_pair_figure(fac_labels, series_a, series_b, name_a, name_b, title), path);
}

Path coverage_bars(const Items& items, const std::string& title, const std::filesystem::path& path,
                   double target, const std::vector<std::string>& to_validate) {
    return saved(coverage_bars_figure(items, title, target, to_validate), path);
}

}  // namespace corvane::legacy::halvern::charts
