/*
 * Turns a status or a number into fill and ink hex strings by walking thresholds in order, so the
 * first test that matches decides the band. Missing input is settled before any comparison.
 * Ratios, rates and scorecard values fall into fixed bands, while completeness is interpolated
 * between colour stops. The legends at the end repeat the band limits as text labels, so a
 * threshold changed in a function needs the same change in its legend.
 */
#include "products/malaria/bands.hpp"

#include <cmath>
#include <cstdio>

namespace corvane::products::malaria::bands {

namespace {

FillInk pair(std::string_view fill, std::optional<std::string_view> ink = std::nullopt) {
    return {std::string(fill), ink ? Colour(std::string(*ink)) : std::nullopt};
}
// Unshaded, which is different from the grey NA fill that marks a value as not available.
const FillInk kNone{std::nullopt, std::nullopt};

struct Stop {
    double share;
    int rgb[3];
};
// Shares must rise from entry to entry: completeness_fill takes the first stop at or above its
// value and blends from the one before it.
constexpr Stop kStops[] = {
    {0.3, {192, 40, 58}}, {0.55, {244, 135, 74}}, {0.7, {251, 192, 90}}, {0.85, {180, 207, 89}}, {1.0, {74, 158, 92}},
};

std::string hex(const int c[3]) {
    // Six hex digits and the terminator take 7 bytes, which holds as long as each component stays
    // within 0 to 255.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c[0], c[1], c[2]);
    return buf;
}

}  // namespace

// The status outranks the ratio: "skip", "na" and "nd" are coloured without looking at the number,
// and other statuses fall through to the bands.
FillInk ratio_cell(std::string_view status, std::optional<double> ratio, std::string_view kind) {
    const bool eq = kind == "eq";
    if (status == "skip") return pair(NA);
    // Both sides are zero here, so an equality holds and is green, while a >= check has nothing to
    // show and stays grey.
    if (status == "na") return pair(eq ? GREEN : NA);
    if (status == "nd") return pair(ND, WHITE_INK);
    if (!ratio) return pair(NA);
    const double r = *ratio;
    if (eq) {
        // Equality is tested first because 1 also lies inside the yellow-green band below.
        if (std::fabs(r - 1) < 1e-9) return pair(GREEN);
        if (r < 0.5) return pair(RED);
        if (r <= 0.75) return pair(ORANGE_SOFT);
        if (r < 0.95) return pair(YELLOW_SOFT);
        if (r < 1.05) return pair(YELLOW_GREEN);
        if (r < 1.25) return pair(YELLOW_SOFT);
        if (r < 1.5) return pair(ORANGE_SOFT);
        return pair(RED);
    }
    // The small margin keeps a quotient that rounding pushed just above 1 in the green band.
    if (r <= 1.000000001) return pair(GREEN_SOFT);
    if (r < 1.05) return pair(YELLOW);
    if (r < 1.25) return pair(YELLOW_SOFT);
    if (r < 1.5) return pair(ORANGE_SOFT);
    return pair(RED);
}

FillInk rate_cell(std::optional<double> rate) {
    if (!rate) return pair(NA);
    if (*rate <= 1e-9) return pair(GREEN);
    if (*rate < 10) return pair(YELLOW_SOFT);
    if (*rate < 20) return pair(ORANGE);
    return pair(RED);
}

std::string completeness_fill(std::optional<double> share) {
    if (!share) return std::string(NA);
    const double s = *share;
    if (s <= kStops[0].share) return hex(kStops[0].rgb);
    for (std::size_t i = 1; i < std::size(kStops); ++i) {
        const Stop& lo = kStops[i - 1];
        const Stop& hi = kStops[i];
        if (s > hi.share) continue;
        // Position between the two stops, 0 to 1. A share of 0.6 lies a third of the way from 0.55
        // to 0.7, giving 246, 154, 79 and so "F69A4F".
        const double t = (s - lo.share) / (hi.share - lo.share);
        int c[3];
        // Ties go to the even neighbour (90.5 -> 90).
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<int>(std::nearbyint(lo.rgb[k] + (hi.rgb[k] - lo.rgb[k]) * t));
        return hex(c);
    }
    // Reached only when the share is above the last stop, so values over 1 keep the final colour.
    return hex(kStops[std::size(kStops) - 1].rgb);
}

Colour completeness_ink(std::optional<double> share) {
    if (!share) return std::nullopt;
    if (*share <= 0.45 || *share >= 0.95) return std::string(WHITE_INK);
    return std::nullopt;
}

FillInk score_cell(std::string_view kind, std::optional<double> value) {
    if (!value) return kNone;
    const double v = *value;
    if (kind == "reporting") {
        if (v >= 80) return pair(SC_GREEN, WHITE_INK);
        if (v >= 50) return pair(SC_YELLOW);
        return pair(SC_RED, WHITE_INK);
    }
    if (kind == "positivity") {
        if (v > 100.000000001) return kNone;
        // A full 100 has its own dark band, with a margin for rounding; 99.5 is still plain red.
        if (v >= 99.999999999) return pair(SC_DARK, WHITE_INK);
        if (v >= 80) return pair(SC_RED, WHITE_INK);
        if (v >= 60) return pair(SC_GOLD);
        if (v >= 40) return pair(SC_YELLOW);
        return pair(SC_LIME);
    }
    if (kind == "morbidity" || kind == "severe") {
        if (v >= 99.999999999) return kNone;
        if (v >= 40) return pair(SC_RED, WHITE_INK);
        if (v >= 30) return pair(SC_GOLD);
        if (v >= 20) return pair(SC_YELLOW);
        if (v >= 10) return pair(SC_LIME);
        return pair(SC_BLUE);
    }
    // Any other kind, "plain" included, gets no shading.
    return kNone;
}

namespace {
std::pair<std::string, std::string> key(std::string_view fill, std::string_view label) {
    return {std::string(fill), std::string(label)};
}
}  // namespace

const Legend RATIO_LEGEND_GE{
    key(GREEN_SOFT, "[0\u20131]"),         key(YELLOW, "]1\u20131.05["),       key(YELLOW_SOFT, "[1.05\u20131.25["),
    key(ORANGE_SOFT, "[1.25\u20131.5["),   key(RED, "\u22651.5"),              key(ND, "ND"),
    key(NA, "NA"),
};
const Legend RATIO_LEGEND_EQ{
    key(RED, "<0.5"),
    key(ORANGE_SOFT, "[0.5\u20130.75]"),
    key(YELLOW_SOFT, "]0.75\u20130.95["),
    key(GREEN, "= 1"),
    key(YELLOW_GREEN, "]0.95\u20131.05["),
    key(YELLOW_SOFT, "[1.05\u20131.25["),
    key(ORANGE_SOFT, "[1.25\u20131.5["),
    key(RED, "\u22651.5"),
    key(ND, "ND"),
};
const Legend RATE_LEGEND{
    key(GREEN, "0"),
    key(YELLOW_SOFT, "]0\u201310["),
    key(ORANGE, "[10\u201320["),
    key(RED, "[20\u2013100]"),
};
// The swatches come from the gradient function itself, so they follow any change to the stops.
const Legend COMPLETENESS_LEGEND{
    key(completeness_fill(0.3), "\u226430%"), key(completeness_fill(0.55), "55%"),
    key(completeness_fill(0.7), "70%"),       key(completeness_fill(0.85), "85%"),
    key(completeness_fill(1.0), "100%"),      key(NA, "\u2014"),
};
const std::vector<std::pair<std::string, Legend>> SCORE_LEGEND{
    {"reporting", {key(SC_GREEN, "\u226580"), key(SC_YELLOW, "50\u201380"), key(SC_RED, "<50")}},
    {"positivity",
     {key(SC_LIME, "<40"), key(SC_YELLOW, "40\u201360"), key(SC_GOLD, "60\u201380"), key(SC_RED, "80\u2013100"),
      key(SC_DARK, "100")}},
    {"share",
     {key(SC_BLUE, "<10"), key(SC_LIME, "10\u201320"), key(SC_YELLOW, "20\u201330"), key(SC_GOLD, "30\u201340"),
      key(SC_RED, "40\u2013100")}},
};

}  // namespace corvane::products::malaria::bands
