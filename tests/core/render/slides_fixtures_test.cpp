// The fixture decks (the malaria letter's kinds, the RH deck's kinds, and the
// fixture report read back) written in both languages, with and without the
// crest, reopened, converted by LibreOffice and looked at as pictures.
#include <gtest/gtest.h>

#include "slides_support.hpp"

namespace t = corvane::testing;
namespace sf = corvane::testing::slides_fixture;
namespace slides = corvane::core::render::slides;
namespace fs = std::filesystem;
using sf::Blocks;
using sf::Opened;
using sf::Xml;

namespace {

// The pictures, in the running case's own folder: two cases rewriting one
// file at once fail on Windows, which refuses to replace an open file.
fs::path pictures_dir() {
    fs::path dir = t::own_output_dir("slides/pictures");
    t::render_fixture::write_png(dir / "wide.png", 1000, 250);
    t::render_fixture::write_png(dir / "tall.png", 300, 600, 200, 120, 40);
    fs::remove(dir / "missing.png");
    return dir;
}

struct Variant {
    std::string name;
    std::string lang;
    bool crest;
    bool dividers;
};

const std::vector<Variant> kVariants = {
    {"en_crest", "en", true, false},
    {"fr_crest", "fr", true, false},
    {"en_plain", "en", false, false},
    {"fr_plain_dividers", "fr", false, true},
};

// Converts the deck, expecting one PDF page per slide; keeps PNGs of the
// listed slides beside the deck.
void convert_and_look(const Opened& deck, const std::vector<std::pair<int, std::string>>& looks) {
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    std::string log;
    auto pdf = t::soffice_convert(deck.file(), "pdf", sf::out_dir("pdf"), &log);
    ASSERT_TRUE(pdf) << log;
    EXPECT_EQ(t::pdf_page_count(*pdf), deck.slide_count());
    for (const auto& [page, label] : looks) {
        fs::path stem = sf::out_dir("png") / (deck.file().stem().string() + "_" + label);
        auto r = t::run_command("pdftoppm -png -r 40 -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " " + t::shell_quote(pdf->string()) + " " +
                                t::shell_quote(stem.string()));
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

// Every embedded chart workbook of a deck opens in openpyxl.
void workbooks_open(const Opened& deck) {
    if (t::run_command("/usr/bin/python3 -c 'import openpyxl'").status != 0) GTEST_SKIP() << "openpyxl is not installed";
    fs::path dir = sf::out_dir("workbooks") / deck.file().stem();
    fs::create_directories(dir);
    std::string args;
    for (const auto& name : t::ooxml::zip_names(deck.file())) {
        if (name.rfind("ppt/embeddings/", 0) != 0) continue;
        fs::path copy = dir / fs::path(name).filename();
        corvane::base::write_file_atomic(copy, t::ooxml::zip_entry(deck.file(), name));
        args += " " + t::shell_quote(copy.string());
    }
    ASSERT_FALSE(args.empty());
    auto r = t::run_command("/usr/bin/python3 -c \"import sys, openpyxl\nfor f in sys.argv[1:]: "
                            "print(openpyxl.load_workbook(f).active.max_row)\"" + args);
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace

TEST(SlidesFixtures, MalariaKindsInEveryVariant) {
    const Blocks blocks = sf::fixture("malaria");
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        Opened deck = sf::write(blocks, "malaria_" + v.name + ".pptx", v.lang, "Dunor, January to March 2026", "Dunor",
                                v.dividers, v.crest);
        EXPECT_EQ(deck.zip_slides(), deck.slide_count());
        // The closing block mid-list is the deck's one closing slide.
        int closings = 0;
        for (int n = 1; n <= deck.slide_count(); ++n)
            closings += deck.slide(n).count(sf::box_with(v.lang == "fr" ? "Merci" : "Thank you"));
        EXPECT_EQ(closings, 1);
        EXPECT_EQ(deck.slide(deck.slide_count()).count(sf::box_with("End of the annex.")), 1);
        // The 34-row table continues over slides, the suffix in the deck's language
        // (two blanks before it, one once the text is normalised).
        int continued = 0;
        for (int n = 1; n <= deck.slide_count(); ++n)
            continued += deck.slide(n).count(sf::box_with(v.lang == "fr" ? "Annex (suite)" : "Annex (continued)"));
        EXPECT_GE(continued, 1);
        convert_and_look(deck, {});
    }
}

TEST(SlidesFixtures, RhKindsInEveryVariant) {
    const Blocks blocks = sf::fixture("rh", pictures_dir());
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        Opened deck = sf::write(blocks, "rh_" + v.name + ".pptx", v.lang, "Lowmarch region, 2026Q1", "REGION", v.dividers,
                                v.crest);
        EXPECT_EQ(deck.zip_slides(), deck.slide_count());
        // Two charts, four grids, two pictures drawn and the missing one left out.
        int charts = 0, grids = 0;
        for (int n = 1; n <= deck.slide_count(); ++n) {
            Xml x = deck.slide(n);
            charts += x.count("//c:chart");
            grids += x.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and normalize-space(string(p:txBody))='Completeness']") +
                     x.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and normalize-space(string(p:txBody))='One']") +
                     x.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and normalize-space(string(p:txBody))='A']") +
                     x.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and normalize-space(string(p:txBody))='Tile 0']");
        }
        EXPECT_EQ(charts, 2);
        EXPECT_EQ(grids, 4);
        int drawn = 0;
        for (int n = 1; n <= deck.slide_count(); ++n)
            drawn += deck.slide(n).count("//p:pic/p:nvPicPr/p:cNvPr[@descr='wide.png' or @descr='tall.png']");
        EXPECT_EQ(drawn, 2);
        workbooks_open(deck);
        convert_and_look(deck, {});
    }
}

TEST(SlidesFixtures, ReportDecksConvert) {
    fs::path dir = sf::out_dir("report_look");
    fs::path md = t::render_fixture::prepare_report(dir);
    for (bool brief : {false, true}) {
        fs::path out = sf::out_dir() / (brief ? "report_look_brief.pptx" : "report_look_whole.pptx");
        slides::detail::from_markdown(md, out, "Dunor, 2026Q1", brief ? "fr" : "en", "Dunor", brief,
                                      slides::DISTRICT_DECK_SKIP, sf::crest());
        convert_and_look(Opened(out), {});
    }
}

TEST(SlidesFixtures, ConvertedAndLookedAt) {
    const Blocks malaria = sf::fixture("malaria");
    Opened m = sf::write(malaria, "look_malaria.pptx", "en", "Dunor, January to March 2026", "Dunor", false, true);
    const Blocks rh = sf::fixture("rh", pictures_dir());
    Opened r = sf::write(rh, "look_rh.pptx", "fr", "Basmarche, 2026T1", "REGION", false, true);
    convert_and_look(m, {{1, "cover"}, {2, "text"}, {6, "dashboard"}, {9, "continued"}});
    convert_and_look(r, {{3, "chart"}, {5, "tilegrid"}, {r.slide_count(), "closing"}});
}
