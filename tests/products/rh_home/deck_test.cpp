// The review deck on the Dunor sample home: written through the document
// writer from a review run, then reopened (libzip, libxml2 XPath) and
// converted by LibreOffice Impress. Copies stay under build/test-output/rh/.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "core/i18n.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "home.hpp"

namespace document = corvane::products::rh::document;
namespace review = corvane::products::rh::review;
namespace variables = corvane::products::rh::variables;
using t::ooxml::Xml;

namespace {

// Checks the review deck by writing it in this process and reading the pptx back as a package.
// Each test builds a fresh home, points CORVANE_HOME at it, runs a review and hands the results to
// the document writer. The map that comes back, with paths and the slide count as text, goes to
// the shared deck check in all tests but the locked-file one. Slide text is compared as plain
// joined lines, so the checks depend on wording and order, not on layout.
struct Slide {
    std::string text;  // every a:t of the slide, one a line
};

// Probes slide1.xml, slide2.xml and so on, and stops at the first number that is missing. A gap in
// the numbering therefore shortens the result, and the comparison with the writer's own count then
// fails.
std::vector<Slide> read_slides(const fs::path& pptx) {
    std::vector<std::string> names = t::ooxml::zip_names(pptx);
    std::vector<Slide> out;
    // Counting up keeps slide10 after slide9, which the order of names in the zip need not do.
    for (std::size_t k = 1;; ++k) {
        std::string name = "ppt/slides/slide" + std::to_string(k) + ".xml";
        if (std::find(names.begin(), names.end(), name) == names.end()) break;
        Slide s;
        for (const auto& line : Xml(pptx, name).strs("//a:t")) s.text += line + "\n";
        out.push_back(std::move(s));
    }
    return out;
}

// The pattern must cover the whole name: chart\d+\.xml under ppt/charts/ counts chart1.xml but not
// _rels/chart1.xml.rels.
std::size_t count_matching(const std::vector<std::string>& names, const std::string& pattern) {
    const corvane::base::Regex rx(pattern);
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [&](const std::string& n) { return rx.fullmatch(n).has_value(); }));
}

// Filled by position, so the order of the fields matters. Leaving out the last one, as in {lang,
// footer, ""}, demands a continued table.
struct Expect {
    std::string lang;
    std::string footer;     // the footer after the watermark
    std::string watermark;  // empty: none
    bool continued = true;  // some table runs over several slides
};

// Reads one written deck back and keeps a copy.
void check_deck(const std::map<std::string, std::string>& written, const Expect& e) {
    // A failed ASSERT leaves only this function; the calling test carries on after it.
    const fs::path pptx = corvane::base::path_from(written.at("pptx"));
    ASSERT_TRUE(fs::exists(pptx)) << pptx;
    // Copied before the content checks, so a deck that fails them can still be opened.
    corvane::base::copy_file_replacing(pptx, t::output_dir("rh") / pptx.filename());
    const std::size_t count = std::stoul(written.at("slides"));
    const auto slides = read_slides(pptx);
    // Must hold before the rest: the loop below indexes slides up to count, and front() and back()
    // need at least one.
    ASSERT_EQ(slides.size(), count);
    ASSERT_GE(count, 8u);
    // A slide part that the presentation does not list would not be shown, so the list must be as
    // long as the set of parts.
    EXPECT_EQ(Xml(pptx, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId"), static_cast<int>(count));

    const bool fr = e.lang == "fr";
    const std::string full = e.watermark.empty() ? e.footer : e.watermark + "  \u00B7  " + e.footer;
    // Skips the cover and the closing slide: with 8 slides, k runs from 1 to 6, which is slides 2
    // to 7.
    for (std::size_t k = 1; k + 1 < count; ++k) {
        EXPECT_NE(slides[k].text.find(full), std::string::npos) << "slide " << k + 1 << ":\n" << slides[k].text;
        if (!e.watermark.empty()) {
            // The first footer on the slide must be the tail of the full line. If that line starts
            // at byte 100 and is 80 bytes long with a 60-byte footer, the footer must first appear
            // at 120; a bare footer earlier on the slide fails.
            EXPECT_EQ(slides[k].text.find(e.footer), slides[k].text.find(full) + full.size() - e.footer.size())
                << "the watermark comes first";
        }
    }
    EXPECT_EQ(slides.front().text.find(e.footer), std::string::npos) << "no footer on the cover";
    EXPECT_NE(slides.back().text.find(fr ? "Merci" : "Thank you"), std::string::npos) << slides.back().text;

    std::string all;
    for (const auto& s : slides) all += s.text;
    for (const auto* heading : fr ? std::vector<const char*>{"Synthèse", "Performance du programme",
                                                              "Décès maternels et périnatals", "Points d'action"}
                                  : std::vector<const char*>{"Summary", "Programme performance",
                                                             "Maternal and perinatal deaths", "Action points"})
        EXPECT_NE(all.find(heading), std::string::npos) << heading;
    if (e.continued) {
        EXPECT_NE(all.find(fr ? "(suite)" : "(continued)"), std::string::npos) << "a table over several slides";
    }

    // The score chart: one chart part with its workbook.
    const auto names = t::ooxml::zip_names(pptx);
    EXPECT_EQ(count_matching(names, R"(ppt/charts/chart\d+\.xml)"), 1u);
    EXPECT_EQ(count_matching(names, R"(ppt/embeddings/.*\.xlsx)"), 1u);
    for (const auto& n : names) {
        if (corvane::base::Regex(R"(ppt/charts/chart\d+\.xml)").fullmatch(n)) {
            // The bars need category labels stored in the chart part itself, besides the embedded
            // workbook.
            EXPECT_GT(Xml(pptx, n).count("//c:barChart/c:ser/c:cat//c:pt"), 0);
        }
    }

    // converted_pages reports a failure when no PDF comes out, so it is called only where
    // LibreOffice is installed. One page is expected for each slide.
    if (t::have_soffice()) {
        EXPECT_EQ(converted_pages(pptx), static_cast<int>(count));
    }
}

// A fixed day, 30 June 2026: tm_year counts from 1900 (126) and tm_mon from 0 (5).
std::tm at(int hour, int minute) {
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 5;
    tm.tm_mday = 30;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return tm;
}

}  // namespace

// One deck of Dunor in June, from a review run in a fresh home.
void dunor_june(const std::string& lang, const std::string& footer) {
    Home h;
    // Neither the review nor the writer is passed a home, so the variable must be set before both.
    t::ScopedEnv env("CORVANE_HOME", h.dir.path().string());
    const auto results = review::run("Dunor", "202606");
    // The two empty strings are the watermark and the ending added to the file name.
    auto written = document::write(results, lang, "", "", "pptx");
    EXPECT_EQ(fs::path(written.at("pptx")).filename(), "RH_DQ_Dunor_202606_" + lang + ".pptx");
    EXPECT_TRUE(fs::exists(written.at("markdown")));
    // The key is there even when only the deck is asked for, with an empty path.
    EXPECT_EQ(written.at("docx"), "");
    check_deck(written, {lang, footer, ""});
    // Puts the language back to English, so a French run does not carry over into later tests of
    // the same process.
    corvane::core::i18n::set_lang("en");
}

TEST(RhDeckHome, DunorJune) {
    dunor_june("en", "Reproductive health review \u00B7 Dunor Health District \u00B7 June 2026");
}

TEST(RhDeckHome, DunorJuneInFrench) {
    dunor_june("fr", "Revue santé de la reproduction \u00B7 District de santé de Dunor \u00B7 juin 2026");
}

TEST(RhDeckHome, PreviewDeckPutsTheWatermarkFirst) {
    Home h;
    t::ScopedEnv env("CORVANE_HOME", h.dir.path().string());
    const auto results = review::run("Dunor", "202606", variables::load().with_confirmed());
    const std::string watermark(document::PREVIEW_WATERMARK);
    auto written = document::write(results, "en", watermark, "_TEST", "pptx");
    EXPECT_EQ(fs::path(written.at("pptx")).filename(), "RH_DQ_Dunor_202606_en_TEST.pptx");
    check_deck(written, {"en", "Reproductive health review \u00B7 Dunor Health District \u00B7 June 2026", watermark});
    // The cover names the status.
    const auto slides = read_slides(written.at("pptx"));
    // check_deck looks for the watermark only from the second slide on, so the cover needs its own
    // check.
    EXPECT_NE(slides.front().text.find(watermark), std::string::npos) << slides.front().text;
}

TEST(RhDeckHome, LockedDeckIsWrittenUnderTheTime) {
    Home h;
    t::ScopedEnv env("CORVANE_HOME", h.dir.path().string());
    const auto results = review::run("Dunor", "202606");
    // Home makes only its root folder, and ofstream creates no folders.
    fs::create_directories(h.reports());
    const fs::path held = h.reports() / "RH_DQ_Dunor_202606_en.pptx";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // writer runs.
    std::ofstream(held) << "held open";
    // LibreOffice's lock file naming: ".~lock.", the document's name, then "#".
    std::ofstream(h.reports() / ".~lock.RH_DQ_Dunor_202606_en.pptx#") << "lock";
    document::WriteHooks hooks;
    // Fixes the time at 14:07, which makes the name's ending "_1407", with the minute padded to
    // two digits.
    hooks.clock = [] { return at(14, 7); };
    auto written = document::write(results, "en", "", "", "pptx", hooks);
    EXPECT_EQ(fs::path(written.at("pptx")).filename(), "RH_DQ_Dunor_202606_en_1407.pptx");
    EXPECT_EQ(corvane::base::read_file(held), "held open") << "the held deck stays as it was";
    EXPECT_GT(read_slides(written.at("pptx")).size(), 5u);
}

// The region's deck on this home (its one district, Dunor): the regional
// builder's deck with its letterhead, district tables and action plan.
void region_year(const std::string& lang, const std::string& footer) {
    Home h;
    t::ScopedEnv env("CORVANE_HOME", h.dir.path().string());
    const auto results = review::run("REGION", "2025");
    ASSERT_FALSE(results.districts.empty());
    auto written = document::write(results, lang, "", "", "pptx");
    EXPECT_EQ(fs::path(written.at("pptx")).filename(), "RH_DQ_REGION_2025_" + lang + ".pptx");
    // One district: every table fits its first slide.
    check_deck(written, {lang, footer, "", false});
    const auto slides = read_slides(written.at("pptx"));
    const bool fr = lang == "fr";
    EXPECT_NE(slides.front().text.find(fr ? "Région du Basmarche" : "Lowmarch Region"), std::string::npos);
    // The letterhead is expected in French in both languages; only the region's name above follows
    // lang.
    EXPECT_NE(slides.front().text.find("R\u00C9GION DU BASMARCHE"), std::string::npos) << "the regional letterhead";
    EXPECT_EQ(slides.front().text.find("DISTRICT DE SANT\u00C9"), std::string::npos) << slides.front().text;
    std::string all;
    for (const auto& s : slides) all += s.text;
    EXPECT_NE(all.find(fr ? "Qualité des données par district" : "Data quality by district"), std::string::npos);
    EXPECT_NE(all.find(fr ? "Ce qu'il faut corriger avant la validation" : "What to correct before validation"),
              std::string::npos);
    corvane::core::i18n::set_lang("en");
}

TEST(RhDeckHome, RegionYear) {
    region_year("en", "Reproductive health review \u00B7 Lowmarch Region \u00B7 2025");
}

TEST(RhDeckHome, RegionYearInFrench) {
    region_year("fr", "Revue santé de la reproduction \u00B7 Région du Basmarche \u00B7 2025");
}
