// The report build on small caches: its refusals (no cache, no month with
// data, months or district-months without data) and what each leaves on
// disk; the draft note over months and over six and seven district-months;
// the fixture banner and stems; the renderings chosen by `outputs`; the
// regional form's ranking before section 7; the stem's pieces kept inside
// the reports folder; a locked document reaching the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "office/errors.hpp"
#include "plot/text.hpp"
#include "support/gate.hpp"
#include "support/ooxml.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace report = corvane::testing::epi::report;
namespace ooxml = corvane::testing::ooxml;
using corvane::testing::Gate;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::index_of;
using corvane::testing::epi::generated::markdown_lines;
using corvane::testing::epi::generated::parts_named;

namespace {

// The written files' paths come back as UTF-8 text.
fs::path path_of(const std::string& utf8) { return corvane::base::path_from(utf8); }
// Joins the raw XML of the header parts, so a search finds a note only where it stands unbroken in
// one run of text, and a hit does not tell which header holds it.
std::string header_texts(const std::string& docx) {
    return corvane::testing::epi::generated::header_parts(path_of(docx));
}

// An empty list asks for the Markdown alone. It is not the same as leaving the argument out: the
// locked-document test leaves it out and the build goes on to a Word document.
const Texts kNoRenderings{};
const Texts kWord{"docx"};

std::string read_text(const std::string& utf8) { return corvane::base::read_file(path_of(utf8)); }

// Each test gets a deployment of its own with the usual workbook in it. The tests share one
// process-wide setting, the language set through i18n, which is why TearDown resets it.
class EpiGenerate : public report::EpiReportDeployment {
protected:
    void SetUp() override {
        EpiReportDeployment::SetUp();
        usual_workbook();
    }
    void TearDown() override {
        // The language outlives a test: the draft-note cases set French themselves. Without this
        // reset the next test would start in whichever language ran last.
        i18n::set_lang("en");
        EpiReportDeployment::TearDown();
    }

    // Asked from the configuration on each call rather than kept, so the path follows the folders
    // in force for the running test.
    static fs::path reports() { return config::folders().REPORTS; }
    static fs::path figures() { return config::folders().FIGURES; }

    // The names of the files directly in the reports folder, sorted.
    static Texts report_files() {
        Texts names;
        // Iterating over a missing directory throws, so a missing folder gives the same empty list
        // as an empty one. A test that must tell the two apart checks is_directory as well, as
        // expect_only_folders does.
        if (!fs::exists(reports())) return names;
        for (const auto& entry : fs::directory_iterator(reports()))
            if (entry.is_regular_file()) names.push_back(corvane::base::path_text(entry.path().filename()));
        // Directory iteration has no set order. Once sorted by bytes the list can be compared
        // whole: ".docx" comes before ".md" and ".pptx", and a name starting with a dot comes
        // before "LM_".
        std::sort(names.begin(), names.end());
        return names;
    }
    // Nothing but the EPI folders: no report file and no figure folder.
    static void expect_only_folders(const std::string& what) {
        // The refusal table removes both folders right before each call, so finding them here
        // means they were made again although the build was refused.
        EXPECT_TRUE(fs::is_directory(reports())) << what;
        EXPECT_EQ(report_files(), Texts{}) << what;
        EXPECT_TRUE(fs::is_directory(figures())) << what;
        EXPECT_TRUE(fs::is_empty(figures())) << what;
    }

    // Penta 1 of CSI Alpha (Dunor) alone in each month of 2025 up to `last`:
    // Hollin reports none of them.
    std::shared_ptr<ingest::Cache> import_dunor_months(int last) {
        std::string values;
        // Months are written with two digits and each gets its own value: last = 7 gives 202501
        // with 11 up to 202507 with 17. As Hollin has no line at all, a regional period over these
        // months lacks one Hollin pair a month.
        for (int m = 1; m <= last; ++m)
            values += report::value_line(corvane::testing::epi::PENTA1, "2025" + std::string(m < 10 ? "0" : "") +
                                                                           std::to_string(m),
                                         report::F1, corvane::testing::epi::FIXE, 10 + m);
        // The import leaves a stored cache, which generate finds by itself when given only a scope
        // and a period, and returns it too, for the test that builds its models directly.
        return import(values, "");
    }
};

}  // namespace

// ---------------------------------------------------------------- refusals

TEST_F(EpiGenerate, EveryRefusalComesBeforeAnyReportFile) {
    // The kinds stand for the exception expected: no_cache for NoDataImported, no_data for a plain
    // ValueError, missing for MissingMonths with its list of months.
    enum class Kind { no_cache, no_data, missing };
    struct Case {
        const char* name;
        bool imported;
        const char* scope;
        const char* period;
        bool allow_draft;
        Kind kind;
        const char* message;
        Texts months;  // of MissingMonths
    };
    // Allowing a draft excuses missing months only while some month has data: the first two
    // refusals come with and without it. 2026S1 runs from January to June and Dunor has data to
    // March, hence 202604 to 202606. For REGION in 2026Q1 March has data from Dunor, so the gap is
    // named as the pair "Hollin 202603" and not as a month.
    const std::vector<Case> cases{
        {"no parsed cache", false, "Dunor", "2026Q1", false, Kind::no_cache,
         "No data has been imported yet. Run the fetch and import the bundle first.", {}},
        {"no parsed cache, draft", false, "Dunor", "2026Q1", true, Kind::no_cache,
         "No data has been imported yet. Run the fetch and import the bundle first.", {}},
        {"no month with data", true, "Dunor", "2026Q3", false, Kind::no_data,
         "No imported data covers 2026Q3 for Dunor. Fetch and import it first.", {}},
        {"no month with data, draft", true, "Dunor", "2026Q3", true, Kind::no_data,
         "No imported data covers 2026Q3 for Dunor. Fetch and import it first.", {}},
        {"a scope with no data", true, "../x", "202601", true, Kind::no_data,
         "No imported data covers 202601 for ../x. Fetch and import it first.", {}},
        {"months without data", true, "Dunor", "2026S1", false, Kind::missing,
         "months with no data: 202604, 202605, 202606", {"202604", "202605", "202606"}},
        {"a district's month without data", true, "Hollin", "2026Q1", false, Kind::missing,
         "months with no data: 202603", {"202603"}},
        {"district-months without data", true, "REGION", "2026Q1", false, Kind::missing,
         "months with no data: Hollin 202603", {"Hollin 202603"}},
    };
    for (const auto& c : cases) {
        // Each case starts without a cache, whatever the case before it imported, so the order of
        // the table does not matter.
        std::filesystem::remove(cache());
        if (c.imported) import_all();
        // Files left by an earlier case would otherwise be taken for output of the refused build.
        fs::remove_all(reports());
        fs::remove_all(figures());
        try {
            // The outputs are left at their default, under which a build writes more than the
            // Markdown, so a refusal that came too late would leave files for expect_only_folders
            // to find.
            epi_report::generate(c.scope, c.period, "en", "microplan", c.allow_draft);
            ADD_FAILURE() << c.name << ": built";
        } catch (const epi_report::MissingMonths& e) {
            // The month list is checked apart from the message, since callers can read it as data:
            // for a district it holds bare months, for the region "district month" pairs.
            EXPECT_EQ(c.kind, Kind::missing) << c.name;
            EXPECT_EQ(e.months, c.months) << c.name;
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        } catch (const ingest::NoDataImported& e) {
            EXPECT_EQ(c.kind, Kind::no_cache) << c.name;
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        } catch (const corvane::base::ValueError& e) {
            // The broadest type stands last. Handlers are tried in order, and a base class placed
            // first would also take the exceptions derived from it, so the kind compared would be
            // the wrong one.
            EXPECT_EQ(c.kind, Kind::no_data) << c.name;
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
        expect_only_folders(c.name);
    }
}

TEST_F(EpiGenerate, RefusesSevenDistrictMonthsWithEveryPair) {
    import_dunor_months(7);
    try {
        epi_report::generate("REGION", "202501-202507", "fr", "microplan", false, kNoRenderings);
        ADD_FAILURE() << "built";
    } catch (const epi_report::MissingMonths& e) {
        // The exception carries all seven pairs in month order. The draft note over the same gap
        // names six and counts the rest, so the full list has to be read from here.
        EXPECT_EQ(e.months, (Texts{"Hollin 202501", "Hollin 202502", "Hollin 202503", "Hollin 202504",
                                   "Hollin 202505", "Hollin 202506", "Hollin 202507"}));
        // English whatever the report language.
        EXPECT_EQ(std::string(e.what()).rfind("months with no data: Hollin 202501, ", 0), 0u) << e.what();
    }
    expect_only_folders("seven pairs");
}

// ---------------------------------------------------------------- the draft note

TEST_F(EpiGenerate, DraftNoteNamesMonthsOrUpToSixDistrictMonths) {
    // Dunor has January to July 2025 and Hollin nothing, so the length of the period alone sets
    // the number of missing pairs: six months give six pairs, seven give seven.
    const auto cache = import_dunor_months(7);
    struct Case {
        const char* name;
        const char* scope;
        const char* period;
        const char* lang;
        // No value means that there is no note at all, which is not the same as an empty note.
        std::optional<std::string> note;
    };
    // Shared by the six-pair and the seven-pair cases: the seventh pair, Hollin July 2025, must
    // show only as "and 1 more", never by name.
    const std::string six_en =
        "Hollin January 2025, Hollin February 2025, Hollin March 2025, Hollin April 2025, Hollin May 2025, "
        "Hollin June 2025";
    const std::string six_fr =
        "Hollin janvier 2025, Hollin f\u00e9vrier 2025, Hollin mars 2025, Hollin avril 2025, Hollin mai 2025, "
        "Hollin juin 2025";
    // There are two forms of note. If some month has no data from any district, the note names
    // those months and leaves the pairs out: in 202506-202509 August and September are named,
    // while Hollin's gaps in June and July are not. Only when each month has data somewhere does
    // it name pairs and speak of regional totals.
    const std::vector<Case> cases{
        {"nothing missing", "Dunor", "202501-202507", "en", std::nullopt},
        {"six pairs", "REGION", "202501-202506", "en",
         "DRAFT - no data for " + six_en + ". Regional totals for those months are understated."},
        {"seven pairs", "REGION", "202501-202507", "en",
         "DRAFT - no data for " + six_en + " and 1 more. Regional totals for those months are understated."},
        {"six pairs in French", "REGION", "202501-202506", "fr",
         "PROJET - aucune donn\u00e9e pour " + six_fr + ". Les totaux r\u00e9gionaux de ces mois sont sous-estim\u00e9s."},
        {"seven pairs in French", "REGION", "202501-202507", "fr",
         "PROJET - aucune donn\u00e9e pour " + six_fr + " and 1 more. Les totaux r\u00e9gionaux de ces mois sont sous-estim\u00e9s."},
        // A month missing everywhere names the months only.
        {"a month and district-months", "REGION", "202506-202509", "en",
         "DRAFT \u2014 no data for August 2025, September 2025. Percentages understate the period."},
        {"months in French", "Dunor", "202507-202508", "fr",
         "PROJET \u2014 aucune donn\u00e9e pour ao\u00fbt 2025. Les pourcentages sous-estiment la p\u00e9riode."},
    };
    for (const auto& c : cases) {
        // Brings the process-wide language in line with the one passed to _draft_note below, so
        // that the two cannot disagree within a case.
        i18n::set_lang(c.lang);
        const epi_data::Model model = epi_data::build(cache, c.scope, c.period);
        EXPECT_EQ(epi_report::_draft_note(model, c.lang, true), c.note) << c.name;
    }
}

TEST_F(EpiGenerate, DraftBuildsReportWhatIsMissing) {
    import_dunor_months(7);
    const auto seven = epi_report::generate("REGION", "202501-202507", "en", "microplan", true, kNoRenderings);
    EXPECT_TRUE(seven.draft);
    EXPECT_FALSE(seven.fixture);
    // Dunor reports in each of the seven months, so no month is missing for the region as a whole.
    // The gaps are all Hollin's and appear as pairs.
    EXPECT_EQ(seven.months_absent, Texts{});
    // The result lists the pairs in full; the limit of six belongs to the wording of the note.
    EXPECT_EQ(seven.district_months_absent.size(), 7u);
    EXPECT_EQ(seven.district_months_absent.front(), "Hollin 202501");
    // One month missing everywhere: the pairs of the other months stay in
    // the result.
    const auto month = epi_report::generate("REGION", "202506-202509", "en", "microplan", true, kNoRenderings);
    EXPECT_TRUE(month.draft);
    // Data ends in July, so August and September are missing everywhere. Hollin lacks them too,
    // but they are not repeated as pairs: a pair is listed only for a month in which another
    // district has data.
    EXPECT_EQ(month.months_absent, (Texts{"202508", "202509"}));
    EXPECT_EQ(month.district_months_absent, (Texts{"Hollin 202506", "Hollin 202507"}));
    // The draft note stays off the Markdown.
    EXPECT_EQ(read_text(month.markdown).find("DRAFT"), std::string::npos);
}

TEST_F(EpiGenerate, DraftOverMissingMonthsMarksTheDocument) {
    import_all();
    // The same scope and period is refused with MissingMonths in the refusal table. Here the draft
    // is allowed, so the build goes on and records the three months instead.
    const auto built = epi_report::generate("Dunor", "2026S1", "en", "microplan", true, kWord);
    EXPECT_TRUE(built.draft);
    EXPECT_EQ(built.months_absent, (Texts{"202604", "202605", "202606"}));
    // Stops the test here if there is no document, since the checks below dereference the
    // optional.
    ASSERT_TRUE(built.docx);
    EXPECT_FALSE(built.pptx);
    EXPECT_NE(header_texts(*built.docx).find("DRAFT \u2014 no data for April 2026, May 2026, June 2026. "
                                             "Percentages understate the period."),
              std::string::npos);
    // Comparing the whole folder, not just looking for the two names, also shows that no deck and
    // no leftover working file was written.
    EXPECT_EQ(report_files(), (Texts{"LM_EPI_Dunor_2026S1_microplan_en.docx", "LM_EPI_Dunor_2026S1_microplan_en.md"}));
}

// ---------------------------------------------------------------- fixture data

TEST_F(EpiGenerate, FixtureDataCarriesTheBannerAndItsOwnStem) {
    const auto cache = import_all();
    // The flag is set on the cache object in memory, so this test hands that object to generate
    // instead of letting it load the stored cache.
    cache->fixture = true;
    const std::string banner = "SELF-TEST FIXTURE DATA. These figures are invented. Not a report.";
    // A complete period: the banner alone.
    const auto complete = epi_report::generate(cache, "Dunor", "2026Q1", "en", "microplan", false, kWord);
    EXPECT_TRUE(complete.fixture);
    // Fixture data makes the result a draft by itself: the period is complete and no draft was
    // asked for, yet the flag is set. The header then holds the banner without any draft text, so
    // the flag and the word "DRAFT" do not go together.
    EXPECT_TRUE(complete.draft);
    EXPECT_EQ(path_of(complete.markdown).filename(), "FIXTURE_LM_EPI_Dunor_2026Q1_microplan_en.md");
    ASSERT_TRUE(complete.docx);
    EXPECT_EQ(path_of(*complete.docx).filename(), "FIXTURE_LM_EPI_Dunor_2026Q1_microplan_en.docx");
    // The banner is looked for in the joined header parts, as it is printed in the page header and
    // not in the body.
    EXPECT_NE(header_texts(*complete.docx).find(banner), std::string::npos);
    EXPECT_EQ(header_texts(*complete.docx).find("DRAFT"), std::string::npos);
    // Never in the Markdown.
    EXPECT_EQ(read_text(complete.markdown).find("SELF-TEST"), std::string::npos);
    // Missing months drafted: the banner, two blanks, the draft text.
    const auto drafted = epi_report::generate(cache, "Dunor", "2026S1", "en", "microplan", true, kWord);
    ASSERT_TRUE(drafted.docx);
    // The banner and the note are searched for as one string, which fixes their order and the two
    // blanks between them. Finding each alone would not show that both stand in the same header.
    EXPECT_NE(header_texts(*drafted.docx)
                  .find(banner + "  DRAFT \u2014 no data for April 2026, May 2026, June 2026. "
                                 "Percentages understate the period."),
              std::string::npos);
    // Every file of the fixture run carries the stem; no real report's name
    // was written.
    for (const auto& name : report_files()) EXPECT_TRUE(name.starts_with("FIXTURE_LM_EPI_")) << name;
    // In French.
    const auto french = epi_report::generate(cache, "Dunor", "2026Q1", "fr", "cis", false, kWord);
    // The name is built from the arguments of this call: the source gives "cis" and the language
    // "fr", while the fixture prefix stays the same in both languages.
    EXPECT_EQ(path_of(french.markdown).filename(), "FIXTURE_LM_EPI_Dunor_2026Q1_cis_fr.md");
    ASSERT_TRUE(french.docx);
    EXPECT_NE(header_texts(*french.docx).find("DONN\u00c9ES DE TEST. Ces chiffres sont fictifs."), std::string::npos);
}

// ---------------------------------------------------------------- renderings

TEST_F(EpiGenerate, WithoutRenderingsOnlyTheMarkdownIsWritten) {
    import_all();
    // The second list holds a kind the build does not write and a known kind in capitals. Neither
    // is refused and neither yields a file, so names in outputs are matched by exact letter case
    // and unknown ones are passed over.
    for (const Texts& outputs : {Texts{}, Texts{"xlsx", "DOCX"}}) {
        // Clears the files of the round before, as both rounds write the same Markdown name and
        // the second could otherwise pass on the first one's file.
        fs::remove_all(reports());
        const auto built = epi_report::generate("Dunor", "2026Q1", "en", "microplan", false, outputs);
        EXPECT_EQ(report_files(), Texts{"LM_EPI_Dunor_2026Q1_microplan_en.md"});
        EXPECT_EQ(path_of(built.markdown), reports() / "LM_EPI_Dunor_2026Q1_microplan_en.md");
        EXPECT_FALSE(built.docx);
        EXPECT_FALSE(built.pptx);
        // The slide and chart counts describe the deck, so without one they are zero, while the
        // figure count further down is not: the pictures belong to the Markdown and are drawn
        // whatever the outputs.
        EXPECT_EQ(built.slides, 0);
        EXPECT_EQ(built.deck_charts, 0);
        EXPECT_EQ(built.scope, "Dunor");
        EXPECT_EQ(built.period, "2026Q1");
        EXPECT_EQ(built.source, "microplan");
        EXPECT_EQ(built.lang, "en");
        EXPECT_FALSE(built.draft);
        EXPECT_FALSE(built.fixture);
        EXPECT_EQ(built.population_year_substituted, "");
        EXPECT_EQ(built.months_absent, Texts{});
        EXPECT_EQ(built.district_months_absent, Texts{});
        EXPECT_EQ(built.areas, 3);
        EXPECT_EQ(built.facilities, 6);
        // Only checked to be above zero, because the exact numbers change with the rules that
        // choose figures and findings and are no concern of this test.
        EXPECT_GT(built.figures, 0);
        EXPECT_GT(built.findings, 0);
        // The lines joined by newlines, one after the last.
        const std::string text = read_text(built.markdown);
        // Must end the test on an empty file, since back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_TRUE(text.starts_with("# ")) << text.substr(0, 80);
    }
}

TEST_F(EpiGenerate, TheDeckAloneUnderTheCisSource) {
    import_all();
    for (const char* lang : {"en", "fr"}) {
        // The stem ends in the language, so the English files would stand beside the French ones
        // and break the comparison of the whole folder.
        fs::remove_all(reports());
        const auto built = epi_report::generate("Dunor", "2026Q1", lang, "cis", false, Texts{"pptx"});
        const std::string stem = std::string("LM_EPI_Dunor_2026Q1_cis_") + lang;
        // The Markdown is there although only the deck was asked for: it is written in any case,
        // and outputs only adds to it.
        EXPECT_EQ(report_files(), (Texts{stem + ".md", stem + ".pptx"})) << lang;
        EXPECT_FALSE(built.docx) << lang;
        ASSERT_TRUE(built.pptx) << lang;
        EXPECT_EQ(path_of(*built.pptx), reports() / (stem + ".pptx"));
        // The reported number is compared with the slide parts in the package itself. The prefix
        // and the .xml ending leave out the layouts, which lie in another folder, and the slides'
        // relationship files, which end in .rels.
        EXPECT_EQ(built.slides, parts_named(path_of(*built.pptx), "ppt/slides/slide")) << lang;
        EXPECT_GT(built.slides, 28) << lang;
        const std::string texts = ooxml::slide_texts(path_of(*built.pptx));
        // The record the run loaded, by its year and its file.
        EXPECT_NE(texts.find(lang == std::string("en")
                                 ? "Denominator source: 2026 CIS population extract (cis_population_2026.json)."
                                 : "Source des d\u00e9nominateurs : extrait de population CIS 2026 "
                                   "(cis_population_2026.json)."),
                  std::string::npos)
            << lang;
        // No draft: no mark.
        EXPECT_EQ(texts.find("DRAFT"), std::string::npos) << lang;
    }
}

TEST_F(EpiGenerate, ADraftDeckCarriesTheNote) {
    import_all();
    const auto built = epi_report::generate("Dunor", "2026S1", "en", "microplan", true, Texts{"pptx"});
    ASSERT_TRUE(built.pptx);
    const std::string texts = ooxml::slide_texts(path_of(*built.pptx));
    const std::string note =
        "DRAFT \u2014 no data for April 2026, May 2026, June 2026. Percentages understate the period.";
    // Counts how often the note occurs in the text of all slides joined. Going on from one
    // character past each hit is enough, as the note cannot overlap itself.
    std::size_t marks = 0;
    for (std::size_t at = texts.find(note); at != std::string::npos; at = texts.find(note, at + 1)) ++marks;
    // The total has to equal the number of slides, one mark for each; the cast keeps the
    // comparison between unsigned numbers.
    EXPECT_EQ(marks, static_cast<std::size_t>(built.slides));
}

TEST_F(EpiGenerate, CisSourceNamesTheYearThatStoodIn) {
    import_all();
    // Replaces the extract after the import. The file holds Dunor's total and no health areas, and
    // 2026 is the year in its name.
    corvane::testing::epi::put(config::folders().METADATA / "cis_population_2026.json",
                               R"({"District Dunor": {"Population_0-11 mois": 1000, "_health_areas": {}}})");
    // A period in 2025 asks for a 2025 population. The 2026 extract stands in, and the result
    // names that year so a reader can be told. A period in 2026 finds its own year, and the field
    // stays empty.
    EXPECT_EQ(epi_report::generate("Dunor", "2025Q3", "en", "cis", false, kNoRenderings).population_year_substituted,
              "2026");
    EXPECT_EQ(epi_report::generate("Dunor", "2026Q1", "en", "cis", false, kNoRenderings).population_year_substituted,
              "");
}

// ---------------------------------------------------------------- the two forms

TEST_F(EpiGenerate, DistrictRankingIsNumberedAfterSectionElevensParts) {
    import_all();
    const auto built = epi_report::generate("Dunor", "2026Q1", "en", "microplan", false, kNoRenderings);
    const Texts lines = markdown_lines(path_of(built.markdown));
    const std::size_t eleven = index_of(lines, "## 11. ");
    // index_of returns lines.size() when nothing matches, so this is the check that section 11
    // exists at all.
    ASSERT_LT(eleven, lines.size());
    Texts parts;
    for (std::size_t i = eleven; i < lines.size(); ++i)
        if (lines[i].starts_with("### 11.")) parts.push_back(lines[i]);
    // With fewer than two parts, size() - 2 below would wrap around to a huge index.
    ASSERT_GE(parts.size(), 2u);
    // The numbers are worked out from how many parts section 11 has, not written down: with five
    // parts the last two must be 11.4 and 11.5. A new part before them shifts both without a
    // change here.
    const std::string n = std::to_string(parts.size() - 1);
    const std::string m = std::to_string(parts.size());
    EXPECT_EQ(parts[parts.size() - 2], "### 11." + n + " Data quality ranking by health facility");
    EXPECT_EQ(parts.back(), "### 11." + m + " Data quality problems by facility and month");
    // The problems open on a portrait page.
    const std::size_t problems = index_of(lines, parts.back());
    // Guards the look two lines back. The page marker stands two lines above the heading, and the
    // line between them is not checked.
    ASSERT_GE(problems, 2u);
    EXPECT_EQ(lines[problems - 2], "[[PAGE:PORTRAIT]]");
}

TEST_F(EpiGenerate, RegionalRankingStandsBeforeSectionSeven) {
    import_all();
    // The scope in its own letter case builds the regional form.
    const auto built = epi_report::generate("region", "2025Q3", "en", "microplan", false, kNoRenderings);
    // The file name keeps the letter case the caller gave, although the scope is recognised as the
    // region whatever its case.
    EXPECT_EQ(path_of(built.markdown).filename(), "LM_EPI_region_2025Q3_microplan_en.md");
    const Texts lines = markdown_lines(path_of(built.markdown));
    const std::size_t ranking = index_of(lines, "### 6.3 Data quality ranking by district");
    const std::size_t problems = index_of(lines, "### 6.4 Data quality problems by district and month");
    const std::size_t tracers = index_of(lines, "### 6.5 Tracer vaccines compared with previous years");
    const std::size_t seven = index_of(lines, "## 7.");
    // The strict chain also proves that each heading exists. A missing one would have the index
    // lines.size(), which is not below any other index, so only the last, section 7, needs a check
    // of its own.
    EXPECT_LT(index_of(lines, "## 6."), ranking);
    EXPECT_LT(ranking, problems);
    EXPECT_LT(problems, tracers);
    EXPECT_LT(tracers, seven);
    ASSERT_LT(seven, lines.size());
    // Nothing of the canvas between the tracer block and section 7.
    for (std::size_t i = tracers + 1; i < seven; ++i) EXPECT_FALSE(lines[i].starts_with("#")) << lines[i];
    // Equal to lines.size() means that no line starts so: the regional form ends without this
    // heading.
    EXPECT_EQ(index_of(lines, "## 8. Conclusion"), lines.size());
}

TEST(EpiGenerateSteps, RankingGoesBeforeTheFirstSectionSeven) {
    struct Case {
        const char* name;
        Texts canvas;
        Texts joined;
    };
    // The blank line inside the block must come through unchanged, and the cases show that no
    // blank line is added around it.
    const Texts ranking{"### 6.3 R", "", "### 6.5 T"};
    // The block goes in front of the first line that starts with "## 7." and, where there is none,
    // at the end. The number needs its point and exactly two hash signs: "### 7.1 X" and "## 7 Y"
    // both fail to match, so the ranking lands after them.
    const std::vector<Case> cases{
        {"before section 7", {"## 6. S", "", "## 7. L", "", "## 8. M"},
         {"## 6. S", "", "### 6.3 R", "", "### 6.5 T", "## 7. L", "", "## 8. M"}},
        {"without section 7", {"## 6. S", "", "## 8. M"}, {"## 6. S", "", "## 8. M", "### 6.3 R", "", "### 6.5 T"}},
        {"the first of two", {"## 7. A", "## 7. B"}, {"### 6.3 R", "", "### 6.5 T", "## 7. A", "## 7. B"}},
        {"a heading that only looks alike",
         {"### 7.1 X", "## 7 Y"},
         {"### 7.1 X", "## 7 Y", "### 6.3 R", "", "### 6.5 T"}},
        {"an empty canvas", {}, ranking},
    };
    for (const auto& c : cases) EXPECT_EQ(epi_report::_with_ranking(c.canvas, ranking), c.joined) << c.name;
}

// ---------------------------------------------------------------- file names

TEST(EpiGenerateSteps, StemPiecesCannotLeaveTheReportsFolder) {
    struct Case {
        const char* scope;
        const char* period;
        const char* source;
        const char* lang;
        bool fixture;
        const char* stem;
    };
    // Separators in either direction become underscores in each piece, so "../x" gives ".._x",
    // whose dots are harmless within a longer name. In a scope, blanks and hyphens are replaced
    // too, while the period keeps its hyphen. A language of ".." alone becomes "__", which after
    // the joining underscore makes the three at the end of "cis___".
    const std::vector<Case> cases{
        {"Dunor", "202601", "cis", "en", false, "LM_EPI_Dunor_202601_cis_en"},
        {"REGION", "2026Q1", "cis", "fr", true, "FIXTURE_LM_EPI_REGION_2026Q1_cis_fr"},
        {"Nord-Est Ville", "2026S1", "microplan", "en", false, "LM_EPI_Nord_Est_Ville_2026S1_microplan_en"},
        {"region", "202601-202603", "microplan", "fr", false, "LM_EPI_region_202601-202603_microplan_fr"},
        {"../x", "202601", "cis", "en", false, "LM_EPI_.._x_202601_cis_en"},
        {"a/b", "202601", "cis", "en", false, "LM_EPI_a_b_202601_cis_en"},
        {"..\\x", "202601", "cis", "en", false, "LM_EPI_.._x_202601_cis_en"},
        {"Dunor", "202601", "../x", "en", false, "LM_EPI_Dunor_202601_.._x_en"},
        {"Dunor", "202601", "a/b", "en", false, "LM_EPI_Dunor_202601_a_b_en"},
        {"Dunor", "202601", "..\\x", "en", false, "LM_EPI_Dunor_202601_.._x_en"},
        {"Dunor", "202601", "cis", "../x", false, "LM_EPI_Dunor_202601_cis_.._x"},
        {"Dunor", "202601", "cis", "a/b", false, "LM_EPI_Dunor_202601_cis_a_b"},
        {"Dunor", "202601", "cis", "..\\x", false, "LM_EPI_Dunor_202601_cis_.._x"},
        {"Dunor", "202601", "cis", "..", false, "LM_EPI_Dunor_202601_cis___"},
    };
    for (const auto& c : cases) {
        const std::string stem = epi_report::_stem(c.scope, c.period, c.source, c.lang, c.fixture);
        EXPECT_EQ(stem, c.stem) << c.scope << " " << c.source << " " << c.lang;
        // A path equals its own file name only if it has no directory part. A backslash separates
        // directories on Windows alone, so elsewhere the comparison with the expected stem is what
        // covers it.
        EXPECT_EQ(fs::path(stem).filename(), fs::path(stem)) << stem;
    }
}

TEST_F(EpiGenerate, SourceAndLanguageFromOutsideStayInTheReportsFolder) {
    import_all();
    for (const char* bad : {"../x", "a/b", "..\\x"}) {
        // One bad value is tried at a time, with the other argument kept ordinary, so a failure
        // tells which of the two pieces let it through.
        for (const bool as_source : {true, false}) {
            fs::remove_all(reports());
            fs::remove_all(figures());
            // An unknown source or language is not refused: the build runs to its end, and only
            // the file names are altered.
            const auto built = epi_report::generate("Dunor", "202601", as_source ? "en" : bad,
                                                    as_source ? bad : "microplan", false, kWord);
            const std::string what = std::string(bad) + (as_source ? " as source" : " as language");
            EXPECT_EQ(path_of(built.markdown).parent_path(), reports()) << what;
            ASSERT_TRUE(built.docx) << what;
            EXPECT_EQ(path_of(*built.docx).parent_path(), reports()) << what;
            // Exactly the Markdown and the Word document. A file that had landed in a subfolder
            // would be missing from this count, since report_files does not descend.
            EXPECT_EQ(report_files().size(), 2u) << what;
            // The run's figure folder lies directly under the figure folder.
            for (const auto& entry : fs::directory_iterator(figures())) EXPECT_TRUE(entry.is_directory()) << what;
            // The source and language go out unchanged.
            EXPECT_EQ(as_source ? built.source : built.lang, bad) << what;
        }
    }
    // Nothing beside the EPI folders under the data home.
    for (const auto& entry : fs::recursive_directory_iterator(data()))
        if (entry.is_regular_file() && entry.path().extension() == ".md")
            EXPECT_EQ(entry.path().parent_path(), reports()) << entry.path();
}

// ---------------------------------------------------------------- locked targets

TEST_F(EpiGenerate, ALockedDocumentReachesTheCallerAndEarlierFilesStay) {
    import_all();
    const auto first = epi_report::generate("Dunor", "202601", "en", "microplan", false, kWord);
    ASSERT_TRUE(first.docx);
    // The whole content is kept, so that even a partial overwrite of the document would show.
    const std::string before = read_text(*first.docx);
    // An office program marks an open document with a file of this name beside it. The name must
    // match the document's exactly, or the build would see no lock.
    corvane::base::write_file_atomic(reports() / ".~lock.LM_EPI_Dunor_202601_microplan_en.docx#",
                                     "someone,host,01.01.2026 10:00,\n");
    // Removed so that finding it after the failed run proves that this run wrote it, and not the
    // first one.
    fs::remove(path_of(first.markdown));
    try {
        // The outputs are left out, so the deck would be written too if the run got past the
        // document. The check of the folder shows that it stops at the lock.
        epi_report::generate("Dunor", "202601", "en", "microplan");
        ADD_FAILURE() << "a locked document was replaced";
    } catch (const corvane::office::FileLockedError& e) {
        // The error names the document itself and not the lock file, so the caller can tell the
        // user which file to close.
        EXPECT_EQ(e.path(), path_of(*first.docx));
    }
    // The Markdown was written again; the document stays as it was; no deck
    // and no other name.
    EXPECT_TRUE(fs::exists(path_of(first.markdown)));
    EXPECT_EQ(read_text(*first.docx), before);
    // The lock file sorts first because of its dot. That it is still there shows that the build
    // did not clear it away.
    EXPECT_EQ(report_files(), (Texts{".~lock.LM_EPI_Dunor_202601_microplan_en.docx#",
                                     "LM_EPI_Dunor_202601_microplan_en.docx", "LM_EPI_Dunor_202601_microplan_en.md"}));
}

// ---------------------------------------------------------------- two builds at once

namespace {

// One regional build of the small home as the driver makes it, up to its
// Word document, each step run when the other build lets it: the figures
// folder is the driver's for this report, scope and period, while the
// Markdown and the document go to a folder of this build's own.
struct AtOnceBuild {
    // One cache serves both builds at the same time, while each run makes a Memo of its own over
    // it.
    std::shared_ptr<ingest::Cache> cache;
    std::string period;
    fs::path out;
    // Kept after the run, so that the pictures named in the Markdown can be counted against those
    // in the document.
    Texts lines;
    fs::path docx;

    // The hooks are called in this order on the thread of the build: with the figures object made
    // but nothing drawn, after the last picture, and before the Markdown is written and rendered.
    // A hook that waits on a gate holds the build at that point.
    void run(const std::function<void()>& before_drawing, const std::function<void()>& drawn,
             const std::function<void()>& before_rendering) {
        namespace ctxns = corvane::legacy::epi_report::report_context;
        namespace quality = corvane::legacy::epi_report::quality;
        namespace targets = corvane::legacy::epi_report::targets;
        // The context further down only points to the memo, the denominators, the findings and the
        // figures. All of them are therefore locals of this function and last until the document
        // is written.
        ctxns::Memo memo(cache);
        const epi_data::Model& model = memo.model("REGION", period);
        // The denominators go by year: "2026Q1" gives "2026".
        const targets::Targets& denominators = memo.targets(targets::MICROPLAN, "REGION", period.substr(0, 4));
        const quality::Findings found = quality::assess(model, denominators);
        auto history = epi_report::build_history(memo, "REGION", period);
        // Made before the first hook on purpose of the order under test: whatever the constructor
        // does to the shared figures folder happens, in the second build, while the first has
        // drawn and not yet rendered.
        corvane::legacy::epi_report::figures::Figures figures("REGION", period,
                                                              "LM_EPI_REGION_" + period + "_microplan_en");
        before_drawing();
        const ctxns::Context ctx{.model = model,
                                 .targets = &denominators,
                                 .findings = &found,
                                 .figures = &figures,
                                 .scope = "REGION",
                                 .period = period,
                                 .lang = "en",
                                 .history = std::move(history),
                                 .memo = &memo};
        lines = corvane::legacy::epi_report::epi_vocabulary::title_block(ctx);
        // Building the body is what draws the pictures, so the hook for drawn pictures can only
        // follow this loop. The lines refer to the pictures by name and do not contain them.
        for (auto& line : corvane::legacy::epi_report::epi_regional::build(ctx, targets::MICROPLAN))
            lines.push_back(std::move(line));
        drawn();
        before_rendering();
        const std::string text = corvane::base::text_file_lines(lines);
        const fs::path markdown = out / "LM_EPI_REGION_microplan_en.md";
        fs::create_directories(out);
        // Has to come before the rendering, because the renderer is given the path and reads the
        // Markdown from disk. The pictures must still be in their folder at that time too.
        corvane::base::write_file_atomic(markdown, text);
        corvane::legacy::epi_report::epi_docx::Renderer renderer;
        docx = renderer.render(markdown, "REGION", "en");
        corvane::plot::release_thread_text();
    }
};

}  // namespace

// Two builds of one regional report, scope and period in one home at the
// same time (the window's and a command line's): the second starts while
// the first has drawn its pictures and is about to render them, and draws
// its own once the first has rendered; each document shows every picture
// of its Markdown, none "[Figure missing: ...]".
TEST_F(EpiGenerate, TwoBuildsOfOneReportAtOnceShowEveryPicture) {
    const auto cache = import_all();
    const fs::path out = corvane::testing::own_output_dir("epi/generate-at-once");
    AtOnceBuild first{cache, "2026Q1", out / "first", {}, {}};
    AtOnceBuild second{cache, "2026Q1", out / "second", {}, {}};
    // The worst order the two can take: the second starts once the first
    // has drawn, the first renders once the second has started, and the
    // second draws once the first has rendered.
    Gate first_drawn, second_started, first_rendered;
    // Called when a build fails: the other thread may be waiting at a gate that the failed one
    // would have opened, and without this the joins below would hang.
    const auto open_all = [&] {
        first_drawn.open();
        second_started.open();
        first_rendered.open();
    };
    // An exception that leaves a thread's function ends the whole process, so each thread stores
    // its own and the test rethrows it after the joins.
    std::exception_ptr failed_first, failed_second;
    std::thread one([&] {
        try {
            // The first build draws at once, reports that it has, and then waits until the second
            // has made its figures object before it renders.
            first.run([] {}, [&] { first_drawn.open(); }, [&] { second_started.wait(); });
        } catch (...) {
            failed_first = std::current_exception();
            open_all();
        }
        // Opened only after run has returned, that is once the document is written. After a
        // failure the gate is already open.
        first_rendered.open();
    });
    std::thread two([&] {
        try {
            // Waits before anything of the second build exists, so its model and figures object
            // are made only after the first has drawn.
            first_drawn.wait();
            second.run(
                [&] {
                    // Opens before it waits. The other way round each build would wait for the
                    // other: the first needs this gate to render, and the second needs the
                    // rendering to go on.
                    second_started.open();
                    first_rendered.wait();
                },
                [] {}, [] {});
        } catch (...) {
            failed_second = std::current_exception();
            open_all();
        }
    });
    one.join();
    two.join();
    // Both threads have ended by now, so the stored exceptions and the two builds can be read
    // without locking. If both failed, the first one's is the one reported.
    if (failed_first) std::rethrow_exception(failed_first);
    if (failed_second) std::rethrow_exception(failed_second);
    for (const AtOnceBuild* build : {&first, &second}) {
        const std::string which = build == &first ? "first" : "second";
        // A Markdown line that starts with "![" is a picture, which gives the number the document
        // has to show.
        const long pictures = std::count_if(build->lines.begin(), build->lines.end(),
                                            [](const std::string& line) { return line.starts_with("!["); });
        // Without a picture the comparison below would be zero with zero and prove nothing.
        ASSERT_GE(pictures, 1) << which;
        const ooxml::Xml doc(build->docx, "word/document.xml");
        EXPECT_EQ(doc.count("//w:drawing"), static_cast<int>(pictures)) << which;
        // The count alone could be right while a placeholder stood in the text as well, so the
        // wording of the placeholder is looked for too.
        EXPECT_EQ(ooxml::zip_entry(build->docx, "word/document.xml").find("Figure missing"), std::string::npos)
            << which;
    }
}

// A list of the cells that held no number that cannot be read stops no
// build: the report is built from the cache and says why the cells are not
// counted; a list gone altogether is no cell held.
TEST_F(EpiGenerate, AListOfCellsOfNoNumberThatCannotBeReadStopsNoBuild) {
    import_all();
    // The same build with the list as the import left it: its empty reason and its number of
    // findings are what the later builds are measured against.
    const auto alone = epi_report::generate("Dunor", "2026Q1", "en", "microplan", false, kNoRenderings);
    EXPECT_EQ(alone.unread_why, "");
    // This is well-formed JSON, but the entry holds a number where a list belongs, so the failure
    // lies in the shape of the content and not in the parsing.
    corvane::testing::epi::put(ingest::unread_file(), "{\"unread_values\": 3}");
    const auto built = epi_report::generate("Dunor", "2026Q1", "en", "microplan", false, kNoRenderings);
    EXPECT_NE(built.unread_why.find("not a list of the value cells that held no number"), std::string::npos)
        << built.unread_why;
    // The unreadable list changes nothing else: the findings come from the cache and their number
    // stays the same.
    EXPECT_EQ(built.findings, alone.findings);
    // With the file gone the reason is empty again, so a missing list is told apart from one that
    // cannot be read.
    fs::remove(ingest::unread_file());
    EXPECT_EQ(epi_report::generate("Dunor", "2026Q1", "en", "microplan", false, kNoRenderings).unread_why, "");
}
