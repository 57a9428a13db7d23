/*
 * Pins the colours of the malaria tables with lists of cases: an input, the expected fill and,
 * where one is set, the ink. The inputs sit on or just beside the limits, so a moved limit or a
 * changed comparison shows up as a failed case. The last test ties the legends to the same
 * colours, since a legend that drifts from its cells would mislead the reader.
 */
#include <gtest/gtest.h>

#include "products/malaria/bands.hpp"

namespace bands = corvane::products::malaria::bands;
using bands::Colour;
using bands::FillInk;

namespace {
// Turns C strings into a fill and ink pair. A null means no colour, which differs from the grey
// D9D9D9 used for missing values. The pointer is tested first so that no text is built from null.
FillInk fi(const char* fill, const char* ink = nullptr) {
    return {fill ? Colour(fill) : std::nullopt, ink ? Colour(ink) : std::nullopt};
}
}  // namespace

// The status is weighed before the ratio: "skip" is grey even at a perfect 1.0, and "nd" is dark
// red with or without a ratio. The "ge" bands judge only an excess, so 0.0 is good there, while
// the "eq" bands judge both sides and paint 0.0 as red as 1.5. A deviation of about 1e-9 from 1
// still counts as equal.
TEST(Bands, RatioCells) {
    struct Case {
        const char* status;
        std::optional<double> ratio;
        const char* kind;
        FillInk want;
    } cases[] = {
        {"skip", 1.0, "eq", fi("D9D9D9")},
        {"na", 3.0, "eq", fi("4CAF50")},
        {"na", 3.0, "ge", fi("D9D9D9")},
        {"nd", std::nullopt, "eq", fi("A50021", "FFFFFF")},
        {"nd", 2.0, "ge", fi("A50021", "FFFFFF")},
        {"incoherent", std::nullopt, "ge", fi("D9D9D9")},
        // A >= B bands.
        {"ok", 0.0, "ge", fi("A9D8A0")},
        {"ok", 1.000000001, "ge", fi("A9D8A0")},
        {"incoherent", 1.0000001, "ge", fi("FFFF00")},
        {"incoherent", 1.05, "ge", fi("FFE699")},
        {"incoherent", 1.25, "ge", fi("FFC000")},
        {"incoherent", 1.5, "ge", fi("FF0000")},
        {"ok", 1.2, "anything", fi("FFE699")},
        // A = B bands.
        {"ok", 1.0000000005, "eq", fi("4CAF50")},
        {"incoherent", 0.0, "eq", fi("FF0000")},
        {"incoherent", 0.4999, "eq", fi("FF0000")},
        {"incoherent", 0.5, "eq", fi("FFC000")},
        {"incoherent", 0.75, "eq", fi("FFC000")},
        {"incoherent", 0.8, "eq", fi("FFE699")},
        {"incoherent", 0.95, "eq", fi("C6F15A")},
        {"incoherent", 1.05, "eq", fi("FFE699")},
        {"incoherent", 1.3, "eq", fi("FFC000")},
        {"incoherent", 1.5, "eq", fi("FF0000")},
    };
    // A missing ratio prints as -1 in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(bands::ratio_cell(c.status, c.ratio, c.kind), c.want)
            << c.status << " " << c.ratio.value_or(-1) << " " << c.kind;
}

// A rate of 1e-10 is taken as zero. Limits belong to the band above them: 19.99 keeps the colour
// of 10, and 20 already turns red.
TEST(Bands, RateCells) {
    struct Case {
        std::optional<double> rate;
        const char* fill;
    } cases[] = {{std::nullopt, "D9D9D9"}, {0.0, "4CAF50"},  {1e-10, "4CAF50"}, {0.5, "FFE699"},
                 {10.0, "FF9900"},         {19.99, "FF9900"}, {20.0, "FF0000"}, {100.0, "FF0000"}};
    for (const auto& c : cases) EXPECT_EQ(bands::rate_cell(c.rate), fi(c.fill)) << c.rate.value_or(-1);
}

// Fills blend linearly between fixed stops and are clamped below 0.3 and above 1. For 0.4, two
// fifths of the way from C0283A at 0.3 to F4874A at 0.55, red is 192 + 0.4 * 52 = 212.8, rounded
// to 213, or D5.
TEST(Bands, CompletenessGradient) {
    struct Case {
        std::optional<double> share;
        const char* fill;
        const char* ink;
    } cases[] = {
        {std::nullopt, "D9D9D9", nullptr}, {0.0, "C0283A", "FFFFFF"}, {0.3, "C0283A", "FFFFFF"},
        {0.31, "C22C3B", "FFFFFF"},        {0.4, "D54E40", "FFFFFF"}, {0.45, "DF6144", "FFFFFF"},
        {0.46, "E16544", nullptr},         {0.55, "F4874A", nullptr}, {0.625, "F8A452", nullptr},
        {0.8, "CCCA59", nullptr},          {0.9499, "6DAE5B", nullptr}, {0.925, "7FB65A", nullptr},
        {0.95, "6DAE5B", "FFFFFF"},        {1.0, "4A9E5C", "FFFFFF"}, {1.2, "4A9E5C", "FFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bands::completeness_fill(c.share), c.fill) << c.share.value_or(-1);
        // The ink follows the share and not the fill: 0.9499 and 0.95 round to the same fill, but
        // only the second gets white text.
        EXPECT_EQ(bands::completeness_ink(c.share), c.ink ? Colour(c.ink) : std::nullopt) << c.share.value_or(-1);
    }
}

// Each kind has its own direction. High is good for reporting, with 80 and 50 belonging to the
// better band, and bad for the others. Positivity has a separate fill at exactly 100 and none
// above it, while severe and morbidity lose their fill at 100 already. Unknown kinds and missing
// values stay uncoloured.
TEST(Bands, ScoreCells) {
    struct Case {
        const char* kind;
        std::optional<double> value;
        FillInk want;
    } cases[] = {
        {"reporting", 80, fi("5E9A3A", "FFFFFF")}, {"reporting", 79.9, fi("F5F54A")},
        {"reporting", 50, fi("F5F54A")},           {"reporting", 49.9, fi("D93B26", "FFFFFF")},
        {"positivity", 30.8, fi("A8F04F")},        {"positivity", 41.8, fi("F5F54A")},
        {"positivity", 60, fi("E3B341")},          {"positivity", 80, fi("D93B26", "FFFFFF")},
        {"positivity", 100, fi("A42118", "FFFFFF")}, {"positivity", 100.5, fi(nullptr)},
        {"severe", 100, fi(nullptr)},              {"morbidity", 100, fi(nullptr)},
        {"severe", 40, fi("D93B26", "FFFFFF")},    {"morbidity", 30, fi("E3B341")},
        {"severe", 20, fi("F5F54A")},              {"severe", 10, fi("A8F04F")},
        {"morbidity", 9.99, fi("A4C8F5")},         {"plain", 50, fi(nullptr)},
        {"other", 50, fi(nullptr)},                {"reporting", std::nullopt, fi(nullptr)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bands::score_cell(c.kind, c.value), c.want) << c.kind << " " << c.value.value_or(-1);
}

TEST(Bands, Legends) {
    ASSERT_EQ(bands::RATIO_LEGEND_EQ.size(), 9u);
    // The A = B legend has no "NA" entry because an "na" cell of that kind is painted 4CAF50, not
    // grey; the A >= B legend ends with one.
    for (const auto& [fill, label] : bands::RATIO_LEGEND_EQ) EXPECT_NE(label, "NA");
    ASSERT_EQ(bands::RATIO_LEGEND_GE.size(), 7u);
    EXPECT_EQ(bands::RATIO_LEGEND_GE[5].second, "ND");
    EXPECT_EQ(bands::RATIO_LEGEND_GE[6], (std::pair<std::string, std::string>{"D9D9D9", "NA"}));
    EXPECT_EQ(bands::RATIO_LEGEND_GE[0].second, "[0\u20131]");
    ASSERT_EQ(bands::COMPLETENESS_LEGEND.size(), 6u);
    // The first five are the stops of the completeness gradient, from the clamped low end to full,
    // and the grey is the fill of a missing share.
    const char* fills[] = {"C0283A", "F4874A", "FBC05A", "B4CF59", "4A9E5C", "D9D9D9"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bands::COMPLETENESS_LEGEND[static_cast<std::size_t>(i)].first, fills[i]);
    EXPECT_EQ(bands::COMPLETENESS_LEGEND[0].second, "\u226430%");
    EXPECT_EQ(bands::COMPLETENESS_LEGEND[5].second, "\u2014");
    ASSERT_EQ(bands::SCORE_LEGEND.size(), 3u);
    EXPECT_EQ(bands::SCORE_LEGEND[1].first, "positivity");
    EXPECT_EQ(bands::SCORE_LEGEND[1].second.size(), 5u);
    // The top band of the last legend starts at 40, where the severe case above turns to the same
    // D93B26.
    EXPECT_EQ(bands::SCORE_LEGEND[2].second.back(), (std::pair<std::string, std::string>{"D93B26", "40\u2013100"}));
}
