// The product builds on the Dunor sample home: the keys of each result and
// the files they name, read back as a reader would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/actions.hpp"
#include "app/builds.hpp"
#include "app/smoke.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "core/indicators/registry.hpp"
#include "home_copy.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "support/definitions.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace a = corvane::app::actions;
namespace fs = std::filesystem;
namespace rh = corvane::products::rh;
using corvane::testing::ScopedEnv;
using corvane::testing::ooxml::Xml;

namespace {
using corvane::testing::dunor_home_copy;

// The text of every header part of a Word document.
std::string header_text(const fs::path& docx) {
    // Stays empty when the document has no header part. The line break after each part keeps the
    // end of one header and the start of the next from reading as one phrase.
    std::string out;
    for (const auto& name : corvane::testing::ooxml::zip_names(docx))
        if (name.starts_with("word/header")) out += Xml(docx, name).str("string(/)") + "\n";
    return out;
}

// Opens a Word document with python-docx; its output when that fails.
std::string python_docx_fails(const fs::path& docx) {
    // An empty answer stands for success, so where these tools are absent the callers' comparison
    // with "" holds without python having run.
    if (!corvane::testing::native_tools()) return {};  // read natively afterwards
    // The script sits in double quotes for the shell, and the path is passed as an argument of its
    // own, quoted separately, so a folder name with spaces still arrives whole as argv[1].
    const auto r = corvane::testing::run_command(
        "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); print(len(d.paragraphs))\" " +
        corvane::testing::shell_quote(docx.string()));
    return r.status == 0 ? std::string() : r.output;
}
}  // namespace

TEST(Builds, MalariaDocxAndPptxInBothLanguages) {
    const fs::path home = dunor_home_copy("builds-malaria");
    // Set before the first build: the reports are looked for below this home, and the python step
    // at the end searches its reports folder.
    ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home));
    const a::Product& item = a::product("malaria_review");
    for (const char* lang : {"en", "fr"}) {
        for (const char* fmt : {"docx", "pptx"}) {
            for (bool draft : {false, true}) {
                const a::BuildResult r = item.build({"Dunor", "202511", lang, draft, fmt, std::nullopt});
                const std::string label = std::string(lang) + " " + fmt + (draft ? " draft" : "");
                // An ASSERT, since the lines below read the result further. The optional is tested
                // before it is dereferenced, and the label tells which of the eight passes failed.
                ASSERT_TRUE(r.markdown && fs::exists(*r.markdown)) << label;
                // Half of the passes ask for a draft, yet the result has to say false for them
                // too: this product does not turn the request into a draft.
                EXPECT_EQ(r.draft, false) << label;
                // The list must be present and empty. That differs from an absent list, and the
                // next line could not dereference an absent one.
                ASSERT_TRUE(r.notes.has_value()) << label;
                EXPECT_TRUE(r.notes->empty()) << label;
                EXPECT_FALSE(r.findings || r.workbook || r.feedback || r.imported) << label;
                if (std::string(fmt) == "docx") {
                    ASSERT_TRUE(r.docx && fs::exists(*r.docx)) << label;
                    EXPECT_FALSE(r.pptx || r.slides) << label;
                    // Counting paragraphs in the main part catches a document that opens but holds
                    // little more than a title.
                    EXPECT_GT(corvane::testing::ooxml::Xml(*r.docx, "word/document.xml").count("//w:p"), 10);
                } else {
                    // The result names one kind of document: a deck build leaves docx unset, just
                    // as a Word build leaves pptx and the slide count unset.
                    EXPECT_FALSE(r.docx) << label;
                    ASSERT_TRUE(r.pptx && fs::exists(*r.pptx)) << label;
                    ASSERT_TRUE(r.slides.has_value());
                    EXPECT_GT(*r.slides, 1) << label;
                }
            }
        }
    }
    // The packaged check's row.
    const auto detail = corvane::app::smoke::build_check(item, {"malaria_review", "Dunor", "202511", "docx", std::nullopt});
    // The prefix stops after the period, so the language and whatever else follows in the name are
    // left open here.
    EXPECT_TRUE(detail.starts_with("Malaria_Review_Dunor_202511")) << detail;
    CORVANE_NATIVE_TOOLS_ONLY();
    // The quotes cover the reports folder and the pattern stands outside them, so the shell
    // expands the asterisk. It may match several documents; the script opens the first, argv[1].
    const auto python = corvane::testing::run_command(
        "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); print(len(d.paragraphs))\" " +
        corvane::testing::shell_quote((home / "reports").string()) + "/Malaria_Review_Dunor_202511*.docx");
    EXPECT_EQ(python.status, 0) << python.output;
}

TEST(Builds, RhBuildsInBothLanguages) {
    const fs::path home = dunor_home_copy("builds-rh");
    ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home));
    const a::Product& item = a::product("rh_review");
    // The notes are the readiness lines of the review the build ran, with
    // the scope as the build received it.
    const auto review = rh::review::run("Dunor", "202606", rh::variables::load().with_confirmed());
    for (const char* lang : {"en", "fr"}) {
        // Worked out once per language and expected of all four builds in it: neither the format
        // nor the draft flag may change the notes.
        const auto notes = a::readiness_lines(review.readiness, "Dunor", lang);
        for (const std::string fmt : {"docx", "pptx"}) {
            for (bool draft : {false, true}) {
                // Draft or not, the names below are the same, so the second pass writes over the
                // first. For English Word both give RH_DQ_Dunor_202606_en_TEST.docx.
                const a::BuildResult r = item.build({"Dunor", "202606", lang, draft, fmt, std::nullopt});
                const std::string label = std::string(lang) + " " + fmt + (draft ? " draft" : "");
                // The shipped mapping is not yet confirmed: a test generation.
                const std::string stem = std::string("RH_DQ_Dunor_202606_") + lang + "_TEST";
                ASSERT_TRUE(r.markdown && fs::exists(*r.markdown)) << label;
                EXPECT_EQ(r.markdown->filename(), stem + ".md") << label;
                EXPECT_EQ(r.draft, false) << label;
                // Compares an optional with a plain list: an absent list counts as unequal, so no
                // separate check for presence is needed.
                EXPECT_EQ(r.notes, notes) << label;
                EXPECT_FALSE(r.findings || r.workbook || r.feedback || r.imported) << label;
                if (fmt == "docx") {
                    ASSERT_TRUE(r.docx && fs::exists(*r.docx)) << label;
                    EXPECT_EQ(r.docx->filename(), stem + ".docx") << label;
                    EXPECT_FALSE(r.pptx || r.slides) << label;
                    EXPECT_EQ(python_docx_fails(*r.docx), "") << label;
                } else {
                    EXPECT_FALSE(r.docx) << label;
                    ASSERT_TRUE(r.pptx && fs::exists(*r.pptx)) << label;
                    EXPECT_EQ(r.pptx->filename(), stem + ".pptx") << label;
                    ASSERT_TRUE(r.slides.has_value()) << label;
                    EXPECT_GT(*r.slides, 1) << label;
                    // Reads the slide list inside the package itself, so the reported slide count
                    // is not the sole evidence that the deck has more than one slide.
                    EXPECT_GT(Xml(*r.pptx, "ppt/presentation.xml").count("//p:sldId"), 1) << label;
                }
            }
        }
    }
    // A period whose look-back reaches before the home's first month: the
    // notes name the gaps and the fetch that fills them.
    const auto gaps = rh::review::run("Dunor", "202512", rh::variables::load().with_confirmed()).readiness;
    // Without this, two empty lists would compare equal below and the test would show nothing
    // about gaps.
    ASSERT_FALSE(gaps.empty());
    const a::BuildResult r = item.build({"Dunor", "202512", "fr", false, "docx", std::nullopt});
    EXPECT_EQ(r.notes, a::readiness_lines(gaps, "Dunor", "fr"));
    // back() on an empty list is undefined, so the test stops here if there are no notes.
    ASSERT_TRUE(r.notes && !r.notes->empty());
    // The fetch line comes last among the notes. The expected text ends at the year, so the exact
    // months of 2024 are not fixed here.
    EXPECT_TRUE(r.notes->back().starts_with("Pour compl\u00e9ter cette revue, t\u00e9l\u00e9chargez Dunor pour : 2024"))
        << r.notes->back();

    // The packaged check's rows.
    const auto detail =
        corvane::app::smoke::build_check(item, {"rh_review", "Dunor", "202606", "docx", std::nullopt});
    // The row carries no language, and the file name shows that the check builds in English.
    EXPECT_TRUE(detail.starts_with("RH_DQ_Dunor_202606_en_TEST.docx, ")) << detail;
    const auto deck =
        corvane::app::smoke::build_check(item, {"rh_review", "Dunor", "202606", "pptx", std::nullopt});
    EXPECT_TRUE(deck.starts_with("RH_DQ_Dunor_202606_en_TEST.pptx, ")) << deck;
}

// Each case writes a changed set of definitions, loads the rules from it, and builds the document
// and the deck. The file names and the watermark must then agree with what test_generation says of
// the same rules.
TEST(Builds, RhTestGenerationFollowsTheMpdsrMapping) {
    const fs::path home = dunor_home_copy("builds-rh-mapping");
    ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home));
    // The shipped definitions with the review block's MPDSR mapping set per
    // case: `open` names the one variable left unconfirmed, `no_parts` takes
    // its lines away.
    const fs::path shipped = corvane::core::indicators::registry::DEFINITIONS();
    struct Case {
        const char* label;
        // Null means that no variable is left open: all those of the mapping are confirmed.
        const char* open;
        bool no_parts;
        const char* lang;
        const char* stem;
        // Empty means that the words of neither language's watermark may appear. It is a view, so
        // the text it points to has to outlive the table.
        std::string_view watermark;
    };
    // "FR" names its files (documents, chart pictures) as "fr" does but for
    // the case: the same files on Windows. Its case comes first and its
    // files are removed afterwards, so both systems end with the same files.
    const Case cases[] = {
        {"one unconfirmed, FR", "STILLBIRTH_FRESH", false, "FR", "RH_DQ_Dunor_202606_FR_TEST",
         rh::document::PREVIEW_WATERMARK},
        {"one unconfirmed", "MAT_DEATHS_REVIEWED", false, "en", "RH_DQ_Dunor_202606_en_TEST",
         rh::document::PREVIEW_WATERMARK},
        {"one unconfirmed, French", "STILLBIRTH_FRESH", false, "fr", "RH_DQ_Dunor_202606_fr_TEST",
         rh::document::PREVIEW_WATERMARK_FR},
        {"all confirmed", nullptr, false, "en", "RH_DQ_Dunor_202606_en", ""},
        {"unconfirmed without lines", "MD_CAUSES", true, "fr", "RH_DQ_Dunor_202606_fr", ""},
    };
    for (const auto& c : cases) {
        // Made anew for each case so that no mapping carries over. The folder of the shipped files
        // was read before the loop, so each case starts from those and not from the previous
        // case's.
        corvane::testing::Definitions defs;
        for (const auto& entry : fs::directory_iterator(shipped)) {
            if (entry.path().extension() != ".json") continue;
            // The ordered JSON type keeps the keys in the order of the file; the plain one would
            // sort them by name when written back.
            auto doc = nlohmann::ordered_json::parse(corvane::base::read_file(entry.path()));
            if (entry.path().filename() == "rh.json") {
                for (auto& [name, v] : doc["review"]["variables"].items()) {
                    // A variable without the "mpdsr" key counts as false and keeps its shipped
                    // state.
                    if (!v.value("mpdsr", false)) continue;
                    // The null test has to come first: comparing a string with a null pointer is
                    // undefined.
                    const bool open = c.open && name == c.open;
                    // The others are set to confirmed whatever the shipped file says, so the named
                    // variable is the one thing that can make this a test generation.
                    v["confirmed"] = !open;
                    if (open && c.no_parts) v["from"] = nlohmann::ordered_json::array();
                }
            }
            defs.write(entry.path().filename().string(), doc.dump());
        }
        // Loaded after the last file is written, since the rules have to reflect this case's
        // definitions.
        const auto rules = rh::variables::load();
        // An open variable counts only while it has lines. STILLBIRTH_FRESH keeps its lines,
        // giving true and a "_TEST" name; MD_CAUSES loses them, giving false and a plain name
        // although it is unconfirmed.
        EXPECT_EQ(a::builds::test_generation(rules), c.open && !c.no_parts) << c.label;

        const a::BuildResult r = a::product("rh_review").build({"Dunor", "202606", c.lang, false, "docx", std::nullopt});
        ASSERT_TRUE(r.docx && fs::exists(*r.docx)) << c.label;
        EXPECT_EQ(r.docx->filename(), std::string(c.stem) + ".docx") << c.label;
        EXPECT_EQ(r.markdown->filename(), std::string(c.stem) + ".md") << c.label;
        // The deck carries the same watermark, on its slides.
        const a::BuildResult d = a::product("rh_review").build({"Dunor", "202606", c.lang, false, "pptx", std::nullopt});
        ASSERT_TRUE(d.pptx && fs::exists(*d.pptx)) << c.label;
        EXPECT_EQ(d.pptx->filename(), std::string(c.stem) + ".pptx") << c.label;
        // The document's watermark is sought in its headers, the deck's on its first slide.
        for (const std::string& text : {header_text(*r.docx), Xml(*d.pptx, "ppt/slides/slide1.xml").str("string(/)")}) {
            if (c.watermark.empty()) {
                EXPECT_EQ(text.find("TEST GENERATION"), std::string::npos) << c.label;
                EXPECT_EQ(text.find("ESSAI"), std::string::npos) << c.label;
            } else {
                // The language code is matched by case here: "FR" must carry the English
                // watermark, while "fr" carries the French one.
                EXPECT_NE(text.find(std::string(c.watermark)), std::string::npos) << c.label << "\n" << text;
            }
        }
        // Compared as a view because == on two char pointers would compare addresses, not letters.
        if (std::string_view(c.lang) == "FR") {
            for (const auto& file : {r.docx, r.markdown, d.pptx, d.markdown})
                if (file) fs::remove(*file);
            // The folders of the case's chart pictures.
            for (const fs::path& figure : corvane::base::list_dir(home / "reports" / "figures"))
                if (corvane::base::path_text(figure.filename()).starts_with(c.stem)) fs::remove_all(figure);
        }
    }
}

// The district activity report built by halvern itself on a copy of the
// sample's district tree: the Word document in French, the deck in English,
// and a period the tree holds nothing for.
TEST(Builds, DistrictReportByHalvern) {
    const fs::path home = dunor_home_copy("builds-halvern");
    const fs::path district = corvane::testing::dunor_district_home_copy("builds-halvern-district");
    ScopedEnv corvane_home("CORVANE_HOME", corvane::base::path_text(home));
    ScopedEnv district_home("CORVANE_DISTRICT_HOME", corvane::base::path_text(district));
    // Set before the first build, as the halvern calls below pass no launch of their own.
    a::builds::set_district_launch({});

    const a::BuildResult word = a::builds::halvern({"Dunor", "2026Q1", "fr", false, "docx", std::nullopt});
    // The Markdown stays in the district tree, while the Word document goes to the reports of the
    // data home.
    EXPECT_EQ(*word.markdown, district / "reports" / "District_Dunor_2026Q1_fr.md");
    EXPECT_EQ(*word.docx, home / "reports" / "District_Dunor_2026Q1_fr.docx");
    EXPECT_FALSE(word.pptx);
    // A lower bound in bytes, to catch a document that was saved with next to nothing in it.
    EXPECT_GT(fs::file_size(*word.docx), 10000u);
    EXPECT_EQ(python_docx_fails(*word.docx), "");

    const a::BuildResult deck = a::builds::halvern({"Dunor", "202601", "en", false, "pptx", std::nullopt});
    EXPECT_FALSE(deck.docx);
    // The English name has no language suffix, whereas the French one above ends in "_fr".
    EXPECT_EQ(*deck.pptx, home / "reports" / "District_Dunor_202601.pptx");
    EXPECT_GT(*deck.slides, 1);
    EXPECT_NE(corvane::testing::ooxml::slide_texts(*deck.pptx).find("Dunor Health District"), std::string::npos);

    // Nothing fetched for the month: not built, halvern's last words said.
    try {
        // Has to throw. The failure line after it is reached only if it returns, and an exception
        // of another type leaves the test and fails it.
        a::builds::halvern({"Dunor", "202612", "en", false, "docx", std::nullopt});
        ADD_FAILURE() << "built without data";
    } catch (const corvane::base::ValueError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("The halvern report was not built. ")) << e.what();
        // Longer than the fixed sentence means that some reason follows it; its wording is left
        // open.
        EXPECT_GT(std::string(e.what()).size(), std::string("The halvern report was not built. ").size());
    }
    // The data home with its reports stays in the output folder until the next run's
    // dunor_home_copy clears it.
    fs::remove_all(district);
}

// The immunisation report on the Dunor home's EPI cache: the packaged
// checks' two rows, read back; the deck holds the slides it counts.
TEST(Builds, EpiDocumentAndDeckOnTheDunorCache) {
    const fs::path home = dunor_home_copy("builds-epi");
    const fs::path epi = corvane::testing::dunor_epi_home_copy("builds-epi-home");
    ScopedEnv corvane_home("CORVANE_HOME", corvane::base::path_text(home));
    ScopedEnv epi_home("CORVANE_EPI_HOME", corvane::base::path_text(epi));
    const a::Product& item = a::product("epi");
    const fs::path reports = home / "reports";

    // The last value picks the denominators. It returns in the file name and in the note:
    // "microplan" here, "cis" for the deck below.
    const a::BuildResult word = item.build({"Dunor", "202601", "en", false, "docx", "microplan"});
    EXPECT_EQ(word.markdown, reports / "LM_EPI_Dunor_202601_microplan_en.md");
    ASSERT_TRUE(word.docx && fs::is_regular_file(*word.docx));
    EXPECT_EQ(*word.docx, reports / "LM_EPI_Dunor_202601_microplan_en.docx");
    EXPECT_FALSE(word.pptx);
    EXPECT_EQ(word.draft, false);
    EXPECT_EQ(word.notes, (std::vector<std::string>{"Denominators: Microplan 2026."}));
    // Present for this product, unlike the malaria and RH builds, which must leave it unset.
    EXPECT_TRUE(word.findings.has_value());
    EXPECT_EQ(python_docx_fails(*word.docx), "");
    // The copied EPI home starts with data/parsed alone, so this file can only have come from the
    // build.
    EXPECT_TRUE(fs::exists(epi / "data" / "non_vaccinating.json"));

    const a::BuildResult deck = item.build({"Dunor", "2026Q2", "fr", false, "pptx", "cis"});
    ASSERT_TRUE(deck.pptx && fs::is_regular_file(*deck.pptx));
    EXPECT_EQ(*deck.pptx, reports / "LM_EPI_Dunor_2026Q2_cis_fr.pptx");
    EXPECT_FALSE(deck.docx);
    EXPECT_EQ(deck.draft, false);
    ASSERT_TRUE(deck.notes && !deck.notes->empty());
    // Only the first note is fixed, while the Word build above must give exactly one.
    EXPECT_EQ(deck.notes->front(), "D\u00e9nominateurs : Population CIS (DHIS2).");
    // Counts the slide parts in the package. "ppt/slides/slide1.xml" counts; its relations file
    // below "ppt/slides/_rels/" has another prefix and does not.
    int slides = 0;
    for (const auto& name : corvane::testing::ooxml::zip_names(*deck.pptx))
        if (name.starts_with("ppt/slides/slide") && name.ends_with(".xml")) ++slides;
    EXPECT_EQ(deck.slides, slides);
    EXPECT_GT(slides, 1);

    // The packaged checks' rows.
    const auto& rows = corvane::app::smoke::BUILDS();
    // Guards the fixed positions below. Rows 3 and 4 must remain the two immunisation rows, so a
    // row added before them means changing these indexes.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_TRUE(corvane::app::smoke::build_check(item, rows[3]).starts_with("LM_EPI_Dunor_202601_microplan_en.docx, "));
    // The check's deck is the English one, a different file from the French deck built above.
    EXPECT_TRUE(corvane::app::smoke::build_check(item, rows[4]).starts_with("LM_EPI_Dunor_2026Q2_cis_en.pptx, "));
}
