// The RH review decks of 2026Q1 for every district of the whole-region
// sample home and for the region, built as the window's Generate builds
// them (the catalogue's build with the "pptx" output), converted by
// LibreOffice in one run and read back word by word (pdftotext): on every
// content slide, every table and text box stands inside the slide and
// above its footer, its last row or line drawn; and no postnatal rate above
// 100 % of deliveries is graded on target. Copies of the decks and their
// PDFs stay under build/test-output/app/rh-region-decks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/actions.hpp"
#include "base/files.hpp"
#include "support/ooxml.hpp"
#include "support/pdf_words.hpp"
#include "support/support.hpp"

namespace a = corvane::app::actions;
namespace fs = std::filesystem;
namespace t = corvane::testing;
using t::ooxml::Xml;

namespace {

constexpr double kEmuPerPoint = 12700.0;
// Shapes from here down are the content slide's footer and page number.
constexpr double kFooterFrom = 7.0 * 914400.0;

// A home with its own copy of the region's store: other tests run on the
// shared one at the same time, and the decks go to reports of its own.
struct Home {
    t::TempDir dir{"app-rh-region-decks"};
    Home() { fs::copy_file(t::output_dir("rh-region-home") / "region" / "corvane.db", dir.path() / "corvane.db"); }
};

// A text without its blanks, so that a reader breaking a word in a narrow
// cell, or setting a no-break space as its own word, still matches it.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const std::string& word : t::blank_split(text)) out += word;
    return out;
}

std::string text_of(const Xml& slide, xmlNodePtr node) {
    std::string text;
    for (const std::string& piece : slide.strs(".//a:t", node)) text += piece + " ";
    return text;
}

// The leading whole number of a text ("✔ 105%" gives 105), or -1.
long figure_of(const std::string& text) {
    const std::size_t at = text.find_first_of("0123456789");
    return at == std::string::npos ? -1 : std::stol(text.substr(at));
}

// A postnatal rate of the performance table above 100 % of deliveries cannot
// happen: never graded green (on target).
void expect_postnatal_grades(const Xml& slide, const std::vector<xmlNodePtr>& rows, const std::string& where,
                             std::vector<std::string>& faults) {
    if (rows.empty()) return;
    std::vector<std::size_t> columns;
    const std::vector<xmlNodePtr> heads = slide.nodes("a:tc", rows.front());
    for (std::size_t c = 0; c < heads.size(); ++c) {
        const std::string head = text_of(slide, heads[c]);
        if (head.find("PNC") != std::string::npos || head.find("CPoN") != std::string::npos) columns.push_back(c);
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<xmlNodePtr> cells = slide.nodes("a:tc", rows[r]);
        for (std::size_t c : columns) {
            if (c >= cells.size()) continue;
            const std::string text = text_of(slide, cells[c]);
            if (text.rfind("\u2714", 0) == 0 && figure_of(text) > 100)
                faults.push_back(where + ": \"" + text + "\" of " + text_of(slide, cells.front()) +
                                 "graded on target, above deliveries");
        }
    }
}

struct Shape {
    std::string what;  // for the messages
    std::string last;  // its last row or paragraph, squeezed
    double xml_bottom = 0;  // a table's foot as written (top plus its rows), points
};

// One content slide of a deck against the page LibreOffice drew for it. The
// slide's frame (title, crest, rule, footer, page number) is drawn first,
// then its body; the body's words all end above the footer's and within the
// page's width, and the last row of each table and the last paragraph of
// each text box are among them. Returns where the slide's tables end as
// written and where its body ends as drawn, in points (0 and 0 for the
// cover and the closing slide).
struct Foot {
    double written = 0;  // the lowest foot of its tables, rows as written
    double drawn = 0;    // the lowest word of its body
};
Foot expect_slide(const fs::path& pptx, int number, const t::PdfPage& page, const std::string& where,
                    std::vector<std::string>& faults) {
    const Xml slide(pptx, "ppt/slides/slide" + std::to_string(number) + ".xml");
    const std::vector<xmlNodePtr> shapes = slide.nodes("/p:sld/p:cSld/p:spTree/*[self::p:sp or self::p:graphicFrame or self::p:pic]");
    // The last frame shape: the page number, the last text box low on the slide
    // before any body shape.
    std::size_t body_from = 0;
    std::string frame_text, footer_text;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const double top = slide.number("number(p:spPr/a:xfrm/a:off/@y)", shapes[i]);
        if (slide.count("p:txBody", shapes[i]) > 0 && top >= kFooterFrom) {
            body_from = i + 1;
            footer_text += text_of(slide, shapes[i]);
        }
    }
    if (body_from == 0) return {};  // the cover and the closing slide have no footer
    for (std::size_t i = 0; i < body_from; ++i) frame_text += text_of(slide, shapes[i]);

    // The frame's words, drawn first.
    const std::string frame = squeezed(frame_text);
    std::string drawn;
    std::size_t body_word = 0;
    while (body_word < page.words.size() && drawn.size() < frame.size()) drawn += squeezed(page.words[body_word++].text);
    if (drawn != frame) {
        faults.push_back(where + ": the slide's frame is not drawn first (" + drawn + " / " + frame + ")");
        return {};
    }
    double footer_top = page.height;
    const std::string footer = squeezed(footer_text);
    {
        // The footer's words end the frame's.
        std::string tail;
        for (std::size_t i = body_word; i-- > 0 && tail.size() < footer.size();) {
            tail = squeezed(page.words[i].text) + tail;
            footer_top = std::min(footer_top, page.words[i].top);
        }
    }

    // The body's words, and their text as one for the look-ups.
    std::string body;
    double lowest = 0;
    for (std::size_t i = body_word; i < page.words.size(); ++i) {
        const t::PdfWord& w = page.words[i];
        body += squeezed(w.text);
        lowest = std::max(lowest, w.bottom);
        if (w.bottom > footer_top + 0.5)
            faults.push_back(where + ": \"" + w.text + "\" ends at " + std::to_string(w.bottom) +
                             " pt, over the footer (from " + std::to_string(footer_top) + " pt)");
        if (w.right > page.width + 0.5 || w.left < -0.5)
            faults.push_back(where + ": \"" + w.text + "\" stands beside the slide");
    }

    std::vector<Shape> kept;
    double table_foot = 0;
    for (std::size_t i = body_from; i < shapes.size(); ++i) {
        xmlNodePtr node = shapes[i];
        const std::string kind = reinterpret_cast<const char*>(node->name);
        if (kind == "graphicFrame" && slide.count(".//a:tbl", node) > 0) {
            Shape s;
            const std::vector<xmlNodePtr> rows = slide.nodes(".//a:tbl/a:tr", node);
            s.what = "a table of " + std::to_string(rows.size()) + " rows";
            if (!rows.empty()) s.last = squeezed(text_of(slide, rows.back()));
            double height = 0;
            for (xmlNodePtr row : rows) height += slide.number("number(@h)", row);
            s.xml_bottom = (slide.number("number(p:xfrm/a:off/@y)", node) + height) / kEmuPerPoint;
            table_foot = std::max(table_foot, s.xml_bottom);
            kept.push_back(std::move(s));
            expect_postnatal_grades(slide, rows, where, faults);
        } else if (kind == "sp") {
            const std::vector<xmlNodePtr> paragraphs = slide.nodes("p:txBody/a:p[.//a:t]", node);
            if (paragraphs.empty()) continue;
            Shape s;
            s.last = squeezed(text_of(slide, paragraphs.back()));
            if (s.last.empty()) continue;
            s.what = "the text \"" + text_of(slide, paragraphs.back()).substr(0, 60) + "\"";
            kept.push_back(std::move(s));
        }
    }
    for (const Shape& s : kept) {
        // A reader draws a row at least as tall as the table gives it: the
        // rows as written reach no lower than they are drawn.
        if (s.xml_bottom > footer_top + 0.5)
            faults.push_back(where + ": " + s.what + " reaches " + std::to_string(s.xml_bottom) +
                             " pt as written, over the footer (from " + std::to_string(footer_top) + " pt)");
        if (body.find(s.last) == std::string::npos)
            faults.push_back(where + ": " + s.what + " is not drawn whole, its last " +
                             (s.xml_bottom > 0 ? "row" : "line") + " off the slide" +
                             (s.xml_bottom > 0 ? " (its foot at " + std::to_string(s.xml_bottom) + " pt)" : ""));
    }
    return {table_foot, lowest};
}

}  // namespace

TEST(RhRegionDecks, EveryTableAndTextBoxStandsOnItsSlideAsLibreOfficeDrawsIt) {
    CORVANE_NATIVE_TOOLS_ONLY();
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    Home home;
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.dir.path()));
    const fs::path out = t::own_output_dir("app/rh-region-decks");
    const a::Product& item = a::product("rh_review");

    struct Built {
        std::string name;
        fs::path pptx;
        int slides = 0;
    };
    std::vector<Built> decks;
    std::vector<std::pair<std::string, std::string>> runs;
    for (const std::string& scope : item.scopes()) runs.emplace_back(scope, "en");
    // The French texts run longer: a district with many facilities, and the region.
    runs.emplace_back("Calder Moss", "fr");
    runs.emplace_back("REGION", "fr");
    ASSERT_EQ(runs.size(), 24u) << "the region and its 21 districts, two of them again in French";
    for (const auto& [scope, lang] : runs) {
        const a::BuildResult r = item.build({scope, "2026Q1", lang, false, "pptx", std::nullopt});
        ASSERT_TRUE(r.pptx && fs::exists(*r.pptx)) << scope << " " << lang;
        std::string stem = scope + "_" + lang;
        std::replace(stem.begin(), stem.end(), ' ', '_');
        const fs::path copy = out / (stem + ".pptx");
        corvane::base::copy_file_replacing(*r.pptx, copy);
        decks.push_back({scope + " 2026Q1 " + lang, copy, r.slides.value_or(0)});
    }

    std::vector<fs::path> files;
    for (const Built& d : decks) files.push_back(d.pptx);
    std::string log;
    const auto pdfs = t::soffice_convert_all(files, "pdf", out / "pdf", &log);
    ASSERT_EQ(pdfs.size(), files.size());
    std::vector<std::string> faults;
    for (std::size_t d = 0; d < decks.size(); ++d) {
        ASSERT_TRUE(pdfs[d]) << decks[d].name << ": " << log;
        const std::vector<t::PdfPage> pages = t::pdf_pages(*pdfs[d]);
        const int slides = Xml(decks[d].pptx, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId");
        EXPECT_EQ(slides, decks[d].slides) << decks[d].name;
        ASSERT_EQ(static_cast<int>(pages.size()), slides) << decks[d].name;
        // Where each deck's tables and body end at their lowest, printed.
        Foot lowest;
        int written_at = 0, drawn_at = 0;
        for (int n = 1; n <= slides; ++n) {
            const Foot f = expect_slide(decks[d].pptx, n, pages[static_cast<std::size_t>(n - 1)],
                                        decks[d].name + " slide " + std::to_string(n), faults);
            if (f.written > lowest.written) std::tie(lowest.written, written_at) = std::pair{f.written, n};
            if (f.drawn > lowest.drawn) std::tie(lowest.drawn, drawn_at) = std::pair{f.drawn, n};
        }
        std::printf("[deck] %s: %d slides; tables end by %.0f pt as written (slide %d), the body by %.0f pt as "
                    "drawn (slide %d)\n",
                    decks[d].name.c_str(), slides, lowest.written, written_at, lowest.drawn, drawn_at);
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}
