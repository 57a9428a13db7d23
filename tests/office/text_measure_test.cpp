// Text measurement on the shipped fonts: widths, line breaks, determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/fonts/font_map.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "office/text_measure.hpp"
#include "support/support.hpp"

using namespace corvane::office;
using corvane::base::ValueError;

// fontconfig's start-up allocates a few hundred bytes once that it frees only
// in FcFini, which a program sharing fontconfig with other libraries cannot
// call; the leak checker of sanitizer builds is told to pass over them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

TEST(TextMeasure, FamiliesResolveToTheShippedFonts) {
    const auto& m = text_measurer();
    const std::pair<const char*, const char*> cases[] = {
        {"Calibri", "Carlito"},         {"Carlito", "Carlito"},       {"DejaVu Sans", "DejaVu Sans"},
        {"Cambria", "DejaVu Serif"},    {"sans-serif", "DejaVu Sans"}, {"Maiandra GD", "DejaVu Sans"},
        {"Berlin Sans FB", "DejaVu Sans"},
    };
    for (auto [asked, got] : cases) EXPECT_EQ(m.resolved_family({asked, 12}), got) << asked;
}

TEST(TextMeasure, WidthsFollowTextSizeAndWeight) {
    const auto& m = text_measurer();
    TextFont body{"Calibri", 11};
    double hello = m.width("Hello, world", body);
    EXPECT_GT(hello, 40);
    EXPECT_LT(hello, 80);
    EXPECT_EQ(m.width("", body), 0);
    // Unhinted layout: the width scales with the size.
    TextFont twice = body;
    twice.size = 22;
    EXPECT_NEAR(m.width("Hello, world", twice), 2 * hello, 0.02 * hello);
    TextFont half = body;
    half.size = 8.5;
    EXPECT_NEAR(m.width("Hello, world", half), hello * 8.5 / 11, 0.02 * hello);
    TextFont bold = body;
    bold.bold = true;
    EXPECT_GT(m.width("Hello, world", bold), hello);
    EXPECT_LT(m.width("iiii", body), m.width("MMMM", body));
    // Carlito keeps Calibri's narrow metrics: narrower than DejaVu Sans.
    EXPECT_LT(hello, m.width("Hello, world", {"DejaVu Sans", 11}));
    // A line feed is set as a blank when a run is measured on one line.
    EXPECT_DOUBLE_EQ(m.width("a\nb", body), m.width("a b", body));
    EXPECT_THROW(m.width("x", {"Calibri", 0}), ValueError);
}

// Lines are spaced as LibreOffice and Word set them, at the widest spacing
// the font declares: DejaVu Sans (the stand-in for fonts the set lacks) at
// its typographic 1.2 em, not the 1.164 em of its horizontal header, which
// made every measured table row a little short of what the reader draws;
// Carlito at its 1.22 em in every table.
TEST(TextMeasure, LinesAreSpacedAsTheOfficeProgramsSetThem) {
    const auto& m = text_measurer();
    struct Case {
        const char* family;
        double size;
        bool bold;
        bool italic;
        double em;
    };
    const Case cases[] = {
        {"DejaVu Sans", 10, false, false, 2458.0 / 2048}, {"Maiandra GD", 8, true, false, 2458.0 / 2048},
        {"Maiandra GD", 14, false, true, 2458.0 / 2048},  {"Calibri", 11, false, false, 2500.0 / 2048},
        {"Calibri", 6.5, true, false, 2500.0 / 2048},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(m.line_height({c.family, c.size, c.bold, c.italic}), c.em * c.size, 0.01)
            << c.family << " " << c.size << (c.bold ? " bold" : "") << (c.italic ? " italic" : "");
}

TEST(TextMeasure, BreaksLinesBetweenWordsAtTheWidth) {
    const auto& m = text_measurer();
    TextFont font{"Calibri", 12};
    const std::string text =
        "Reporting completeness stayed above the national target in every district except Kel, "
        "where two facilities sent no report for March.";
    for (double width : {60.0, 120.0, 250.0, 1000.0}) {
        SCOPED_TRACE(width);
        auto lines = m.break_lines(text, font, width);
        ASSERT_FALSE(lines.empty());
        std::string joined;
        for (const auto& line : lines) {
            EXPECT_LE(m.width(line, font), width + 0.01) << line;
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line.back(), ' ');
            joined += (joined.empty() ? "" : " ") + line;
        }
        if (width >= 120) {
            EXPECT_EQ(joined, text);  // every word fits: broken at blanks only
        }
        EXPECT_EQ(m.line_count(text, font, width), lines.size());
    }
    EXPECT_EQ(m.break_lines(text, font, 1000).size(), 1u);
    EXPECT_GT(m.break_lines(text, font, 60).size(), m.break_lines(text, font, 120).size());
    // At 60 points "completeness" alone is wider than the line and is cut.
    std::string packed, kept;
    for (const auto& line : m.break_lines(text, font, 60)) packed += line;
    for (char c : text)
        if (c != ' ') kept += c;
    std::erase(packed, ' ');
    EXPECT_EQ(packed, kept);
}

TEST(TextMeasure, LineFeedsLongWordsAndEmptyTexts) {
    const auto& m = text_measurer();
    TextFont font{"Calibri", 10};
    EXPECT_EQ(m.break_lines("one\ntwo", font, 500), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(m.break_lines("one\n\ntwo", font, 500), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(m.break_lines("", font, 100), (std::vector<std::string>{""}));
    // A word wider than the line is cut inside the word, and nothing is lost.
    auto lines = m.break_lines("Pentavalent", font, 20);
    EXPECT_GT(lines.size(), 1u);
    std::string joined;
    for (const auto& l : lines) joined += l;
    EXPECT_EQ(joined, "Pentavalent");
    // Multi-byte texts come back whole.
    auto fr = m.break_lines("Complétude des rapports à l'échelle régionale", font, 80);
    std::string fr_joined;
    for (const auto& l : fr) {
        EXPECT_TRUE(corvane::base::is_valid_utf8(l));
        fr_joined += (fr_joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(fr_joined, "Complétude des rapports à l'échelle régionale");
    EXPECT_THROW(m.break_lines("x", font, 0), ValueError);
    EXPECT_GT(m.line_height(font), 10);
    EXPECT_LT(m.line_height(font), 16);
}

TEST(TextMeasure, SameTextMeasuresTheSameEverywhere) {
    const std::string text = "Taux de complétude et de promptitude des rapports mensuels";
    TextFont font{"Calibri", 13, true};
    TextMeasurer own;
    double expected = text_measurer().width(text, font);
    EXPECT_DOUBLE_EQ(own.width(text, font), expected);
    EXPECT_EQ(own.break_lines(text, font, 150), text_measurer().break_lines(text, font, 150));
    std::vector<double> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = text_measurer().width(text, font); });
    for (auto& t : threads) t.join();
    for (double w : seen) EXPECT_DOUBLE_EQ(w, expected);
    corvane::testing::TempDir empty;
    EXPECT_THROW(TextMeasurer({empty.path()}), ValueError);
}

namespace {

// The shipped fonts copied into `dir` (made here) load from there and
// resolve and measure as the shipped ones do.
void expect_fonts_load_from_a_copy_in(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(TextMeasurer::default_font_dirs().front()))
        fs::copy_file(entry.path(), dir / entry.path().filename());
    const std::string text = "Complétude des rapports à l'échelle régionale";
    const TextFont font{"Calibri", 11, false};
    TextMeasurer copied({dir});
    EXPECT_EQ(copied.resolved_family(font), "Carlito");
    EXPECT_DOUBLE_EQ(copied.width(text, font), text_measurer().width(text, font));
    EXPECT_EQ(copied.break_lines(text, font, 80), text_measurer().break_lines(text, font, 80));
}

// A folder without fonts (made here) gives the error that names it whole.
void expect_no_fonts_found_in(const std::filesystem::path& empty) {
    std::filesystem::create_directories(empty);
    try {
        TextMeasurer none({empty});
        ADD_FAILURE() << "no error for a folder without fonts";
    } catch (const ValueError& e) {
        EXPECT_EQ(std::string(e.what()), "No font files found in " + corvane::base::path_text(empty));
    }
}

}  // namespace

// A program folder, or a copy of it, may lie under any name: the fonts load
// from there and measure as the shipped ones do, and the error when a folder
// holds none names it whole.
TEST(TextMeasure, FontsLoadFromAFolderOfAnyName) {
    namespace fs = std::filesystem;
    using corvane::base::path_from;
    corvane::testing::TempDir tmp;
    for (const std::string name : {"Programmes/Corvane été/corvane/fonts", "Données — 東京/fonts"}) {
        SCOPED_TRACE(name);
        const fs::path dir = tmp.path() / path_from(name);
        expect_fonts_load_from_a_copy_in(dir);
        expect_no_fonts_found_in(dir.parent_path() / path_from("vidé"));
    }
}

// The copies of a font folder that no narrow path names: made once, left as
// they are while they match, mended when one differs, and measuring as the
// shipped fonts do.
TEST(TextMeasure, FontCopiesAreMadeOnceAndMeasureTheSame) {
    namespace fs = std::filesystem;
    namespace fonts = corvane::base::fonts;
    const fs::path shipped = TextMeasurer::default_font_dirs().front();
    corvane::testing::TempDir tmp;
    const fs::path into = tmp.path() / corvane::base::path_from("cache") / "fonts" / "0";
    const auto first = fonts::font_copies(shipped, into);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(fs::equivalent(corvane::base::path_from(*first), into));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(shipped)) {
        ++files;
        EXPECT_EQ(corvane::base::read_file(into / entry.path().filename()), corvane::base::read_file(entry.path()));
    }
    EXPECT_GE(files, 10u);
    const fs::path one = into / "Carlito-Regular.ttf";
    const auto written = fs::last_write_time(one);
    corvane::base::write_file_atomic(into / "DejaVuSans.ttf", "spoiled");
    corvane::base::write_file_atomic(into / "Retired-Font.ttf", "a font the folder no longer has");
    corvane::base::write_file_atomic(into / ".Carlito-Bold.ttf.123.tmp", "another program's copy being written");
    EXPECT_EQ(fonts::font_copies(shipped, into), first);
    EXPECT_EQ(fs::last_write_time(one), written);
    EXPECT_EQ(corvane::base::read_file(into / "DejaVuSans.ttf"), corvane::base::read_file(shipped / "DejaVuSans.ttf"));
    EXPECT_FALSE(fs::exists(into / "Retired-Font.ttf"));
    EXPECT_TRUE(fs::exists(into / ".Carlito-Bold.ttf.123.tmp"));
    fs::remove(into / ".Carlito-Bold.ttf.123.tmp");
    const std::string text = "Complétude des rapports";
    const TextFont font{"Calibri", 11, false};
    EXPECT_DOUBLE_EQ(TextMeasurer({into}).width(text, font), text_measurer().width(text, font));
    EXPECT_FALSE(fonts::font_copies(tmp.path() / "missing", tmp.path() / "elsewhere").has_value());
}

// A folder that no narrow path names (a Windows volume without short names):
// its fonts load from copies in the cache folder, one set of copies for each
// folder, and a folder without fonts still gives the error that names it.
TEST(TextMeasure, FontsLoadFromCopiesWhereAFolderHasNoNarrowName) {
    namespace fs = std::filesystem;
    using corvane::base::path_from;
    using corvane::base::path_text;
    using corvane::base::read_file;
    corvane::testing::TempDir tmp;
    const fs::path cache = tmp.path() / "cache";
    corvane::testing::ScopedEnv user_cache("XDG_CACHE_HOME", path_text(cache));
    corvane::testing::ScopedEnv local_data("LOCALAPPDATA", path_text(cache));
    struct NoShortNames {
        NoShortNames() { corvane::base::pretend_no_short_names(true); }
        ~NoShortNames() { corvane::base::pretend_no_short_names(false); }
    } no_short_names;

    const fs::path dir = tmp.path() / path_from("Données — 東京") / "fonts";
    expect_fonts_load_from_a_copy_in(dir);
    EXPECT_FALSE(corvane::base::narrow_path(dir).has_value());
    const fs::path shipped = TextMeasurer::default_font_dirs().front();
    const fs::path copies = cache / "corvane" / "fontconfig" / "fonts";
    const auto sets = corvane::base::list_dir(copies);
    ASSERT_EQ(sets.size(), 1u);
    for (const auto& entry : fs::directory_iterator(shipped))
        EXPECT_EQ(read_file(sets.front() / entry.path().filename()), read_file(entry.path()));

    // Not the copies of the folder before it.
    expect_no_fonts_found_in(dir.parent_path() / path_from("vidé"));
    EXPECT_EQ(corvane::base::list_dir(copies).size(), 2u);
}
