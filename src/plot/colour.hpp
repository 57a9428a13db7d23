#pragma once
// Colours of the chart library: "#rrggbb" / "#rrggbbaa" hex texts.
#include <string_view>

namespace corvane::plot {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};

// "#rrggbb", "#rrggbbaa", "#rgb" (case-insensitive), or the words "none"
// (fully transparent), "white" and "black". Throws base::ValueError for any
// other text.
Rgba parse_colour(std::string_view text);

// The same colour with its alpha multiplied by `alpha`.
Rgba with_alpha(Rgba colour, double alpha);

}  // namespace corvane::plot
