// AI-Corvane from its command line: the packaged checks on the Dunor sample
// home, the usage, and the errors outside the checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/smoke.hpp"
#include "base/files.hpp"
#include "home_copy.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using corvane::base::path_text;
using corvane::testing::program_path;
using corvane::testing::run_program;
using corvane::testing::TempDir;

namespace {

fs::path program() { return program_path("AI-Corvane"); }

std::vector<std::string> lines_of(const fs::path& file) {
    const std::string all = corvane::base::read_file(file);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find("\r\n", start);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

}  // namespace

TEST(Program, SmokeOnTheDunorHomeAllPasses) {
    const fs::path home = corvane::testing::dunor_home_copy("program-smoke");
    TempDir dir("app-program");
    const fs::path out = dir.path() / "smoke.txt";
    // The district program builds on a copy of the sample's district tree.
    const fs::path district = corvane::testing::dunor_district_home_copy("program-smoke-district");
    // The EPI report builds on a copy of the EPI cache the intake fed.
    const fs::path epi = corvane::testing::dunor_epi_home_copy("program-smoke-epi");
    const auto r = run_program(program(), {"--smoke", path_text(out)},
                               {{"DISPLAY", std::nullopt},
                                {"CORVANE_HOME", path_text(home)},
                                {"CORVANE_DISTRICT_HOME", path_text(district)},
                                {"CORVANE_EPI_HOME", path_text(epi)}});
    ASSERT_EQ(r.status, 0) << r.output << (fs::exists(out) ? corvane::base::read_file(out) : "(no result file)");
    const auto lines = lines_of(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "program " + path_text(fs::canonical(program())) + "  home " + path_text(home));
    EXPECT_TRUE(lines[1].starts_with("PASS  resources: ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" RH variables")) << lines[1];
    EXPECT_EQ(lines[2], "PASS  window imports: Tk 8.6");
    EXPECT_TRUE(lines[3].starts_with("PASS  EPI fetch lines: ")) << lines[3];
    EXPECT_TRUE(lines[3].ends_with(" EPI elements read")) << lines[3];
    EXPECT_EQ(lines[4], "PASS  known figure: Dunor Penta 1 January 2026 = 230");
    // One row per product build, in the table's order, then the verdict.
    const auto& rows = corvane::app::smoke::BUILDS();
    ASSERT_EQ(lines.size(), 6 + rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(lines[5 + i].starts_with("PASS  " + rows[i].name() + ": ")) << lines[5 + i];
    }
    // The immunisation report's two rows, after the malaria review's.
    EXPECT_TRUE(lines[8].starts_with("PASS  epi Dunor 202601 docx: LM_EPI_Dunor_202601_microplan_en.docx, "))
        << lines[8];
    EXPECT_TRUE(lines[9].starts_with("PASS  epi Dunor 2026Q2 pptx: LM_EPI_Dunor_2026Q2_cis_en.pptx, ")) << lines[9];
    EXPECT_TRUE(lines[9].ends_with(" KB")) << lines[9];
    EXPECT_TRUE(fs::exists(home / "reports" / "LM_EPI_Dunor_2026Q2_cis_en.pptx"));
    EXPECT_EQ(lines.back(), "ALL PASSED");
}

// The district row on an empty district home: skipped, and the run passes.
TEST(Program, SmokeSkipsTheDistrictReportOnAnEmptyDistrictHome) {
    const fs::path home = corvane::testing::dunor_home_copy("program-smoke-empty-district");
    TempDir dir("app-program");
    fs::create_directories(dir.path() / "district");
    const fs::path out = dir.path() / "smoke.txt";
    const fs::path epi = corvane::testing::dunor_epi_home_copy("program-smoke-empty-district-epi");
    const auto r = run_program(program(), {"--smoke", path_text(out)},
                               {{"DISPLAY", std::nullopt},
                                {"CORVANE_HOME", path_text(home)},
                                {"CORVANE_DISTRICT_HOME", path_text(dir.path() / "district")},
                                {"CORVANE_EPI_HOME", path_text(epi)}});
    ASSERT_EQ(r.status, 0) << r.output << (fs::exists(out) ? corvane::base::read_file(out) : "(no result file)");
    const auto lines = lines_of(out);
    const std::string skipped =
        "SKIP  halvern Dunor 202601 docx: no district data for 202601 at " + path_text(dir.path() / "district");
    EXPECT_NE(std::find(lines.begin(), lines.end(), skipped), lines.end()) << corvane::base::read_file(out);
    EXPECT_EQ(lines.back(), "ALL PASSED");
}

// The program folder copied under a name that is not ASCII, its data home
// under another: every check passes. The documents lie where the Windows
// build's program-folder test writes those of its run from such a folder, so
// that the two are compared after the run under wine.
TEST(Program, SmokeFromAProgramFolderOfAnyName) {
#ifdef _WIN32
    GTEST_SKIP() << "Install.WindowsProgramFolderRunsFromAnyFolder runs the installed folder's checks under Windows";
#endif
    using corvane::base::path_from;
    const fs::path root = corvane::testing::output_dir("app") / "program-folder-smoke";
    fs::remove_all(root);
    const fs::path folder = root / path_from("Programmes") / path_from("Corvane été");
    fs::create_directories(folder);
    corvane::testing::place_program(program(), folder / program().filename());
    fs::copy(program().parent_path() / "corvane", folder / "corvane", fs::copy_options::recursive);
    // The immunisation report's resources lie in the program folder itself.
    for (const char* part : {"metadata", "assets", "references", "orgunits_2026.json"})
        fs::copy(program().parent_path() / part, folder / part, fs::copy_options::recursive);
    const fs::path data = root / path_from("Données");
    fs::create_directories(data / "home");
    fs::copy_file(fs::path(CORVANE_APP_HOME) / "corvane.db", data / "home" / "corvane.db");
    corvane::testing::copy_dunor_epi_cache(data / "epi");
    const fs::path copied = folder / program().filename();
    const fs::path out = data / "smoke.txt";
    const auto r = run_program(copied, {"--smoke", path_text(out)},
                               {{"DISPLAY", std::nullopt},
                                {"CORVANE_HOME", path_text(data / "home")},
                                {"CORVANE_DISTRICT_HOME", path_text(data / "district")},
                                {"CORVANE_EPI_HOME", path_text(data / "epi")}});
    ASSERT_EQ(r.status, 0) << r.output << (fs::exists(out) ? corvane::base::read_file(out) : "(no result file)");
    const auto lines = lines_of(out);
    const auto& rows = corvane::app::smoke::BUILDS();
    ASSERT_EQ(lines.size(), 6 + rows.size()) << corvane::base::read_file(out);
    EXPECT_EQ(lines[0], "program " + path_text(fs::canonical(copied)) + "  home " + path_text(data / "home"));
    // Its district home is empty: the district report is skipped.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const bool district = i >= 5 && rows[i - 5].key == "halvern";
        EXPECT_TRUE(lines[i].starts_with(district ? "SKIP  halvern Dunor 202601 docx: no district data for "
                                                  : "PASS  "))
            << lines[i];
    }
    EXPECT_EQ(lines.back(), "ALL PASSED");
}

TEST(Program, CommandLines) {
    TempDir dir("app-program");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output_starts;
    };
    const std::vector<Case> cases = {
        {{"--smoke"}, 2, "The packaged program's own checks: AI-Corvane.exe --smoke RESULT_FILE\n"},
        {{"--smoke", path_text(dir.path() / "no" / "folder" / "out.txt")}, 1, ""},
    };
    for (const auto& c : cases) {
        const auto r = run_program(program(), c.args, {}, false, dir.path());
        EXPECT_EQ(r.status, c.status) << c.args.size() << "\n" << r.output;
        EXPECT_TRUE(r.output.starts_with(c.output_starts)) << c.args.size() << "\n" << r.output;
        if (c.status == 1) {
            EXPECT_TRUE(r.output.starts_with("AI-Corvane: error: ")) << r.output;
        }
    }
    // No result file was ever written for the usage or the window's line.
    EXPECT_FALSE(fs::exists(dir.path() / "out.txt"));

    // Arguments after the result file are ignored.
    const fs::path home = corvane::testing::dunor_home_copy("program-command-lines");
    const auto r = run_program(program(), {"--smoke", path_text(dir.path() / "one.txt"), path_text(dir.path() / "two.txt")},
                               {{"CORVANE_HOME", path_text(home)}});
    EXPECT_TRUE(fs::exists(dir.path() / "one.txt")) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "two.txt"));
}
