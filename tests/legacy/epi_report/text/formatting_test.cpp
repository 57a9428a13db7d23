// The EPI report's figures, graded cells, colour bands and Markdown lines,
// in English and French.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace fmt = corvane::legacy::epi_report::formatting;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace markdown = corvane::core::render::markdown;
using fmt::Value;

namespace {

constexpr auto NB = "\u202F";  // the French group and percent space
constexpr auto DASH = "\u2014";

using Lang = corvane::testing::epi::ReportLanguage;
using corvane::testing::epi::read_back;

// NB and DASH are plain character pointers, which cannot be added to a literal. Starting from a
// std::string makes the joins below possible, up to three pieces.
std::string s(const char* a, const char* b = "", const char* c = "") { return std::string(a) + b + c; }

}  // namespace

TEST(EpiFormatting, Num) {
    struct Case {
        Value value;
        std::optional<int> dec;
        std::string en, fr;
    };
    // Without a decimal count a whole value prints none and a fraction prints one: 3.0 gives "3",
    // 0.04 gives "0.0". Exact halves go to the even digit, so 35.25 gives "35.2" and 2.5 gives
    // "2". The double nearest 0.35 lies just below it, hence "0.3".
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, DASH, DASH},
        {0, std::nullopt, "0", "0"},
        {0.0, std::nullopt, "0", "0"},
        {58181, std::nullopt, "58,181", s("58", NB, "181")},
        {3.0, std::nullopt, "3", "3"},
        {0.04, std::nullopt, "0.0", "0,0"},
        {35.25, std::nullopt, "35.2", "35,2"},
        {2.5, 0, "2", "2"},
        {0.35, 1, "0.3", "0,3"},
        {-1234, std::nullopt, "-1,234", s("-1", NB, "234")},
        {1234.5, 2, "1,234.50", s("1", NB, "234,50")},
    };
    for (const auto& c : cases) {
        {
            // The inner braces end the English setting before the French one starts, so each check
            // runs under one language only.
            Lang en("en");
            EXPECT_EQ(fmt::num(c.value, c.dec), c.en);
        }
        Lang fr("fr");
        EXPECT_EQ(fmt::num(c.value, c.dec), c.fr);
    }
}

TEST(EpiFormatting, Pct) {
    struct Case {
        Value value;
        int dec;
        std::string en, fr;
    };
    // English percentages are not grouped while French ones are: 1234.5 reads "1234.5%" in one and
    // with a narrow space after the 1 in the other. That French case needs four pieces and s()
    // takes three, so its last space is written into the literal.
    const std::vector<Case> cases = {
        {std::nullopt, 1, DASH, DASH},
        {0, 1, "0.0%", s("0,0", NB, "%")},
        {35.3, 1, "35.3%", s("35,3", NB, "%")},
        {1234.5, 1, "1234.5%", s("1", NB, "234,5\u202F%")},
        {80, 0, "80%", s("80", NB, "%")},
        {35.25, 1, "35.2%", s("35,2", NB, "%")},
    };
    for (const auto& c : cases) {
        {
            Lang en("en");
            EXPECT_EQ(fmt::pct(c.value, c.dec), c.en);
        }
        Lang fr("fr");
        EXPECT_EQ(fmt::pct(c.value, c.dec), c.fr);
    }
}

TEST(EpiFormatting, Coverage) {
    // A target of 0 gives no coverage rather than a division by zero, and a missing side gives
    // none either. Zero doses against a real target is a true 0, and 120 of 100 stays 120, with no
    // cap.
    EXPECT_EQ(fmt::coverage(50, 0), std::nullopt);
    EXPECT_EQ(fmt::coverage(std::nullopt, 100), std::nullopt);
    EXPECT_EQ(fmt::coverage(50, std::nullopt), std::nullopt);
    EXPECT_EQ(fmt::coverage(0, 100), 0.0);
    EXPECT_EQ(fmt::coverage(120, 100), 120.0);
}

TEST(EpiFormatting, Cells) {
    // The language must be set before the cases are listed: the cells are built while the vector
    // is filled, not when they are compared.
    Lang en("en");
    struct Case {
        std::string got, want;
    };
    // The grade is taken from the unrounded value and the text from the rounded one, so they can
    // seem to differ: 7996 of 10000 is 79.96, which is yellow but prints "80.0%", and 100.01 is
    // blue but prints "100.0%". Dropout is the loss over the first dose: (1000 - 899) / 1000 =
    // 10.1%, red, while exactly 10 is still yellow. A negative anomaly shows a red dash in place
    // of its number.
    const std::vector<Case> cases = {
        {fmt::coverage_cell(85, 100), "{{G}}85.0%"},
        {fmt::coverage_cell(100, 100), "{{G}}100.0%"},
        {fmt::coverage_cell(101, 100), "{{B}}101.0%"},
        {fmt::coverage_cell(49, 100), "{{R}}49.0%"},
        {fmt::coverage_cell(7996, 10000), "{{Y}}80.0%"},
        {fmt::coverage_cell(50, 0), DASH},
        {fmt::coverage_cell(std::nullopt, 100), DASH},
        {fmt::coverage_cell(85, 100, 0), "{{G}}85%"},
        {fmt::coverage_cell_no_blue(150, 100), "{{G}}150.0%"},
        {fmt::coverage_cell_no_blue(10, 0), DASH},
        {fmt::standard_cell(100.01), "{{B}}100.0%"},
        {fmt::standard_cell(std::nullopt), DASH},
        {fmt::no_blue_cell(250), "{{G}}250.0%"},
        {fmt::no_blue_cell(49.9), "{{R}}49.9%"},
        {fmt::rate_cell(90), "{{G}}90.0%"},
        {fmt::rate_cell(89.99), "{{Y}}90.0%"},
        {fmt::rate_cell(79.9), "{{R}}79.9%"},
        {fmt::rate_cell(105), "{{G}}105.0%"},
        {fmt::rate_cell(std::nullopt), DASH},
        {fmt::dropout_cell(100, 95), "{{G}}5.0%"},
        {fmt::dropout_cell(100, 90), "{{Y}}10.0%"},
        {fmt::dropout_cell(1000, 899), "{{R}}10.1%"},
        {fmt::dropout_cell(100, 110), "{{R}}To validate"},  // more later doses than first
        {fmt::dropout_cell(0, 10), DASH},
        {fmt::dropout_cell(std::nullopt, 10), DASH},
        {fmt::dropout_cell(10, std::nullopt), DASH},
        {fmt::anomaly_cell(-12), s("{{R}}", DASH)},
        {fmt::anomaly_cell(0), "0"},
        {fmt::anomaly_cell(1234), "1,234"},
        {fmt::anomaly_cell(12.5), "12.5"},
        {fmt::anomaly_cell(std::nullopt), DASH},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

    // French takes over while the English setting is still in scope. The cells below are built
    // inside the checks, so they come out in French.
    Lang fr("fr");
    EXPECT_EQ(fmt::coverage_cell(853, 1000), s("{{G}}85,3", NB, "%"));
    EXPECT_EQ(fmt::anomaly_cell(1234), s("1", NB, "234"));
    EXPECT_EQ(fmt::dropout_cell(100, 110), "{{R}}\u00c0 valider");
}

TEST(EpiFormatting, AShareHeldNeverPrintsAsNoneAndImpossibleFiguresReadToValidate) {
    Lang en("en");
    struct Case {
        std::string got, want;
    };
    // A positive share that would round to zero prints as below the smallest step instead: 0.5
    // rounds to the even 0 and gives "<1%", 0.6 rounds to "1%", and 0.04 at the default one
    // decimal gives "<0.1%". A true 0 and a negative value do not take that form. A coverage of 1
    // in 500 is 0.2%, so it prints "<1%" and keeps its red grade.
    const std::vector<Case> cases{
        {fmt::pct(0.4, 0), "<1%"},
        {fmt::pct(0.5, 0), "<1%"},
        {fmt::pct(0.6, 0), "1%"},
        {fmt::pct(0.04), "<0.1%"},
        {fmt::pct(0.0, 0), "0%"},
        {fmt::pct(-0.4, 0), "-0%"},
        {fmt::standard_cell(0.3, 0), "{{R}}<1%"},
        {fmt::coverage_cell(1, 500, 0), "{{R}}<1%"},
        {fmt::stock_cell(-35), "{{R}}To validate"},
        {fmt::stock_cell(0), "0"},
        {fmt::stock_cell(1200), "1,200"},
        {fmt::stock_cell(std::nullopt), DASH},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // A red grade alone does not call for the note; a cell carrying the "To validate" wording
    // does.
    EXPECT_EQ(fmt::to_validate_note({{"HPV", "10", "{{R}}5.0%"}}), "");
    EXPECT_NE(fmt::to_validate_note({{"HPV", "10", fmt::stock_cell(-35)}}).find("a stock below zero"),
              std::string::npos);
}

// The note under a table of "To validate" cells keeps what cannot be (a
// stock below zero) apart from what a period can hold and must be checked
// (a dropout below zero), as the dropout findings beside it say.
TEST(EpiFormatting, ToValidateNoteDoesNotCallANegativeDropoutImpossible) {
    // The marked cell is in the language of the note.
    const auto rows = [] { return std::vector<std::vector<std::string>>{{"CSI Alpha", fmt::dropout_cell(100, 110)}}; };
    {
        Lang en("en");
        // rows() is called here, after the language is set, so the cell and the note are worded in
        // the same one. A list built once up front would hold cells of a single language for both
        // checks.
        EXPECT_EQ(fmt::to_validate_note(rows()),
                  "A cell reading \"To validate\" holds a figure to check with the unit before it is read: a stock "
                  "below zero or more doses recorded as given than as consumed, which cannot be, or a dropout rate "
                  "below zero (more later doses than first doses), which a period can hold but which needs validating "
                  "against the register. It is not a rate or a stock.");
    }
    Lang fr("fr");
    const std::string note = fmt::to_validate_note(rows());
    // An empty note would pass the search for the forbidden words without proving anything, so the
    // test stops here if there is none.
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(note.find("chiffre impossible"), std::string::npos) << note;
    EXPECT_NE(note.find("taux d'abandon n\u00e9gatif (plus de doses tardives que de premi\u00e8res doses), possible "
                        "sur une p\u00e9riode mais \u00e0 valider sur registre"),
              std::string::npos)
        << note;
}

// People are whole: a prorated target prints as a count.
TEST(EpiFormatting, PeopleAreWhole) {
    Lang en("en");
    // Halves go to the even whole number: 24585.5 gives 24,586 and 1.5 gives 2, but 0.5 gives 0. A
    // small prorated target can therefore print as nobody, and a missing one stays a dash.
    const std::vector<std::pair<Value, std::string>> cases{
        {10526.8, "10,527"}, {24585.5, "24,586"}, {2769.25, "2,769"}, {0.5, "0"}, {1.5, "2"}, {120.0, "120"},
        {std::nullopt, DASH},
    };
    // The -1 only labels the missing value in a failure message; it is not passed to the printer.
    for (const auto& [value, want] : cases) EXPECT_EQ(fmt::people(value), want) << value.value_or(-1);
}

TEST(EpiFormatting, SplitGradeAndStripMarkers) {
    using Split = std::pair<std::optional<char>, std::string>;
    // The marker is taken off together with the blanks after it, so "{{B}}  12" leaves "12".
    EXPECT_EQ(fmt::split_grade("{{G}}85.3%"), Split('G', "85.3%"));
    EXPECT_EQ(fmt::split_grade("{{B}}  12"), Split('B', "12"));
    EXPECT_EQ(fmt::split_grade("85.3%"), Split(std::nullopt, "85.3%"));
    // Only a capital G, Y, R or B at the very start counts as a grade. For a small letter, a
    // leading blank or an unknown letter the whole text comes back unchanged, so nothing is lost
    // from a cell that merely looks marked.
    EXPECT_EQ(fmt::split_grade("{{g}}85%"), Split(std::nullopt, "{{g}}85%"));
    EXPECT_EQ(fmt::split_grade(" {{G}}85%"), Split(std::nullopt, " {{G}}85%"));
    EXPECT_EQ(fmt::split_grade("{{X}}85%"), Split(std::nullopt, "{{X}}85%"));
    EXPECT_EQ(fmt::split_grade(""), Split(std::nullopt, ""));
    // Only the first marker is removed; a second one further on stays as part of the text.
    EXPECT_EQ(fmt::split_grade("{{R}}1 {{G}}2"), Split('R', "1 {{G}}2"));

    using Strip = std::pair<std::string, std::string>;
    // Unlike split_grade, this hands back the whole marker and keeps the blank after it, so
    // joining the two parts gives the cell as it was.
    EXPECT_EQ(fmt::strip_markers("{{Y}} 60%"), Strip("{{Y}}", " 60%"));
    EXPECT_EQ(fmt::strip_markers("{{B}}101%"), Strip("{{B}}", "101%"));
    EXPECT_EQ(fmt::strip_markers("60%"), Strip("", "60%"));
}

TEST(EpiFormatting, Palette) {
    // The size is checked as well as the entries, so a grade added to the palette fails here until
    // its fill and ink are listed too.
    EXPECT_EQ(fmt::GRADE_FILL.size(), 4u);
    EXPECT_EQ(fmt::GRADE_FILL.at('G'), "00B050");
    EXPECT_EQ(fmt::GRADE_FILL.at('Y'), "FFFF00");
    EXPECT_EQ(fmt::GRADE_FILL.at('R'), "FF0000");
    EXPECT_EQ(fmt::GRADE_FILL.at('B'), "00B0F0");
    // White ink goes on the green and red fills, black on the yellow and blue ones.
    EXPECT_EQ(fmt::GRADE_INK.at('G'), (fmt::Ink{255, 255, 255}));
    EXPECT_EQ(fmt::GRADE_INK.at('Y'), (fmt::Ink{0, 0, 0}));
    EXPECT_EQ(fmt::GRADE_INK.at('R'), (fmt::Ink{255, 255, 255}));
    EXPECT_EQ(fmt::GRADE_INK.at('B'), (fmt::Ink{0, 0, 0}));
    // The pale markers of the other reports are no grade here.
    EXPECT_FALSE(fmt::GRADE_RX().match("{{g}}12"));
    EXPECT_FALSE(fmt::GRADE_RX().match("{{n}}12"));
    EXPECT_FALSE(fmt::GRADE_FILL.contains('g'));
}

TEST(EpiFormatting, Bands) {
    struct Case {
        // A plain function pointer lets one table drive all the bands that take a number. The
        // equity band takes a text and is checked apart.
        std::string_view (*band)(Value);
        Value value;
        std::string_view want;
    };
    // Each edge is tried with a value just past it. Standard is green from 80 to 100 inclusive,
    // while coverage is green from 90 to 110 inclusive. A dropout below zero is blue here,
    // although dropout_cell prints it as a red cell to validate. For wastage red marks a value
    // below zero: 10.5 is amber and so is 95. No value gives an empty band, not red.
    const std::vector<Case> cases = {
        {fmt::rag_standard, 100, fmt::GREEN},    {fmt::rag_standard, 100.01, fmt::BLUE},
        {fmt::rag_standard, 80, fmt::GREEN},     {fmt::rag_standard, 79.99, fmt::AMBER},
        {fmt::rag_standard, 50, fmt::AMBER},     {fmt::rag_standard, 49.99, fmt::RED},
        {fmt::rag_standard, 0, fmt::RED},        {fmt::rag_standard, -3, fmt::RED},
        {fmt::rag_standard, std::nullopt, ""},   {fmt::rag_no_blue, 250, fmt::GREEN},
        {fmt::rag_no_blue, 79.9, fmt::AMBER},    {fmt::rag_no_blue, 49.9, fmt::RED},
        {fmt::rag_no_blue, std::nullopt, ""},    {fmt::rag_dropout, -0.1, fmt::BLUE},
        {fmt::rag_dropout, 0, fmt::GREEN},       {fmt::rag_dropout, 5, fmt::GREEN},
        {fmt::rag_dropout, 5.01, fmt::AMBER},    {fmt::rag_dropout, 10, fmt::AMBER},
        {fmt::rag_dropout, 10.01, fmt::RED},     {fmt::rag_dropout, std::nullopt, ""},
        {fmt::rag_wastage, -1, fmt::RED},        {fmt::rag_wastage, 0, fmt::GREEN},
        {fmt::rag_wastage, 10, fmt::GREEN},      {fmt::rag_wastage, 10.5, fmt::AMBER},
        {fmt::rag_wastage, 95, fmt::AMBER},      {fmt::rag_wastage, std::nullopt, ""},
        {fmt::rag_coverage, 110, fmt::GREEN},    {fmt::rag_coverage, 110.01, fmt::BLUE},
        {fmt::rag_coverage, 90, fmt::GREEN},     {fmt::rag_coverage, 89.99, fmt::AMBER},
        {fmt::rag_coverage, 80, fmt::AMBER},     {fmt::rag_coverage, 79.99, fmt::RED},
        {fmt::rag_coverage, std::nullopt, ""},
    };
    // A missing value shows as -999 in a failure message, so it cannot be taken for one of the
    // figures above.
    for (const auto& c : cases) EXPECT_EQ(c.band(c.value), c.want) << (c.value ? *c.value : -999);

    // These three are the edges that the rag_coverage cases above rest on: blue above 110, green
    // from 90, amber from 80.
    EXPECT_EQ(fmt::IMPLAUSIBLE_ABOVE, 110.0);
    EXPECT_EQ(fmt::GOOD_FROM, 90.0);
    EXPECT_EQ(fmt::FAIR_FROM, 80.0);
    // The band is found from its label, not from a number, so the label must match to the letter.
    EXPECT_EQ(fmt::rag_equity_band("0-49"), fmt::RED);
    EXPECT_EQ(fmt::rag_equity_band("50-79"), fmt::AMBER);
    EXPECT_EQ(fmt::rag_equity_band("80-100"), fmt::GREEN);
    EXPECT_EQ(fmt::rag_equity_band(">100"), fmt::BLUE);
    // Blanks round the dash or an added percent sign are enough to miss the match. The result is
    // then no colour, as for an empty or absent label, and not a guess at the nearest band.
    EXPECT_EQ(fmt::rag_equity_band("80 - 100"), "");
    EXPECT_EQ(fmt::rag_equity_band("80-100%"), "");
    EXPECT_EQ(fmt::rag_equity_band(""), "");
    EXPECT_EQ(fmt::rag_equity_band(std::nullopt), "");
}

TEST(EpiFormatting, ColourBandNote) {
    {
        Lang en("en");
        // The limits in this sentence are those of rag_standard, not of rag_coverage: 79.99 is
        // amber and 80 is green there. If the edges move, this text has to move with them.
        EXPECT_EQ(fmt::colour_band_note(),
                  "Colour is one band for every antigen: under 50 red, 50 to 79.9 yellow, 80 to 100 green, over 100 "
                  "blue. Green is that band, not proof the objective in the header was met.");
    }
    Lang fr("fr");
    EXPECT_EQ(fmt::colour_band_note(),
              "La couleur est une seule bande pour chaque antig\u00e8ne : moins de 50 rouge, 50 \u00e0 79,9 jaune, 80 \u00e0 100 "
              "vert, plus de 100 bleu. Le vert est cette bande, et non la preuve que l'objectif de l'en-t\u00eate est "
              "atteint.");
}

TEST(EpiFormatting, TableLines) {
    Lang en("en");
    // The order of the lines matters in Markdown: the caption stands right above the header, and a
    // blank line closes the rows before the source, which would otherwise be read as one more row.
    EXPECT_EQ(fmt::table({"A", "B"}, {{"1", "2"}}, "Doses", "DHIS2"),
              (fmt::Lines{"*Table: Doses*", "| A | B |", "|---|---|", "| 1 | 2 |", "", "*Source: DHIS2*", ""}));
    // No rows, no caption, no source.
    EXPECT_EQ(fmt::table({"A", "B"}, {}), (fmt::Lines{"| A | B |", "|---|---|", ""}));
    // An empty caption or source counts as none, so no bare "Table:" or "Source:" line is left
    // behind. The header and separator are written even when there are no rows.
    EXPECT_EQ(fmt::table({"A"}, {}, "", ""), (fmt::Lines{"| A |", "|---|", ""}));
    // The separator follows the headers; a longer row keeps its cells.
    EXPECT_EQ(fmt::table({"A", "B", "C"}, {{"1", "2", "3", "4"}, {"x"}}),
              (fmt::Lines{"| A | B | C |", "|---|---|---|", "| 1 | 2 | 3 | 4 |", "| x |", ""}));
    {
        Lang fr("fr");
        // French sets a blank before the colon in the source line; the caption's word is the same
        // in both languages.
        EXPECT_EQ(fmt::table({"A"}, {{"1"}}, "Doses", "DHIS2"),
                  (fmt::Lines{"*Table: Doses*", "| A |", "|---|", "| 1 |", "", "*Source : DHIS2*", ""}));
    }
}

// The region's total row, which the grids label with its English name in
// capitals, reads as the French document names the region; a district or
// another cell of that text stays as it is.
TEST(EpiFormatting, TheRegionsTotalRowInTheReportLanguage) {
    struct Case {
        const char* lang;
        std::vector<std::string> row;
        const char* line;
    };
    // The name is replaced only in French, only in the first cell, and only when that cell is
    // exactly the capitals. Mixed case, a later column or a grade marker in front leaves it as
    // written.
    const std::vector<Case> cases{
        {"en", {"LOWMARCH", "12"}, "| LOWMARCH | 12 |"},
        {"fr", {"LOWMARCH", "12"}, "| BASMARCHE | 12 |"},
        {"fr", {"Lowmarch", "12"}, "| Lowmarch | 12 |"},
        {"fr", {"Dunor", "LOWMARCH"}, "| Dunor | LOWMARCH |"},
        {"fr", {"{{R}}LOWMARCH", "1"}, "| {{R}}LOWMARCH | 1 |"},
    };
    for (const Case& c : cases) {
        Lang lang(c.lang);
        EXPECT_EQ(fmt::table({"HD", "Doses"}, {c.row}).at(2), c.line) << c.lang << " " << c.row[0];
    }
}

TEST(EpiFormatting, TableReadsBackCellForCell) {
    Lang en("en");
    const std::vector<std::string> headers = {"Facility", "Penta 1", "Coverage"};
    // The rows hold what could upset a table: a bar and a line break inside names, cells without a
    // figure, and bold text with brackets. An unescaped bar would split a name into two cells, and
    // a line break would cut the row in two.
    const std::vector<std::vector<std::string>> rows = {
        {"CSI Dunor | Nord", "1,234", "{{G}}85.0%"},
        {"Poste\nBas", fmt::num(std::nullopt), fmt::coverage_cell(1, 0)},
        {"**[For the EPI Unit: confirm]**", "0", "{{B}}101.0%"},
    };
    const auto lines = fmt::table(headers, rows, "Doses | by facility", "DHIS2");
    const auto back = read_back(lines);
    // Header plus three rows. The test stops here on any other count, since the checks below index
    // into the result.
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0], headers);
    // The bar in a name stands in as U+2223 and the line break as a blank;
    // every cell the report builds itself comes back as written.
    EXPECT_EQ(back[1], (std::vector<std::string>{"CSI Dunor \u2223 Nord", "1,234", "{{G}}85.0%"}));
    EXPECT_EQ(back[2], (std::vector<std::string>{"Poste Bas", DASH, DASH}));
    EXPECT_EQ(back[3], rows[2]);
    // The grade marker survives the round trip, so a reader of the Markdown can still split it off
    // to colour the cell.
    EXPECT_EQ(fmt::split_grade(back[1][2]).second, "85.0%");
    // The caption is not a cell, so its bar divides nothing and is left as it is.
    EXPECT_EQ(lines[0], "*Table: Doses | by facility*");
}

TEST(EpiFormatting, FigureLine) {
    EXPECT_EQ(fmt::figure("figures/penta.png", "Penta 1 by month"),
              (fmt::Lines{"![Penta 1 by month](figures/penta.png)", ""}));
    // A bracket or a line break in a name, or ")" in the path, would have
    // turned the picture into a paragraph.
    const auto odd = fmt::figure("C:/Health (2026)/fig 1.png", "CSI [Nord]\nDunor");
    // Square brackets in the caption become round ones and the line break a blank, while the path
    // keeps its text and is wrapped in angle brackets, so the ")" inside it does not end the link
    // early.
    EXPECT_EQ(odd, (fmt::Lines{"![CSI (Nord) Dunor](<C:/Health (2026)/fig 1.png>)", ""}));
    // Reading the line back with the renderer's own pattern shows that writer and reader agree on
    // the bracketed form. The path must come back without its angle brackets.
    const auto m = markdown::IMAGE_BRACKETED_RX().match(odd[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->str("path"), "C:/Health (2026)/fig 1.png");
    EXPECT_EQ(m->str("caption"), "CSI (Nord) Dunor");
    // A lone closing bracket in the caption must not break the picture either. The path here is
    // plain, so the simpler pattern is the one that has to match.
    EXPECT_TRUE(markdown::IMAGE_RX().match(fmt::figure("a.png", "x ] y")[0]));
}

TEST(EpiFormatting, TruncationNote) {
    // Nothing is noted when every row is shown, nor when more are shown than the total, where the
    // difference of 60 - 70 would be negative.
    EXPECT_EQ(fmt::truncation_note(60, 60), fmt::Lines{});
    EXPECT_EQ(fmt::truncation_note(70, 60), fmt::Lines{});
    {
        Lang en("en");
        EXPECT_EQ(fmt::truncation_note(60, 75), (fmt::Lines{"*15 further rows are not shown in this table.*", ""}));
        // 1275 - 60 = 1215, printed without the group separator that num would put in.
        EXPECT_EQ(fmt::truncation_note(60, 1275),
                  (fmt::Lines{"*1215 further rows are not shown in this table.*", ""}));
        // One hidden row needs the singular, in the verb as well as the noun; the French sentence
        // below changes in the same way.
        EXPECT_EQ(fmt::truncation_note(60, 61), (fmt::Lines{"*1 further row is not shown in this table.*", ""}));
    }
    Lang fr("fr");
    EXPECT_EQ(fmt::truncation_note(60, 1275),
              (fmt::Lines{"*1215 lignes suppl\u00e9mentaires ne figurent pas dans ce tableau.*", ""}));
    EXPECT_EQ(fmt::truncation_note(60, 61),
              (fmt::Lines{"*1 ligne suppl\u00e9mentaire ne figure pas dans ce tableau.*", ""}));
}

TEST(EpiFormatting, ForTheUnitAndUnavailable) {
    {
        Lang en("en");
        EXPECT_EQ(fmt::for_the_unit("confirm the stock", "confirmer le stock"),
                  "**[For the EPI Unit: confirm the stock]**");
        EXPECT_EQ(fmt::unavailable(), DASH);
        EXPECT_EQ(fmt::unavailable("no target", "pas de cible"), s(DASH, " (no target)"));
    }
    Lang fr("fr");
    EXPECT_EQ(fmt::for_the_unit("confirm the stock", "confirmer le stock"),
              "**[\u00c0 compl\u00e9ter par le Service PEV : confirmer le stock]**");
    // Without a French text the English one is placed inside the French frame, so the request
    // still shows rather than vanishing.
    EXPECT_EQ(fmt::for_the_unit("confirm the stock"),
              "**[\u00c0 compl\u00e9ter par le Service PEV : confirm the stock]**");
    // An empty French text counts as a missing one, so the frame is never left empty.
    EXPECT_EQ(fmt::for_the_unit("confirm the stock", ""),
              "**[\u00c0 compl\u00e9ter par le Service PEV : confirm the stock]**");
    EXPECT_EQ(fmt::unavailable(), DASH);
    // A reason given only in English falls back in the same way, and no reason at all leaves the
    // bare dash with no empty brackets.
    EXPECT_EQ(fmt::unavailable("no target"), s(DASH, " (no target)"));
    EXPECT_EQ(fmt::unavailable("no target", "pas de cible"), s(DASH, " (pas de cible)"));
}

// A figure built on a dose cell below zero or of no number is held and to
// validate: every printer gives the one marked cell for it, in either
// language, and what is built on it stays to validate.
TEST(EpiFormatting, AFigureToValidatePrintsAsTheMarkedCell) {
    // This value is present, not absent, so it is told apart from "no figure", which prints as a
    // dash.
    const Value unsure = fmt::to_validate_value();
    EXPECT_TRUE(fmt::is_to_validate(unsure));
    EXPECT_FALSE(fmt::is_to_validate(std::nullopt));
    // It is not just any negative number either: an ordinary value far below zero, such as -5000,
    // remains a plain figure.
    EXPECT_FALSE(fmt::is_to_validate(Value(-5000.0)));
    // The flag decides: when it is set the figure gives way to the one to validate, and when it is
    // not the figure passes through unchanged, an absent one included.
    EXPECT_TRUE(fmt::is_to_validate(fmt::or_to_validate(218.0, true)));
    EXPECT_EQ(fmt::or_to_validate(218.0, false), Value(218.0));
    EXPECT_EQ(fmt::or_to_validate(std::nullopt, false), std::nullopt);
    // Built on it: a coverage and a sum are to validate too; a target of
    // 0 still gives no coverage at all.
    EXPECT_TRUE(fmt::is_to_validate(fmt::coverage(unsure, 202.0)));
    // Doubt on either side carries over to the result, so a target to validate marks the coverage
    // even when the doses are sound.
    EXPECT_TRUE(fmt::is_to_validate(fmt::coverage(173.0, unsure)));
    // The zero target is decided first: with nothing to divide by there is no coverage, so there
    // is nothing to validate.
    EXPECT_EQ(fmt::coverage(unsure, 0.0), std::nullopt);

    struct Case {
        const char* name;
        // The printers differ in their parameters and defaults, so each is wrapped in a lambda
        // without captures, which converts to this one pointer type.
        std::string (*print)(Value);
    };
    // The other argument is always an ordinary non-zero figure, so the marked cell can only come
    // from the value under test; a target of 0 would give a dash instead. Dropout appears twice
    // because either dose may be the doubtful one.
    const std::vector<Case> cases = {
        {"num", [](Value v) { return fmt::num(v); }},
        {"people", [](Value v) { return fmt::people(v); }},
        {"pct", [](Value v) { return fmt::pct(v); }},
        {"standard_cell", [](Value v) { return fmt::standard_cell(v); }},
        {"no_blue_cell", [](Value v) { return fmt::no_blue_cell(v); }},
        {"rate_cell", [](Value v) { return fmt::rate_cell(v); }},
        {"coverage_cell", [](Value v) { return fmt::coverage_cell(v, 202.0); }},
        {"coverage_cell_no_blue", [](Value v) { return fmt::coverage_cell_no_blue(v, 202.0); }},
        {"dropout_cell first", [](Value v) { return fmt::dropout_cell(v, 150.0); }},
        {"dropout_cell last", [](Value v) { return fmt::dropout_cell(173.0, v); }},
        {"anomaly_cell", [](Value v) { return fmt::anomaly_cell(v); }},
        {"stock_cell", [](Value v) { return fmt::stock_cell(v); }},
    };
    for (const auto& c : cases) {
        {
            Lang en("en");
            // Even printers that give no grade to ordinary figures, such as num and people, return
            // the red marker here. The call is made after the language is set, so the wording
            // follows it.
            EXPECT_EQ(c.print(unsure), "{{R}}To validate") << c.name;
        }
        Lang fr("fr");
        EXPECT_EQ(c.print(unsure), "{{R}}\u00c0 valider") << c.name;
    }
    // A table that holds one carries the note that explains it.
    Lang en("en");
    // The cell comes from num rather than from a stock or dropout cell: the note depends on the
    // marked wording, not on which printer wrote it.
    EXPECT_FALSE(fmt::to_validate_note({{"Dunor", fmt::num(unsure)}}).empty());
}
