// The district activity report build, against a scripted district program
// (corvane-test-district) in place of halvern: the command it is started
// with, the files it is judged by, the failures and their last words, the
// time limit, and the copies in the reports folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/builds.hpp"
#include "app/smoke.hpp"
#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace a = corvane::app::actions;
namespace builds = corvane::app::actions::builds;
namespace fs = std::filesystem;
using corvane::base::path_from;
using corvane::base::path_text;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// A short report Markdown with a section the deck keeps and one it leaves out.
constexpr std::string_view REPORT_MD =
    "# 1. INTRODUCTION\n\nThe introduction stays out of the deck.\n\n"
    "# 2. Malaria\n\nMalaria cases rose in January.\n\n"
    "# 3. Vaccination\n\nCoverage held steady.\n";

class DistrictBuild : public ::testing::Test {
protected:
    TempDir dir{"district-build"};
    // Blanks and a letter outside ASCII in both homes.
    fs::path home = dir.path() / path_from("district h\u00f4me");
    fs::path corvane = dir.path() / path_from("corvane h\u00f4me");
    fs::path script = dir.path() / "script.txt";
    fs::path markdown = dir.path() / "report.md";
    ScopedEnv district_env{"CORVANE_DISTRICT_HOME", path_text(home)};
    ScopedEnv corvane_env{"CORVANE_HOME", path_text(corvane)};
    ScopedEnv script_env{"CORVANE_TEST_DISTRICT_SCRIPT", path_text(script)};

    void SetUp() override {
        // Time enough for the scripted program's slowest run (some 12 MB
        // through two pipes) under wine on a loaded machine, within the
        // suite's own time-out; the case that tests the limit sets its own.
        launch(std::chrono::seconds(240));
        corvane::base::write_file_atomic(markdown, REPORT_MD);
    }
    void TearDown() override { builds::set_district_launch({}); }

    static fs::path program() { return corvane::testing::program_path("corvane-test-district"); }
    static void launch(std::chrono::milliseconds limit) { builds::set_district_launch({program(), limit}); }

    void steps(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        corvane::base::write_file_atomic(script, text);
    }
    // The steps of a run that writes the report of `stem` as halvern does.
    std::vector<std::string> report(const std::string& stem) const {
        return {"copy " + path_text(markdown) + "|reports/" + stem + ".md",
                "out report: " + path_text(home / "reports" / path_from(stem + ".md")) + " (9 lines)",
                "write reports/" + stem + ".docx",
                "out Word report: " + path_text(home / "reports" / path_from(stem + ".docx"))};
    }
    fs::path reports() const { return home / "reports"; }
    fs::path copies() const { return corvane / "reports"; }

    // The refusal's message of a build that must fail.
    static std::string refusal(const a::BuildRequest& request) {
        try {
            builds::halvern(request);
        } catch (const corvane::base::ValueError& e) {
            return e.what();
        }
        ADD_FAILURE() << "built " << request.scope << " " << request.period;
        return {};
    }
    // The document set aside by an earlier run, dated a year back.
    static void old_file(const fs::path& file) {
        fs::create_directories(file.parent_path());
        corvane::base::write_file_atomic(file, std::string(15000, 'o'));
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    }
};

std::vector<std::string> file_lines(const fs::path& file) {
    std::vector<std::string> out;
    const std::string text = corvane::base::read_file(file);
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start = end + 1))
        out.push_back(text.substr(start, end - start));
    return out;
}

}  // namespace

TEST_F(DistrictBuild, CommandIsTheProgramAndItsFourWordsFromItsFolder) {
    const auto c = builds::district_command(home, "Ash Vale", "2026Q1", "fr");
    EXPECT_EQ(c.command, (std::vector<std::string>{path_text(program()), path_text(home), "Ash Vale", "2026Q1", "fr"}));
    EXPECT_EQ(c.folder, program().parent_path());
    // Without a program put in its place, the shipped one.
    builds::set_district_launch({});
    const auto shipped = builds::district_command(home, "REGION", "2026", "en");
    EXPECT_EQ(shipped.command.front(), path_text(a::DISTRICT_EXE()));
    EXPECT_EQ(shipped.command.size(), 5u);
    EXPECT_EQ(shipped.folder, a::DISTRICT_EXE().parent_path());
    EXPECT_EQ(builds::district_launch().limit, std::chrono::minutes(15));
}

TEST_F(DistrictBuild, ResultKeysForWordAndDeck) {
    struct Case {
        std::string scope, lang, fmt, stem, footer;
    };
    const std::vector<Case> cases = {
        {"Dunor", "en", "docx", "District_Dunor_202601", ""},
        {"Ash Vale", "fr", "docx", "District_Ash_Vale_202601_fr", ""},
        {"Dunor", "FR", "docx", "District_Dunor_202601", ""},
        {"Dunor", "fr-CM", "docx", "District_Dunor_202601", ""},
        {"region", "en", "pptx", "REGION_202601", "District health report \u00b7 Lowmarch Region \u00b7 January 2026"},
        {"Region", "fr", "pptx", "REGION_202601_fr",
         "Rapport sanitaire du district \u00b7 R\u00e9gion du Basmarche \u00b7 janvier 2026"},
        {"Ash Vale", "en", "pptx", "District_Ash_Vale_202601",
         "District health report \u00b7 Ash Vale Health District \u00b7 January 2026"},
        {"Ash Vale", "fr", "pptx", "District_Ash_Vale_202601_fr",
         "Rapport sanitaire du district \u00b7 District de sant\u00e9 d'Ash Vale \u00b7 janvier 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope + " " + c.lang + " " + c.fmt);
        fs::remove_all(home);
        steps(report(c.stem));
        const a::BuildResult r = builds::halvern({c.scope, "202601", c.lang, true, c.fmt, std::nullopt});
        // Started with the build's words, unchanged, from its own folder.
        auto started = file_lines(home / "started.txt");
        ASSERT_EQ(started.size(), 5u);
        ASSERT_TRUE(started.back().starts_with("cwd:"));
        EXPECT_TRUE(fs::equivalent(path_from(started.back().substr(4)), program().parent_path())) << started.back();
        started.pop_back();
        EXPECT_EQ(started, (std::vector<std::string>{path_text(home), c.scope, "202601", c.lang}));
        ASSERT_TRUE(r.markdown);
        EXPECT_EQ(*r.markdown, reports() / path_from(c.stem + ".md"));
        EXPECT_EQ(r.draft, false);
        EXPECT_EQ(r.notes, std::vector<std::string>{});
        EXPECT_FALSE(r.findings || r.workbook || r.feedback || r.imported);
        ASSERT_TRUE(r.written(c.fmt));
        if (c.fmt == "docx") {
            EXPECT_EQ(*r.docx, copies() / path_from(c.stem + ".docx"));
            EXPECT_EQ(corvane::base::read_file(*r.docx), std::string(12000, 'x'));
            EXPECT_FALSE(r.pptx || r.slides);
        } else {
            EXPECT_FALSE(r.docx);
            EXPECT_EQ(*r.pptx, copies() / path_from(c.stem + ".pptx"));
            // The deck is made beside the Markdown, then copied.
            EXPECT_TRUE(fs::exists(reports() / path_from(c.stem + ".pptx")));
            ASSERT_TRUE(r.slides);
            EXPECT_GT(*r.slides, 1);
            const std::string text = corvane::testing::ooxml::slide_texts(*r.pptx);
            EXPECT_NE(text.find("Malaria cases rose"), std::string::npos) << text;
            EXPECT_EQ(text.find("stays out of the deck"), std::string::npos) << text;
            EXPECT_NE(text.find(c.footer), std::string::npos) << text;
        }
    }
}

TEST_F(DistrictBuild, StemsOfRegionDistrictsAndLanguages) {
    struct Case {
        std::string scope, period, lang, stem;
    };
    const std::vector<Case> cases = {
        {"REGION", "2026Q1", "fr", "REGION_2026Q1_fr"},
        {"rEgIoN", "2026", "en", "REGION_2026"},
        {"Ash Vale", "2026S1", "en", "District_Ash_Vale_2026S1"},
        {"Mont  Kora", "202603", "fr", "District_Mont__Kora_202603_fr"},
        {"Dunor", "202603", "Fr", "District_Dunor_202603"},
        {"Dunor", "202603", "", "District_Dunor_202603"},
        // Made safe as the district program makes its names: one shared rule.
        {"Dunor/Kelby", "202601", "en", "District_Dunor_Kelby_202601"},
        {"Dunor: Nord", "202601", "fr", "District_Dunor__Nord_202601_fr"},
        {std::string(300, 'k'), "202601", "en",
         corvane::base::safe_file_part("District_" + std::string(300, 'k')) + "_202601"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(builds::district_stem(reports(), c.scope, c.period, c.lang), c.stem) << c.scope << " " << c.lang;
}

TEST_F(DistrictBuild, CaseVariantsOfTheDistrictsName) {
    fs::create_directories(reports());
    // Only the program's own spelling: that one, with its Word document.
    steps(report("District_DUNOR_202601"));
    a::BuildResult r = builds::halvern({"Dunor", "202601", "en", false, "docx", std::nullopt});
    EXPECT_EQ(*r.markdown, reports() / "District_DUNOR_202601.md");
    EXPECT_EQ(*r.docx, copies() / "District_DUNOR_202601.docx");
    // Files of another period, language or district never count.
    for (const char* other : {"District_dunor_202602.md", "District_Dunorx_202601.md", "District_DUNOR_202601_fr.md"})
        corvane::base::write_file_atomic(reports() / other, "x");
    EXPECT_EQ(builds::district_stem(reports(), "dunor", "202601", "en"), "District_DUNOR_202601");
#ifndef _WIN32
    // Several spellings (a folder that tells letter case apart): the exact
    // name when it is there, else the first by code point, whatever the
    // listing order.
    fs::remove_all(reports());
    fs::create_directories(reports());
    for (const char* name : {"District_dunor_202601.md", "District_DuNor_202601.md", "District_DUNOR_202601.md"})
        corvane::base::write_file_atomic(reports() / name, "x");
    EXPECT_EQ(builds::district_stem(reports(), "Dunor", "202601", "en"), "District_DUNOR_202601");
    EXPECT_EQ(builds::district_stem(reports(), "dunor", "202601", "en"), "District_dunor_202601");
    EXPECT_EQ(builds::district_stem(reports(), "DUNOR", "202601", "en"), "District_DUNOR_202601");
    steps(report("District_DuNor_202601"));
    r = builds::halvern({"DuNor", "202601", "en", false, "docx", std::nullopt});
    EXPECT_EQ(*r.docx, copies() / "District_DuNor_202601.docx");
#endif
}

// A district renamed in DHIS2: the window still asks for it by the name it
// knows, the district program writes its files under its own tree's new
// name and says so; the build takes the document the program names.
TEST_F(DistrictBuild, TheDocumentTheProgramNamesAfterARenamedDistrict) {
    struct Case {
        std::string scope, lang, fmt, stem;
    };
    const std::vector<Case> cases = {
        {"Dunor", "en", "docx", "District_Kelby_Heath_202601"},
        {"Dunor", "fr", "docx", "District_Kelby_Heath_202601_fr"},
        {"Dunor", "en", "pptx", "District_Kelby_Heath_202601"},
        {"Ash Vale", "en", "docx", "District_Ash_Vale_(Nord)_202601"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope + " " + c.lang + " " + c.fmt);
        fs::remove_all(home);
        steps(report(c.stem));
        const a::BuildResult r = builds::halvern({c.scope, "202601", c.lang, false, c.fmt, std::nullopt});
        EXPECT_EQ(r.markdown, reports() / path_from(c.stem + ".md"));
        if (c.fmt == "docx") {
            EXPECT_EQ(r.docx, copies() / path_from(c.stem + ".docx"));
            EXPECT_TRUE(fs::is_regular_file(copies() / path_from(c.stem + ".docx")));
        } else {
            ASSERT_TRUE(r.pptx);
            EXPECT_TRUE(fs::is_regular_file(*r.pptx));
        }
    }
    // Saved aside because the first was open elsewhere: the Markdown keeps
    // the plain name.
    fs::remove_all(home);
    const std::string stem = "District_Kelby_Heath_202601";
    steps({"copy " + path_text(markdown) + "|reports/" + stem + ".md", "write reports/" + stem + " (revised).docx",
           "out Word report: " + path_text(reports() / path_from(stem + " (revised).docx"))});
    const a::BuildResult r = builds::halvern({"Dunor", "202601", "en", false, "docx", std::nullopt});
    EXPECT_EQ(r.markdown, reports() / path_from(stem + ".md"));
    EXPECT_EQ(r.docx, copies() / path_from(stem + " (revised).docx"));
    // A document the program names but an earlier run wrote is not this run's.
    fs::remove_all(home);
    old_file(reports() / path_from(stem + ".docx"));
    steps({"out Word report: " + path_text(reports() / path_from(stem + ".docx"))});
    EXPECT_NE(refusal({"Dunor", "202601", "en", false, "docx", std::nullopt}).find("The halvern report was not built"),
              std::string::npos);
}

TEST_F(DistrictBuild, FailuresEndWithTheProgramsLastWords) {
    struct Case {
        std::string name;
        std::vector<std::string> script;
        std::string lang;
        std::string message;
    };
    const std::string en = "The halvern report was not built. ";
    const std::string fr = "Le rapport de district n'a pas \u00e9t\u00e9 produit. ";
    const std::vector<Case> cases = {
        {"an error, standard error after standard output",
         {"out one", "out two", "err six", "out three", "out four", "out five", "err seven", "exit 1"},
         "en",
         en + "two three four five six seven"},
        {"fewer than six lines", {"out Reading Dunor", "err halvern: error: no such district", "exit 1"}, "fr",
         fr + "Reading Dunor halvern: error: no such district"},
        {"blank lines at the end not counted",
         {"out a", "out b", "out c", "out d", "out e", "out f", "out g", "out ", "out ", "err ", "exit 2"},
         "en",
         en + "b c d e f g"},
        {"blank lines inside counted", {"out a", "out ", "out b", "exit 1"}, "en", en + "a  b"},
        {"no output", {"exit 3"}, "en", en},
        {"no output, French", {"exit 3"}, "fr", fr},
        {"Windows line ends and bytes that are no UTF-8", {"bytes 6f6e650d0a74776fff0d0a", "exit 1"}, "en",
         en + "one two\ufffd"},
        // Status 0 with data still missing: the fetch to run is the message.
        {"exit 0 without a document",
         {"copy REPORT|reports/District_Dunor_202601.md", "write fetch_scripts/fetch_Dunor_202601.js",
          "out Data is missing for January 2026.", "out   1. Open the DHIS2 address in your browser and log in",
          "out   2. Paste fetch_Dunor_202601.js into its console", "out   3. Run again:",
          "out      halvern HOME Dunor 202601", "exit 0"},
         "en",
         // Each line as it was printed, indents kept.
         en + "Data is missing for January 2026.   1. Open the DHIS2 address in your browser and log in   "
              "2. Paste fetch_Dunor_202601.js into its console   3. Run again:      halvern HOME Dunor 202601"},
        {"exit 1 with the document written", {"write reports/District_Dunor_202601.docx", "err broke late", "exit 1"},
         "en",
         en + "broke late"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        std::vector<std::string> script = c.script;
        for (auto& step : script)
            if (step.starts_with("copy REPORT")) step = "copy " + path_text(markdown) + step.substr(11);
        steps(script);
        EXPECT_EQ(refusal({"Dunor", "202601", c.lang, false, "docx", std::nullopt}), c.message);
        EXPECT_FALSE(fs::exists(copies() / "District_Dunor_202601.docx"));
    }
    EXPECT_EQ(builds::output_tail("", ""), "");
    EXPECT_EQ(builds::output_tail("x\n", "\n\ny"), "x   y");
}

TEST_F(DistrictBuild, ADocumentOfAnEarlierRunIsNotThisRuns) {
    const fs::path docx = reports() / "District_Dunor_202601.docx";
    // The program wrote only a fetch script: the old document does not pass.
    old_file(docx);
    old_file(reports() / "District_Dunor_202601.md");
    steps({"write fetch_scripts/fetch_Dunor_202601.js", "out Fetch the missing months first."});
    EXPECT_EQ(refusal({"Dunor", "202601", "en", false, "docx", std::nullopt}),
              "The halvern report was not built. Fetch the missing months first.");
    EXPECT_FALSE(fs::exists(copies() / "District_Dunor_202601.docx"));

    // Written again by this run: it counts.
    steps(report("District_Dunor_202601"));
    const auto r = builds::halvern({"Dunor", "202601", "en", false, "docx", std::nullopt});
    EXPECT_EQ(*r.docx, copies() / "District_Dunor_202601.docx");
    EXPECT_EQ(fs::file_size(*r.docx), 12000u);
}

TEST_F(DistrictBuild, ALockedDocumentGivesWayToTheRevisedOne) {
    const std::string stem = "District_Ash_Vale_2026Q1_fr";
    old_file(reports() / path_from(stem + ".docx"));
    // The old document open in Word: the program saves the new one beside it.
    steps({"copy " + path_text(markdown) + "|reports/" + stem + ".md", "write reports/" + stem + " (revised).docx",
           "out Word report: " + path_text(reports() / path_from(stem + " (revised).docx"))});
    auto r = builds::halvern({"Ash Vale", "2026Q1", "fr", false, "docx", std::nullopt});
    EXPECT_EQ(*r.markdown, reports() / path_from(stem + ".md"));
    EXPECT_EQ(*r.docx, copies() / path_from(stem + " (revised).docx"));
    EXPECT_EQ(fs::file_size(*r.docx), 12000u);
    r = builds::halvern({"Ash Vale", "2026Q1", "fr", false, "pptx", std::nullopt});
    EXPECT_EQ(*r.pptx, copies() / path_from(stem + ".pptx"));

    // Both left by earlier runs, and this run wrote neither: not built.
    fs::last_write_time(reports() / path_from(stem + " (revised).docx"),
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    steps({"out nothing new", "exit 0"});
    EXPECT_EQ(refusal({"Ash Vale", "2026Q1", "fr", false, "docx", std::nullopt}),
              "Le rapport de district n'a pas \u00e9t\u00e9 produit. nothing new");
}

TEST_F(DistrictBuild, AProgramThatDoesNotEndInTimeIsStopped) {
    // Long enough for the scripted program to start and say its first
    // lines on a loaded machine (a wine process takes seconds to start),
    // far shorter than the minute it would sleep.
    launch(std::chrono::seconds(6));
    steps({"out Sweeping Downloads", "err still waiting", "sleep 60000", "write reports/District_Dunor_202601.docx"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(refusal({"Dunor", "202601", "en", false, "docx", std::nullopt}),
              "The halvern report was not built. halvern did not finish within 0.1 minutes and was stopped. "
              "Sweeping Downloads still waiting");
    // Stopped, not waited for (the script would sleep a minute).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(refusal({"Dunor", "202601", "fr", false, "docx", std::nullopt}),
              "Le rapport de district n'a pas \u00e9t\u00e9 produit. halvern ne s'est pas termin\u00e9 en 0.1 minutes "
              "et a \u00e9t\u00e9 arr\u00eat\u00e9. Sweeping Downloads still waiting");
    EXPECT_FALSE(fs::exists(reports() / "District_Dunor_202601.docx"));
}

TEST_F(DistrictBuild, LargeOutputOnBothStreams) {
    // Some 6 MB on each stream: both are drained while the build waits.
    std::vector<std::string> script = {"flood 50000"};
    for (const auto& step : report("District_Dunor_202601")) script.push_back(step);
    steps(script);
    const auto r = builds::halvern({"Dunor", "202601", "en", false, "docx", std::nullopt});
    EXPECT_EQ(*r.docx, copies() / "District_Dunor_202601.docx");

    steps({"flood 50000", "exit 1"});
    EXPECT_EQ(refusal({"Dunor", "202601", "en", false, "docx", std::nullopt}),
              "The halvern report was not built. error line 49994 of a long run error line 49995 of a long run "
              "error line 49996 of a long run error line 49997 of a long run error line 49998 of a long run "
              "error line 49999 of a long run");
}

TEST_F(DistrictBuild, CopiesKeepTimesAndReplaceEarlierCopies) {
    const std::string stem = "District_Dunor_202601";
    // A copy of an earlier build of the same report.
    fs::create_directories(copies());
    corvane::base::write_file_atomic(copies() / path_from(stem + ".docx"), "an earlier copy");
    steps(report(stem));
    const auto r = builds::halvern({"Dunor", "202601", "en", false, "docx", std::nullopt});
    const fs::path made = reports() / path_from(stem + ".docx");
    EXPECT_EQ(corvane::base::read_file(*r.docx), corvane::base::read_file(made));
    EXPECT_EQ(fs::last_write_time(*r.docx), fs::last_write_time(made));
    EXPECT_EQ(fs::status(*r.docx).permissions(), fs::status(made).permissions());

    // A file of any date and permissions keeps them in its copy.
    const fs::path odd = dir.path() / "odd.docx";
    corvane::base::write_file_atomic(odd, "odd");
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400) + std::chrono::microseconds(123);
    fs::last_write_time(odd, when);
    fs::permissions(odd, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    const fs::path copy = builds::to_reports(odd);
    EXPECT_EQ(copy, copies() / "odd.docx");
    EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(odd));
    EXPECT_LT(fs::last_write_time(copy), fs::file_time_type::clock::now() - std::chrono::hours(24 * 399));
    EXPECT_EQ(fs::status(copy).permissions(), fs::status(odd).permissions());
    fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(odd, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(DistrictBuild, AProgramThatCannotStartFailsAsItself) {
    builds::set_district_launch({dir.path() / "no such program", std::chrono::seconds(5)});
    try {
        builds::halvern({"Dunor", "202601", "en", false, "docx", std::nullopt});
        ADD_FAILURE() << "built";
    } catch (const corvane::base::ValueError& e) {
        ADD_FAILURE() << "taken for a refusal: " << e.what();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no such program"), std::string::npos) << e.what();
    }
}

TEST_F(DistrictBuild, PackagedCheckSkipsWithoutDistrictDataForThePeriod) {
    namespace smoke = corvane::app::smoke;
    const smoke::BuildRow row = smoke::BUILDS().back();
    ASSERT_EQ(row.name(), "halvern Dunor 202601 docx");
    const a::Product& item = a::product("halvern");
    EXPECT_EQ(item.build, &builds::halvern);
    // No home at all, then a home without the month.
    for (int i = 0; i < 2; ++i) {
        try {
            smoke::build_check(item, row);
            ADD_FAILURE() << "not skipped";
        } catch (const smoke::Skip& e) {
            EXPECT_EQ(std::string(e.what()), "no district data for 202601 at " + path_text(home));
        }
        fs::create_directories(home / "202602");
    }
    // The month's folder there: the build runs.
    fs::create_directories(home / "202601");
    steps(report("District_Dunor_202601"));
    EXPECT_EQ(smoke::build_check(item, row), "District_Dunor_202601.docx, 11 KB");
}
