// The report Markdown dialect: line kinds, the walk's pending caption and
// symbol-grid switch, headings, boxes, items, inline rich text, and the
// safe forms of outside text.
#include <gtest/gtest.h>

#include <optional>

#include "base/error.hpp"
#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "core/render/markdown.hpp"
#include "render_support.hpp"

namespace d = corvane::core::render::docx;
namespace md = corvane::core::render::markdown;
using corvane::testing::docx_read::Xml;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// The shown text (w:t only, field instructions left out) of each node.
Lines shown(const Xml& x, const std::string& expr) {
    Lines out;
    for (xmlNodePtr n : x.nodes(expr)) {
        std::string text;
        for (const std::string& t : x.strs(".//w:t", n)) text += t;
        out.push_back(text);
    }
    return out;
}

// The body XML of a document whose body is the walk of these lines.
std::string walk(const Lines& lines, const d::Profile& profile = d::DISTRICT_PROFILE) {
    d::Renderer r(profile, corvane::testing::output_dir("render/markdown"));
    r.body(lines);
    return corvane::testing::render_fixture::body_xml(r);
}

TEST(MarkdownSafeText, OutsideTextCannotBreakALineOrACell) {
    struct Case {
        std::string in, line, cell;
    };
    const std::vector<Case> cases = {
        {"CSI Dunor | Nord", "CSI Dunor | Nord", "CSI Dunor \u2223 Nord"},
        {"a\nb\r\nc\rd", "a b c d", "a b c d"},
        {"x\vy\fz\x1c\x1d\x1e", "x y z   ", "x y z   "},
        {"p\u0085q\u2028r\u2029s", "p q r s", "p q r s"},
        {"||", "||", "\u2223\u2223"},
        {"", "", ""},
        {"**bold** [gap] {{G}} <br>", "**bold** [gap] {{G}} <br>", "**bold** [gap] {{G}} <br>"},
        {"\u00C9vry \u2013 centre", "\u00C9vry \u2013 centre", "\u00C9vry \u2013 centre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(md::line_safe(c.in), c.line);
        EXPECT_EQ(md::cell_safe(c.in), c.cell);
        EXPECT_EQ(md::split_lines(md::line_safe(c.in)).size(), c.in.empty() ? 0u : 1u);
    }
    // A DHIS2 name holding a bar stays one cell of its table.
    const std::string row = "| " + md::cell_safe("CSI A | B\nsite") + " | 3 |";
    EXPECT_EQ(md::split_cells(row), (std::vector<std::string>{"CSI A \u2223 B site", "3"}));
    Xml x(walk({"| Name | Value |", "|---|---|", row}));
    EXPECT_EQ(x.count("//w:tbl/w:tr[2]/w:tc"), 2);
    EXPECT_EQ(x.str("//w:tbl/w:tr[2]/w:tc[1]"), "CSI A \u2223 B site");
}

TEST(MarkdownLines, SplitAtEveryLineBoundary) {
    EXPECT_EQ(md::split_lines("a\nb\r\nc\rd\ve\ff\x1cg\x1dh\x1ei\u0085j\u2028k\u2029l"),
              (Lines{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}));
    EXPECT_EQ(md::split_lines("a\n"), (Lines{"a"}));
    EXPECT_EQ(md::split_lines("a\n\n"), (Lines{"a", ""}));
    EXPECT_EQ(md::split_lines(""), Lines{});
    EXPECT_EQ(md::split_lines("\xEF\xBB\xBF# T"), (Lines{"\xEF\xBB\xBF# T"}));
    EXPECT_EQ(md::split_lines("tab\tstays"), (Lines{"tab\tstays"}));
}

TEST(MarkdownLines, CellsAndSeparators) {
    using Cells = std::vector<std::string>;
    EXPECT_EQ(md::split_cells("| a | b |"), (Cells{"a", "b"}));
    EXPECT_EQ(md::split_cells("a | b"), (Cells{"a", "b"}));
    EXPECT_EQ(md::split_cells("  ||a|b||  "), (Cells{"a", "b"}));
    EXPECT_EQ(md::split_cells("|"), (Cells{""}));
    EXPECT_EQ(md::split_cells("|||"), (Cells{""}));
    EXPECT_EQ(md::split_cells("| a || b |"), (Cells{"a", "", "b"}));
    EXPECT_TRUE(md::is_separator({"---", ":---", "---:", ":---:", "----------"}));
    EXPECT_FALSE(md::is_separator({"--"}));
    EXPECT_FALSE(md::is_separator({"---", "", "---"}));
    EXPECT_FALSE(md::is_separator({"- --"}));
    EXPECT_FALSE(md::is_separator({"::---"}));
    EXPECT_FALSE(md::is_separator({}));
}

TEST(MarkdownWalk, TitleLineIsPassedOver) {
    Xml only(walk({"# Only the title"}));
    EXPECT_EQ(only.count("//w:body/w:p"), 0);
    EXPECT_EQ(only.count("//w:body/w:tbl"), 0);

    // Depth is the number of signs less one, within 1..4; no blank needed.
    Xml x(walk({"# Title", "## Two", "# Second one", "### Three", "#### Four", "##### Five", "###### Six",
                "##NoBlank", "## **not bold** [not a gap]"}));
    EXPECT_EQ(x.strs("//w:p/w:pPr/w:pStyle/@w:val"),
              (Lines{"Heading1", "Heading1", "Heading2", "Heading3", "Heading4", "Heading4", "Heading1", "Heading1"}));
    EXPECT_EQ(x.strs("//w:p"), (Lines{"Two", "Second one", "Three", "Four", "Five", "Six", "NoBlank",
                                      "**not bold** [not a gap]"}));
    EXPECT_EQ(x.count("//w:p[last()]/w:r"), 1);

    // A first one-sign line written against its text is passed over too.
    Xml y(walk({"#Title", "# Later"}));
    EXPECT_EQ(y.strs("//w:p"), (Lines{"Later"}));
    EXPECT_EQ(y.str("//w:pStyle/@w:val"), "Heading1");
}

TEST(MarkdownWalk, HeadingRunsTakeTheProfileLook) {
    struct Case {
        const d::Profile* profile;
        int depth;
    };
    for (const d::Profile* profile : {&d::DISTRICT_PROFILE, &d::REGIONAL_PROFILE, &d::ACTION_PROFILE})
        for (int depth = 1; depth <= 4; ++depth) {
            SCOPED_TRACE(profile->name + " " + std::to_string(depth));
            Xml x(walk({"# T", std::string(static_cast<std::size_t>(depth) + 1, '#') + " Heading"}, *profile));
            const auto& look = profile->headings.at(depth);
            EXPECT_EQ(x.str("//w:r/w:rPr/w:rFonts/@w:ascii"), profile->heading_font);
            EXPECT_EQ(x.number("//w:r/w:rPr/w:sz/@w:val"), look.size * 2);
            EXPECT_EQ(x.str("//w:r/w:rPr/w:color/@w:val"), look.colour.hex());
            EXPECT_EQ(x.count("//w:r/w:rPr/w:b[@w:val='0']"), look.bold ? 0 : 1);
            EXPECT_EQ(x.count("//w:r/w:rPr/w:b"), 1);
        }
    // An empty heading text gives a heading paragraph without a run.
    Xml empty(walk({"# T", "##   "}));
    EXPECT_EQ(empty.count("//w:p[w:pPr/w:pStyle/@w:val='Heading1']"), 1);
    EXPECT_EQ(empty.count("//w:r"), 0);
}

TEST(MarkdownWalk, PendingCaptionAndMatrix) {
    // The later caption wins; a paragraph between them keeps it pending.
    Xml a(walk({"*Table: First*", "text", "*Table: Second*", "| a |"}));
    EXPECT_EQ(shown(a, "//w:p[w:pPr/w:pStyle/@w:val='Caption']"), (Lines{"Table 1: Second"}));
    // A figure drops the pending caption: the next table has none.
    Xml b(walk({"*Table: Dropped*", "![Own](nowhere.png)", "| a |"}));
    EXPECT_EQ(b.count("//w:p[w:pPr/w:pStyle/@w:val='Caption']"), 0);
    EXPECT_EQ(b.count("//w:body/w:tbl"), 1);
    EXPECT_EQ(b.strs("//w:body/w:p"), (Lines{"[Figure missing: Own]"}));
    // Inner stars stay part of the caption; blanks after "Table:" do not.
    Xml c(walk({"*Table:   A *starred* word*", "| a |"}));
    EXPECT_EQ(shown(c, "//w:p[w:pPr/w:pStyle/@w:val='Caption']"), (Lines{"Table 1: A *starred* word"}));
    // "[[MATRIX]]" survives a heading and a figure, and serves one table only.
    Xml m(walk({"[[MATRIX]]", "## H", "![x](nowhere.png)", "| a | b |", "", "| c | d |"}));
    EXPECT_EQ(m.strs("//w:body/w:tbl/w:tblPr/w:tblLayout/@w:type"), (Lines{"fixed", "autofit"}));
    // A caption or a switch left at the end does nothing.
    Xml e(walk({"| a |", "*Table: Late*", "[[MATRIX]]"}));
    EXPECT_EQ(e.count("//w:body/w:p"), 0);
}

TEST(MarkdownWalk, TablesGatherTheirRows) {
    Xml a(walk({"| a |", "  | b |", "\t| c |"}));
    EXPECT_EQ(a.count("//w:body/w:tbl"), 1);
    EXPECT_EQ(a.count("//w:tbl/w:tr"), 3);
    Xml b(walk({"  | a |"}));
    EXPECT_EQ(b.count("//w:body/w:tbl"), 0);
    EXPECT_EQ(b.strs("//w:body/w:p"), (Lines{"  | a |"}));
    // Two tables, an empty paragraph between them so they are not drawn as one.
    Xml c(walk({"| a |", "", "| b |", "after"}));
    EXPECT_EQ(c.count("//w:body/w:tbl"), 2);
    EXPECT_EQ(c.strs("//w:body/w:p"), (Lines{"", "after"}));
}

TEST(MarkdownWalk, BoxesItemsAndParagraphs) {
    Xml x(walk({"> A note", ">! An **action**", ">no blank", ">!no blank", "> ", "  - indented", "* star",
                "**bold** start", "12. Twelfth", "3.5 km walked", "4.", "7.\tTabbed", "  plain with lead"}));
    EXPECT_EQ(x.strs("//w:body/w:tbl//w:shd/@w:fill"), (Lines{"EEF2F7", "FFF4D6"}));
    EXPECT_EQ(x.strs("//w:body/w:tbl"), (Lines{"A note", "An action"}));
    EXPECT_EQ(x.str("//w:body/w:tbl[2]//w:r[w:rPr/w:b]"), "action");
    // Each box is followed by an empty paragraph with 2 pt after.
    EXPECT_EQ(x.count("//w:body/w:tbl/following-sibling::w:p[1][not(w:r)][w:pPr/w:spacing/@w:after='40']"), 2);
    std::vector<std::string> kinds;
    for (xmlNodePtr p : x.nodes("//w:body/w:p[w:r]")) {
        std::string style = x.str("w:pPr/w:pStyle/@w:val", p);
        kinds.push_back((style.empty() ? "Normal" : style) + ":" + x.str(".", p));
    }
    EXPECT_EQ(kinds, (Lines{"Normal:>no blank", "Normal:>!no blank", "Normal:>", "ListBullet:indented",
                            "ListBullet:star", "Normal:bold start", "ListNumber:Twelfth", "Normal:3.5 km walked",
                            "Normal:4.", "ListNumber:Tabbed", "Normal:  plain with lead"}));
}

TEST(MarkdownWalk, RichTextRuns) {
    Xml x(walk({"Confirm [the months] and **85%** now; ** alone and [open", "See [the guide](http://example.org/a)."}));
    auto runs = [&](int p) {
        std::vector<std::string> out;
        for (xmlNodePtr r : x.nodes("//w:body/w:p[" + std::to_string(p) + "]/w:r")) {
            std::string kind = x.count("w:rPr/w:b", r) ? "B" : x.count("w:rPr/w:i", r) ? "I" : "-";
            if (kind == "I") {
                EXPECT_EQ(x.str("w:rPr/w:color/@w:val", r), "C00000");
            }
            out.push_back(kind + x.str(".", r));
        }
        return out;
    };
    EXPECT_EQ(runs(1), (Lines{"-Confirm ", "I[the months]", "- and ", "B85%", "- now; ** alone and [open"}));
    EXPECT_EQ(runs(2), (Lines{"-See ", "I[the guide]", "-(http://example.org/a)."}));
}


// A whole line between single stars is one italic paragraph, its stars
// gone; anything else that begins with a star keeps its own reading.
TEST(MarkdownWalk, ItalicLines) {
    Xml x(walk({"*Generated on 2026-12-27. Framework: WHO Data Quality Review.*", "*172 further units are **not** shown.*",
                "* a bullet*", "*open only", "* *", "**bold**", "*Table: caption*", "| a |"}));
    std::vector<std::string> runs;
    for (xmlNodePtr r : x.nodes("//w:body/w:p[not(w:pPr/w:pStyle/@w:val='Caption')]/w:r")) {
        std::string kind = std::string(x.count("w:rPr/w:i", r) ? "I" : "-") + (x.count("w:rPr/w:b", r) ? "B" : "");
        runs.push_back(kind + x.str(".", r));
    }
    EXPECT_EQ(runs, (Lines{"IGenerated on 2026-12-27. Framework: WHO Data Quality Review.", "I172 further units are ",
                           "IBnot", "I shown.", "-a bullet*", "-*open only", "-*", "-Bbold"}));
    EXPECT_EQ(shown(x, "//w:p[w:pPr/w:pStyle/@w:val='Caption']"), (Lines{"Table 1: caption"}));
}
TEST(MarkdownWalk, BreaksAndSections) {
    Xml x(walk({"[[BREAK]]", "  [[BREAK]]", "[[PAGE:LANDSCAPE]]", "[[PAGE:LANDSCAPE]]", "[[page:landscape]]",
                "[[PAGE:PORTRAIT]]", "![c](a)b.png)", "![c](x.png) trailing", "<b>html</b>"}));
    EXPECT_EQ(x.count("//w:body/w:p[w:r/w:br[@w:type='page']]"), 1);
    EXPECT_EQ(x.count("//w:sectPr"), 4);
    EXPECT_EQ(x.strs("//w:sectPr/w:pgSz/@w:orient"), (Lines{"landscape", "landscape"}));
    EXPECT_EQ(x.strs("//w:body/w:p[w:r][not(w:r/w:br)]"),
              (Lines{"  [[BREAK]]", "[[page:landscape]]", "![c](a)b.png)", "![c](x.png) trailing", "<b>html</b>"}));
}

}  // namespace

namespace {

// The path a figure line gives, as the walk reads it (bracketed form first),
// or nullopt for a line that is no figure.
std::optional<std::string> figure_path(const std::string& line) {
    auto m = md::IMAGE_BRACKETED_RX().search(line);
    if (!m) m = md::IMAGE_RX().search(line);
    if (!m) return std::nullopt;
    return m->str("path");
}

}  // namespace

// A figure line keeps the plain form for every path it can hold; a path
// holding ")" goes between angle brackets, and reads back whole.
TEST(MarkdownFigureLine, EveryPathReadsBackWhole) {
    struct Case {
        std::string path, line;
        bool bracketed;
    };
    const std::vector<Case> cases = {
        {"figures/fig01.png", "![c](figures/fig01.png)", false},
        {"C:/Users/x/My Documents/f.png", "![c](C:/Users/x/My Documents/f.png)", false},
        {"dir (1/f.png", "![c](dir (1/f.png)", false},
        {"C:/Users/x/Documents/Health (2026)/reports/figures/a.png",
         "![c](<C:/Users/x/Documents/Health (2026)/reports/figures/a.png>)", true},
        {"/home/x/old) data/f.png", "![c](</home/x/old) data/f.png>)", true},
        {"<odd>", "![c](<<odd>>)", true},
        {"a(b)c>", "![c](<a(b)c>>)", true},
        {"<", "![c](<)", false},
        {"a>b", "![c](a>b)", false},
        {"<>", "![c](<<>>)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(md::figure_line("c", c.path), c.line);
        EXPECT_EQ(figure_path(c.line), c.path);
        EXPECT_EQ(md::IMAGE_BRACKETED_RX().search(c.line).has_value(), c.bracketed);
    }
    // No form holds a path that needs the brackets and holds ">)".
    EXPECT_THROW(md::figure_line("c", "a)b>)c"), corvane::base::ValueError);
    EXPECT_THROW(md::figure_line("c", "<a>)b>"), corvane::base::ValueError);
}

// What the walk makes of figure lines, on pictures in folders whose names
// hold "(" and ")": the picture, the placeholder of a missing one, or a
// paragraph showing the line.
TEST(MarkdownWalk, FigureLines) {
    corvane::core::i18n::set_lang("en");
    const fs::path base = corvane::testing::output_dir("render/markdown-figures");
    fs::remove_all(base);
    using corvane::testing::render_fixture::write_png;
    write_png(base / "Health (2026) x)" / "a (1).png", 40, 20);
    write_png(base / "Health (2026) x)" / "b).png", 40, 20);
    write_png(base / "Health (2026 x" / "c.png", 40, 20);
    write_png(base / "plain.png", 40, 20);
    std::string absolute = corvane::base::path_text(base / "Health (2026) x)" / "a (1).png");
    struct Case {
        std::string line, shown;  // shown: "picture NAME", or the paragraph's text
    };
    const std::vector<Case> cases = {
        {"![A](<" + absolute + ">)", "picture a (1).png"},
        {"![B](<Health (2026) x)/b).png>)", "picture b).png"},
        {"![C](<Health (2026) x)/b).png>)  \t", "picture b).png"},
        {"![D](Health (2026 x/c.png)", "picture c.png"},
        {"![E](plain.png)", "picture plain.png"},
        {"![F](<plain.png>)", "picture plain.png"},
        {"![G](<gone (1).png>)", "[Figure missing: G]"},
        {"![H](<>)", "[Figure missing: H]"},  // no bracketed path: the plain path "<>"
        // The plain form's path ends at its first ")"; nothing but blanks may follow.
        {"![c](a)b.png)", "![c](a)b.png)"},
        {"![I](Health (2026) x)/b).png)", "![I](Health (2026) x)/b).png)"},
        {"![J](<Health (2026) x)/b).png>) tail", "![J](<Health (2026) x)/b).png>) tail"},
        {"![K](<Health (2026) x)/b).png)", "![K](<Health (2026) x)/b).png)"},
        {"![L](<plain.png>) ![M](<plain.png>)", "![L](<plain.png>) ![M](<plain.png>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        d::Renderer r(d::DISTRICT_PROFILE, base);
        r.body({c.line});
        Xml x(corvane::testing::render_fixture::body_xml(r));
        if (x.count("//w:drawing")) {
            EXPECT_EQ("picture " + x.str("//w:drawing//wp:docPr/@name"), c.shown);
            EXPECT_EQ(x.count("//w:drawing//a:blip/@r:embed"), 1);
        } else {
            EXPECT_EQ(shown(x, "//w:body/w:p[w:r]"), (Lines{c.shown}));
        }
    }
}
