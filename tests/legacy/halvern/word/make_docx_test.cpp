// The Word conversion of halvern's report Markdown, read back as a reader
// would: XPath on the written parts, and (natively) LibreOffice and
// python-docx on the two fixture documents. Documents are written under
// build/test-output/halvern/word/.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "core/render/profiles.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/word/make_docx.hpp"
#include "office/column_fit.hpp"
#include "office/errors.hpp"
#include "office/text_measure.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace make_docx = corvane::legacy::halvern::make_docx;
namespace charts = corvane::legacy::halvern::charts;
namespace i18n = corvane::legacy::halvern::i18n;
namespace docx = corvane::office::docx;
namespace ooxml = corvane::testing::ooxml;
namespace t = corvane::testing;
namespace fs = std::filesystem;

namespace {

fs::path word_dir() { return t::own_output_dir("halvern/word"); }

// Handed to main in place of the real clock, so that a document without a date of its own gets the
// same day on each run. tm counts months from 0, so the 1 is February.
std::tm fixed_day() {
    std::tm d{};
    d.tm_year = 2026 - 1900;
    d.tm_mon = 1;
    d.tm_mday = 3;
    return d;
}

// Converts a Markdown file and returns the console line.
std::string convert(const fs::path& md) {
    std::ostringstream out;
    // The second argument is empty because the first is already the path of a file.
    // ANameAndPeriodReadTheReportsFolder uses the other form, where the two arguments are joined
    // to a name in the reports folder.
    make_docx::main(corvane::base::path_text(md), "", out, fixed_day);
    return out.str();
}

// Replaces a file left by an earlier run. The name matters beyond finding the file: the document
// gets the same stem, and a stem ending in _fr makes the conversion French.
fs::path write_md(const std::string& name, const std::string& text) {
    const fs::path p = word_dir() / name;
    corvane::base::write_file_atomic(p, text);
    return p;
}

// The fixture pair, with its two figures drawn beside it, converted once.
struct Fixture {
    fs::path md, docx;
    // What the conversion printed, kept because the conversion runs once and FixtureFrontMatter
    // checks the line later.
    std::string console;
};
// The static is filled on the first call and shared afterwards, so the tests can run alone or in
// any order and the pair is still converted once. Callers get a reference and must not alter the
// files.
const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> made = [] {
        std::vector<Fixture> out;
        for (std::string stem : {"District_Dunor_2025", "District_Dunor_2025_fr"}) {
            const fs::path md = word_dir() / (stem + ".md");
            // The Markdown is copied to the output folder because its figures are looked up beside
            // it and the document is written there, which leaves the source tree as it was.
            corvane::base::copy_file_replacing(t::source_dir() / "tests/legacy/halvern/word/fixtures" / (stem + ".md"),
                                               md);
            // The Markdown names its pictures as figures, then its own stem, then the file, so
            // each of the two documents needs its own folder.
            const fs::path figs = word_dir() / "figures" / stem;
            fs::create_directories(figs);
            charts::trend_line({"Jan", "Feb", "Mar", "Apr"}, {12, 30, 25, 18}, "Confirmed cases", figs / "fig01.png");
            charts::coverage_bars({{"Penta 3 (0-11 months)", 92.5}, {"BCG", 101}, {"Measles/RR1", 74}}, "Coverage",
                                  figs / "fig02.png", 90);
            // The tests expect a figure 99 to be absent, so that its line leaves no trace in the
            // document. A picture left there by another run would be placed instead.
            fs::remove(figs / "fig99.png");
            // Old results go first, so that the checks read documents made by this run and not
            // ones that happened to survive it.
            for (const char* old : {".docx", " (revised).docx"}) fs::remove(word_dir() / (stem + old));
            const std::string console = convert(md);
            out.push_back({md, word_dir() / (stem + ".docx"), console});
        }
        // A conversion leaves the report language as its file set it, and the French file comes
        // last. Without this line the tests that run later would begin in French.
        i18n::set_lang("en");
        return out;
    }();
    return made;
}

// The text a reader sees: the w:t of a node (field instructions left out).
std::string shown(const ooxml::Xml& x, const std::string& expr, xmlNodePtr at = nullptr) {
    std::string text;
    for (const auto& t : x.strs(expr + "//w:t", at)) text += t;
    return text;
}

ooxml::Xml document_of(const fs::path& docx_file) { return ooxml::Xml(docx_file, "word/document.xml"); }


}  // namespace

// The district is read from words in capitals. In English it is what stands before HEALTH
// DISTRICT, after an OF if there is one; in French it is what follows DISTRICT DE SANTÉ DE, up to
// a comma or a spaced dash, so the hyphen in CÔTE-D'OR ends nothing. A title without such a
// phrase, or with it in mixed case, gives LOWMARCH, and so does one that names BASMARCHE.
TEST(HalvernWord, DistrictFromTheTitle) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ANNUAL REPORT OF DUNOR HEALTH DISTRICT, 2025", "DUNOR"},
        {"DUNOR HEALTH DISTRICT \u2014 MONTHLY ACTIVITY REPORT, JANUARY 2026", "DUNOR"},
        {"MONTHLY ACTIVITY REPORT OF ASH VALE HEALTH DISTRICT", "ASH VALE"},
        {"RAPPORT D'ACTIVIT\u00C9S DU DISTRICT DE SANT\u00C9 DE DUNOR, JANVIER 2026", "DUNOR"},
        {"RAPPORT \u2014 DISTRICT DE SANT\u00C9 DE KESTREL FORD \u2014 2026", "KESTREL FORD"},
        {"RAPPORT ANNUEL DU DISTRICT DE SANT\u00C9 DE C\u00D4TE-D'OR", "C\u00D4TE-D'OR"},
        {"LOWMARCH REGIONAL ACTIVITY REPORT, 2025", "LOWMARCH"},
        {"RAPPORT R\u00C9GIONAL D'ACTIVIT\u00C9S DU BASMARCHE", "LOWMARCH"},
        {"Annual report of Dunor Health District", "LOWMARCH"},
        {"HALVERN", "LOWMARCH"},
    };
    for (const auto& [title, district] : cases) EXPECT_EQ(make_docx::district_of(title), district) << title;
}

TEST(HalvernWord, TitleDateAndCaptionContext) {
    // The first line that starts with one number sign and a space is the title, without the spaces
    // around it. Two signs, or a sign with no space after it, make no title, and then the name
    // HALVERN stands in.
    EXPECT_EQ(make_docx::title_of({"intro", "#  DUNOR HEALTH DISTRICT  ", "# later"}), "DUNOR HEALTH DISTRICT");
    EXPECT_EQ(make_docx::title_of({"## not a title", "#no space"}), "HALVERN");
    // Lines are searched from the top and the first with a stamp decides. Within one line the
    // English wording goes first: the third case has the French stamp earlier in the line and
    // still gives the 5th. Month and day need two digits, so 2026-2-5 is no stamp and the result
    // is empty.
    const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> dates = {
        {{"# T", "Report generated 2026-02-03 by halvern"}, "2026-02-03"},
        {{"# T", "Rapport g\u00E9n\u00E9r\u00E9 le 2026-02-04"}, "2026-02-04"},
        {{"both: g\u00E9n\u00E9r\u00E9 le 2026-02-04 and generated 2026-02-05"}, "2026-02-05"},
        {{"g\u00E9n\u00E9r\u00E9 le 2026-02-04", "generated 2026-02-05"}, "2026-02-04"},
        {{"generated 2026-2-5", "no stamp"}, std::nullopt},
    };
    for (const auto& [lines, date] : dates) EXPECT_EQ(make_docx::stamped_date(lines), date) << lines.back();
    // One leading number goes, with a full stop or a bracket after it and the spaces around. From
    // "3.1 ANC" just "3." is taken, which leaves "1 ANC". A number at the end of the heading
    // stays, and a heading that is nothing but a number leaves an empty caption.
    const std::vector<std::pair<std::string, std::string>> captions = {
        {"3. PRENATAL CARE", "PRENATAL CARE"}, {"7) MALARIA", "MALARIA"}, {"  12 IMMUNISATION ", "IMMUNISATION"},
        {"MALARIA 2025", "MALARIA 2025"},      {"3.1 ANC", "1 ANC"},    {"", ""},
        // A section's own label is no number: it stays whole.
        {"7b. SUPPLEMENTARY IMMUNISATION ACTIVITIES", "7b. SUPPLEMENTARY IMMUNISATION ACTIVITIES"},
        {"6b. PLANIFICATION FAMILIALE", "6b. PLANIFICATION FAMILIALE"},
        {"12", ""},
    };
    for (const auto& [heading, caption] : captions) EXPECT_EQ(make_docx::caption_context(heading), caption);
}

TEST(HalvernWord, InlineEmphasis) {
    struct Case {
        std::string text;
        std::vector<std::string> runs;  // text, then "b" bold / "r" red italic / "" plain
    };
    // Bold wins over the note style: "**[bold note]**" is one bold run that keeps its brackets and
    // is not red. The space between two bold words is a plain run of its own. Marks that enclose
    // nothing or have no partner are shown as typed, and an empty text adds no run at all.
    const std::vector<Case> cases = {
        {"Plain **bold** then [note].", {"Plain ", "", "bold", "b", " then ", "", "[note]", "r", ".", ""}},
        {"an unpaired ** mark", {"an unpaired ** mark", ""}},
        {"empty [] brackets", {"empty [] brackets", ""}},
        {"**[bold note]**", {"[bold note]", "b"}},
        {"**a** **b**", {"a", "b", " ", "", "b", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        docx::Document doc;
        docx::Paragraph p = doc.add_paragraph();
        make_docx::emit_rich(p, c.text);
        std::vector<std::string> got;
        for (const docx::Run& r : p.runs()) {
            got.push_back(r.text());
            // Bold is asked first, then italic and red together, so a run that is red without
            // being italic would be reported as plain and fail the comparison. A property that is
            // not set counts as off.
            got.push_back(r.bold().value_or(false) ? "b"
                          : r.italic().value_or(false) && r.color() == std::string(make_docx::RED) ? "r"
                                                                                                  : "");
        }
        EXPECT_EQ(got, c.runs) << c.text;
    }
}

TEST(HalvernWord, LetterheadLines) {
    struct Case {
        std::string district;
        // The last line expected in the French block on the left and in the English block on the
        // right.
        std::string fr_last, en_last;
        bool bold_last;
    };
    // Index 4 is the delegation's line, the last of the five fixed ones. It ends the block when no
    // district line is added.
    const std::string fr_del(make_docx::FR_LINES[4]), en_del(make_docx::EN_LINES[4]);
    // A district adds a sixth line to each block, with the name as given. The region's name in
    // either language and in any case of letters, or no name, adds none. The added line is bold
    // when the name is in capitals: DUNOR is, Dunor is not.
    const std::vector<Case> cases = {
        {"DUNOR", "DISTRICT DE SANT\u00C9 DE DUNOR", "DUNOR HEALTH DISTRICT", true},
        {"Dunor", "DISTRICT DE SANT\u00C9 DE Dunor", "Dunor HEALTH DISTRICT", false},
        {"", fr_del, en_del, true},
        {"LOWMARCH", fr_del, en_del, true},
        {"lowmarch", fr_del, en_del, true},
        {"BASMARCHE", fr_del, en_del, true},
    };
    // No such picture exists, which makes the letterhead take its text form in the middle cell.
    const fs::path no_crest = word_dir() / "no-such-crest.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.district);
        docx::Document doc;
        make_docx::bilingual_letterhead(doc, c.district, no_crest);
        const fs::path out = word_dir() / "letterhead.docx";
        // The document is saved and opened again so that the checks see the written XML and not
        // the objects in memory. Each case overwrites the file of the one before.
        doc.save(out);
        ooxml::Xml x = document_of(out);
        ASSERT_EQ(x.count("/w:document/w:body/w:tbl"), 1);
        ASSERT_EQ(x.count("//w:tbl/w:tr"), 1);
        ASSERT_EQ(x.count("//w:tbl/w:tr/w:tc"), 3);
        EXPECT_EQ(x.count("//w:tbl/w:tblPr/w:tblStyle"), 0);
        // Six lines when a district line was added, five when the delegation's line is the last.
        const std::size_t lines = c.fr_last == fr_del ? 5 : 6;
        // The outer cells hold the two languages and are built alike, so one set of checks serves
        // both. The middle cell is checked after the loop.
        for (int cell : {1, 3}) {
            const std::string tc = "//w:tbl/w:tr/w:tc[" + std::to_string(cell) + "]";
            ASSERT_EQ(x.count(tc + "/w:p"), int(lines));
            EXPECT_EQ(x.count(tc + "/w:p[w:pPr/w:jc/@w:val='center']"), int(lines));
            EXPECT_EQ(x.count(tc + "/w:p/w:r/w:rPr/w:sz[@w:val='17']"), int(lines));
            const auto& block = cell == 1 ? make_docx::FR_LINES : make_docx::EN_LINES;
            for (std::size_t i = 0; i < 5; ++i)
                EXPECT_EQ(x.str(tc + "/w:p[" + std::to_string(i + 1) + "]"), std::string(block[i]));
            EXPECT_EQ(x.str(tc + "/w:p[last()]"), cell == 1 ? c.fr_last : c.en_last);
            // Country, ministry and delegation bold; the motto italic, not
            // bold; the rule grey, not bold.
            for (int i : {1, 4, 5})
                EXPECT_EQ(x.count(tc + "/w:p[" + std::to_string(i) + "]/w:r/w:rPr/w:b[not(@w:val)]"), 1) << i;
            // In WordprocessingML an element w:b without a value turns bold on, and one with the
            // value 0 turns it off explicitly. The two forms are told apart here, since counting
            // w:b alone would take this line for a bold one.
            EXPECT_EQ(x.count(tc + "/w:p[2]/w:r/w:rPr/w:b[@w:val='0']"), 1);
            EXPECT_EQ(x.count(tc + "/w:p[2]/w:r/w:rPr/w:i"), 1);
            EXPECT_EQ(x.count(tc + "/w:p[3]/w:r/w:rPr/w:b[@w:val='0']"), 1);
            EXPECT_EQ(x.str(tc + "/w:p[3]/w:r/w:rPr/w:color/@w:val"), std::string(make_docx::GRAY));
            EXPECT_EQ(x.count(tc + "/w:p[not(position()=2)]/w:r/w:rPr/w:i"), 0);
            EXPECT_EQ(x.count(tc + "/w:p[last()]/w:r/w:rPr/w:b[not(@w:val)]"), c.bold_last ? 1 : 0);
        }
        // No crest file: a bold "KOLVARA" in the middle.
        EXPECT_EQ(x.str("//w:tbl/w:tr/w:tc[2]"), "KOLVARA");
        EXPECT_EQ(x.count("//w:tbl/w:tr/w:tc[2]/w:p/w:r/w:rPr/w:b"), 1);
        EXPECT_EQ(x.count("//w:drawing"), 0);
    }
}

TEST(HalvernWord, LetterheadLinesAreTheDeploymentsOwn) {
    namespace profiles = corvane::core::render::profiles;
    // The conversion has its own copy of these lines, and this test ties it to the deployment's
    // profile: a change made in one of the two places fails here.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(make_docx::FR_LINES[i], profiles::FR_LINES[i]);
        EXPECT_EQ(make_docx::EN_LINES[i], profiles::EN_LINES[i]);
    }
    // The conversion's list has a rule at index 2 that the profile's list lacks, so from there on
    // the profile's index is one lower: 3 meets 2, and 4 meets 3.
    for (std::size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(make_docx::FR_LINES[i], profiles::FR_LINES[i - 1]);
        EXPECT_EQ(make_docx::EN_LINES[i], profiles::EN_LINES[i - 1]);
    }
    // Checked in one direction: each region name the conversion knows must be a regional scope of
    // the profile, while the profile may have further scopes.
    for (std::string_view region : make_docx::REGION_NAMES)
        EXPECT_NE(std::find(profiles::REGIONAL_SCOPES.begin(), profiles::REGIONAL_SCOPES.end(), region),
                  profiles::REGIONAL_SCOPES.end());
}

namespace {

// Ends with a slash, so that a step can be put straight after it.
const std::string kBody = "/w:document/w:body/";

// Body child `i` (1-based) as an XPath.
std::string child(int i) { return kBody + "*[" + std::to_string(i) + "]"; }

// The words of the cover and of the three list pages, which depend on the language. The two
// vectors are in the order of the pages: contents, figures, tables.
struct FrontTexts {
    std::string date, prepared, signature;
    std::vector<std::string> headings, placeholders;
};

// The dates here differ from the day that fixed_day gives, so a conversion that used the clock
// although the Markdown has a stamp would be caught. They also differ between the languages, which
// shows that each file's own stamp was read.
FrontTexts front_texts(bool fr) {
    if (fr)
        return {"Rapport g\u00E9n\u00E9r\u00E9 le 2026-01-16",
                "\u00C9labor\u00E9 par le Service de Sant\u00E9 de District",
                "M\u00E9decin Chef de District : ______________________________",
                {"TABLE DES MATI\u00C8RES", "LISTE DES FIGURES", "LISTE DES TABLEAUX"},
                {"Clic droit puis \u00AB Mettre \u00E0 jour les champs \u00BB pour construire la table des mati\u00E8res ici.",
                 "Clic droit puis \u00AB Mettre \u00E0 jour les champs \u00BB pour construire la liste des figures ici.",
                 "Clic droit puis \u00AB Mettre \u00E0 jour les champs \u00BB pour construire la liste des tableaux ici."}};
    return {"Report generated on 2026-01-15",
            "Prepared by the District Health Service",
            "District Medical Officer: ______________________________",
            {"TABLE OF CONTENTS", "LIST OF FIGURES", "LIST OF TABLES"},
            {"Right-click and choose \u201CUpdate Field\u201D to build the table of contents here.",
             "Right-click and choose \u201CUpdate Field\u201D to build the list of figures here.",
             "Right-click and choose \u201CUpdate Field\u201D to build the list of tables here."}};
}

// The field instructions in the order of the list pages. They are the same in both languages: the
// second and third gather captions by the name of their number sequence, which is why a French
// table caption has to count in "Table" as well.
const std::vector<std::string> kInstructions = {" TOC \\o \"1-3\" \\h \\z \\u ", " TOC \\h \\z \\c \"Figure\" ",
                                                " TOC \\h \\z \\c \"Table\" "};

}  // namespace

TEST(HalvernWord, FixtureFrontMatter) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.md.filename().string());
        const bool fr = f.md.stem().string().ends_with("_fr");
        EXPECT_EQ(f.console, "Word report: " + corvane::base::path_text(f.docx) + "\n");
        ooxml::Xml x = document_of(f.docx);
        const FrontTexts want = front_texts(fr);
        // The letterhead first, with the district lines and the crest.
        ASSERT_EQ(x.count(child(1) + "[self::w:tbl]"), 1);
        EXPECT_EQ(x.str(child(1) + "/w:tr/w:tc[1]/w:p[last()]"), "DISTRICT DE SANT\u00C9 DE DUNOR");
        EXPECT_EQ(x.str(child(1) + "/w:tr/w:tc[3]/w:p[last()]"), "DUNOR HEALTH DISTRICT");
        EXPECT_EQ(x.str(child(1) + "/w:tr/w:tc[2]//wp:extent/@cx"), "1051560");  // 1.15 in
        // With the crest's picture in place the middle cell holds no text, so the name that stands
        // in for a missing crest is not printed as well.
        EXPECT_EQ(x.str(child(1) + "/w:tr/w:tc[2]"), "");
        // Seven empty paragraphs, the title, seven more.
        for (int i : {2, 8, 10, 16}) EXPECT_EQ(x.count(child(i) + "[self::w:p][not(w:r)]"), 1) << i;
        // Positions 2 to 16 are fifteen children, and position 9 is the title, which has a run.
        // The other fourteen must be paragraphs without one. The checks below rely on these fixed
        // positions.
        EXPECT_EQ(x.count(kBody + "*[position() >= 2 and position() <= 16][self::w:p][not(w:r)]"), 14);
        const std::string title = fr ? "RAPPORT ANNUEL \u2014 DISTRICT DE SANT\u00C9 DE DUNOR, 2025"
                                     : "ANNUAL REPORT OF DUNOR HEALTH DISTRICT, 2025";
        EXPECT_EQ(x.str(child(9)), title);
        // Font sizes are in half points, so 44 is 22 pt. The space after a paragraph, checked
        // below, is in twentieths of a point: 240 is 12 pt.
        EXPECT_EQ(x.str(child(9) + "/w:r/w:rPr/w:sz/@w:val"), "44");
        EXPECT_EQ(x.count(child(9) + "/w:r/w:rPr/w:b[not(@w:val)]"), 1);
        EXPECT_EQ(x.str(child(9) + "/w:r/w:rPr/w:color/@w:val"), "1B5E20");
        EXPECT_EQ(x.str(child(9) + "/w:pPr/w:jc/@w:val"), "center");
        EXPECT_EQ(x.str(child(9) + "/w:pPr/w:spacing/@w:after"), "240");
        // Prepared-by, signature and date lines.
        EXPECT_EQ(x.str(child(17)), want.prepared);
        EXPECT_EQ(x.str(child(17) + "/w:r/w:rPr/w:sz/@w:val"), "24");
        EXPECT_EQ(x.count(child(17) + "/w:r/w:rPr/w:b[not(@w:val)]"), 1);
        EXPECT_EQ(x.str(child(17) + "/w:pPr/w:spacing/@w:after"), "40");
        EXPECT_EQ(x.str(child(18)), want.signature);
        EXPECT_EQ(x.str(child(18) + "/w:r/w:rPr/w:sz/@w:val"), "22");
        EXPECT_EQ(x.count(child(18) + "/w:r/w:rPr/w:b[@w:val='0']"), 1);
        EXPECT_EQ(x.str(child(19)), want.date);
        EXPECT_EQ(x.str(child(19) + "/w:r/w:rPr/w:sz/@w:val"), "20");
        EXPECT_EQ(x.count(child(19) + "/w:r/w:rPr/w:i[not(@w:val)]"), 1);
        EXPECT_EQ(x.str(child(19) + "/w:r/w:rPr/w:color/@w:val"), "52514E");
        EXPECT_EQ(x.count(child(20) + "[self::w:p]/w:r/w:br[@w:type='page']"), 1);
        // The three list pages: heading, one field run, page break.
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(want.headings[k]);
            // Each list page takes three children of the body. For the contents these are 21, 22
            // and 23, and for the tables 27, 28 and 29, so the report's own text starts at child
            // 30.
            const std::string head = child(21 + 3 * k), field = child(22 + 3 * k), brk = child(23 + 3 * k);
            EXPECT_EQ(x.str(head), want.headings[k]);
            EXPECT_EQ(x.str(head + "/w:r/w:rPr/w:sz/@w:val"), "28");
            EXPECT_EQ(x.str(head + "/w:r/w:rPr/w:color/@w:val"), "1B5E20");
            ASSERT_EQ(x.count(field + "/w:r"), 1);
            // The whole field sits in one run, with the placeholder between the separate and end
            // marks. That text is the field's current result, which the word processor replaces
            // when the field is updated.
            EXPECT_EQ(x.child_names(field + "/w:r"),
                      (std::vector<std::string>{"fldChar", "instrText", "fldChar", "t", "fldChar"}));
            EXPECT_EQ(x.strs(field + "/w:r/w:fldChar/@w:fldCharType"),
                      (std::vector<std::string>{"begin", "separate", "end"}));
            EXPECT_EQ(x.str(field + "/w:r/w:instrText"), kInstructions[k]);
            // The instruction begins and ends with a space, which an XML reader may drop unless it
            // is told to keep it.
            EXPECT_EQ(x.str(field + "/w:r/w:instrText/@xml:space"), "preserve");
            EXPECT_EQ(x.str(field + "/w:r/w:t"), want.placeholders[k]);
            EXPECT_EQ(x.count(field + "/w:r/w:t/@xml:space"), 0);
            EXPECT_EQ(x.count(brk + "/w:r/w:br[@w:type='page']"), 1);
        }
        // The body begins with the title as a centred level-1 heading.
        EXPECT_EQ(x.str(child(30)), title);
        EXPECT_EQ(x.str(child(30) + "/w:pPr/w:pStyle/@w:val"), "Heading1");
        EXPECT_EQ(x.str(child(30) + "/w:pPr/w:jc/@w:val"), "center");
        ooxml::Xml settings(f.docx, "word/settings.xml");
        // Asks the word processor to update the fields on opening. The lists cannot be filled in
        // here, as their page numbers are known only after layout.
        EXPECT_EQ(settings.count("/w:settings/w:updateFields[@w:val='true']"), 1);
    }
}

TEST(HalvernWord, FixtureBody) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.md.filename().string());
        const bool fr = f.md.stem().string().ends_with("_fr");
        ooxml::Xml x = document_of(f.docx);
        // Written without a path in front, so that it works after "//" to find captions anywhere
        // and after "self::" to test whether a neighbour is one.
        const std::string caption = "w:p[w:pPr/w:pStyle/@w:val='Caption']";
        // Captions: label, SEQ field without a separate mark, italic words.
        ASSERT_GT(x.count("//" + caption), 0);
        EXPECT_EQ(x.count("//" + caption + "//w:fldChar[@w:fldCharType='separate']"), 0);
        for (xmlNodePtr c : x.nodes("//" + caption)) {
            // The three runs are the label, the number field and the words. The first two stay
            // upright and the third is italic, so the checks below address them by position.
            EXPECT_EQ(x.count("w:r", c), 3);
            EXPECT_EQ(x.count("w:r/w:rPr/w:sz[@w:val='16']", c), 3);
            EXPECT_EQ(x.count("w:r/w:rPr/w:color[@w:val='52514E']", c), 3);
            EXPECT_EQ(x.count("w:r/w:rPr/w:b", c), 0);
            EXPECT_EQ(x.count("w:r[3]/w:rPr/w:i", c), 1);
            EXPECT_EQ(x.count("w:r[1]/w:rPr/w:i | w:r[2]/w:rPr/w:i", c), 0);
            EXPECT_EQ(x.str("w:pPr/w:jc/@w:val", c), "center");
            // The French "Tableau " numbers the "Table" sequence.
            const std::string label = x.str("w:r[1]", c);
            // The label ends with a space, which is cut off to get the sequence: "Figure " gives
            // "Figure". The French "Tableau " is the exception and has to be mapped, because the
            // list of tables gathers the sequence "Table".
            const std::string sequence = label == "Tableau " ? "Table" : label.substr(0, label.size() - 1);
            // Both sides are true for a table caption of the English file and false for all the
            // rest, so the English label would fail in the French file.
            EXPECT_EQ(label == "Table ", !fr && sequence == "Table") << label;
            EXPECT_EQ(x.str("w:r[2]/w:instrText", c), " SEQ " + sequence + " \\* ARABIC ");
        }
        // Tables (after the letterhead) with their captions above.
        const std::vector<xmlNodePtr> tables = x.nodes(kBody + "w:tbl[position() > 1]");
        ASSERT_EQ(tables.size(), 4u);
        const std::string title = fr ? "RAPPORT ANNUEL \u2014 DISTRICT DE SANT\u00C9 DE DUNOR, 2025"
                                     : "ANNUAL REPORT OF DUNOR HEALTH DISTRICT, 2025";
        // A table takes its caption from the section it stands in, with the section's number
        // removed. The first one stands before any numbered section and takes the report's title;
        // the second and third share a section and so a caption.
        const std::vector<std::string> captions =
            fr ? std::vector<std::string>{title, "INFORMATIONS G\u00C9N\u00C9RALES", "INFORMATIONS G\u00C9N\u00C9RALES",
                                          "SOINS PR\u00C9NATALS"}
               : std::vector<std::string>{title, "GENERAL INFORMATION", "GENERAL INFORMATION", "PRENATAL CARE"};
        for (std::size_t i = 0; i < tables.size(); ++i) {
            // On this axis position 1 is the nearest element before the table, so nothing may
            // stand between a caption and its table.
            EXPECT_EQ(x.count("preceding-sibling::*[1][self::" + caption + "]", tables[i]), 1) << i;
            EXPECT_EQ(shown(x, "preceding-sibling::*[1]", tables[i]), (fr ? "Tableau : " : "Table : ") + captions[i]);
            EXPECT_EQ(x.count("w:tblPr/w:tblStyle", tables[i]), 1);
        }
        EXPECT_EQ(x.str("w:tblPr/w:tblStyle/@w:val", tables[0]), x.str("w:tblPr/w:tblStyle/@w:val", tables[3]));
        // The graded table: 9 rows (separator gone), 3 columns.
        xmlNodePtr graded = tables[0];
        EXPECT_EQ(x.count("w:tr", graded), 9);
        EXPECT_EQ(x.count("w:tblGrid/w:gridCol", graded), 3);
        // This check and many below count the items that break a rule and expect 0: here the runs
        // of the header row without bold. A failure then gives the number of offenders.
        EXPECT_EQ(x.count("w:tr[1]/w:tc/w:p/w:r[not(w:rPr/w:b)]", graded), 0);
        EXPECT_EQ(x.count("w:tr/w:tc/w:p/w:r[not(w:rPr/w:sz/@w:val='16')]", graded), 0);
        EXPECT_EQ(x.str("w:tr[2]/w:tc[2]", graded), fr ? "1 234" : "1,234");
        EXPECT_EQ(x.count("w:tr[2]/w:tc[2]/w:p/w:r/w:rPr/w:b", graded), 1);
        EXPECT_EQ(x.count("w:tr[3]/w:tc[2]/w:p/w:r/w:rPr/w:b", graded), 0);
        struct Graded {
            int row;
            std::string fill, ink, text;
        };
        // A grade marker is taken out of the text and becomes the cell's fill and ink. In row 4 no
        // text is left beside the marker, and the cell is filled all the same.
        const std::vector<Graded> grades = {{2, "C6EFCE", "006100", fr ? "95,0 %" : "95.0%"},
                                            {3, "FFEB9C", "9C6500", fr ? "61,2 %" : "61.2%"},
                                            {4, "FFC7CE", "9C0006", ""}};
        for (const auto& g : grades) {
            const std::string tc = "w:tr[" + std::to_string(g.row) + "]/w:tc[3]";
            EXPECT_EQ(x.str(tc, graded), g.text);
            EXPECT_EQ(x.str(tc + "/w:tcPr/w:shd/@w:fill", graded), g.fill);
            EXPECT_EQ(x.str(tc + "/w:tcPr/w:shd/@w:val", graded), "clear");
            EXPECT_EQ(x.count(tc + "/w:tcPr/w:shd/@w:color", graded), 0);
            // Counts runs that lack the ink or bold, so a graded cell that has no run passes.
            EXPECT_EQ(x.count(tc + "/w:p/w:r[not(w:rPr/w:color/@w:val='" + g.ink + "') or not(w:rPr/w:b)]", graded),
                      0);
        }
        // Markers that are no grade stay as written, unfilled.
        for (int row : {5, 6, 7}) EXPECT_EQ(x.count("w:tr[" + std::to_string(row) + "]//w:shd", graded), 0) << row;
        EXPECT_EQ(x.str("w:tr[5]/w:tc[3]", graded), fr ? "{{g}} 80 %" : "{{g}} 80%");
        EXPECT_EQ(x.str("w:tr[6]/w:tc[3]", graded), fr ? "{{X}} 70 %" : "{{X}} 70%");
        EXPECT_EQ(x.str("w:tr[7]/w:tc[3]", graded), fr ? "{{R}} 10 %" : "{{R}} 10%");
        // The marker of row 7 has a valid letter but stands in bold text, and is shown as written
        // with no fill. The bold itself still applies.
        EXPECT_EQ(x.count("w:tr[7]/w:tc[3]/w:p/w:r/w:rPr/w:b", graded), 1);
        // A short row leaves cells empty; a long one is cut to the columns.
        EXPECT_EQ(x.count("w:tr[8]/w:tc", graded), 3);
        EXPECT_EQ(x.str("w:tr[8]/w:tc[2]", graded), "");
        EXPECT_EQ(x.str("w:tr[8]/w:tc[3]", graded), "");
        EXPECT_EQ(x.strs("w:tr[last()]/w:tc", graded).size(), 3u);
        EXPECT_EQ(x.str("w:tr[last()]/w:tc[3]", graded), fr ? "de" : "with");
        // These two counts cover the whole document. One green cell is that of row 2 above, and
        // the one red cell is that of row 4, so no other cell may be red.
        EXPECT_EQ(x.count("//w:shd[@w:fill='C6EFCE']"), 2);
        EXPECT_EQ(x.count("//w:shd[@w:fill='FFC7CE']"), 1);
        // Separator rows with colons, and of two hyphens, stay as rows.
        EXPECT_EQ(x.count("w:tr", tables[1]), 3);
        EXPECT_EQ(x.str("w:tr[2]/w:tc[1]", tables[1]), ":---");
        EXPECT_EQ(x.count("w:tr", tables[3]), 3);
        EXPECT_EQ(x.str("w:tr[2]/w:tc[1]", tables[3]), "--");
        // Brackets in a cell are plain text.
        EXPECT_EQ(x.count("w:tr[2]/w:tc//w:color", tables[2]), 0);
        EXPECT_EQ(x.str("w:tr[2]/w:tc[2]", tables[2]), "c d");

        // Headings: green runs outside table cells, numbers kept.
        const std::string heading = kBody + "w:p[starts-with(w:pPr/w:pStyle/@w:val, 'Heading')]";
        // The green is set on the runs themselves. The check further down makes sure that no run
        // within a table cell has it.
        EXPECT_EQ(x.count(heading + "/w:r[not(w:rPr/w:color/@w:val='1B5E20')]"), 0);
        const std::vector<std::string> headings =
            fr ? std::vector<std::string>{title, "1. INFORMATIONS G\u00C9N\u00C9RALES", "7) PALUDISME",
                                          "3. SOINS PR\u00C9NATALS"}
               : std::vector<std::string>{title, "1. GENERAL INFORMATION", "7) MALARIA", "3. PRENATAL CARE"};
        EXPECT_EQ(x.strs(heading), headings);
        EXPECT_EQ(x.count("//w:tc//w:color[@w:val='1B5E20']"), 0);

        // Figures: the present two, as wide as the A4 text area (6.27 in,
        // 9026 twips: 6.3 in would stand out of it), the first smaller to take
        // the room left at the foot of its page, captions below; the missing
        // one gone, the one with trailing text a paragraph.
        const std::vector<xmlNodePtr> pictures = x.nodes(kBody + "w:p[.//w:drawing]");
        ASSERT_EQ(pictures.size(), 2u);
        const std::vector<std::string> figure_captions =
            fr ? std::vector<std::string>{"Figure : Cas confirm\u00E9s par mois", "Figure : Couverture par antig\u00E8ne"}
               : std::vector<std::string>{"Figure : Confirmed cases by month", "Figure : Coverage by antigen"};
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (i == 0) {
                // 9026 twips of 635 EMU make the 5731510 of the full width. The first picture must
                // be narrower than that, but a picture may not shrink below half, where its labels
                // would be hard to read.
                EXPECT_LT(x.number(".//wp:inline/wp:extent/@cx", pictures[i]), 5731510);
                EXPECT_GE(x.number(".//wp:inline/wp:extent/@cx", pictures[i]), 5731510 / 2);
            } else {
                EXPECT_EQ(x.str(".//wp:inline/wp:extent/@cx", pictures[i]), "5731510");
            }
            EXPECT_EQ(x.str("w:pPr/w:jc/@w:val", pictures[i]), "center");
            EXPECT_EQ(x.count("following-sibling::*[1][self::" + caption + "]", pictures[i]), 1);
            EXPECT_EQ(shown(x, "following-sibling::*[1]", pictures[i]), figure_captions[i]);
        }
        const std::string trailing = fr ? "![Couverture](figures/District_Dunor_2025_fr/fig02.png) et du texte apr\u00E8s"
                                        : "![Coverage](figures/District_Dunor_2025/fig02.png) and text after it";
        // A picture line counts as one when nothing follows the closing bracket. This line has
        // words after it, so it is kept as text, brackets and path included.
        EXPECT_EQ(x.count(kBody + "w:p[string(.) = '" + trailing + "']"), 1);
        EXPECT_EQ(x.count("//w:p[contains(string(.), 'fig99')]"), 0);

        // Lines the dialect leaves as written.
        const std::vector<std::string> literal =
            fr ? std::vector<std::string>{" - une puce en retrait reste telle quelle", "* un \u00E9l\u00E9ment \u00E0 \u00E9toile reste tel quel",
                                          "#### Quatre di\u00E8ses restent tels quels", "_Une note_\u00E0 trois_"}
               : std::vector<std::string>{" - an indented bullet stays as written", "* a star item stays as written",
                                          "#### Four number signs stay as written", "_A note_with three_"};
        for (const auto& l : literal) EXPECT_EQ(x.count(kBody + "w:p[string(.) = '" + l + "']"), 1) << l;
        // Notes: italic, without their underscores; "__" an empty paragraph.
        const std::string note = fr ? "Une note \u00E0 deux tirets bas" : "A note with two underscores";
        const std::string note_p = kBody + "w:p[string(.) = '" + note + "']";
        ASSERT_EQ(x.count(note_p), 1);
        EXPECT_EQ(x.count(note_p + "/w:r[not(w:rPr/w:i)]"), 0);
        // The paragraph made from "__" is the second element after the note and has no run.
        EXPECT_EQ(x.count(note_p + "/following-sibling::*[2][self::w:p][not(w:r)]"), 1);
        // A bullet: plain, bold, plain, red italic note.
        const std::string bullet = kBody + "w:p[w:pPr/w:pStyle/@w:val='ListBullet']";
        ASSERT_EQ(x.count(bullet), 1);
        // Four runs from one line show that the bullet's text goes through the same inline rules
        // as InlineEmphasis tests, and is not written as one piece.
        EXPECT_EQ(x.count(bullet + "/w:r"), 4);
        EXPECT_EQ(x.count(bullet + "/w:r[2]/w:rPr/w:b"), 1);
        EXPECT_EQ(x.str(bullet + "/w:r[4]/w:rPr/w:color/@w:val"), "C00000");
        EXPECT_EQ(x.count(bullet + "/w:r[4]/w:rPr/w:i"), 1);
        EXPECT_EQ(x.str(bullet + "/w:r[4]"), fr ? "[une note]" : "[a note]");
    }
}

// Runs the conversion three times on one Markdown file: with the document free, with it held, and
// with the second name held too. Each step depends on the files left by the one before, so the
// order matters.
TEST(HalvernWord, ARevisedNameWhenTheDocumentIsHeld) {
    const fs::path md = write_md("Held.md", "# DUNOR HEALTH DISTRICT \u2014 HELD\n\nText.\n");
    const fs::path first = word_dir() / "Held.docx", revised = word_dir() / "Held (revised).docx";
    // A name of this form, next to the document, is how LibreOffice marks a file that it has open.
    // The test makes the marks itself, so no program has to be running.
    const fs::path lock = word_dir() / ".~lock.Held.docx#", lock2 = word_dir() / ".~lock.Held (revised).docx#";
    // A mark left by a broken run would send the first conversion to the second name, so
    // everything is cleared before the start.
    for (const auto& p : {first, revised, lock, lock2}) fs::remove(p);
    EXPECT_EQ(convert(md), "Word report: " + corvane::base::path_text(first) + "\n");
    corvane::base::write_file_atomic(lock, "held");
    // The bytes are compared after the second conversion, to show that the held document was left
    // alone and not rewritten in place.
    const std::string before = corvane::base::read_file(first);
    EXPECT_EQ(convert(md), "Word report: " + corvane::base::path_text(revised) + "\n");
    EXPECT_TRUE(fs::exists(revised));
    EXPECT_EQ(corvane::base::read_file(first), before);
    // Both held: the refusal reaches the caller.
    corvane::base::write_file_atomic(lock2, "held");
    // Removed so that its absence after the refusal proves that the failed conversion wrote
    // nothing. The copy from the second step would otherwise still be there.
    fs::remove(revised);
    EXPECT_THROW(convert(md), corvane::office::FileLockedError);
    EXPECT_FALSE(fs::exists(revised));
    // The output folder outlives the test, so the marks must not stay in it.
    for (const auto& p : {lock, lock2}) fs::remove(p);
}

TEST(HalvernWord, AMissingMarkdownWritesNothing) {
    const fs::path md = word_dir() / "Missing.md";
    fs::remove(md);
    // Without this a document from an earlier run would make the check below fail although nothing
    // was written.
    fs::remove(word_dir() / "Missing.docx");
    EXPECT_ANY_THROW(convert(md));
    EXPECT_FALSE(fs::exists(word_dir() / "Missing.docx"));
    // The bytes FF and FE cannot occur in valid UTF-8. The conversion must fail on them before it
    // writes, so that no half-made document is left under the expected name.
    const fs::path bad = write_md("NotUtf8.md", "# T\n\xff\xfe\n");
    fs::remove(word_dir() / "NotUtf8.docx");
    EXPECT_ANY_THROW(convert(bad));
    EXPECT_FALSE(fs::exists(word_dir() / "NotUtf8.docx"));
}

TEST(HalvernWord, AFileWithoutTitleNorDate) {
    // Upper-case "_FR.md" is no French file; the table ends the file.
    const fs::path md = write_md("Untitled_FR.md", "Opening line.\r\n| a | b |\r\n|---|---|\r\n| 1 | 2 |");
    // The file has Windows line ends and no line break after its last row. The table is still
    // recognised, and its last row is written although no further line comes to close the table.
    convert(md);
    ooxml::Xml x = document_of(word_dir() / "Untitled_FR.docx");
    // Nothing in the file names a title, so the fallback of title_of appears on the cover. It
    // names no district either, which leads to the regional wording below.
    EXPECT_EQ(x.str(child(9)), "HALVERN");
    // No district named: the cover, as the letterhead, is the regional office's.
    EXPECT_EQ(x.str(child(17)), "Prepared by the Lowmarch Regional Delegation for Public Health");
    EXPECT_EQ(x.str(child(19)), "Report generated on 2026-02-03");  // the clock's day
    // The regional letterhead: each block ends with its delegation line.
    EXPECT_EQ(x.str(child(1) + "/w:tr/w:tc[1]/w:p[last()]"), std::string(make_docx::FR_LINES[4]));
    EXPECT_EQ(x.str(child(1) + "/w:tr/w:tc[3]/w:p[last()]"), std::string(make_docx::EN_LINES[4]));
    EXPECT_EQ(x.str(kBody + "w:p[string(.) = 'Opening line.']"), "Opening line.");
    // The letterhead and the one table of the text.
    EXPECT_EQ(x.count(kBody + "w:tbl"), 2);
    // No section heading comes before the table, so its caption falls back to the title, which is
    // itself the fallback name.
    EXPECT_EQ(shown(x, kBody + "w:tbl[2]/preceding-sibling::*[1]"), "Table : HALVERN");
    EXPECT_EQ(x.str(kBody + "w:tbl[2]/w:tr[2]/w:tc[2]"), "2");
    // The suffix is compared with its case, so _FR leaves the report in English.
    EXPECT_EQ(i18n::get_lang(), "en");
}

TEST(HalvernWord, ANameAndPeriodReadTheReportsFolder) {
    t::TempDir home("halvern-word");
    // Points the data folder at the scratch one and resets it on leaving the scope, also when the
    // conversion throws. Otherwise later tests would look for their data in a folder that has been
    // deleted.
    struct DataHome {
        explicit DataHome(const fs::path& p) { corvane::legacy::halvern::apppaths::set_DATA(p); }
        ~DataHome() { corvane::legacy::halvern::apppaths::reset_DATA(); }
    };
    std::ostringstream out;
    {
        DataHome data(home.path());
        fs::create_directories(home.path() / "reports");
        corvane::base::write_file_atomic(home.path() / "reports" / "District_Dunor_202601_fr.md",
                                         "# DISTRICT DE SANT\u00C9 DE DUNOR\n");
        // Name and period are joined with an underscore: District_Dunor and 202601_fr give
        // reports/District_Dunor_202601_fr.md under the data folder. The language suffix travels
        // with the period.
        make_docx::main("District_Dunor", "202601_fr", out, fixed_day);
    }
    // The document is written next to its Markdown, in the reports folder and not in the current
    // one.
    const fs::path written = home.path() / "reports" / "District_Dunor_202601_fr.docx";
    EXPECT_EQ(out.str(), "Word report: " + corvane::base::path_text(written) + "\n");
    ASSERT_TRUE(fs::exists(written));
    // The language chosen from the file's name is still set after main returns. The next line puts
    // English back for the tests that follow.
    EXPECT_EQ(i18n::get_lang(), "fr");
    i18n::set_lang("en");
    ooxml::Xml x = document_of(written);
    EXPECT_EQ(x.str(child(17)), "\u00C9labor\u00E9 par le Service de Sant\u00E9 de District");
    EXPECT_EQ(x.str(child(1) + "/w:tr/w:tc[3]/w:p[last()]"), "DUNOR HEALTH DISTRICT");
}

TEST(HalvernWord, FixturesOpenInLibreOfficeAndPythonDocx) {
    CORVANE_NATIVE_TOOLS_ONLY();
    std::vector<fs::path> files;
    for (const Fixture& f : fixtures()) files.push_back(f.docx);
    const fs::path pdf_dir = word_dir() / "pdf";
    fs::create_directories(pdf_dir);
    std::string log;
    // Both documents go through one call, and the converter's output is collected in the log, so
    // that a missing PDF can be explained in the failure message.
    const auto pdfs = t::soffice_convert_all(files, "pdf", pdf_dir, &log);
    ASSERT_EQ(pdfs.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(pdfs[i]) << files[i] << ": " << log;
        // The cover and the three list pages make four, so six leaves at least two for the report
        // itself.
        EXPECT_GE(t::pdf_page_count(*pdfs[i]), 6) << *pdfs[i];
    }
    // Reads both documents with a library that shares no code with the writer. The five tables are
    // the letterhead and the four of the text, the three pictures are the crest and two figures,
    // and the six captions belong to four tables and two figures. The crest is skipped in the
    // width check, whose limits are the text width and half of it. Faults are gathered and printed
    // together, so one run shows them all.
    const char* script = R"(
import sys, docx
errors = []
for path, lang in ((sys.argv[1], 'en'), (sys.argv[2], 'fr')):
    d = docx.Document(path)
    heads = [p.text for p in d.paragraphs if p.style.name.startswith('Heading')]
    if len(heads) != 4: errors.append(path + ' headings ' + repr(heads))
    if len(d.tables) != 5: errors.append(path + ' tables %d' % len(d.tables))
    if len(d.inline_shapes) != 3: errors.append(path + ' pictures %d' % len(d.inline_shapes))
    for s in list(d.inline_shapes)[1:]:
        if s.width.inches > 9026 / 1440 + 0.001 or s.width.inches < 9026 / 2880: errors.append(path + ' picture width %f' % s.width.inches)
    head = d.tables[1].rows[0].cells[0].text
    if head != ('Indicateur' if lang == 'fr' else 'Indicator'): errors.append(path + ' first cell ' + head)
    caps = [p for p in d.paragraphs if p.style.name == 'Caption']
    if len(caps) != 6: errors.append(path + ' captions %d' % len(caps))
    if d.styles['Normal'].font.name != 'Calibri': errors.append(path + ' normal font')
    bullets = [p.text for p in d.paragraphs if p.style.name == 'List Bullet']
    if len(bullets) != 1: errors.append(path + ' bullets ' + repr(bullets))
print('ok' if not errors else '\n'.join(errors))
)";
    EXPECT_EQ(t::run_python(script, files), "ok\n");
}

namespace {

// The text area of the document's one section, in EMU (twips * 635).
struct TextArea {
    long long width, height;
};
TextArea text_area(const ooxml::Xml& x) {
    const std::string sect = "/w:document/w:body/w:sectPr/";
    const auto twips = [&](const std::string& e) { return static_cast<long long>(x.number(sect + e)) * 635; };
    // The page less its margins on both sides, which is the room a picture or a table may take.
    // The sizes are read from the document itself, so the tests hold for whatever page it
    // declares.
    return {twips("w:pgSz/@w:w") - twips("w:pgMar/@w:left") - twips("w:pgMar/@w:right"),
            twips("w:pgSz/@w:h") - twips("w:pgMar/@w:top") - twips("w:pgMar/@w:bottom")};
}

// A report body of one tall chart (forty facilities), one wide one, a
// table under a "7b." heading and a wide table of long words and numbers.
fs::path pages_fixture() {
    // Drawn and converted on the first call, then shared by the tests that read it.
    static const fs::path docx = [] {
        const fs::path figs = word_dir() / "figures" / "pages";
        fs::create_directories(figs);
        corvane::base::OrderedMap<double> facilities;
        // Forty bars, one below the other, make a picture much taller than it is wide, for which
        // the page's height is the limit and not its width.
        for (int i = 1; i <= 40; ++i) facilities.set("Integrated Health Centre " + std::to_string(i), 10.0 * i);
        charts::barh_facilities(facilities, "Consultations by facility", figs / "tall.png");
        charts::coverage_bars({{"Penta 3", 92.5}, {"BCG", 101}}, "Coverage", figs / "wide.png", 90);
        // The pictures follow their heading directly, so nothing but layout rules sets their size.
        // The last table has ten columns in a portrait page, long words in the header and amounts
        // joined by no-break spaces; such an amount is one word and cannot be wrapped, which makes
        // the column widths hard to share out.
        const fs::path md = write_md("District_Pages_2026Q1.md",
                                     "# DUNOR HEALTH DISTRICT \u2014 QUARTERLY ACTIVITY REPORT, 2026Q1\n"
                                     "## 3. CONSULTATIONS\n"
                                     "![Figure 1: Consultations by facility](figures/pages/tall.png)\n"
                                     "![Figure 2: Coverage](figures/pages/wide.png)\n"
                                     "## 7b. SUPPLEMENTARY IMMUNISATION ACTIVITIES\n"
                                     "| Campaign | Target | Vaccinated |\n|---|---|---|\n| Measles | 1,200 | 1,100 |\n"
                                     "## 8. FINANCE\n"
                                     "| Facility | Consultations | PALU_Femmes | Accouchements | Revenue | Expenses | "
                                     "Balance | Staff | Beds | Visits |\n"
                                     "|---|---|---|---|---|---|---|---|---|---|\n"
                                     "| Dunor Integrated Health Centre | 12 | 3 | 4 | {{G}} 633\u00A0605\u00A0944 | "
                                     "**1\u00A0234\u00A0567** | 5 | 6 | 7 | 8 |\n");
        convert(md);
        return word_dir() / "District_Pages_2026Q1.docx";
    }();
    return docx;
}

}  // namespace

TEST(HalvernWord, EveryPictureFitsTheTextArea) {
    ooxml::Xml x = document_of(pages_fixture());
    const TextArea area = text_area(x);
    const std::vector<xmlNodePtr> extents = x.nodes(kBody + "w:p//wp:inline/wp:extent");
    // The path takes paragraphs that are direct children of the body. The crest lies inside the
    // letterhead's table and is not counted.
    ASSERT_EQ(extents.size(), 2u);
    for (xmlNodePtr e : extents) {
        const double cx = x.number("@cx", e), cy = x.number("@cy", e);
        EXPECT_LE(cx, area.width);
        // Below the picture its caption's line fits the same page.
        EXPECT_LE(cy + 0.4 * 914400, area.height) << cy;
    }
    // The tall chart keeps its proportions; the wide one takes the text width.
    EXPECT_LT(x.number("@cx", extents[0]), area.width);
    EXPECT_EQ(static_cast<long long>(x.number("@cx", extents[1])), area.width);
    // What the size rule gives, in the abstract: a square on a page of
    // 6 in by 4 in stands 3.5 in tall; a flat picture keeps 6.3 in.
    const auto square = make_docx::figure_extent(1.0, docx::inches(6.5), docx::inches(4));
    // Of the page's 4 in, half an inch is kept free for the caption, which leaves 3.5 in. A square
    // is then 3.5 in wide too, well within the 6.5 in available.
    EXPECT_EQ(square.height, docx::inches(3.5));
    EXPECT_EQ(square.width, docx::inches(3.5));
    // The first argument is height over width. At 6.3 in wide the picture is 3.15 in tall, far
    // below the 9 in of the page, so the cap on the width decides here, although the area itself
    // is 7 in wide.
    const auto flat = make_docx::figure_extent(0.5, docx::inches(7), docx::inches(9));
    EXPECT_EQ(flat.width, docx::inches(6.3));
}

TEST(HalvernWord, CaptionsAndHeadersKeepWithWhatFollows) {
    ooxml::Xml x = document_of(pages_fixture());
    // A figure keeps with its caption below, a table caption with its table.
    for (xmlNodePtr p : x.nodes(kBody + "w:p[.//w:drawing]"))
        EXPECT_EQ(x.count("w:pPr/w:keepNext", p), 1);
    const std::vector<xmlNodePtr> tables = x.nodes(kBody + "w:tbl[position() > 1]");
    ASSERT_EQ(tables.size(), 2u);
    for (xmlNodePtr t : tables) {
        // The nearest element before the table is its caption. If it did not keep with the next
        // paragraph, it could end one page while its table began the next.
        EXPECT_EQ(x.count("preceding-sibling::*[1][self::w:p]/w:pPr/w:keepNext", t), 1);
        // The header row repeats and keeps with the first row; no row splits.
        EXPECT_EQ(x.count("w:tr[1]/w:trPr/w:tblHeader", t), 1);
        // Keeping with the next row is a property of paragraphs, not of rows, so every paragraph
        // in the header's cells must have it.
        EXPECT_EQ(x.count("w:tr[1]/w:tc/w:p[not(w:pPr/w:keepNext)]", t), 0);
        EXPECT_EQ(x.count("w:tr[not(w:trPr/w:cantSplit)]", t), 0);
    }
    // The caption of a "7b." section keeps its label.
    EXPECT_EQ(shown(x, "preceding-sibling::*[1]", tables[0]), "Table : 7b. SUPPLEMENTARY IMMUNISATION ACTIVITIES");
}

// The one paragraph between a heading and what it introduces (a table, a
// picture or a sub-heading) keeps with it, so that the heading and its note
// never stand alone at the foot of a page; a second paragraph ends the
// chain, and a note written with a file name's underscores stays upright
// and shows them as they are.
TEST(HalvernWord, AHeadingsLeadParagraphKeepsWithWhatItIntroduces) {
    // Three sections give three situations: one note before a table, one note before a
    // sub-heading, and two paragraphs before a table. Blank lines after the notes show that they
    // do not break the link. The last line holds a file name with underscores, which could be
    // mistaken for the marks of an italic note.
    const fs::path md = write_md("District_Leads_2026Q1.md",
                                 "# DUNOR HEALTH DISTRICT \u2014 ACTIVITY REPORT, Q1 2026\n"
                                 "## 21. PARTNERS\n"
                                 "[Active partners (to be completed by the district team).]\n"
                                 "\n"
                                 "| S/N | Partner |\n|---|---|\n|   |   |\n"
                                 "## 23. SYNTHESIS\n"
                                 "_Synthesis to be completed at the review meeting._\n"
                                 "\n"
                                 "### SWOT Analysis\n"
                                 "| Strengths | Weaknesses |\n|---|---|\n|  |  |\n"
                                 "## 24. NOTES\n"
                                 "First paragraph.\n"
                                 "Second paragraph.\n"
                                 "| A | B |\n|---|---|\n| 1 | 2 |\n"
                                 "Population figures and coverage targets: POPULATION_2026_LM.csv (2026).\n");
    convert(md);
    ooxml::Xml x = document_of(word_dir() / "District_Leads_2026Q1.docx");
    // Checks first that the text is there exactly once, then tells whether it keeps with what
    // follows. Without the first check a misspelt text would pass as a paragraph that does not
    // keep.
    const auto keeps = [&](const std::string& text) {
        const std::string p = kBody + "w:p[string(.)='" + text + "']";
        EXPECT_EQ(x.count(p), 1) << text;
        return x.count(p + "[w:pPr/w:keepNext]") == 1;
    };
    EXPECT_TRUE(keeps("[Active partners (to be completed by the district team).]"));
    EXPECT_TRUE(keeps("Synthesis to be completed at the review meeting."));
    // With two paragraphs under the heading neither is kept: the first is followed by plain text,
    // and the second is no longer the heading's lead, though a table comes next.
    EXPECT_FALSE(keeps("First paragraph."));
    EXPECT_FALSE(keeps("Second paragraph."));
    EXPECT_FALSE(keeps("Population figures and coverage targets: POPULATION_2026_LM.csv (2026)."));
    EXPECT_EQ(x.count(kBody + "w:p[string(.)='Population figures and coverage targets: POPULATION_2026_LM.csv "
                              "(2026).'][.//w:i]"),
              0);
}

// The page flow counts a lead paragraph kept with what follows as moving
// with it, with the heading above it, so that the picture after them is
// sized for the page they all go to.
TEST(HalvernWord, TheFlowMovesAKeptLeadParagraphWithItsHeading) {
    // The page is 600 high here, the value at which the last check stops. The opening paragraph
    // puts something above the heading, so that moving to a new page can be told apart from
    // staying.
    make_docx::PageFlow flow(600, 450);
    flow.paragraph("An opening paragraph.");
    flow.heading("21. PARTNERS", 2);
    // kept is the height that has to move along with whatever comes next. After a heading that is
    // the heading itself.
    const double heading = flow.kept();
    ASSERT_GT(heading, 0);
    flow.paragraph("[Active partners (to be completed by the district team).]");
    // Any paragraph ends the chain at first, since the flow cannot know yet what follows it. The
    // call below restores the chain: heading and lead are both counted again, and their difference
    // is the lead's own height.
    EXPECT_EQ(flow.kept(), 0);
    flow.keep_last_paragraph();
    const double lead = flow.kept() - heading;
    EXPECT_GT(lead, 0);
    // One short paragraph with its spacing. A larger value would mean that text from before the
    // heading had been counted as well.
    EXPECT_LT(lead, 30);
    // A picture too tall for the room left takes the heading and its lead
    // to the next page: they stand above it there.
    const double used = flow.used();
    // The picture should be 600 high and may shrink to 500, but the opening paragraph, the heading
    // and the lead leave less than it needs.
    flow.figure(600, 500);
    EXPECT_GT(used, heading + lead);
    // On the new page just the heading, the lead and the picture count; the opening paragraph
    // stayed behind. As heading and lead take some room, the sum is over 600, and the page is full
    // at 600 with the picture cut down to the rest.
    EXPECT_NEAR(flow.used(), std::min(600.0, heading + lead + 600), 1e-9);
}

// A lead paragraph long enough to end anywhere on a page, down to its
// foot, kept with the picture after it: the picture is never given no
// room (a picture of no width cannot be placed), and stands at its full
// height on a page when the paragraph leaves too little to go with it.
TEST(HalvernWord, APictureAfterAKeptParagraphEndingAtThePageFootKeepsItsHeight) {
    std::string words;
    // One more word each round moves the paragraph's end through the page in small steps, so that
    // the awkward positions near the foot are met without working out where they are.
    for (int n = 1; n <= 600; ++n) {
        words += (words.empty() ? "" : " ") + std::string("facility-months");
        // A new flow each round, so that the position depends on this round's paragraph alone.
        make_docx::PageFlow flow(600, 450);
        flow.heading("19. BLOOD SAFETY", 2);
        flow.paragraph(words);
        flow.keep_last_paragraph();
        // The picture is 300 high by choice and 150 at the least. Whatever room the paragraph
        // leaves, the height returned must lie between the two: a small remainder has to lead to a
        // new page and not to a smaller picture.
        const double height = flow.figure(300, 150);
        ASSERT_GE(height, 150) << n << " words";
        ASSERT_LE(height, 300) << n << " words";
    }
}

TEST(HalvernWord, NoColumnNarrowerThanItsWidestWord) {
    ooxml::Xml x = document_of(pages_fixture());
    const std::vector<xmlNodePtr> tables = x.nodes(kBody + "w:tbl[position() > 1]");
    ASSERT_EQ(tables.size(), 2u);
    const auto& measurer = corvane::office::text_measurer();
    for (xmlNodePtr t : tables) {
        // The size is stored in half points, so 13 would be 6.5 pt. The conversion may reduce the
        // type of a crowded table, and 6.5 pt is as small as the test allows.
        const double size = x.number("w:tr[1]/w:tc[1]/w:p/w:r/w:rPr/w:sz/@w:val", t) / 2;
        EXPECT_GE(size, 6.5);
        const std::vector<std::string> widths = x.strs("w:tblGrid/w:gridCol/@w:w", t);
        ASSERT_EQ(widths.size(), static_cast<std::size_t>(x.count("w:tr[1]/w:tc", t)));
        double total = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            // Grid widths are in twips, twenty to the point.
            const double points = std::stod(widths[c]) / 20;
            total += points;
            for (const std::string& text : x.strs("w:tr/w:tc[" + std::to_string(c + 1) + "]", t)) {
                const double word = corvane::office::longest_word(measurer, text, {"Calibri", size, true});
                // A column must hold the longest word of each of its cells with 5.4 points to
                // spare on either side; anything narrower would break the word in the middle.
                EXPECT_GE(points, word + 2 * 5.4) << text;
            }
        }
        // One point is 20 twips of 635 EMU. The columns together must fill the text width, with a
        // tolerance of one point per column for rounding.
        EXPECT_NEAR(total * 635 * 20, text_area(x).width, 20 * 635 * widths.size());
    }
}

TEST(HalvernWord, TheRegionalCoverSpeaksForTheRegionalOffice) {
    struct Case {
        std::string file, title, prepared, signature;
    };
    // Neither title names a district, so the cover takes the regional wording for the line of
    // preparation and for the signature. The language comes from the file name: the second ends in
    // _fr.
    const std::vector<Case> cases = {
        {"REGION_2026Q1.md", "LOWMARCH REGIONAL ACTIVITY REPORT, 2026Q1",
         "Prepared by the Lowmarch Regional Delegation for Public Health",
         "Regional Delegate for Public Health: ______________________________"},
        {"REGION_2026Q1_fr.md", "RAPPORT R\u00C9GIONAL D'ACTIVIT\u00C9S DU BASMARCHE, 2026Q1",
         "\u00C9labor\u00E9 par la D\u00E9l\u00E9gation R\u00E9gionale de la Sant\u00E9 Publique du Basmarche",
         "D\u00E9l\u00E9gu\u00E9 R\u00E9gional de la Sant\u00E9 Publique : ______________________________"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path md = write_md(c.file, "# " + c.title + "\n## 1. INTRODUCTION\nText.\n");
        convert(md);
        ooxml::Xml x = document_of(word_dir() / (md.stem().string() + ".docx"));
        EXPECT_EQ(x.str(child(17)), c.prepared);
        EXPECT_EQ(x.str(child(18)), c.signature);
        // Nothing on the cover names a district.
        for (int i = 2; i <= 20; ++i) EXPECT_EQ(x.str(child(i)).find("istrict"), std::string::npos) << i;
    }
    // The second case was French and left the language so.
    i18n::set_lang("en");
}

namespace {

// A report body whose tall charts come below text: one after three
// paragraphs that fill about a third of a page, one taller than a page
// straight under two headings.
fs::path room_fixture() {
    // Converted once and shared, as the picture tests read the same document from different sides.
    static const fs::path docx = [] {
        const fs::path figs = word_dir() / "figures" / "room";
        fs::create_directories(figs);
        corvane::base::OrderedMap<double> facilities;
        for (int i = 1; i <= 40; ++i) {
            // The map goes on growing after this chart is drawn, so both charts come from the same
            // loop and the second has twelve bars more.
            facilities.set("Integrated Health Centre " + std::to_string(i), 10.0 * i);
            // Twenty-eight facilities, then forty: a chart taller than a page.
            if (i == 28) charts::barh_facilities(facilities, "Pregnant women by facility", figs / "tall.png");
        }
        charts::barh_facilities(facilities, "Deliveries by facility", figs / "taller.png");
        std::string paragraph;
        for (int i = 0; i < 4; ++i)
            paragraph += "A total of 1,394 pregnant women were received at ANC throughout the district, the highest "
                         "number at Porta Integrated Health Centre. ";
        // The first chart follows three long paragraphs and can take what they leave of the page.
        // The second comes straight after a heading and a sub-heading, which both have to stay
        // with it, so its height must leave room for them.
        const fs::path md = write_md("District_Room_2026Q1.md",
                                     "# DUNOR HEALTH DISTRICT \u2014 QUARTERLY ACTIVITY REPORT, 2026Q1\n"
                                     "## 3. PRENATAL CARE\n" +
                                         paragraph + "\n" + paragraph + "\n" + paragraph +
                                         "\n"
                                         "![Figure 1: Pregnant women received at ANC1 by facility](figures/room/tall.png)\n"
                                         "## 4. ASSISTED DELIVERIES\n"
                                         "### 4.1 Deliveries by facility\n"
                                         "![Figure 2: Deliveries by facility](figures/room/taller.png)\n");
        convert(md);
        return word_dir() / "District_Room_2026Q1.docx";
    }();
    return docx;
}

}  // namespace

TEST(HalvernWord, PageBreaksOnlyWhereTheFrontMatterAsksForThem) {
    for (const fs::path& file : {room_fixture(), pages_fixture(), fixtures().front().docx}) {
        SCOPED_TRACE(file.filename().string());
        ooxml::Xml x = document_of(file);
        // The cover and the three list pages end with a page break each;
        // the body (from its centred title on) holds none, and nothing asks
        // a paragraph to begin a page or starts a section.
        const std::string title = kBody + "w:p[w:pPr/w:pStyle/@w:val='Heading1'][1]";
        // The later checks start from this title. If it were missing their paths would match
        // nothing and pass without having looked at the body.
        ASSERT_EQ(x.count(title), 1);
        // One for the cover and one for each of the three list pages.
        EXPECT_EQ(x.count(kBody + "w:p[.//w:br[@w:type='page']]"), 4);
        EXPECT_EQ(x.count(title + "/following::w:br[@w:type='page']"), 0);
        EXPECT_EQ(x.count("//w:pageBreakBefore[not(@w:val='0' or @w:val='false')]"), 0);
        // A section that ends inside the document is stored within a paragraph's properties. The
        // body's own closing section is stored elsewhere and is not counted.
        EXPECT_EQ(x.count("//w:pPr/w:sectPr"), 0);
    }
}

TEST(HalvernWord, AKeepWithNextChainNeverExceedsAPage) {
    ooxml::Xml x = document_of(room_fixture());
    const TextArea area = text_area(x);
    constexpr double kInch = 914400;
    // Every picture with the paragraphs kept with it above it (a heading
    // line is at least a quarter inch) and its caption below (0.3 in) fits
    // one page; else the word processor breaks the chain or leaves a page
    // empty before it.
    const std::vector<xmlNodePtr> pictures = x.nodes(kBody + "w:p[.//wp:inline]");
    ASSERT_EQ(pictures.size(), 2u);
    for (xmlNodePtr p : pictures) {
        // Goes upward from the picture, nearest element first, and adds up what must stay with it.
        // The walk stops at the first element that is neither a heading nor set to keep with the
        // next, or where the body begins.
        double kept = 0;
        for (int i = 1;; ++i) {
            const std::string before = "preceding-sibling::*[" + std::to_string(i) + "]";
            if (x.count(before + "[self::w:p][w:pPr/w:keepNext or starts-with(w:pPr/w:pStyle/@w:val, 'Heading')]", p) == 0)
                break;
            // A lower bound for each line, so the sum is the least the chain can need. For the
            // second picture the two headings make 0.5 in, and with 0.3 in for the caption the
            // picture may have at most the text height less 0.8 in.
            kept += 0.25 * kInch;
        }
        const double cy = x.number(".//wp:inline/wp:extent/@cy", p);
        EXPECT_LE(kept + cy + 0.3 * kInch, double(area.height)) << kept / kInch << " in kept above " << cy / kInch;
    }
    // The second picture stands under two headings.
    EXPECT_EQ(x.count("preceding-sibling::*[2][self::w:p][w:pPr/w:pStyle/@w:val='Heading2']", pictures[1]), 1);
}

TEST(HalvernWord, AChartTakesTheRoomLeftOnItsPage) {
    CORVANE_NATIVE_TOOLS_ONLY();
    const fs::path pdf_dir = word_dir() / "pdf-room";
    fs::create_directories(pdf_dir);
    std::string log;
    // The other tests check sizes and properties in the XML. Where a page really ends is known
    // after layout, so the document is turned into a PDF and read page by page.
    const auto pdf = t::soffice_convert(room_fixture(), "pdf", pdf_dir, &log);
    ASSERT_TRUE(pdf) << log;
    // Cover and three list pages, then the body: the first chart shares the
    // page of the text above it (its caption there) instead of leaving that
    // page half empty, and the second chart stands with its headings.
    const auto page = [&](int n) {
        // First and last page are the same number, which extracts one page, and the closing hyphen
        // sends the text to standard output. The path is quoted for the shell because it may hold
        // spaces.
        return t::run_command("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " " +
                              t::shell_quote(corvane::base::path_text(*pdf)) + " -")
            .output;
    };
    // Pages 1 to 4 are the cover and the lists, so the report begins on page 5.
    const std::string first = page(5), second = page(6);
    // This name stands in the paragraphs and the next text in the first chart's caption. Finding
    // both on one page shows that the chart was not moved away from the text before it.
    EXPECT_NE(first.find("Porta Integrated Health Centre"), std::string::npos) << first;
    EXPECT_NE(first.find("Pregnant women received at ANC1 by facility"), std::string::npos) << first;
    EXPECT_NE(second.find("4.1 Deliveries by facility"), std::string::npos) << second;
    EXPECT_NE(second.find("Deliveries by facility"), std::string::npos) << second;
    // Exactly six: a chart pushed to a page of its own, or an empty page before one, would raise
    // the count.
    EXPECT_EQ(t::pdf_page_count(*pdf), 6);
}
