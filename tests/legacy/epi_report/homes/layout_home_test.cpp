// The charts and text boxes of the REGION 2026Q1 deck in French and of the
// Dunor 2026Q1 document and deck, read back by XPath as a reader lays them out:
// every category of a chart carries its label, and those labels and the
// bars' figures fit their room side by side; the call-out of a wide gap
// sits inside its chart; no text box ends below the slide or runs into
// another text box, a table or a chart. The documents stay under
// build/test-output/epi/layout/reports. The 2026Q1 decks of four districts
// with long facility lists, in both languages, converted by LibreOffice
// once and read back word by word (pdftotext): every table, its last row
// and the note under it stand on the slide as LibreOffice draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "office/text_measure.hpp"
#include "support/ooxml.hpp"
#include "support/pdf_words.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ooxml = corvane::testing::ooxml;

namespace {

constexpr double kEmuPerPoint = 12700.0;
constexpr double kSlideHeight = 6858000.0;
// The share of a chart's frame its plot takes across, at most: the value
// axis and its figures take the rest.
constexpr double kPlotShare = 0.9;

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

bool overlap(const Box& a, const Box& b) {
    // A point of contact is no overlap.
    const double tolerance = 0.02 * 914400;
    return a.left + tolerance < b.right && b.left + tolerance < a.right && a.top + tolerance < b.bottom &&
           b.top + tolerance < a.bottom;
}

bool inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

double attr_number(const ooxml::Xml& xml, const std::string& expr, xmlNodePtr at, double fallback) {
    const std::string text = xml.str(expr, at);
    return text.empty() ? fallback : std::stod(text);
}

Box frame_of(const ooxml::Xml& xml, xmlNodePtr node, const std::string& xfrm) {
    Box b;
    b.left = attr_number(xml, xfrm + "/a:off/@x", node, 0);
    b.top = attr_number(xml, xfrm + "/a:off/@y", node, 0);
    b.right = b.left + attr_number(xml, xfrm + "/a:ext/@cx", node, 0);
    b.bottom = b.top + attr_number(xml, xfrm + "/a:ext/@cy", node, 0);
    return b;
}

// The height, in points, of one DrawingML paragraph wrapped at `wrap_at`
// points, in the font of its first run.
double paragraph_points(const ooxml::Xml& xml, xmlNodePtr p, double wrap_at) {
    const auto& measurer = corvane::office::text_measurer();
    std::string text;
    for (const std::string& piece : xml.strs("a:r/a:t", p)) text += piece;
    corvane::office::TextFont font;
    font.size = attr_number(xml, "(a:r/a:rPr/@sz)[1]", p, 1800) / 100;
    font.bold = xml.str("(a:r/a:rPr/@b)[1]", p) == "1";
    font.italic = xml.str("(a:r/a:rPr/@i)[1]", p) == "1";
    const std::string family = xml.str("(a:r/a:rPr/a:latin/@typeface)[1]", p);
    if (!family.empty()) font.family = family;
    return static_cast<double>(measurer.line_count(text, font, std::max(1.0, wrap_at))) * measurer.line_height(font);
}

// The height, in EMU, of a text box's paragraphs wrapped at its width, as a
// reader sets them (the default insets of a text box).
double text_height(const ooxml::Xml& xml, xmlNodePtr sp, double width) {
    const double wrap_at = (width - 2 * 91440) / kEmuPerPoint;
    double points = 2 * 45720 / kEmuPerPoint;
    for (xmlNodePtr p : xml.nodes("p:txBody/a:p", sp)) {
        points += paragraph_points(xml, p, wrap_at);
        points += attr_number(xml, "a:pPr/a:spcAft/a:spcPts/@val", p, 0) / 100;
    }
    return points * kEmuPerPoint;
}

// The height, in EMU, of a table's rows as a reader sets them: each row at
// least its stated height, and as tall as its cells' text wrapped at their
// columns' widths (less their side margins) makes it.
double table_height(const ooxml::Xml& xml, xmlNodePtr frame) {
    std::vector<double> widths;
    for (const std::string& w : xml.strs(".//a:tblGrid/a:gridCol/@w", frame)) widths.push_back(std::stod(w));
    double total = 0;
    for (xmlNodePtr row : xml.nodes(".//a:tr", frame)) {
        double points = 0;
        std::size_t column = 0;
        for (xmlNodePtr cell : xml.nodes("a:tc", row)) {
            const double width = column < widths.size() ? widths[column] : widths.back();
            ++column;
            const double sides = attr_number(xml, "a:tcPr/@marL", cell, 91440) + attr_number(xml, "a:tcPr/@marR", cell, 91440);
            double cell_points = (attr_number(xml, "a:tcPr/@marT", cell, 45720) + attr_number(xml, "a:tcPr/@marB", cell, 45720)) /
                                 kEmuPerPoint;
            for (xmlNodePtr p : xml.nodes("a:txBody/a:p", cell))
                cell_points += paragraph_points(xml, p, (width - sides) / kEmuPerPoint);
            points = std::max(points, cell_points);
        }
        total += std::max(attr_number(xml, "@h", row, 0), points * kEmuPerPoint);
    }
    return total;
}

// The rels of a part: id -> the target's name inside the package.
std::map<std::string, std::string> rels_of(const fs::path& package, const std::string& folder,
                                           const std::string& part) {
    std::map<std::string, std::string> out;
    const ooxml::Xml rels(package, folder + "/_rels/" + part + ".rels");
    for (xmlNodePtr r : rels.nodes("//rel:Relationship")) {
        std::string target = rels.str("@Target", r);
        while (target.starts_with("../")) target = target.substr(3);
        out[rels.str("@Id", r)] = (folder.starts_with("ppt/") ? "ppt/" : "word/") + target;
    }
    return out;
}

// Every category of the chart labelled, and the labels and the bars'
// figures set so that neighbours do not run into each other in a frame of
// `frame_width` EMU.
void expect_readable_chart(const ooxml::Xml& chart, double frame_width, const std::string& what) {
    const auto& measurer = corvane::office::text_measurer();
    std::vector<std::string> categories = chart.strs("(//c:ser)[1]/c:cat//c:pt/c:v");
    const int series = chart.count("//c:ser");
    if (categories.size() < 2 || series == 0) return;
    EXPECT_EQ(chart.str("//c:catAx/c:tickLblSkip/@val"), "1") << what << ": a category label may be skipped";
    const double slot = frame_width * kPlotShare / kEmuPerPoint / static_cast<double>(categories.size());
    corvane::office::TextFont font;
    font.size = attr_number(chart, "(//c:catAx/c:txPr//a:defRPr/@sz)[1]", nullptr,
                            attr_number(chart, "(/c:chartSpace/c:txPr//a:defRPr/@sz)[1]", nullptr, 1000)) /
                100;
    const std::string family = chart.str("(/c:chartSpace/c:txPr//a:latin/@typeface)[1]");
    if (!family.empty()) font.family = family;
    const double rotation = attr_number(chart, "//c:catAx/c:txPr/a:bodyPr/@rot", nullptr, 0);
    double widest = 0;
    for (const auto& c : categories) widest = std::max(widest, measurer.width(c, font));
    const double across = rotation == 0 ? widest : measurer.line_height(font);
    EXPECT_LE(across, slot) << what << ": " << categories.size() << " category labels of " << font.size
                            << " pt, rotated " << rotation << ", in slots of " << slot << " pt";

    // Figures on the bars: side by side in a clustered chart.
    if (chart.count("//c:dLbls/c:showVal[@val='1']") == 0) return;
    if (chart.str("//c:grouping/@val") != "clustered") return;
    const double gap = attr_number(chart, "//c:gapWidth/@val", nullptr, 150) / 100;
    const double bar = slot / (series + gap);
    corvane::office::TextFont figure;
    figure.size = attr_number(chart, "(//c:dLbls/c:txPr//a:defRPr/@sz)[1]", nullptr, font.size * 100) / 100;
    figure.family = font.family;
    const double figure_rotation = attr_number(chart, "(//c:dLbls/c:txPr/a:bodyPr/@rot)[1]", nullptr, 0);
    double widest_figure = 0;
    for (const auto& v : chart.strs("//c:ser/c:val//c:pt/c:v"))
        widest_figure = std::max(widest_figure, measurer.width(std::to_string(std::lround(std::stod(v))), figure));
    const double figure_across = figure_rotation == 0 ? widest_figure : measurer.line_height(figure);
    EXPECT_LE(figure_across, bar) << what << ": figures of " << figure.size << " pt, rotated " << figure_rotation
                                  << ", on bars " << bar << " pt wide";
}

void expect_slide_layout(const fs::path& pptx, int number, const std::string& what) {
    const std::string name = "slide" + std::to_string(number) + ".xml";
    const ooxml::Xml slide(pptx, "ppt/slides/" + name);
    const auto rels = rels_of(pptx, "ppt/slides", name);

    std::vector<Box> texts, tables, charts;
    std::vector<std::string> text_of;
    std::vector<Box> callouts;
    bool after_arrow = false;
    for (xmlNodePtr node : slide.nodes("/p:sld/p:cSld/p:spTree/*")) {
        const std::string kind = reinterpret_cast<const char*>(node->name);
        if (kind == "sp") {
            const Box frame = frame_of(slide, node, "p:spPr/a:xfrm");
            if (slide.str("p:spPr/a:prstGeom/@prst", node) == "downArrow") {
                callouts.push_back(frame);
                after_arrow = true;
                continue;
            }
            std::string text;
            for (const std::string& piece : slide.strs(".//a:t", node)) text += piece;
            if (text.empty()) continue;
            Box drawn = frame;
            drawn.bottom = frame.top + text_height(slide, node, frame.right - frame.left);
            EXPECT_LE(std::max(frame.bottom, drawn.bottom), kSlideHeight)
                << what << " slide " << number << ": \"" << text << "\" ends below the slide";
            if (after_arrow) {
                callouts.push_back(drawn);
                after_arrow = false;
                continue;
            }
            texts.push_back(drawn);
            text_of.push_back(text);
        } else if (kind == "graphicFrame") {
            const Box frame = frame_of(slide, node, "p:xfrm");
            const std::string chart_id = slide.str(".//c:chart/@r:id", node);
            if (!chart_id.empty()) {
                charts.push_back(frame);
                const ooxml::Xml chart(pptx, rels.at(chart_id));
                expect_readable_chart(chart, frame.right - frame.left, what + " slide " + std::to_string(number));
            } else if (slide.count(".//a:tbl", node) > 0) {
                Box drawn = frame;
                drawn.bottom = frame.top + table_height(slide, node);
                EXPECT_LE(drawn.bottom, kSlideHeight)
                    << what << " slide " << number << ": a table of " << slide.count(".//a:tr", node)
                    << " rows ends below the slide";
                tables.push_back(drawn);
            }
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlap(texts[i], texts[j]))
                << what << " slide " << number << ": \"" << text_of[i] << "\" runs into \"" << text_of[j] << "\"";
        for (const Box& table : tables)
            EXPECT_FALSE(overlap(texts[i], table))
                << what << " slide " << number << ": \"" << text_of[i] << "\" runs into a table";
        for (const Box& chart : charts)
            EXPECT_FALSE(overlap(texts[i], chart))
                << what << " slide " << number << ": \"" << text_of[i] << "\" runs into a chart";
    }
    for (const Box& callout : callouts) {
        EXPECT_TRUE(std::any_of(charts.begin(), charts.end(), [&](const Box& c) { return inside(callout, c); }))
            << what << " slide " << number << ": a call-out outside its chart";
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_FALSE(overlap(callout, texts[i]))
                << what << " slide " << number << ": a call-out runs into \"" << text_of[i] << "\"";
    }
}

}  // namespace

TEST(EpiLayoutHome, TheRegionalDeckAndTheDistrictDocumentReadWhole) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::output_dir("epi/layout");
    const t::epi::ReportsIn reports(out / "reports");

    const auto deck = epi_report::generate(cache, "REGION", "2026Q1", "fr", "microplan", false, {"pptx"});
    ASSERT_TRUE(deck.pptx);
    const int slides = ooxml::Xml(*deck.pptx, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId");
    ASSERT_GT(slides, 30);
    for (int n = 1; n <= slides; ++n) expect_slide_layout(*deck.pptx, n, "REGION 2026Q1 fr");

    const auto report = epi_report::generate(cache, "Dunor", "2026Q1", "en", "microplan", false, {"docx", "pptx"});
    ASSERT_TRUE(report.docx && report.pptx);
    const int district_slides = ooxml::Xml(*report.pptx, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId");
    for (int n = 1; n <= district_slides; ++n) expect_slide_layout(*report.pptx, n, "Dunor 2026Q1 en");

    const fs::path docx = *report.docx;
    const ooxml::Xml body(docx, "word/document.xml");
    const auto rels = rels_of(docx, "word", "document.xml");
    int charts = 0;
    for (xmlNodePtr inline_node : body.nodes("//wp:inline[.//c:chart]")) {
        const ooxml::Xml chart(docx, rels.at(body.str(".//c:chart/@r:id", inline_node)));
        expect_readable_chart(chart, attr_number(body, "wp:extent/@cx", inline_node, 0),
                              "Dunor 2026Q1 en chart " + std::to_string(++charts));
    }
    EXPECT_GE(charts, 5);
    i18n::set_lang("en");
}

// Every slide of the Dunor deck in both languages and of the region's deck
// in English: each table's rows, as tall as their text makes them, and the
// note under them end on the slide, the note clear of the rows (a facility
// list too long for one slide goes on over more slides).
TEST(EpiLayoutHome, EveryTableAndItsNoteEndOnTheSlide) {
    const fs::path out = t::own_output_dir("epi/layout-tables");
    const t::epi::ReportsIn reports(out / "reports");
    const auto every_slide = [](const fs::path& pptx, const std::string& what) {
        const int slides = ooxml::Xml(pptx, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId");
        ASSERT_GT(slides, 30) << what;
        for (int n = 1; n <= slides; ++n) expect_slide_layout(pptx, n, what);
    };
    for (const char* lang : {"en", "fr"}) {
        const auto deck = epi_report::generate(t::epi::dunor_cache(), "Dunor", "2026Q1", lang, "microplan", false,
                                               {"pptx"});
        ASSERT_TRUE(deck.pptx);
        every_slide(*deck.pptx, std::string("Dunor 2026Q1 ") + lang);
        // The equity charts say what their axis counts, and a district's
        // few health areas are counted in whole steps.
        int counted = 0;
        for (const std::string& name : ooxml::zip_names(*deck.pptx)) {
            if (!name.starts_with("ppt/charts/chart") || !name.ends_with(".xml")) continue;
            const ooxml::Xml chart(*deck.pptx, name);
            if (chart.count("//c:valAx/c:title") == 0) continue;
            ++counted;
            EXPECT_EQ(chart.str("string(//c:valAx/c:title//a:t)"),
                      lang == std::string("fr") ? "Nombre d'aires de sant\u00e9" : "Number of health areas");
            EXPECT_EQ(chart.str("//c:valAx/c:majorUnit/@val"), "1") << name;
        }
        EXPECT_EQ(counted, 4) << lang;
    }
    i18n::set_lang("en");
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto region = epi_report::generate(t::epi::home_cache(t::epi::epi_region_home()), "REGION", "2026Q1", "en",
                                             "microplan", false, {"pptx"});
    ASSERT_TRUE(region.pptx);
    every_slide(*region.pptx, "REGION 2026Q1 en");
    i18n::set_lang("en");
}


// ---------------------------------------------------------------------------
// District decks as LibreOffice draws them

namespace {

using t::blank_split;
using t::pdf_pages;
using t::PdfPage;
using t::PdfWord;

// A table slide of a saved deck as LibreOffice drew it on `page`: the
// table's words, its last row's first cell among them, all on the page;
// the note drawn after the table (the source line) wholly on the page and
// begun under the table's last word. What a slide shows that overflows,
// in points, is added to `overflow` (the rows below the foot, or the note
// over the rows).
void expect_rendered_table(const fs::path& pptx, int number, const PdfPage& page, const std::string& what,
                           std::vector<std::string>& overflow) {
    const ooxml::Xml slide(pptx, "ppt/slides/slide" + std::to_string(number) + ".xml");
    const std::string where = what + " slide " + std::to_string(number) + " (" +
                              slide.str("string((//p:sp)[1]//a:t)") + ")";
    xmlNodePtr frame = nullptr;
    std::string note;
    for (xmlNodePtr node : slide.nodes("/p:sld/p:cSld/p:spTree/*")) {
        const std::string kind = reinterpret_cast<const char*>(node->name);
        if (kind == "graphicFrame" && !frame && slide.count(".//a:tbl", node) > 0) frame = node;
        else if (kind == "sp" && frame) {
            std::string text;
            for (const std::string& piece : slide.strs(".//a:t", node)) text += piece;
            if (!text.empty()) note = text;
        }
    }
    ASSERT_NE(frame, nullptr) << where;
    const Box table = frame_of(slide, frame, "p:xfrm");
    const double to_pt = 1.0 / kEmuPerPoint;
    const std::string last_label = slide.str("string((.//a:tbl/a:tr)[last()]/a:tc[1])", frame);

    // The note: the last words drawn, from the last place its first words
    // stand in a row.
    std::size_t note_at = page.words.size();
    const std::vector<std::string> tokens = blank_split(note);
    if (!tokens.empty()) {
        const std::size_t k = std::min<std::size_t>(3, tokens.size());
        bool found = false;
        for (std::size_t i = page.words.size(); i-- > 0 && !found;) {
            if (i + k > page.words.size()) continue;
            bool same = true;
            for (std::size_t j = 0; j < k && same; ++j) same = page.words[i + j].text == tokens[j];
            if (same) {
                note_at = i;
                found = true;
            }
        }
        EXPECT_TRUE(found) << where << ": the note \"" << note << "\" is not drawn whole after the table";
    }
    double rows_bottom = 0;
    std::size_t table_words = 0;
    bool last_row_drawn = false;
    // The last row's first cell, drawn word for word (its first word alone
    // stands on many rows: "CSI", "Centre").
    const std::vector<std::string> last_words = blank_split(last_label);
    const auto last_label_at = [&](std::size_t i) {
        if (i + last_words.size() > note_at) return false;
        for (std::size_t j = 0; j < last_words.size(); ++j)
            if (page.words[i + j].text != last_words[j]) return false;
        return true;
    };
    for (std::size_t i = 0; i < note_at; ++i) {
        const PdfWord& w = page.words[i];
        if (w.top < table.top * to_pt - 1 || w.left < table.left * to_pt - 1 || w.right > table.right * to_pt + 1)
            continue;
        ++table_words;
        rows_bottom = std::max(rows_bottom, w.bottom);
        last_row_drawn = last_row_drawn || last_label_at(i);
    }
    const std::size_t rows = static_cast<std::size_t>(slide.count(".//a:tbl/a:tr", frame));
    EXPECT_GE(table_words, rows) << where << ": rows drawn below the slide";
    EXPECT_TRUE(last_words.empty() || last_row_drawn)
        << where << ": the last row (" << last_label << ") falls below the slide";
    EXPECT_LE(rows_bottom, page.height + 0.5) << where << ": the rows end below the slide";
    if (!last_words.empty() && !last_row_drawn) overflow.push_back(where + ": last row off the slide");
    else if (rows_bottom > page.height + 0.5)
        overflow.push_back(where + ": rows " + std::to_string(rows_bottom - page.height) + " pt below the foot");
    if (note_at >= page.words.size()) return;
    double note_top = page.height, note_bottom = 0;
    for (std::size_t i = note_at; i < page.words.size(); ++i) {
        note_top = std::min(note_top, page.words[i].top);
        note_bottom = std::max(note_bottom, page.words[i].bottom);
    }
    EXPECT_LE(note_bottom, page.height + 0.5) << where << ": the note ends below the slide";
    EXPECT_GE(note_top, rows_bottom - 0.5) << where << ": the note \"" << note << "\" begins over the rows, "
                                           << rows_bottom - note_top << " pt above the last one's foot";
    if (note_top < rows_bottom - 0.5)
        overflow.push_back(where + ": note " + std::to_string(rows_bottom - note_top) + " pt over the rows");
}

}  // namespace

// The 2026Q1 decks of districts with the longest facility names (Garth-Oriel
// and Mirebank, whose forty-odd facility rows ran off their slides, and
// Pellham and Brindle, whose names run to 40 and 39 characters over 52 and
// 55 facilities), in both languages, converted by LibreOffice once: on
// every slide with a table, the rows, the total row and the note under them
// all stand on the slide, the note under the last row.
TEST(EpiLayoutHome, DistrictDecksStayOnTheirSlidesAsLibreOfficeDrawsThem) {
    CORVANE_NATIVE_TOOLS_ONLY();
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::own_output_dir("epi/layout-rendered");
    const t::epi::ReportsIn reports(out / "reports");
    const char* districts[] = {"Garth-Oriel", "Mirebank", "Pellham", "Brindle"};
    std::vector<fs::path> decks;
    std::vector<std::string> names;
    for (const char* district : districts) {
        for (const char* lang : {"en", "fr"}) {
            const auto deck = epi_report::generate(cache, district, "2026Q1", lang, "microplan", false, {"pptx"});
            ASSERT_TRUE(deck.pptx) << district << " " << lang;
            decks.push_back(*deck.pptx);
            names.push_back(std::string(district) + " 2026Q1 " + lang);
        }
    }
    i18n::set_lang("en");
    std::string log;
    const auto pdfs = t::soffice_convert_all(decks, "pdf", out / "pdf", &log);
    ASSERT_EQ(pdfs.size(), decks.size());
    std::vector<std::string> overflow;
    for (std::size_t d = 0; d < decks.size(); ++d) {
        ASSERT_TRUE(pdfs[d]) << names[d] << ": " << log;
        const std::vector<PdfPage> pages = pdf_pages(*pdfs[d]);
        const int slides = ooxml::Xml(decks[d], "ppt/presentation.xml").count("//p:sldIdLst/p:sldId");
        ASSERT_EQ(static_cast<int>(pages.size()), slides) << names[d];
        int tables = 0;
        for (int n = 1; n <= slides; ++n) {
            if (ooxml::Xml(decks[d], "ppt/slides/slide" + std::to_string(n) + ".xml").count("//a:tbl") == 0) continue;
            ++tables;
            expect_rendered_table(decks[d], n, pages[static_cast<std::size_t>(n - 1)], names[d], overflow);
        }
        EXPECT_GE(tables, 20) << names[d];
    }
    for (const std::string& line : overflow) std::printf("[overflow] %s\n", line.c_str());
}
