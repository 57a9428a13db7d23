// The packaged checks: the result file's lines over fixture check lists,
// the build check's size rule, and the program's command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/smoke.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/periods.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "support/support.hpp"

namespace smoke = corvane::app::smoke;
namespace a = corvane::app::actions;
namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using Lines = std::vector<std::string>;

namespace {

std::string bytes(const fs::path& file) { return corvane::base::read_file(file); }

// The file's lines, each required to end in CR LF.
Lines crlf_lines(const fs::path& file) {
    const std::string all = bytes(file);
    Lines out;
    std::size_t start = 0;
    // An empty file gives no lines and no failure here, so callers must check the content or the
    // count themselves.
    while (start < all.size()) {
        const auto end = all.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "unterminated line";
        // The expectation above records the failure but does not stop the loop. Without this
        // break, npos + 2 would wrap round to 1 and the scan would start again near the front
        // without ever ending.
        if (end == std::string::npos) break;
        const std::string line = all.substr(start, end - start);
        // The split looks for the pair CR LF, so a bare LF would stay inside a line. This catches
        // it.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        out.push_back(line);
        start = end + 2;
    }
    return out;
}

// The program path is asked for at run time, because it differs with the build folder. Two spaces
// separate it from the home, which is printed as it stands, without quotes.
std::string header(const std::string& home) {
    return "program " + corvane::base::path_text(corvane::base::executable_path()) + "  home " + home;
}

std::string passes() { return "fine"; }

// The noreturn mark lets the innermost lambda of deep() declare a string result without having a
// return statement. The message holds single quotes on purpose, to exercise the quoting of the
// FAIL line.
[[noreturn]] void inner_failure() { throw corvane::base::ValueError("the store is 'locked'"); }

// Three nested layers inside the check's own and the failure: five trace
// lines, of which the file keeps the last four.
std::string deep() {
    // The check's own layer would come first in the trace, so it is the one dropped: the file
    // shows one, two, three and the error, but no "in check deep". The shallower failures keep
    // their "in check" line.
    return smoke::traced("one", [] {
        return smoke::traced("two", [] {
            return smoke::traced("three", []() -> std::string { inner_failure(); });
        });
    });
}

}  // namespace

TEST(SmokeRun, VerdictLinesInCheckOrder) {
    TempDir dir("app-smoke");
    ScopedEnv env("CORVANE_HOME", "/data/copy of home");
    const fs::path file = dir.path() / "out.txt";
    // The list mixes passes, a skip and failures, with a pass at the end to show that a failure
    // does not stop the run. A check reports by returning its detail text or by throwing, and an
    // empty detail still counts as a pass.
    const std::vector<smoke::Check> checks = {
        {"first", passes},
        {"empty detail", [] { return std::string(); }},
        {"skipped", []() -> std::string { throw smoke::Skip("no EPI data at /x"); }},
        {"quoted", []() -> std::string { throw smoke::CheckFailed("the EPI tool's element rule is missing"); }},
        {"deep", deep},
        {"incomplete",
         []() -> std::string { throw corvane::core::periods::IncompletePeriod(corvane::core::periods::Gaps{{"202601", {"Dunor"}}}); }},
        {"last", passes},
    };
    std::ostringstream usage;
    // Only the first argument is used, as the result file. The usage stream must stay empty when a
    // file is named, even if checks fail.
    EXPECT_EQ(smoke::run({corvane::base::path_text(file), "ignored", "--also"}, checks, usage), 1);
    EXPECT_TRUE(usage.str().empty());
    const Lines lines = crlf_lines(file);
    const std::string eight(8, ' ');
    // The error text is wrapped in double quotes when it contains a single quote, as in "the store
    // is 'locked'", and in single quotes otherwise, as for IncompletePeriod. The trace line below
    // repeats the text without quotes.
    const Lines want = {
        header("/data/copy of home"),
        "PASS  first: fine",
        "PASS  empty detail: ",
        "SKIP  skipped: no EPI data at /x",
        "FAIL  quoted: CheckFailed(\"the EPI tool's element rule is missing\")",
        eight + "in check quoted",
        eight + "CheckFailed: the EPI tool's element rule is missing",
        "FAIL  deep: ValueError(\"the store is 'locked'\")",
        eight + "in one",
        eight + "in two",
        eight + "in three",
        eight + "ValueError: the store is 'locked'",
        "FAIL  incomplete: IncompletePeriod('The store does not hold the whole period (January 2026: 1 missing). "
        "Fetch and import the missing data, or ask for a draft, which is watermarked on every page.')",
        eight + "in check incomplete",
        eight +
            "IncompletePeriod: The store does not hold the whole period (January 2026: 1 missing). Fetch and import "
            "the missing data, or ask for a draft, which is watermarked on every page.",
        "PASS  last: fine",
        "FAILED",
    };
    EXPECT_EQ(lines, want);
    // The file must not begin with the UTF-8 byte order mark.
    EXPECT_NE(bytes(file).substr(0, 3), "\xEF\xBB\xBF");
}

TEST(SmokeRun, ExitCodesHeaderAndReplacedFile) {
    TempDir dir("app-smoke");
    const fs::path file = dir.path() / "out.txt";
    {
        // The old content is longer than the new, so any of it left behind would show up in the
        // line comparisons below. The block closes the stream before the run opens the same file.
        std::ofstream old(file, std::ios::binary);
        old << "an older run\r\nwith more lines than this one\r\nand more\r\nand more\r\n";
    }
    std::ostringstream usage;
    {
        ScopedEnv env("CORVANE_HOME", std::nullopt);
        EXPECT_EQ(smoke::run({corvane::base::path_text(file)}, {{"a", passes}}, usage), 0);
        EXPECT_EQ(crlf_lines(file), (Lines{header("(default)"), "PASS  a: fine", "ALL PASSED"}));
    }
    {
        ScopedEnv env("CORVANE_HOME", "");
        const std::vector<smoke::Check> skips = {{"s", []() -> std::string { throw smoke::Skip("why"); }}};
        // A skip is not a failure: a run with nothing but skips returns 0 and ends in ALL PASSED.
        EXPECT_EQ(smoke::run({corvane::base::path_text(file)}, skips, usage), 0);
#ifdef _WIN32
        // Windows keeps no empty variable: setting one removes it.
        EXPECT_EQ(crlf_lines(file), (Lines{header("(default)"), "SKIP  s: why", "ALL PASSED"}));
#else
        EXPECT_EQ(crlf_lines(file), (Lines{header(""), "SKIP  s: why", "ALL PASSED"}));
#endif
    }
    // Two failures still give 1.
    const std::vector<smoke::Check> two = {{"x", deep}, {"y", deep}};
    EXPECT_EQ(smoke::run({corvane::base::path_text(file)}, two, usage), 1);
    EXPECT_EQ(crlf_lines(file).back(), "FAILED");
    // No file named: the usage, exit 2, nothing written.
    const fs::path none = dir.path() / "none.txt";
    EXPECT_EQ(smoke::run({}, {{"a", passes}}, usage), 2);
    // The stream was shared by the earlier runs, so matching from its very start also shows that
    // none of them wrote to it.
    EXPECT_TRUE(usage.str().starts_with("The packaged program's own checks: AI-Corvane.exe --smoke RESULT_FILE\n\n"));
    EXPECT_FALSE(fs::exists(none));
    // An unwritable result file is the caller's error.
    EXPECT_THROW(smoke::run({corvane::base::path_text(dir.path() / "no" / "such" / "folder.txt")}, {}, usage), std::runtime_error);
}

TEST(SmokeRunDeathTest, AKilledCheckLeavesTheEarlierLines) {
    // A fixed name: on Windows the dying statement runs in a new process of
    // this test program, which would make a temporary folder of its own.
    const fs::path file = corvane::testing::output_dir("app") / "smoke_killed.txt";
    // A file left by an earlier run could satisfy the checks below even if this run wrote nothing.
    // Removing a file that does not exist is no error.
    fs::remove(file);
    const std::vector<smoke::Check> checks = {
        {"before", passes},
        {"crash", []() -> std::string { _exit(3); }},
        {"after", passes},
    };
    // The statement runs in a child process, so this one lives on to read the file. The empty
    // pattern accepts whatever the child wrote to its error stream.
    EXPECT_EXIT(
        {
            std::ostringstream usage;
            smoke::run({corvane::base::path_text(file)}, checks, usage);
        },
        ::testing::ExitedWithCode(3), "");
    const Lines lines = crlf_lines(file);
    // The two lines are the header and the first verdict. The crashed check leaves no line, and
    // there is no closing verdict, which is how a reader can tell a killed run from a finished
    // one. The assertion also keeps the index below in range.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "PASS  before: fine");
}

// ---- the build check ----

namespace {

// A builder receives nothing but the request, so the folder and the file size reach it through
// these globals. Each test must set both before a build that writes a file.
fs::path g_written_dir;
std::uintmax_t g_size = 0;

a::BuildResult write_sized(const a::BuildRequest& r) {
    a::BuildResult out;
    const fs::path file = g_written_dir / ("Report_" + r.scope + "_" + r.period + "." + r.fmt);
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // closed and has its full size before the check measures it.
    std::ofstream(file, std::ios::binary) << std::string(g_size, 'x');
    if (r.fmt == "docx") out.docx = file;
    if (r.fmt == "pptx") out.pptx = file;
    out.markdown = file;
    return out;
}

// This covers two forms of "no file": the docx entry is present but holds an empty path, and the
// pptx entry is never filled. The check must report both in the same way.
a::BuildResult writes_nothing(const a::BuildRequest&) {
    a::BuildResult out;
    out.docx = fs::path();
    return out;
}

a::BuildRequest g_request;
a::BuildResult records(const a::BuildRequest& r) {
    // The request is copied so that the test can inspect it after the build has returned. Each
    // build overwrites the one before.
    g_request = r;
    return write_sized(r);
}

// Returns the text that would follow FAIL for whatever the action throws, or an empty string if it
// throws nothing, so a missing failure shows up as a plain mismatch. The text is made inside the
// handler because current_exception has nothing to give outside it.
template <class F>
std::string failure(F&& action) {
    try {
        action();
    } catch (...) {
        return smoke::failure_text(std::current_exception());
    }
    return "";
}

}  // namespace

TEST(SmokeBuild, FileMustExceedTenThousandBytes) {
    TempDir dir("app-smoke-build");
    g_written_dir = dir.path();
    const a::Product item{"sized", "en", "fr", false, "any", write_sized};
    const smoke::BuildRow row{"sized", "Dunor", "202511", "docx", std::nullopt};
    EXPECT_EQ(row.name(), "sized Dunor 202511 docx");
    // The size must be strictly greater than 10000. Kilobytes are units of 1024 rounded down:
    // 10001 / 1024 is 9.77 and prints 9, 10240 gives exactly 10, and 250000 / 1024 is 244.1 and
    // prints 244.
    const std::vector<std::pair<std::uintmax_t, std::string>> cases = {
        {10000, "CheckFailed('Report_Dunor_202511.docx is only 10000 bytes')"},
        {10001, "Report_Dunor_202511.docx, 9 KB"},
        {10240, "Report_Dunor_202511.docx, 10 KB"},
        {250000, "Report_Dunor_202511.docx, 244 KB"},
    };
    for (const auto& [size, want] : cases) {
        g_size = size;
        std::string got;
        // The detail and the failure text land in the same variable, so one table can hold passing
        // and failing sizes alike.
        try {
            got = smoke::build_check(item, row);
        } catch (...) {
            got = smoke::failure_text(std::current_exception());
        }
        EXPECT_EQ(got, want) << size;
    }
    // The deck format reads the deck's entry.
    g_size = 20000;
    EXPECT_EQ(smoke::build_check(item, {"sized", "Dunor", "2026Q2", "pptx", std::nullopt}),
              "Report_Dunor_2026Q2.pptx, 19 KB");
}

TEST(SmokeBuild, NoFileWrittenAndRequestPassed) {
    TempDir dir("app-smoke-build");
    g_written_dir = dir.path();
    g_size = 20000;
    const a::Product none{"none", "en", "fr", false, "any", writes_nothing};
    EXPECT_EQ(failure([&] { smoke::build_check(none, {"none", "Dunor", "202511", "docx", std::nullopt}); }),
              "CheckFailed('no docx written')");
    EXPECT_EQ(failure([&] { smoke::build_check(none, {"none", "Dunor", "202511", "pptx", std::nullopt}); }),
              "CheckFailed('no pptx written')");

    // English, no draft, the row's format; the source only to a product
    // with sources.
    a::Product plain{"p", "en", "fr", false, "any", records};
    // The row names a source but the product lists none, so the request must go out without it.
    smoke::build_check(plain, {"p", "Dunor", "202601", "docx", "cis"});
    EXPECT_EQ(g_request.scope, "Dunor");
    EXPECT_EQ(g_request.period, "202601");
    EXPECT_EQ(g_request.lang, "en");
    EXPECT_FALSE(g_request.draft);
    EXPECT_FALSE(g_request.source.has_value());
    // The copy differs from plain only in its sources, so the source now reaching the builder is
    // due to that list.
    a::Product sourced = plain;
    sourced.sources = {"microplan", "cis"};
    smoke::build_check(sourced, {"p", "Dunor", "2026Q2", "pptx", "cis"});
    EXPECT_EQ(g_request.fmt, "pptx");
    EXPECT_EQ(g_request.source, "cis");
}

TEST(SmokeChecks, ShippedListStartsWithResources) {
    const auto list = smoke::checks();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().name, "resources");
    // Four fixed checks come first, then one for each build row in the same order. Stopping here
    // on a wrong length keeps the indexes below in range.
    ASSERT_EQ(list.size(), 4 + smoke::BUILDS().size());
    EXPECT_EQ(list[1].name, "window imports");
    EXPECT_EQ(list[1].run(), "Tk 8.6");
    EXPECT_EQ(list[2].name, "EPI fetch lines");
    // The number of elements depends on the data, so only the wording is fixed, along with the
    // rule that the count is not zero.
    const std::string epi = list[2].run();
    EXPECT_TRUE(epi.ends_with(" EPI elements read")) << epi;
    EXPECT_NE(epi, "0 EPI elements read");
    EXPECT_EQ(list[3].name, "known figure");
    for (std::size_t i = 0; i < smoke::BUILDS().size(); ++i) EXPECT_EQ(list[4 + i].name, smoke::BUILDS()[i].name());
    std::vector<std::string> names;
    for (const auto& row : smoke::BUILDS()) names.push_back(row.name());
    EXPECT_EQ(names, (std::vector<std::string>{"rh_review Dunor 202606 docx", "rh_review Dunor 202606 pptx",
                                                "malaria_review Dunor 202511 docx", "epi Dunor 202601 docx",
                                                "epi Dunor 2026Q2 pptx", "halvern Dunor 202601 docx"}));
    // A row's name leaves out its source, so the list of names above cannot catch a change to it.
    // The two epi rows are checked here instead.
    EXPECT_EQ(smoke::BUILDS()[3].source, "microplan");
    EXPECT_EQ(smoke::BUILDS()[4].source, "cis");
    const std::string detail = smoke::resources();
    EXPECT_TRUE(detail.find(" programme definitions, ") != std::string::npos) << detail;
    EXPECT_TRUE(detail.ends_with(" RH variables")) << detail;
}

namespace {

namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace epi_config = corvane::legacy::epi_report::epi_config;

// The lines of a text, without their line ends.
Lines text_lines(const std::string& text) {
    Lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Ends every line with LF, the last one included, so a text that ends in LF comes back unchanged
// after text_lines and this.
std::string joined_lines(const Lines& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// Whether an export line is a routine Penta 1 dose of a live, non-blank value.
bool routine_penta1(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    // Index 10 is read, so at least eleven cells are needed. Zero is refused as well as blank
    // because the test below takes one dose off the chosen line.
    if (cells.size() < 11 || cells[10] != "false" || cells[5].empty() || cells[5] == "0") return false;
    const auto& meta = ingest::metadata();
    const auto element = meta.elements.find(cells[0]);
    const auto combo = meta.combos.find(cells[3]);
    if (element == meta.elements.end() || combo == meta.combos.end()) return false;
    // The ids are looked up first because the rule is about names: the element by its prefix, the
    // combination by its age group, leaving out the "nomade" ones.
    return element->second.starts_with("RMA2024_4.2_34.") && combo->second.find("0-11 mois") != std::string::npos &&
           combo->second.find("nomade") == std::string::npos;
}

}  // namespace

TEST(SmokeKnownFigure, SkippedWithoutACacheThenCheckedAgainstTheCache) {
    TempDir dir("smoke-known-figure");
    // Redirecting the parsed folder changes state shared by the whole process, so the folders are
    // kept here and put back at the end.
    const epi_config::Folders saved = epi_config::folders();
    ScopedEnv epi_home("CORVANE_EPI_HOME", corvane::base::path_text(dir.path() / "epi"));
    const fs::path parsed = dir.path() / "epi" / "data" / "parsed";
    // The handler is there to compare the message. An exception of another type is not caught and
    // fails the test.
    try {
        smoke::known_figure();
        ADD_FAILURE() << "no skip";
    } catch (const smoke::Skip& skip) {
        EXPECT_EQ(std::string(skip.what()), "no EPI data at " + corvane::base::path_text(parsed));
    }
    EXPECT_EQ(smoke::checks()[3].name, "known figure");

    // The sample's Dunor January 2026, imported into that home.
    const fs::path downloads = dir.path() / "downloads";
    const auto r = corvane::testing::run_program(
        corvane::testing::program_path("corvane-sample"),
        corvane::testing::words("exports --out " + corvane::base::path_text(downloads) +
                                " --scope Dunor --from 202601 --to 202601 --no-gas --no-weekly --no-population --no-manifest"));
    ASSERT_EQ(r.status, 0) << r.output;
    epi_config::redirect_parsed(parsed);
    const fs::path monthly = downloads / "LM_202601_Dunor.csv";
    ingest::import_paths({monthly}, false);
    EXPECT_EQ(smoke::known_figure(), "Dunor Penta 1 January 2026 = 230");

    // One dose fewer, then no Penta 1 at all.
    Lines lines = text_lines(corvane::base::read_file(monthly));
    std::size_t penta = 0;
    // The search starts at 1 to pass over the heading, which lets 0 stand for "not found". The
    // loop ends at the first match.
    for (std::size_t i = 1; i < lines.size() && penta == 0; ++i)
        if (routine_penta1(lines[i])) penta = i;
    ASSERT_NE(penta, 0u);
    Lines fewer = lines;
    {
        std::vector<std::string> cells;
        std::istringstream in(fewer[penta]);
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
        // Only the value cell changes. The line is then put together again with a comma before
        // each cell but the first.
        cells[5] = std::to_string(std::stol(cells[5]) - 1);
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) line += (c ? "," : "") + cells[c];
        fewer[penta] = line;
    }
    const fs::path edited = downloads / "LM_202601_Dunor_edited.csv";
    corvane::base::write_file_atomic(edited, joined_lines(fewer));
    ingest::import_paths({edited}, false);
    try {
        smoke::known_figure();
        ADD_FAILURE() << "no failure";
    } catch (const smoke::CheckFailed& failed) {
        // Importing the edited file must replace the earlier value, not add to it: 230 - 1 gives
        // 229, where a sum would give 459. The failure prints the figure with a decimal, the pass
        // without.
        EXPECT_EQ(std::string(failed.what()), "Dunor Penta 1 January 2026 is 229.0, expected 230");
    }
    // Keeps the heading and only the lines of one other element prefix, so the import has real
    // data but no Penta 1.
    Lines without{lines.front()};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto& meta = ingest::metadata();
        const auto element = meta.elements.find(lines[i].substr(0, lines[i].find(',')));
        if (element != meta.elements.end() && element->second.starts_with("RMA2024_4.2_23.")) without.push_back(lines[i]);
    }
    // At least one data line must remain besides the heading, or the result below would come from
    // an empty import.
    ASSERT_GT(without.size(), 1u);
    // The stored values still hold the 229 from the last import. Without them the next import
    // starts afresh.
    fs::remove(parsed / "epi_values.json");
    const fs::path bcg_only = downloads / "LM_202601_Dunor_bcg.csv";
    corvane::base::write_file_atomic(bcg_only, joined_lines(without));
    ingest::import_paths({bcg_only}, false);
    try {
        smoke::known_figure();
        ADD_FAILURE() << "no failure";
    } catch (const smoke::CheckFailed& failed) {
        // A figure with no data behind it is reported as None, not as zero.
        EXPECT_EQ(std::string(failed.what()), "Dunor Penta 1 January 2026 is None, expected 230");
    }
    epi_config::set_folders(saved);
}
