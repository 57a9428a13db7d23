#pragma once
// The colours of the letter's dashboards and scorecard: each function maps
// one kind of value to a cell's (fill, ink), either of which may be none (no
// shading; the default text colour), and the legends explain them. The
// coherence bands are those the national programme prints on its DHIS2
// dashboards; the scorecard bands were read off the cells of a reference
// letter. Values the programme leaves unshaded stay unshaded: a positivity
// above 100 %, a morbidity or severe share of 100 %.
//
// These colours are this module's own: ORANGE and RED here are not the
// letter palette's colours of the same names.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::products::malaria::bands {

using Colour = std::optional<std::string>;
using FillInk = std::pair<Colour, Colour>;
using Legend = std::vector<std::pair<std::string, std::string>>;  // (fill, label)

// Coherence dashboards.
inline constexpr std::string_view NA = "D9D9D9";
inline constexpr std::string_view ND = "A50021";
inline constexpr std::string_view GREEN_SOFT = "A9D8A0";
inline constexpr std::string_view GREEN = "4CAF50";
inline constexpr std::string_view YELLOW = "FFFF00";
inline constexpr std::string_view YELLOW_SOFT = "FFE699";
inline constexpr std::string_view YELLOW_GREEN = "C6F15A";
inline constexpr std::string_view ORANGE = "FF9900";
inline constexpr std::string_view ORANGE_SOFT = "FFC000";
inline constexpr std::string_view RED = "FF0000";
inline constexpr std::string_view WHITE_INK = "FFFFFF";
inline constexpr std::string_view ROW_INCOHERENT = "FBE3D3";

// Scorecard.
inline constexpr std::string_view SC_GREEN = "5E9A3A";
inline constexpr std::string_view SC_LIME = "A8F04F";
inline constexpr std::string_view SC_YELLOW = "F5F54A";
inline constexpr std::string_view SC_GOLD = "E3B341";
inline constexpr std::string_view SC_RED = "D93B26";
inline constexpr std::string_view SC_DARK = "A42118";
inline constexpr std::string_view SC_BLUE = "A4C8F5";

// The ratio column of a coherence dashboard. status: the check's status
// ("skip", "na", "nd", "ok", ...); ratio: B / A or none; kind "eq" takes the
// A = B bands, any other the A >= B bands.
FillInk ratio_cell(std::string_view status, std::optional<double> ratio, std::string_view kind);
// An incoherence rate in percent.
FillInk rate_cell(std::optional<double> rate);
// A completeness share (0 to 1) on the red-to-green gradient; NA for none.
std::string completeness_fill(std::optional<double> share);
// White on the dark ends of the gradient, else none.
Colour completeness_ink(std::optional<double> share);
// A scorecard value in percent. kind: reporting, positivity, morbidity,
// severe, plain.
FillInk score_cell(std::string_view kind, std::optional<double> value);

extern const Legend RATIO_LEGEND_GE;
extern const Legend RATIO_LEGEND_EQ;
extern const Legend RATE_LEGEND;
extern const Legend COMPLETENESS_LEGEND;
// (family, rows): "reporting", "positivity", "share" (morbidity and severe).
extern const std::vector<std::pair<std::string, Legend>> SCORE_LEGEND;

}  // namespace corvane::products::malaria::bands
