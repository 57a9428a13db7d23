/*
 * Runs fixed names through two text functions and compares the results, without creating a file.
 * safe_file_part turns outside text into one piece of a file name: the tests check which
 * characters it replaces, that a path built from the piece keeps its folder, and how a long piece
 * is shortened. without_copy_number is checked apart, on the number a browser adds to a repeated
 * download.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_names.hpp"

using corvane::base::safe_file_part;

// Each replaced character gives one underscore, so "a/b\c" becomes "a_b_c". Dots inside a name
// stay, but those at its end go: ".._.." keeps its first two and ends as "..___".
TEST(SafeFilePart, ReplacesWhatCouldShapeAPath) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Dunor", "Dunor"},
        {"Mont Elvar", "Mont Elvar"},            // blanks are the caller's business
        {"Saint-Émile", "Saint-Émile"},          // accents and hyphens stay
        {"../../etc", ".._.._etc"},
        {"a/b\\c", "a_b_c"},
        {"C:evil", "C_evil"},
        {"<>:\"|?*", "_______"},
        {"tab\there\nnew", "tab_here_new"},
        {"nul\x01\x7F", "nul__"},
        {"..", "__"},
        {".", "_"},
        {"v1.2", "v1.2"},
        {".._..", "..___"},                      // Windows drops a name's last dots and blanks
        {"Dunor. ", "Dunor__"},
        {"St. Elvar", "St. Elvar"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_file_part(c.in), c.out) << c.in;
}

TEST(SafeFilePart, ACraftedPieceStaysInItsFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path("reports");
    for (const char* crafted : {"../x", "..", "/abs/path", "..\\..\\x", "a/../../b"}) {
        fs::path p = dir / ("Stem_" + safe_file_part(crafted) + ".md");
        EXPECT_EQ(p.parent_path(), dir) << crafted;
        // Normalizing resolves any ".." left in the piece: a raw "a/../../b" would climb out of
        // the folder and end as "b.md".
        EXPECT_EQ(p.lexically_normal().parent_path(), dir) << crafted;
    }
}

TEST(SafeFilePart, ALongPieceIsBoundedTheSameWayEachTime) {
    using corvane::base::kFilePartMaxBytes;
    // A DHIS2 name of 300 characters, accented letters at the cut.
    const std::string long_name = "District " + std::string(80, 'x') + std::string(110, 'e') + "\u00E9\u00E9" +
                                  std::string(100, 'y');
    const std::string piece = safe_file_part(long_name);
    EXPECT_LE(piece.size(), kFilePartMaxBytes);
    EXPECT_TRUE(piece.starts_with("District " + std::string(70, 'x'))) << piece;
    // A shortened piece ends in '~' and eight more bytes, hence the 9 here and below.
    EXPECT_EQ(piece[piece.size() - 9], '~') << piece;
    EXPECT_EQ(safe_file_part(long_name), piece) << "the same on writing and on reading";
    EXPECT_EQ(safe_file_part(piece), piece) << "a bounded piece passes unchanged";
    // Names that differ only past the cut stay apart.
    EXPECT_NE(safe_file_part(long_name + "z"), piece);
    // A cut never falls inside a character.
    const std::string accents(200, 'a');
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "\u00E9";
    // Two-byte characters start at even offsets in wide and at odd ones behind the "a", so a cut
    // at a fixed byte would split one of the two.
    for (const std::string& text : {accents, "a" + wide, wide}) {
        const std::string bounded = safe_file_part(text);
        EXPECT_LE(bounded.size(), kFilePartMaxBytes);
        const std::string kept = bounded.substr(0, bounded.size() - 9);
        EXPECT_TRUE(text.starts_with(kept));
        // In UTF-8 a byte of the form 10xxxxxx continues a character; the first byte dropped must
        // not be one.
        EXPECT_NE(static_cast<unsigned char>(text[kept.size()]) & 0xC0, 0x80);
    }
    // Short pieces are as they were.
    const std::string at_bound(kFilePartMaxBytes, 'd');
    // The bound is inclusive: a piece of exactly that size gets no '~' ending.
    EXPECT_EQ(safe_file_part(at_bound), at_bound);
}

TEST(FileNames, WithoutCopyNumberDropsOnlyTheLastBrowserNumber) {
    struct Case {
        const char* name;
        const char* clean;
    };
    // The number goes only when it stands right before the extension or the end of the name,
    // together with a blank before it.
    for (const Case& c : {Case{"LM_202601_Dunor (1).csv", "LM_202601_Dunor.csv"},
                          Case{"LM_202601_Dunor(12).csv", "LM_202601_Dunor.csv"},
                          Case{"LM_202601_Dunor (1) (2).csv", "LM_202601_Dunor (1).csv"},
                          Case{"LM_202601_Dunor.csv", "LM_202601_Dunor.csv"},
                          Case{"POPULATION_2026_LM (3)", "POPULATION_2026_LM"},
                          Case{"LM_(1)_x.csv", "LM_(1)_x.csv"}, Case{"(1).csv", ".csv"}})
        EXPECT_EQ(corvane::base::without_copy_number(c.name), c.clean) << c.name;
}
