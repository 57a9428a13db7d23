#include <gtest/gtest.h>

#include <filesystem>

#include "base/file_names.hpp"

using corvane::base::safe_file_part;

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
        EXPECT_EQ(p.lexically_normal().parent_path(), dir) << crafted;
    }
}

TEST(FileNames, WithoutCopyNumberDropsOnlyTheLastBrowserNumber) {
    struct Case {
        const char* name;
        const char* clean;
    };
    for (const Case& c : {Case{"LM_202601_Dunor (1).csv", "LM_202601_Dunor.csv"},
                          Case{"LM_202601_Dunor(12).csv", "LM_202601_Dunor.csv"},
                          Case{"LM_202601_Dunor (1) (2).csv", "LM_202601_Dunor (1).csv"},
                          Case{"LM_202601_Dunor.csv", "LM_202601_Dunor.csv"},
                          Case{"POPULATION_2026_LM (3)", "POPULATION_2026_LM"},
                          Case{"LM_(1)_x.csv", "LM_(1)_x.csv"}, Case{"(1).csv", ".csv"}})
        EXPECT_EQ(corvane::base::without_copy_number(c.name), c.clean) << c.name;
}
