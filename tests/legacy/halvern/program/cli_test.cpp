// The halvern program run as a new user would run it: a scratch user home
// (HOME and USERPROFILE), the data home named on the command line, the
// words after it; then the pipeline's prompts in the process itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/halvern/fetch/fetch_request.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace generate = corvane::legacy::halvern::generate;
using corvane::base::path_text;

namespace {

const std::string RULE(70, '=');
const std::string PERIOD_HELP = "' (use YYYYMM, YYYY, YYYYQn or YYYYSn)\n";

// A user home of its own and, inside it, the data home D (made by halvern
// itself unless a test fills it first).
class HalvernCommandLine : public ::testing::Test {
protected:
    HalvernCommandLine() : home_("halvern-cli") {}

    const fs::path& home() const { return home_.path(); }
    fs::path data() const { return home() / "D"; }
    fs::path downloads() const { return home() / "Downloads"; }

    // D filled with the report fixtures' documents and denominators.
    void with_documents() const {
        fs::copy(t::halvern::fixtures() / "report" / "tree", data(), fs::copy_options::recursive);
    }

    t::CommandResult run(const std::vector<std::string>& words) const {
        std::vector<std::string> args = {path_text(data())};
        args.insert(args.end(), words.begin(), words.end());
        return run_args(args);
    }
    t::CommandResult run_args(const std::vector<std::string>& args) const {
        auto env = t::home_env(home());
        env.push_back({"CORVANE_DISTRICT_HOME", path_text(data())});
        return t::run_program(t::program_path("district/halvern"), args, env, true, home());
    }

    // The command that the re-run lines show, as this system's console
    // takes it.
    std::string command(const std::vector<std::string>& words) const {
        std::vector<std::string> all = {"halvern", path_text(data())};
        all.insert(all.end(), words.begin(), words.end());
        return generate::console_command(all);
    }

    std::string box(const std::string& district, const std::string& period, int months,
                    const fs::path& script) const {
        return "\n" + RULE + "\n" + "DATA NEEDED for " + district + " " + period + " \u2014 " +
               std::to_string(months) +
               " month(s) to fetch.\n"
               "The proxy blocks automated downloads, so fetch runs in your browser:\n"
               "  1. Open " +
               corvane::legacy::halvern::fetch_request::dhis_address() +
               " in your browser and log in\n"
               "  2. Press F12 -> Console tab\n"
               "  3. Open this file, copy all of it, paste into the console, Enter:\n"
               "       " +
               path_text(script) + "\n" + "  4. Wait for the green 'ALL DONE', then re-run:\n" + "       " +
               command({district, period}) + "\n" + RULE + "\n";
    }

    fs::path reports() const { return data() / "reports"; }
    fs::path script(const std::string& name) const { return data() / "fetch_scripts" / name; }

private:
    t::TempDir home_;
};

const std::string PROMPTS = "District name (or ALL / REGION) [Dunor]: Period (YYYYMM / YYYY / YYYYQn / YYYYSn) "
                            "[202601]: Language (en / fr) [en]: ";

}  // namespace

TEST_F(HalvernCommandLine, NoArgumentIsAnErrorAndCreatesNothing) {
    const auto r = run_args({});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.errors.starts_with("halvern: error: ")) << r.errors;
    EXPECT_EQ(r.output, "");
    // Neither the data tree of the user's home nor anything in the working
    // folder (which is the home here).
    EXPECT_TRUE(fs::is_empty(home()));
}

TEST_F(HalvernCommandLine, HelpPrintsTheUsageAndWritesNothing) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--help", "Dunor", "202601"}, {"-h", "fr"}}) {
        SCOPED_TRACE(args[0] + " +" + std::to_string(args.size() - 1));
        const auto r = run_args(args);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_TRUE(r.output.starts_with("Usage: halvern DATA_HOME")) << r.output;
        for (const char* word : {"SCOPE", "PERIOD", "LANG", "REGION", "YYYYQn", "reports", "fetch script",
                                 "saved in the data tree DATA_HOME."})
            EXPECT_NE(r.output.find(word), std::string::npos) << word;
        // The data tree is the one named, not a folder of the user's home.
        EXPECT_EQ(r.output.find("LM-Halvern-Reports"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("DATA NEEDED"), std::string::npos);
        // No data tree in the user's home, no folder named after the
        // option in the working folder (the home here).
        EXPECT_TRUE(fs::is_empty(home()));
    }
    // Asked for help after the data home: the usage, and the data home is
    // not made.
    const auto r = run_args({path_text(data()), "--help"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(r.output.starts_with("Usage: halvern DATA_HOME")) << r.output;
    EXPECT_FALSE(fs::exists(data())) << "the data home was written to";
}

TEST_F(HalvernCommandLine, OnlyADataHomeSetsUpThenAsksTheThreeQuestions) {
    // Standard input is empty: every answer is the default one.
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"fr"}, {"EN"}}) {
        SCOPED_TRACE(words.empty() ? "" : words[0]);
        fs::remove_all(data());
        const auto r = run(words);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.output, PROMPTS + box("Dunor", "202601", 1, script("fetch_Dunor_202601.js")));
        EXPECT_TRUE(fs::exists(data() / "_metadata" / "orgunit_tree_LM.json"));
        EXPECT_TRUE(fs::exists(script("fetch_Dunor_202601.js")));
    }
}

TEST_F(HalvernCommandLine, LanguageIsTheLastWordInAnyCase) {
    struct Case {
        std::string words;
        std::string report;  // the file name of the Markdown written
    };
    const std::vector<Case> cases = {
        {"Dunor 202601 FR", "District_Dunor_202601_fr"},
        {"Dunor fr", "District_Dunor_202601_fr"},
        {"dunor 202601 En", "District_Dunor_202601"},
        // The last word is no language: the word after the period is.
        {"Dunor 202601 en extra", "District_Dunor_202601"},
        {"Dunor 202601 fr extra", "District_Dunor_202601_fr"},
        {"Dunor 202601 extra fr", "District_Dunor_202601_fr"},
        {"District_Dunor 2026Q1", "District_Dunor_2026Q1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        fs::remove_all(data());
        with_documents();
        const auto r = run(t::words(c.words));
        ASSERT_EQ(r.status, 0) << r.output << r.errors;
        EXPECT_EQ(r.errors, "");
        const fs::path md = reports() / (c.report + ".md");
        const fs::path docx = reports() / (c.report + ".docx");
        EXPECT_NE(r.output.find("report: " + path_text(md) + " ("), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("\nWord report: " + path_text(docx) + "\n"), std::string::npos) << r.output;
        EXPECT_TRUE(r.output.ends_with("\n\nDone. Reports are in: " + path_text(reports()) + "\n")) << r.output;
        EXPECT_TRUE(fs::exists(md));
        EXPECT_TRUE(fs::exists(docx));
        std::size_t markdown = 0;
        for (const auto& e : fs::directory_iterator(reports())) markdown += e.path().extension() == ".md";
        EXPECT_EQ(markdown, 1u);
    }
}

TEST_F(HalvernCommandLine, ComparisonNoteOnlyWithoutThePeriodBefore) {
    with_documents();
    struct Case {
        std::string period;
        bool note;
    };
    // The fixtures hold 2024, 2025, 202601 to 202603 and 2026Q1.
    for (const Case& c : std::vector<Case>{{"202601", true}, {"202602", false}, {"2025", false}, {"2026Q1", true}}) {
        SCOPED_TRACE(c.period);
        const auto r = run({"Dunor", c.period});
        ASSERT_EQ(r.status, 0) << r.output << r.errors;
        const bool noted = r.output.starts_with("[note] no previous-period data \u2014 comparisons omitted.\nreport: ");
        EXPECT_EQ(noted, c.note) << r.output;
        EXPECT_EQ(r.output.find("[note]") != std::string::npos, c.note) << r.output;
    }
}

TEST_F(HalvernCommandLine, TheYearsTheTbTrendReadsAreCheckedForTheirRule) {
    // The TB notification trend of 2026Q1 and of March 2026 reads the yearly
    // documents 2022 to 2026 (the fixtures hold 2024 and 2025). Counted under
    // an earlier rule, with no export left to count them again, each is used
    // as it is and the run says so; of this rule, nothing is said.
    const auto warning = [](const char* year) {
        return std::string("[warn] ") + year +
               ": documents counted under an earlier rule and no export left to count them again \u2014 used as they "
               "are.\n";
    };
    for (const char* period : {"2026Q1", "202603"}) {
        SCOPED_TRACE(period);
        fs::remove_all(data());
        with_documents();
        const auto stamped = run({"Dunor", period});
        ASSERT_EQ(stamped.status, 0) << stamped.output << stamped.errors;
        EXPECT_EQ(stamped.output.find("[warn]"), std::string::npos) << stamped.output;
        for (const char* year : {"2024", "2025"}) fs::remove(data() / year / "out" / ".rule");
        const auto earlier = run({"Dunor", period});
        ASSERT_EQ(earlier.status, 0) << earlier.output << earlier.errors;
        for (const char* year : {"2024", "2025"}) {
            const std::string line = warning(year);
            const std::size_t at = earlier.output.find(line);
            EXPECT_NE(at, std::string::npos) << earlier.output;
            // Once a run.
            EXPECT_EQ(earlier.output.find(line, at + 1), std::string::npos) << earlier.output;
        }
    }
}

// The words are checked before anything is written: a refused period or
// language leaves no setup, no sweep and no data home behind.
TEST_F(HalvernCommandLine, RefusedWordsStopBeforeAnythingIsWritten) {
    struct Case {
        std::string words;
        std::string message;
    };
    std::vector<Case> cases;
    for (const std::string period : {"2025q1", "2025-01", "202501-202503", "2025Q5", "2025Q0", "2025S3", " 202501",
                                     "2025\u0661", "202613", "202600"})
        cases.push_back({"Dunor\t" + period + "\tfr", "unrecognised period '" + period + PERIOD_HELP});
    // Region-wide scopes are refused alike.
    cases.push_back({"ALL\t2026Q7", "unrecognised period '2026Q7" + PERIOD_HELP});
    for (const std::string language : {"de", "DE", "english", "f"})
        cases.push_back({"Dunor\t202601\t" + language, "unknown language '" + language + "' (use en or fr)\n"});
    cases.push_back({"REGION\t2026Q1\tes\textra", "unknown language 'es' (use en or fr)\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // A fetched export waits in Downloads; it stays there.
        t::halvern::write_bytes(downloads() / "LM_202501_Dunor.csv", "dataelement,period,orgunit,value\n");
        std::vector<std::string> words;
        for (std::size_t at = 0, tab; at <= c.words.size(); at = tab + 1) {
            tab = std::min(c.words.find('\t', at), c.words.size());
            words.push_back(c.words.substr(at, tab - at));
        }
        const auto r = run(words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, c.message);
        EXPECT_EQ(r.output, "");
        EXPECT_TRUE(fs::exists(downloads() / "LM_202501_Dunor.csv"));
        EXPECT_FALSE(fs::exists(data())) << "the data home was written to";
    }
}

TEST_F(HalvernCommandLine, MissingMonthsWriteTheFetchScriptAndTheBox) {
    struct Case {
        std::string district;  // as typed
        std::string period;
        int months;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"Dunor", "202601", 1, "fetch_Dunor_202601.js"},
        {"dunor", "2025", 12, "fetch_Dunor_202501.js"},
        {"Ash Vale", "2026Q2", 3, "fetch_Ash_Vale_202604.js"},
        {"Calder_Moss", "2026S2", 6, "fetch_Calder_Moss_202607.js"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.district + " " + c.period);
        const auto r = run({c.district, c.period});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.output, box(c.district, c.period, c.months, script(c.script)));
        EXPECT_TRUE(fs::exists(script(c.script)));
        EXPECT_FALSE(fs::exists(reports()));
    }
}

TEST_F(HalvernCommandLine, TheScriptAsksForPopulationOnlyWithoutTheYearsDenominators) {
    // The fixtures hold denominators for 2025 and 2026, and no 2024 month.
    with_documents();
    const std::string population_dataset(corvane::legacy::halvern::fetch_request::POPULATION_DS);
    struct Case {
        std::string period;
        std::string script;
        bool population;
    };
    const std::vector<Case> cases = {
        {"202401", "fetch_Ash_Vale_202401.js", true},
        // A name without a document in a period whose months have data:
        // every month of the period is asked for.
        {"2025", "fetch_Ash_Vale_202501.js", false},
        {"2026Q2", "fetch_Ash_Vale_202604.js", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const auto r = run({"Ash_Vale", c.period});
        ASSERT_EQ(r.status, 0) << r.errors;
        const std::string text = corvane::base::read_file(script(c.script));
        EXPECT_EQ(text.find(population_dataset) != std::string::npos, c.population);
    }
}

TEST_F(HalvernCommandLine, AnUnknownDistrictStopsBeforeAnythingIsWritten) {
    // Every file of the data home with its bytes: what a refused run must
    // leave as it found it.
    const auto tree_state = [this] {
        std::vector<std::pair<std::string, std::string>> files;
        if (!fs::exists(data())) return files;
        for (const auto& entry : fs::recursive_directory_iterator(data()))
            files.emplace_back(path_text(entry.path()),
                               entry.is_regular_file() ? corvane::base::read_file(entry.path()) : "");
        std::sort(files.begin(), files.end());
        return files;
    };
    // A fresh home is told by the bundled reference tree, a set-up one by
    // its own.
    for (const bool set_up : {false, true}) {
        if (set_up) with_documents();
        for (const char* period : {"202601", "2027Q1"}) {
            SCOPED_TRACE(std::string(set_up ? "set-up home " : "fresh home ") + period);
            // A fetched export waits in Downloads; it stays there.
            t::halvern::write_bytes(downloads() / "LM_202501_Dunor.csv", "dataelement,period,orgunit,value\n");
            const auto before = tree_state();
            const auto r = run({"Nowhere", period});
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.errors.starts_with("unknown district 'Nowhere'; known: Ash_Vale, ")) << r.errors;
            EXPECT_EQ(r.output, "");
            EXPECT_TRUE(fs::exists(downloads() / "LM_202501_Dunor.csv"));
            const auto after = tree_state();
            std::string listing;
            for (const auto& [name, bytes] : after) listing += name + "\n";
            EXPECT_TRUE(after == before) << "the data home was written to; it holds:\n" << listing;
            EXPECT_EQ(fs::exists(data()), set_up);
        }
    }
}

TEST_F(HalvernCommandLine, RegionWideScopesWithoutDataSayHowToFetch) {
    for (const char* words : {"ALL 2026Q1", "all 202601 fr", "Region 2025", "REGION 2026S1 EN"}) {
        SCOPED_TRACE(words);
        const auto w = t::words(words);
        const auto r = run(w);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.output, "\nNo data for " + w[1] + ". '" + w[0] +
                                "' spans all 21 districts \u2014 fetch each with:\n    " + command({}) +
                                " <District> <YYYYMM>\nOr request a single district instead (e.g. " +
                                command({"Dunor", w[1]}) + ").\n");
        EXPECT_FALSE(fs::exists(data() / "fetch_scripts"));
    }
}

TEST_F(HalvernCommandLine, TheRegionalReportNeedsItsRegionalDocument) {
    with_documents();
    // REGION stops at once, writing nothing; ALL builds its districts first.
    const auto region = run({"REGION", "2026Q1"});
    EXPECT_EQ(region.status, 1);
    EXPECT_EQ(region.errors, "missing REGION.json for 2026Q1 \u2014 run parse first\n");
    EXPECT_FALSE(fs::exists(reports()));
    const auto all = run({"ALL", "2026Q1", "fr"});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.errors, region.errors);
    EXPECT_TRUE(fs::exists(reports() / "District_Dunor_2026Q1_fr.docx"));
    EXPECT_FALSE(fs::exists(reports() / "REGION_2026Q1_fr.md"));
    EXPECT_FALSE(fs::exists(reports() / "figures" / "REGION_2026Q1_fr"));
    EXPECT_EQ(all.output.find("Done."), std::string::npos);
}

TEST_F(HalvernCommandLine, RegionAndAllWriteTheRegionalReportAndItsWordDocument) {
    with_documents();
    for (const char* period : {"2026Q1", "2025Q4"}) {
        fs::create_directories(data() / period / "out");
        fs::copy(t::halvern::fixtures() / "region" / "tree" / period / "out" / "REGION.json",
                 data() / period / "out" / "REGION.json");
    }
    struct Case {
        std::vector<std::string> words;
        std::string stem;
    };
    for (const Case& c : {Case{{"REGION", "2026Q1", "fr"}, "REGION_2026Q1_fr"}, Case{{"ALL", "2026Q1"}, "REGION_2026Q1"}}) {
        SCOPED_TRACE(c.stem);
        const auto r = run(c.words);
        ASSERT_EQ(r.status, 0) << r.errors;
        const fs::path md = reports() / (c.stem + ".md");
        EXPECT_NE(r.output.find("report: " + path_text(md) + " ("), std::string::npos) << r.output;
        EXPECT_TRUE(fs::exists(reports() / (c.stem + ".docx")));
        EXPECT_TRUE(fs::exists(t::halvern::newest_figures(reports() / "figures" / c.stem) / "fig01.png"));
        EXPECT_NE(r.output.find("Done."), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(reports() / "District_Dunor_2026Q1.docx"));
}

TEST_F(HalvernCommandLine, AFailureIsReportedAsAnError) {
    // A period document that is no JSON: the report builder fails.
    with_documents();
    t::halvern::write_bytes(data() / "202601" / "out" / "District_Dunor.json", "{ not json");
    const auto r = run({"Dunor", "202601"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.errors.starts_with("halvern: error: ")) << r.errors;
}

TEST_F(HalvernCommandLine, ARunThatFailsAfterTheSweepKeepsTheTreesEarlierExport) {
    with_documents();
    const std::string earlier = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,27\n";
    const std::string fresh = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,-Infinity\n";
    const fs::path tree_file = data() / "202601" / "LM_202601_Dunor.csv";
    t::halvern::write_bytes(tree_file, earlier);
    t::halvern::write_bytes(downloads() / "LM_202601_Dunor.csv", fresh);
    // Reference metadata that cannot be read: the month's parse fails, after
    // the sweep has moved the fresh export in.
    t::halvern::write_bytes(data() / "_metadata" / "orgunit_tree_LM.json", "[");
    const auto r = run({"Dunor", "202601"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.errors.starts_with("halvern: error: ")) << r.errors;
    EXPECT_NE(r.output.find("[ingest] moved 1 freshly-fetched file(s) into the data tree\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("[ingest] the run ended with an error: " + path_text(downloads() / "LM_202601_Dunor.csv") +
                            " is back in Downloads; the data tree keeps its earlier " + path_text(tree_file) + "\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(corvane::base::read_file(tree_file), earlier);
    EXPECT_EQ(corvane::base::read_file(downloads() / "LM_202601_Dunor.csv"), fresh);
    // The next run meets the earlier export, and the download again.
    const auto again = run({"Dunor", "202601"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(corvane::base::read_file(tree_file), earlier);
}

TEST_F(HalvernCommandLine, AllStopsAtTheFirstDistrictThatFails) {
    // District_Ash_Vale comes first by name; its document is no JSON.
    with_documents();
    t::halvern::write_bytes(data() / "2026Q1" / "out" / "District_Ash_Vale.json", "[");
    const auto r = run({"ALL", "2026Q1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.errors.starts_with("halvern: error: ")) << r.errors;
    EXPECT_FALSE(fs::exists(reports() / "District_Dunor_2026Q1.md"));
    EXPECT_FALSE(fs::exists(reports() / "District_Ash_Vale_2026Q1.md"));
}

TEST(HalvernConsoleCommand, QuotesOnlyWhatTheConsoleNeeds) {
#ifdef _WIN32
    EXPECT_EQ(generate::console_command({"halvern", "C:\\Users\\H\u00e9l\u00e8ne\\LM Halvern", "Ash Vale", "2026Q1"}),
              "halvern \"C:\\Users\\H\u00e9l\u00e8ne\\LM Halvern\" \"Ash Vale\" 2026Q1");
    EXPECT_EQ(generate::console_command({"halvern", "D", "Dunor", "202601"}), "halvern D Dunor 202601");
#else
    EXPECT_EQ(generate::console_command({"halvern", "/home/h\u00e9l\u00e8ne/LM Halvern", "Ash Vale", "2026Q1"}),
              "halvern '/home/h\u00e9l\u00e8ne/LM Halvern' 'Ash Vale' 2026Q1");
    EXPECT_EQ(generate::console_command({"halvern", "D", "Dunor", "202601"}), "halvern D Dunor 202601");
    EXPECT_EQ(generate::console_command({"halvern", "", "O'Brien", "a$b", "x;y"}),
              "halvern '' 'O'\\''Brien' 'a$b' 'x;y'");
#endif
}

// The prompts in the process itself, their answers from the input.
class HalvernPrompts : public ::testing::Test {
protected:
    ~HalvernPrompts() override {
        corvane::legacy::halvern::rates::forget();
        corvane::legacy::halvern::i18n::set_lang("en");
    }
    t::halvern::ScratchTree tree;
};

TEST_F(HalvernPrompts, AnswersAreTrimmedAndTheLanguageAnswerDecides) {
    fs::copy(t::halvern::fixtures() / "report" / "tree", tree.root(), fs::copy_options::recursive);
    struct Case {
        std::vector<std::string> words;
        std::string input;
        std::string report;
    };
    const std::vector<Case> cases = {
        {{}, "  dunor \t\n 2026Q1\n Fran\u00e7ais \n", "District_Dunor_2026Q1_fr"},
        {{}, "\n\nFR\n", "District_Dunor_202601_fr"},
        {{}, "\n\nenglish\n", "District_Dunor_202601"},
        // The language word is taken off first; the prompt replaces it.
        {{"fr"}, "\n202602\nde\n", "District_Dunor_202602"},
        {{"EN"}, "\n\nfr\n", "District_Dunor_202601_fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        fs::remove_all(tree.root() / "reports");
        std::istringstream in(c.input);
        std::ostringstream out;
        generate::main(c.words, in, out);
        EXPECT_TRUE(out.str().starts_with(PROMPTS)) << out.str();
        EXPECT_TRUE(fs::exists(tree.root() / "reports" / (c.report + ".md"))) << out.str();
        EXPECT_TRUE(fs::exists(tree.root() / "reports" / (c.report + ".docx"))) << out.str();
    }
}

TEST_F(HalvernPrompts, AnEmptyInputTakesTheDefaults) {
    t::halvern::put_fixture_metadata(tree);
    std::istringstream in("");
    std::ostringstream out;
    generate::main({}, in, out);
    EXPECT_TRUE(out.str().starts_with(PROMPTS + "\n" + RULE + "\nDATA NEEDED for Dunor 202601 \u2014 1 month(s)"))
        << out.str();
    EXPECT_TRUE(fs::exists(tree.root() / "fetch_scripts" / "fetch_Dunor_202601.js"));
}
