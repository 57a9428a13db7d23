// Word documents: paragraph and run formatting, fields, element order,
// pictures.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "docx_samples_test.hpp"
#include "office/docx.hpp"
#include "office/image.hpp"
#include "office/xml.hpp"
#include "office_test_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace corvane::office::docx;
using corvane::testing::ooxml::unzip;
using corvane::testing::ooxml::Xml;
namespace office = corvane::office;
using namespace corvane::testing::office_tests;

namespace {

// Every property container of the part has its children in schema order.
void expect_schema_order(const Xml& v, const std::string& container) {
    // The container name comes without its prefix. A part that has no such container passes
    // without a single check.
    for (xmlNodePtr n : v.nodes("//w:" + container)) {
        // Known ranks are 0 or higher, so starting at -1 lets any first child pass.
        int last = -1;
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            // libxml2 keeps the local name without the prefix, so "w:" is put back before the rank
            // is looked up.
            int rank = office::xml::order_rank("w:" + container, std::string("w:") + reinterpret_cast<const char*>(c->name));
            // A negative rank means the name has no place in the order table; such a child is
            // skipped and leaves the running rank alone.
            if (rank < 0) continue;
            // Equal ranks are allowed, so a repeated element is no failure.
            EXPECT_GE(rank, last) << container << " child " << c->name << " out of order";
            // Keeping the highest rank reports every child that comes too late: with ranks 5, 2, 3
            // both 2 and 3 fail, whereas keeping the latest rank would let 3 pass.
            last = std::max(last, rank);
        }
    }
}

}  // namespace

TEST(DocxParagraphTest, FormattingRunsAndBreaks) {
    fs::path path = corvane::office::samples::write_text_document(out_dir());
    Xml d(path, "word/document.xml");
    // Paragraphs are addressed by position, here and in the field test. A paragraph added near the
    // start of the sample document shifts all of these numbers.
    const std::string body = "(//w:body/w:p)[4]";
    EXPECT_EQ(d.str("string(" + body + "/w:pPr/w:jc/@w:val)"), "both");
    EXPECT_EQ(d.str("string(" + body + "/w:pPr/w:ind/@w:left)"), "340");
    // A hanging indent equal to the left indent brings the first line back to the margin while the
    // following lines stay indented by 340 twips, which is 17 pt.
    EXPECT_EQ(d.str("string(" + body + "/w:pPr/w:ind/@w:hanging)"), "340");
    // Spacing is in twips, so 40 before and 80 after are 2 pt and 4 pt.
    EXPECT_EQ(d.str("string(" + body + "/w:pPr/w:spacing/@w:before)"), "40");
    EXPECT_EQ(d.str("string(" + body + "/w:pPr/w:spacing/@w:after)"), "80");
    EXPECT_EQ(d.str("string(" + body + "/w:pPr/w:spacing/@w:line)"), "240");
    EXPECT_EQ(d.count(body + "/w:pPr/w:keepNext"), 1);
    // A bare w:b means on. The italic of the next run is an explicit "0", which differs from
    // leaving the element out because it also switches off italics coming from a style.
    EXPECT_EQ(d.count(body + "/w:r[1]/w:rPr/w:b[not(@w:val)]"), 1);
    EXPECT_EQ(d.str("string(" + body + "/w:r[2]/w:rPr/w:i/@w:val)"), "0");
    EXPECT_EQ(d.str("string(" + body + "/w:r[3]/w:rPr/w:u/@w:val)"), "single");
    const std::string spaced = body + "/w:r[4]";
    // Font sizes are stored in half points, so 17 is 8.5 pt.
    EXPECT_EQ(d.str("string(" + spaced + "/w:rPr/w:sz/@w:val)"), "17");
    EXPECT_EQ(d.str("string(" + spaced + "/w:rPr/w:color/@w:val)"), "C00000");
    EXPECT_EQ(d.str("string(" + spaced + "/w:rPr/w:rFonts/@w:ascii)"), "Cambria");
    // Character spacing is in twentieths of a point: -4 draws the letters together by 0.2 pt.
    EXPECT_EQ(d.str("string(" + spaced + "/w:rPr/w:spacing/@w:val)"), "-4");
    // Without this attribute the spaces at both ends of the text may be dropped when the file is
    // opened.
    EXPECT_EQ(d.str("string(" + spaced + "/w:t/@xml:space)"), "preserve");
    EXPECT_EQ(d.str("string(" + spaced + "/w:t)"), "  spaced  ");
    // Tabs and line breaks become elements between pieces of text. The list has no rPr either, so
    // a run without formatting gets no empty property container.
    EXPECT_EQ(d.child_names(body + "/w:r[5]"), (std::vector<std::string>{"t", "tab", "t", "br", "t"}));
    // Heading with a bottom rule and page break before; styles by id.
    const std::string ruled = "(//w:body/w:p)[5]";
    EXPECT_EQ(d.str("string(" + ruled + "/w:pPr/w:pStyle/@w:val)"), "Heading2");
    EXPECT_EQ(d.count(ruled + "/w:pPr/w:pageBreakBefore"), 1);
    // The line size counts eighths of a point, so 8 is 1 pt, while the distance from the text is
    // in whole points.
    EXPECT_EQ(d.str("string(" + ruled + "/w:pPr/w:pBdr/w:bottom/@w:sz)"), "8");
    EXPECT_EQ(d.str("string(" + ruled + "/w:pPr/w:pBdr/w:bottom/@w:space)"), "2");
    EXPECT_EQ(d.str("string(" + ruled + "/w:pPr/w:pBdr/w:bottom/@w:color)"), "F28C28");
    // Only the explicit break counts here; the heading's pageBreakBefore is a paragraph property
    // and adds no w:br.
    EXPECT_EQ(d.count("//w:body/w:p/w:r/w:br[@w:type='page']"), 1);
    EXPECT_EQ(d.str("string((//w:body/w:p)[6]/w:pPr/w:pStyle/@w:val)"), "ListBullet");
    EXPECT_EQ(d.str("string((//w:body/w:p)[7]/w:pPr/w:pStyle/@w:val)"), "ListNumber");
}

TEST(DocxFieldTest, ComplexFieldsInOneRunOrSeveral) {
    fs::path path = corvane::office::samples::write_text_document(out_dir());
    auto parts = unzip(path);
    Xml d(parts.at("word/document.xml"));
    // The contents field: one run, five children, dirty begin, plain result.
    const std::string toc = "(//w:body/w:p)[2]/w:r";
    // One run is required first, because the paths below name positions inside that run.
    EXPECT_EQ(d.count(toc), 1);
    EXPECT_EQ(d.child_names(toc), (std::vector<std::string>{"fldChar", "instrText", "fldChar", "t", "fldChar"}));
    EXPECT_EQ(d.str("string(" + toc + "/w:fldChar[1]/@w:fldCharType)"), "begin");
    // The dirty mark asks Word to recompute the field on opening, so the stored result is only a
    // placeholder.
    EXPECT_EQ(d.str("string(" + toc + "/w:fldChar[1]/@w:dirty)"), "true");
    EXPECT_EQ(d.str("string(" + toc + "/w:instrText)"), " TOC \\o \"1-3\" \\h \\z \\u ");
    EXPECT_EQ(d.str("string(" + toc + "/w:instrText/@xml:space)"), "preserve");
    // The result text has no outer spaces and so needs no xml:space, unlike the instruction, which
    // starts and ends with one.
    EXPECT_EQ(d.count(toc + "/w:t/@xml:space"), 0);
    EXPECT_EQ(d.str("string(" + toc + "/w:fldChar[2]/@w:fldCharType)"), "separate");
    EXPECT_EQ(d.str("string(" + toc + "/w:fldChar[3]/@w:fldCharType)"), "end");
    // The caption's SEQ field carries no dirty flag.
    const std::string caption = "(//w:body/w:p)[8]";
    EXPECT_EQ(d.str("string(" + caption + "/w:pPr/w:pStyle/@w:val)"), "Caption");
    EXPECT_EQ(d.str("string(" + caption + "/w:r[2]/w:instrText)"), " SEQ Table \\* ARABIC ");
    // The predicate tests whether the attribute exists, so even dirty="false" would fail.
    EXPECT_EQ(d.count(caption + "/w:r[2]/w:fldChar[@w:dirty]"), 0);
    EXPECT_EQ(d.str("string(" + caption + "/w:r[2]/w:t)"), "1");
    // A field over several runs: begin, instruction, separate, result, end.
    const std::string split = "(//w:body/w:p)[9]";
    // The paragraph's first run stands before the field, and the five field pieces follow as runs
    // 2 to 6.
    EXPECT_EQ(d.count(split + "/w:r"), 6);
    EXPECT_EQ(d.str("string(" + split + "/w:r[2]/w:fldChar/@w:fldCharType)"), "begin");
    EXPECT_EQ(d.str("string(" + split + "/w:r[3]/w:instrText)"), " NUMPAGES ");
    EXPECT_EQ(d.str("string(" + split + "/w:r[4]/w:fldChar/@w:fldCharType)"), "separate");
    EXPECT_EQ(d.str("string(" + split + "/w:r[5]/w:t)"), "1");
    EXPECT_EQ(d.str("string(" + split + "/w:r[6]/w:fldChar/@w:fldCharType)"), "end");
    // Footer: page and page count, every run grey 8 pt.
    Xml rels(parts.at("word/_rels/document.xml.rels"));
    // The target is relative to the word folder, hence the prefix added below. With no footer
    // relationship the target is empty, and at() throws because no such part exists.
    std::string footer = rel_target_of_type(rels, office::reltype::footer);
    Xml f(parts.at("word/" + footer));
    EXPECT_EQ(f.str("string(//w:p/w:pPr/w:jc/@w:val)"), "center");
    // The comparison is with the whole text, so " NUMPAGES " does not count as a page field.
    EXPECT_EQ(f.count("//w:instrText[.=' PAGE ']"), 1);
    EXPECT_EQ(f.count("//w:instrText[.=' NUMPAGES ']"), 1);
    EXPECT_EQ(f.count("//w:r"), 4);
    // This count must equal the one above; together they show that no run lacks the size or the
    // colour.
    EXPECT_EQ(f.count("//w:r[w:rPr/w:sz/@w:val='16' and w:rPr/w:color/@w:val='52514E']"), 4);
    // Header: banner then running line.
    std::string header = rel_target_of_type(rels, office::reltype::header);
    Xml h(parts.at("word/" + header));
    EXPECT_EQ(h.count("//w:p"), 2);
    EXPECT_EQ(h.str("string((//w:p)[1]//w:t)"), "DRAFT");
    EXPECT_EQ(h.count("(//w:p)[1]/w:r/w:rPr/w:b"), 1);
    EXPECT_EQ(h.str("string((//w:p)[2]//w:t)"), "Running line");
    Xml s(parts.at("word/settings.xml"));
    // This setting makes Word refresh the fields of the whole document when it opens it.
    EXPECT_EQ(s.count("/w:settings/w:updateFields[@w:val='true']"), 1);
}

TEST(DocxOrderTest, PropertiesEndInSchemaOrderWhateverOrderTheyWereAdded) {
    // Insertion order: the layer's own setters in an odd order.
    Document doc;
    Paragraph p = doc.add_paragraph();
    p.set_alignment(Align::center).set_space_after(3).set_keep_with_next().set_style("Heading 1");
    p.set_page_break_before(true).set_bottom_border({}).set_indent_left(pt(10));
    corvane::office::docx::Run r = p.add_run("x");
    r.set_size(9).set_color("112233").set_italic(true).set_bold(true).set_font("Arial").set_underline();
    // The style was the fourth property set but must stand first. Nothing has been saved yet, so
    // the setters themselves have to insert in the right place.
    EXPECT_EQ(office::xml::qname(office::xml::children(p.pPr()).front()), "w:pStyle");
    // The default style is shown by having no style reference.
    Paragraph plain = doc.add_paragraph("plain", "Heading 2");
    plain.set_style("Normal");
    EXPECT_EQ(office::xml::child(plain.pPr(), "w:pStyle"), nullptr);
    EXPECT_EQ(plain.style_name(), "Normal");
    std::vector<std::string> run_order;
    for (xmlNodePtr c : office::xml::children(r.rPr())) run_order.push_back(office::xml::qname(c));
    // The calls were size, colour, italic, bold, font, underline; the result must follow the
    // schema and not the calls.
    EXPECT_EQ(run_order, (std::vector<std::string>{"w:rFonts", "w:b", "w:i", "w:color", "w:sz", "w:u"}));
    // Raw elements a caller appended out of order are put right on saving.
    fs::path text = corvane::office::samples::write_text_document(out_dir());
    fs::path tables = corvane::office::samples::write_table_document(out_dir());
    for (const fs::path& path : {text, tables}) {
        Xml d(path, "word/document.xml");
        for (const char* c : {"pPr", "rPr", "tblPr", "tcPr", "trPr", "sectPr", "tblBorders", "tcBorders", "pBdr",
                              "tcMar", "tblCellMar"})
            expect_schema_order(d, c);
        // Every paragraph's properties first, every run's first.
        EXPECT_EQ(d.count("//w:p/w:pPr[preceding-sibling::*]"), 0);
        // Any element before the properties fails this, whatever its name.
        EXPECT_EQ(d.count("//w:r/w:rPr[preceding-sibling::*]"), 0);
        EXPECT_EQ(d.count("//w:tc/w:tcPr[preceding-sibling::*]"), 0);
        EXPECT_EQ(d.count("//w:body/w:sectPr[following-sibling::*]"), 0);
    }
    // The loop's document is gone by now, so the text sample is parsed again.
    Xml d(text, "word/document.xml");
    const std::string shaded = "//w:body/w:p[.//w:t='Shaded paragraph']";
    EXPECT_EQ(d.child_names(shaded + "/w:pPr"), (std::vector<std::string>{"keepNext", "shd"}));
    EXPECT_EQ(d.child_names(shaded + "/w:r/w:rPr"), (std::vector<std::string>{"rFonts", "b"}));
}

TEST(DocxPictureTest, InlinePicturesTakeTheirProportionsAndUniqueIds) {
    fs::path path = corvane::office::samples::write_picture_document(out_dir());
    auto parts = unzip(path);
    Xml d(parts.at("word/document.xml"));
    // Drawings are numbered from 1 in document order, and sizes are in EMU, 914400 to the inch. A
    // missing drawing gives an empty string, on which stoll throws, so it cannot pass for size 0.
    auto extent = [&](int i, const char* a) {
        return std::stoll(d.str("string((//wp:inline)[" + std::to_string(i) + "]/wp:extent/@" + a + ")"));
    };
    // This is 3 inches; half as many pixels in height gives 1.5 inches below.
    EXPECT_EQ(extent(1, "cx"), 2743200);
    EXPECT_EQ(extent(1, "cy"), 1371600);       // 200 x 100 px
    EXPECT_EQ(extent(2, "cx"), 914400);
    // The division drops the remainder: 914400 * 47 / 34 is 1264023, not 1264023.5. Multiplying
    // first keeps the precision.
    EXPECT_EQ(extent(2, "cy"), 914400 * 47 / 34);  // the JPEG's 34 x 47 px
    EXPECT_EQ(extent(3, "cy"), 457200);        // height given
    EXPECT_EQ(extent(4, "cx"), 1051560);
    EXPECT_EQ(extent(4, "cy"), 1051560);
    // Ids of every drawing in the document and its header are unique.
    Xml rels(parts.at("word/_rels/document.xml.rels"));
    std::string header = rel_target_of_type(rels, office::reltype::header);
    Xml h(parts.at("word/" + header));
    std::set<std::string> ids;
    int drawings = 0;
    for (const Xml* v : {&d, &h})
        for (xmlNodePtr n : v->nodes("//wp:docPr")) {
            // Drawings without an id would all enter as the same empty string and leave the set
            // smaller than the count.
            ids.insert(office::xml::attr(n, "id").value_or(""));
            ++drawings;
        }
    EXPECT_EQ(drawings, 6);
    EXPECT_EQ(ids.size(), 6u);
    // The repeated PNG is stored once; the JPEG keeps its own type.
    int media = 0;
    // The comparison is true only for names that start with the media folder, and each true adds
    // 1. Six drawings need five files because one picture is used twice.
    for (const auto& [name, bytes] : parts) media += name.rfind("word/media/", 0) == 0;
    EXPECT_EQ(media, 5);
    std::string rid1 = d.str("string((//pic:blipFill/a:blip)[1]/@r:embed)");
    std::string rid3 = d.str("string((//pic:blipFill/a:blip)[3]/@r:embed)");
    // The same relationship id means that both drawings point at the same stored part.
    EXPECT_EQ(rid1, rid3);
    Xml types(parts.at("[Content_Types].xml"));
    EXPECT_EQ(types.count("//ct:Default[@Extension='png' and @ContentType='image/png']"), 1);
    EXPECT_EQ(types.count("//ct:Default[@Extension='jpeg' and @ContentType='image/jpeg']"), 1);
    // Header pictures are related from the header part, and the watermark is
    // anchored behind the text.
    EXPECT_EQ(h.count("//wp:anchor[@behindDoc='1']"), 1);
    // The relationships of a part lie in a _rels folder beside it, under the part's name with
    // .rels added.
    std::string header_rels = "word/_rels/" + header + ".rels";
    ASSERT_TRUE(parts.count(header_rels));
    Xml hr(parts.at(header_rels));
    std::string embed = h.str("string((//a:blip)[1]/@r:embed)");
    // Relationship ids are local to a part. The same id in the main document's list may mean
    // something else, so the lookup has to use the header's list.
    EXPECT_EQ(hr.count("//rel:Relationship[@Id='" + embed + "' and @Type='" + std::string(office::reltype::image) + "']"), 1);
    // Reopened, the document keeps handing out fresh drawing ids.
    {
        auto again = Document::open(path);
        again->add_paragraph().add_picture_bytes(corvane::office::samples::png(10, 10), inches(0.2));
        fs::path more = out_dir() / "pictures-reopened.docx";
        again->save(more);
        auto reparts = unzip(more);
        Xml rd(reparts.at("word/document.xml"));
        // Starting from the six old ids, the reopened body may add only the new picture's. A
        // reused number would leave the set at 6.
        std::set<std::string> all = ids;
        for (xmlNodePtr n : rd.nodes("//wp:docPr")) all.insert(office::xml::attr(n, "id").value_or(""));
        EXPECT_EQ(all.size(), 7u);
        // The unchanged header part is kept as it was.
        EXPECT_EQ(reparts.at("word/" + header), parts.at("word/" + header));
    }
    // A file that is no picture.
    Document doc;
    corvane::testing::TempDir dir;
    // The name says PNG but the bytes do not, so the check has to go by the content.
    corvane::base::write_file_atomic(dir.path() / "fake.png", "GIF89a....");
    EXPECT_THROW(doc.add_paragraph().add_picture(dir.path() / "fake.png", inches(1)), corvane::base::ValueError);
}
