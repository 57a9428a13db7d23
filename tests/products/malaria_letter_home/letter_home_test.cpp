// The malaria letters on a sample data home, as a user gets them: the
// command writes the Markdown and Word files, the orchestration's call the
// decks; LibreOffice converts them all and python-docx opens every letter.
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/review.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace doc = corvane::products::malaria::document;
namespace review = corvane::products::malaria::review;

namespace {

const fs::path kHome = fs::path(LETTER_HOME) / "home";

struct Letter {
    const char* scope;
    const char* period;
    const char* lang;
};
constexpr Letter kLetters[] = {
    {"Dunor", "202601", "en"},  {"Dunor", "202601", "fr"},  {"Dunor", "2026Q1", "en"},  {"Dunor", "2026Q1", "fr"},
    {"REGION", "202601", "en"}, {"REGION", "202601", "fr"}, {"REGION", "2026Q1", "en"}, {"REGION", "2026Q1", "fr"},
};

std::string stem(const Letter& l) { return doc::file_stem(l.scope, l.period, l.lang); }

// A copy of the home's store in a fresh home, so each test writes its own
// reports.
struct Home {
    t::TempDir dir;
    t::ScopedEnv env{"CORVANE_HOME", corvane::base::path_text(dir.path())};
    Home() { fs::copy_file(kHome / "corvane.db", dir.path() / "corvane.db"); }
    fs::path reports() const { return dir.path() / "reports"; }
};

}  // namespace

TEST(MalariaLetterHome, TheCommandWritesEveryLetter) {
    ASSERT_TRUE(fs::exists(fs::path(LETTER_HOME) / "done"));
    Home home;
    const fs::path out = t::output_dir("malaria/home");
    for (const Letter& l : kLetters) {
        const auto run = t::run_program(t::program_path("corvane-malaria"), {l.scope, l.period, "--lang", l.lang});
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path docx = home.reports() / (stem(l) + ".docx");
        EXPECT_NE(run.output.find("  Word: " + corvane::base::path_text(docx)), std::string::npos) << run.output;
        ASSERT_TRUE(fs::exists(docx)) << docx;
        ASSERT_TRUE(fs::exists(home.reports() / (stem(l) + ".md")));
        // The contents lists hold the real headings once written in.
        t::ooxml::Xml x(docx, "word/document.xml");
        const std::string contents = x.str("string(//w:p[w:r/w:instrText[starts-with(., ' TOC \\o')]])");
        EXPECT_NE(contents.find(std::string(l.lang) == "fr" ? "1. Synth\u00E8se" : "1. Summary"), std::string::npos);
        corvane::base::copy_file_replacing(docx, out / docx.filename());
        corvane::base::copy_file_replacing(home.reports() / (stem(l) + ".md"), out / (stem(l) + ".md"));
    }
    // A district with a blank in its name keeps it as "_" in the file name.
    const auto blank = t::run_program(t::program_path("corvane-malaria"), {"Upper Wendle", "202601"});
    EXPECT_EQ(blank.status, 0) << blank.output;
    EXPECT_TRUE(fs::exists(home.reports() / "Malaria_Review_Upper_Wendle_202601_en.docx"));
    CORVANE_NATIVE_TOOLS_ONLY();
    // python-docx opens every letter.
    std::string files;
    for (const Letter& l : kLetters) files += " " + t::shell_quote((out / (stem(l) + ".docx")).string());
    const auto py = t::run_command("/usr/bin/python3 -c " +
                                   t::shell_quote("import sys, docx\nfor f in sys.argv[1:]: docx.Document(f)\nprint('ok')") +
                                   files);
    EXPECT_EQ(py.output, "ok\n");
    if (!t::have_soffice()) GTEST_SKIP() << "no LibreOffice";
    std::vector<fs::path> letters;
    for (const Letter& l : kLetters) letters.push_back(out / (stem(l) + ".docx"));
    std::string log;
    const auto pdfs = t::soffice_convert_all(letters, "pdf", out, &log);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        ASSERT_TRUE(pdfs[i]) << letters[i] << ": " << log;
        EXPECT_GE(t::pdf_page_count(*pdfs[i]), 8) << stem(kLetters[i]);
    }
}

// fontconfig keeps the cache of the shipped fonts in a folder of the
// programs' own and prints nothing about it, even where the user's home and
// cache folders cannot be written: the cache goes to the data home then.
TEST(MalariaLetterHome, NothingOnStandardErrorWhenTheHomeCannotBeWritten) {
    ASSERT_TRUE(fs::exists(fs::path(LETTER_HOME) / "done"));
    Home home;
    t::TempDir locked("read-only-home");
    // A file where the cache folder would be: no account, not even an
    // administrator's, makes a folder below it; and the home read-only.
    const fs::path cache = locked.path() / "cache";
    corvane::base::write_file_atomic(cache, "");
    fs::permissions(locked.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto env = t::home_env(locked.path());
    for (const char* name : {"XDG_CACHE_HOME", "LOCALAPPDATA"}) env.emplace_back(name, corvane::base::path_text(cache));
    const auto run = t::run_program(t::program_path("corvane-malaria"), {"Dunor", "202601"}, env, true);
    fs::permissions(locked.path(), fs::perms::owner_all);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(fs::exists(home.reports() / (doc::file_stem("Dunor", "202601", "en") + ".docx")));
    // Wine names the local application-data folder itself.
    if (t::native_tools()) EXPECT_FALSE(fs::is_empty(home.dir.path() / "cache" / "fontconfig"));
}

TEST(MalariaLetterHome, TheDecksOfTheSameReviews) {
    ASSERT_TRUE(fs::exists(fs::path(LETTER_HOME) / "done"));
    Home home;
    // Apart from the letters, whose PDF pages bear the same names.
    const fs::path out = t::output_dir("malaria/home/decks");
    for (const Letter& l : kLetters) {
        const auto r = review::run(l.scope, l.period);
        const doc::Written w = doc::write(r, l.lang, "pptx");
        ASSERT_TRUE(w.pptx);
        EXPECT_FALSE(w.docx);
        EXPECT_EQ(corvane::base::path_text(corvane::base::path_from(*w.pptx).filename()), stem(l) + ".pptx");
        EXPECT_GT(w.slides.value_or(0), 5);
        corvane::base::copy_file_replacing(corvane::base::path_from(*w.pptx), out / corvane::base::path_from(*w.pptx).filename());
    }
    corvane::core::i18n::set_lang("en");
    doc::name_cap().reset();
    // LibreOffice takes some 45 s over a deck of 60 slides: one district
    // deck and one regional deck stand for the eight.
    if (!t::have_soffice()) GTEST_SKIP() << "no LibreOffice";
    const Letter decks[] = {kLetters[2], kLetters[5]};
    std::vector<fs::path> files;
    for (const Letter& l : decks) files.push_back(out / (stem(l) + ".pptx"));
    std::string log;
    const auto pdfs = t::soffice_convert_all(files, "pdf", out, &log);
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(pdfs[i]) << files[i] << ": " << log;
        EXPECT_GT(t::pdf_page_count(*pdfs[i]), 5) << stem(decks[i]);
    }
}
