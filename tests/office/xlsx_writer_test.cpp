// The workbook writer: every feature written to a file that is reopened as
// a zip of XML parts, read back, opened by openpyxl and rendered by
// LibreOffice.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "office/errors.hpp"
#include "office/xlsx_reader.hpp"
#include "office/xlsx_writer.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace corvane::office;
using corvane::base::ValueError;
namespace t = corvane::testing;
namespace ooxml = corvane::testing::ooxml;

namespace {

// Two small helpers carry these tests. write_feature_workbook() builds one three-sheet workbook
// through XlsxWorkbook and XlsxSheet, saves it and returns its path; the XML, reader, openpyxl and
// LibreOffice tests each call it and compare against its literal rows. A change to a row, width or
// title there must therefore be repeated in those expectations. contains() does the XML checks as
// plain substring searches, so attribute order and number format count as well as the values. The
// remaining tests build small workbooks of their own, and the parts that need external programs
// come after a skip guard.
bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// The workbook that uses every writer feature: a retitled first sheet, a
// styled header, numbers, texts, empty cells beside zeros, widths, frozen
// panes and the auto-filter over the used range.
fs::path write_feature_workbook() {
    XlsxWorkbook book;
    // A new workbook already has one sheet, which active() returns. add_sheet() puts further
    // sheets behind it, so this one is sheet1.xml, "Indicators" sheet2.xml and "Findings"
    // sheet3.xml.
    XlsxSheet& readme = book.active();
    readme.set_title("Read me");
    readme.append({std::string("Data quality review: Malaria")});
    readme.append({std::string("REGION, January 2026")});
    // A row holding one absent value still takes up a row number: the next text lands in row 4,
    // the max_row() the reader test expects.
    readme.append({XlsxValue{}});
    readme.append({std::string("A blank cell means the facility did not report that figure.")});
    readme.set_column_width("A", 110);

    XlsxSheet& ind = book.add_sheet("Indicators");
    ind.append({std::string("Facility"), std::string("Health area"), std::string("District"), std::string("Cases"),
                std::string("Tested")});
    // Rows count from 1, and a row must exist before it can be styled; style_row() on a row not
    // yet appended throws ValueError. Hence the header is appended first.
    ind.style_row(1, XlsxStyle::header("4F81BD"));
    ind.append({std::string("Alpha CSI"), std::string("Nord"), std::string("Dunor"), 12.0, 0.0});
    // Absent values sit at B3 and D3 here and at C4 in the next row, while E2 above holds a real
    // 0.0. The tests look these cells up by reference, so moving a column breaks them.
    ind.append({std::string("Béta clinique"), XlsxValue{}, std::string("Dunor"), XlsxValue{}, 2.5});
    ind.append({std::string("Gamma"), std::string("Sud"), XlsxValue{}, 1e6, -3.25});
    ind.freeze_panes("A2");
    // Without an argument the filter covers the used range. It is set after the last append, when
    // five columns by four rows give A1:E4.
    ind.set_auto_filter();
    const double widths[] = {38, 22, 16, 14, 14};
    // column_letters() counts from 1, so i + 1 turns 0..4 into A..E.
    for (std::size_t i = 0; i < 5; ++i) ind.set_column_width(column_letters(i + 1), widths[i]);

    XlsxSheet& empty = book.add_sheet("Findings");
    // A sheet with a header and no data rows: its used range is the single row A1:B1, and the
    // filter must still be written for it.
    empty.append({std::string("Unit"), std::string("Level")});
    empty.style_row(1, XlsxStyle::header("4F81BD"));
    empty.freeze_panes("A2");
    empty.set_auto_filter();

    fs::path out = t::own_output_dir("office") / "workbook_features.xlsx";
    book.save(out);
    return out;
}

}  // namespace

TEST(XlsxWriter, ColumnLettersAndReferences) {
    // The pairs sit where the letters roll over, since the scheme has no zero digit: 26 is Z, 27
    // is AA (1 x 26 + 1), 702 is ZZ (26 x 26 + 26) and 703 needs a third letter. 16384, XFD, is
    // the last column of an xlsx sheet.
    const std::pair<std::size_t, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"},
                                                         {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (auto [n, letters] : cases) {
        EXPECT_EQ(column_letters(n), letters);
        EXPECT_EQ(column_number(letters), n);
    }
    // Lower case is accepted on the way in: a is 1 and b is 2, so 1 x 26 + 2 = 28.
    EXPECT_EQ(column_number("ab"), 28u);
    // The values just outside 1..16384 are refused in both directions; XFE below would be column
    // 16385.
    EXPECT_THROW(column_letters(0), ValueError);
    EXPECT_THROW(column_letters(16385), ValueError);
    EXPECT_THROW(column_number("XFE"), ValueError);
    EXPECT_THROW(column_number("A1"), ValueError);
    // The pair is row first, then column, the reverse of the order in the text: B12 gives 12 and
    // 2.
    EXPECT_EQ(parse_cell_reference("B12"), (std::pair<std::size_t, std::size_t>{12, 2}));
    EXPECT_EQ(parse_cell_reference("$AA$3"), (std::pair<std::size_t, std::size_t>{3, 27}));
    // Each string breaks the form letters-then-row in one way: empty, no letters, no row, row
    // zero, a sign, the digits first, a trailing letter.
    for (const char* bad : {"", "12", "B", "B0", "B-1", "1B", "B1x"}) EXPECT_THROW(parse_cell_reference(bad), ValueError) << bad;
}

TEST(XlsxWriter, TracksNextRowAndUsedRange) {
    XlsxWorkbook book;
    XlsxSheet& s = book.active();
    EXPECT_EQ(s.next_row(), 1u);
    // An empty sheet reports A1:A1 rather than an empty text, so callers get a valid range even
    // before the first append.
    EXPECT_EQ(s.used_range(), "A1:A1");
    s.append({1.0, 2.0});
    s.append({std::string("x"), XlsxValue{}, XlsxValue{}, 4.0});
    // An empty row adds no cells but still advances the row counter, which is why next_row() is 4.
    // In the range A1:D3 the column comes from the second row, the widest, and the 3 from this
    // one.
    s.append({});
    EXPECT_EQ(s.next_row(), 4u);
    EXPECT_EQ(s.max_row(), 3u);
    EXPECT_EQ(s.max_column(), 4u);
    EXPECT_EQ(s.used_range(), "A1:D3");
    s.set_auto_filter();
    EXPECT_EQ(s.auto_filter().value(), "A1:D3");
    // A single cell in lower case is normalised to a full range, B2:B2.
    s.set_auto_filter("b2");
    EXPECT_EQ(s.auto_filter().value(), "B2:B2");
    // The corners must run from top left to bottom right; a reversed range is refused, not
    // swapped.
    EXPECT_THROW(s.set_auto_filter("C3:A1"), ValueError);
}

TEST(XlsxWriter, RefusesWhatExcelCannotHold) {
    XlsxWorkbook book;
    book.add_sheet("Data");
    EXPECT_THROW(book.add_sheet("data"), ValueError);  // letter case ignored
    // Excel's rules for sheet names, one breach each: empty, a forbidden character, an apostrophe
    // at the ends, and more than 31 characters (26 letters and 6 digits make 32).
    for (const char* bad : {"", "a/b", "a[1]", "what?", "x:y", "'quoted'", "abcdefghijklmnopqrstuvwxyz123456"})
        EXPECT_THROW(book.add_sheet(bad), ValueError) << bad;
    EXPECT_NO_THROW(book.add_sheet("Évolution par aire de santé"));  // 27 characters, more bytes
    // NaN and infinity have no number form in a sheet's XML, and the byte 0xFF below cannot occur
    // in UTF-8, so these rows are refused at append time instead of spoiling the file later.
    EXPECT_THROW(book.active().append({std::nan("")}), ValueError);
    EXPECT_THROW(book.active().append({INFINITY}), ValueError);
    EXPECT_THROW(book.active().append({std::string("\xff")}), ValueError);
    // The three refused rows left nothing behind: this one becomes row 1, and style_row(2) below
    // still finds no second row.
    book.active().append({1.0});
    // G is not a hex digit. The next line has a valid colour but a missing row, so the two causes
    // are checked apart.
    EXPECT_THROW(book.active().style_row(1, XlsxStyle::header("4F81BG")), ValueError);
    EXPECT_THROW(book.active().style_row(2, XlsxStyle::header("4F81BD")), ValueError);
    EXPECT_THROW(book.active().set_column_width("A", -1), ValueError);
    // A retitle into a taken name is caught when the workbook is written.
    book.active().set_title("DATA");
    EXPECT_THROW(book.bytes(), ValueError);
}

TEST(XlsxWriter, WritesEveryFeatureIntoTheXml) {
    fs::path file = write_feature_workbook();
    ASSERT_TRUE(fs::exists(file));

    // value_or("") turns a missing part into an empty text, so the checks below fail one by one
    // instead of the test ending in an exception.
    std::string workbook = ooxml::try_zip_entry(file, "xl/workbook.xml").value_or("");
    auto a = workbook.find("name=\"Read me\""), b = workbook.find("name=\"Indicators\""), c = workbook.find("name=\"Findings\"");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // The auto-filter's defined name is what Excel needs to show the arrows.
    EXPECT_TRUE(contains(workbook, "_xlnm._FilterDatabase"));

    std::string sheet = ooxml::try_zip_entry(file, "xl/worksheets/sheet2.xml").value_or("");
    // Freezing at A2 keeps what lies above and left of that cell: one row, hence ySplit="1", and
    // no columns, hence no xSplit.
    EXPECT_TRUE(contains(sheet, "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>")) << sheet;
    EXPECT_TRUE(contains(sheet, "<autoFilter ref=\"A1:E4\"/>"));
    EXPECT_TRUE(contains(sheet, "<dimension ref=\"A1:E4\"/>"));
    // Widths: libxlsxwriter stores the width with the font's padding.
    EXPECT_TRUE(contains(sheet, "<col min=\"1\" max=\"1\" width=\"38.7109375\" customWidth=\"1\"/>")) << sheet;
    // The width of 22 becomes 22 x 7 + 5 = 159 pixels; 159 / 7, cut down to a multiple of 1/256,
    // is 22.7109375.
    EXPECT_TRUE(contains(sheet, "<col min=\"2\" max=\"2\" width=\"22.7109375\" customWidth=\"1\"/>"));
    // A reported zero is a number cell; an absent value writes no cell.
    EXPECT_TRUE(contains(sheet, "<c r=\"E2\"><v>0</v></c>")) << sheet;
    // The search is for the bare reference, so even a blank cell written with just a style would
    // fail it.
    EXPECT_FALSE(contains(sheet, "r=\"D3\""));
    EXPECT_FALSE(contains(sheet, "r=\"B3\""));
    EXPECT_FALSE(contains(sheet, "r=\"C4\""));
    // A million must be written with plain digits, not in exponent form such as 1e+06.
    EXPECT_TRUE(contains(sheet, "<c r=\"D4\"><v>1000000</v></c>"));

    std::string findings = ooxml::try_zip_entry(file, "xl/worksheets/sheet3.xml").value_or("");
    EXPECT_TRUE(contains(findings, "<autoFilter ref=\"A1:B1\"/>"));

    std::string styles = ooxml::try_zip_entry(file, "xl/styles.xml").value_or("");
    EXPECT_TRUE(contains(styles, "<b/>"));
    // Colours are stored as eight hex digits with the opacity in front, so 4F81BD appears as
    // FF4F81BD.
    EXPECT_TRUE(contains(styles, "<color rgb=\"FFFFFFFF\"/>"));
    EXPECT_TRUE(contains(styles, "<patternFill patternType=\"solid\"><fgColor rgb=\"FF4F81BD\"/>")) << styles;
    // Header cells carry that style; the body cells carry none.
    EXPECT_TRUE(contains(sheet, "<c r=\"A1\" s=\"1\" t=\"s\">"));
    // t="s" marks the value as an index into the shared strings. The missing s attribute means the
    // default format.
    EXPECT_TRUE(contains(sheet, "<c r=\"A2\" t=\"s\">"));
}

TEST(XlsxWriter, ReaderReadsTheWrittenWorkbookBack) {
    fs::path file = write_feature_workbook();
    XlsxReader reader(file);
    EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"Read me", "Indicators", "Findings"}));
    const auto& readme = reader.sheet("Read me");
    EXPECT_EQ(readme.cell("A1").as_text(), "Data quality review: Malaria");
    EXPECT_TRUE(readme.cell("A3").empty());
    EXPECT_EQ(readme.max_row(), 4u);
    const auto& ind = reader.sheet("Indicators");
    EXPECT_EQ(ind.max_row(), 4u);
    EXPECT_EQ(ind.max_column(), 5u);
    EXPECT_EQ(ind.cell("A3").as_text(), "Béta clinique");
    EXPECT_EQ(ind.cell("D2").as_number(), 12.0);
    EXPECT_EQ(ind.cell("D2").text_form(), "12");
    EXPECT_EQ(ind.cell("E2").as_number(), 0.0);
    EXPECT_TRUE(ind.cell("D3").empty());
    EXPECT_TRUE(ind.cell("B3").empty());
    EXPECT_EQ(ind.cell("E3").as_number(), 2.5);
    EXPECT_EQ(ind.cell("E4").as_number(), -3.25);
    auto rows = ind.rows();
    ASSERT_EQ(rows.size(), 4u);
    // rows() pads each row to the sheet's width: row 3 has five entries although B3 and D3 were
    // not written. Both indexes count from 0, so rows[3][2] below is C4.
    EXPECT_EQ(rows[2].size(), 5u);
    EXPECT_TRUE(rows[3][2].empty());
}

TEST(XlsxWriter, FormulasKeepTheirResults) {
    XlsxWorkbook book;
    XlsxSheet& sheet = book.active();
    sheet.append({std::string("Area"), 120.0, 80.0});
    sheet.append({std::string("Total")});
    // The caller supplies the result; it is stored beside the formula so that a program which does
    // not calculate still reads 240 (120 x 2). B2 and D1 both lie beyond the values appended to
    // their rows.
    sheet.set_formula("B2", "=B1*2", 240.0);
    sheet.set_formula("D1", "=SUM(B1:C1)", 200.0);
    EXPECT_THROW(sheet.set_formula("C2", "=1/0", std::nan("")), ValueError);
    // cells() counts from 0, so [1][1] is B2. The null check ends the test before the pointer is
    // dereferenced.
    ASSERT_NE(sheet.formula_of(sheet.cells()[1][1]), nullptr);
    EXPECT_EQ(*sheet.formula_of(sheet.cells()[1][1]), "=B1*2");
    t::TempDir dir;
    book.save(dir.path() / "formulas.xlsx");
    const std::string xml = ooxml::zip_entry(dir.path() / "formulas.xlsx", "xl/worksheets/sheet1.xml");
    // In memory the formula keeps its leading "=", while the file format stores it without one.
    EXPECT_TRUE(contains(xml, "<f>B1*2</f><v>240</v>")) << xml;
    EXPECT_TRUE(contains(xml, "<f>SUM(B1:C1)</f><v>200</v>")) << xml;
    XlsxReader reader(dir.path() / "formulas.xlsx");
    EXPECT_EQ(reader.sheet("Sheet").cell("B2").as_number(), 240.0);
    EXPECT_EQ(reader.sheet("Sheet").cell("D1").as_number(), 200.0);
    EXPECT_EQ(reader.sheet("Sheet").cell("C1").as_number(), 80.0);
}

TEST(XlsxWriter, BytesAreAWorkbookToo) {
    XlsxWorkbook book;
    book.active().set_title("Sheet1");
    book.active().append({std::string("Category"), std::string("Series 1")});
    book.active().append({std::string("Dunor"), 4.0});
    book.active().append({std::string("Kel"), XlsxValue{}});
    std::string bytes = book.bytes();
    ASSERT_GT(bytes.size(), 4u);
    // A zip archive begins with the letters PK.
    EXPECT_EQ(bytes.substr(0, 2), "PK");
    t::TempDir dir;
    corvane::base::write_file_atomic(dir.path() / "chart.xlsx", bytes);
    XlsxReader reader(dir.path() / "chart.xlsx");
    EXPECT_EQ(reader.sheet("Sheet1").cell("B2").as_number(), 4.0);
    EXPECT_TRUE(reader.sheet("Sheet1").cell("B3").empty());
}

TEST(XlsxWriter, TakenBytesAreTheSameWorkbook) {
    // One builder fills both workbooks, so any difference in the output comes from bytes() against
    // take_bytes().
    auto make = [](XlsxWorkbook& book) {
        book.active().set_title("Read me");
        book.active().append({std::string("A blank cell means not reported.")});
        XlsxSheet& s = book.add_sheet("Findings");
        s.append({std::string("Unit"), std::string("Month"), std::string("Value")});
        s.style_row(1, XlsxStyle::header("4F81BD"));
        // The 17 facility names repeat and each fifth month is absent, which mixes shared strings,
        // numbers and missing cells. With the header this makes 301 rows.
        for (int i = 0; i < 300; ++i) {
            XlsxRow row{"Facility " + std::to_string(i % 17), i % 5 ? XlsxValue(std::string("January 2025")) : XlsxValue{},
                        static_cast<double>(i)};
            s.append(std::move(row));
        }
        s.freeze_panes("A2");
        s.set_auto_filter();
        s.set_column_width("A", 38);
    };
    XlsxWorkbook kept, taken;
    make(kept);
    make(taken);
    t::TempDir dir;
    corvane::base::write_file_atomic(dir.path() / "kept.xlsx", kept.bytes());
    corvane::base::write_file_atomic(dir.path() / "taken.xlsx", taken.take_bytes());
    auto parts = ooxml::unzip(dir.path() / "kept.xlsx"), taken_parts = ooxml::unzip(dir.path() / "taken.xlsx");
    // The package's creation time may differ by a second.
    parts.erase("docProps/core.xml");
    taken_parts.erase("docProps/core.xml");
    EXPECT_EQ(taken_parts, parts);
    // The name lists still hold docProps/core.xml, which was erased from the maps above, so this
    // also checks that both packages contain it.
    EXPECT_EQ(ooxml::zip_names(dir.path() / "taken.xlsx"), ooxml::zip_names(dir.path() / "kept.xlsx"));
    // The sheets were let go; the workbook kept its cells.
    EXPECT_EQ(taken.sheet(1).max_row(), 0u);
    EXPECT_EQ(kept.sheet(1).max_row(), 301u);
}

TEST(XlsxWriter, SaveReplacesAndRefusesALockedFolder) {
    t::TempDir dir;
    fs::path file = dir.path() / "book.xlsx";
    {
        XlsxWorkbook first;
        first.active().append({std::string("first")});
        first.save(file);
        XlsxWorkbook second;
        second.active().append({std::string("second")});
        second.save(file);
    }
    EXPECT_EQ(XlsxReader(file).sheet("Sheet").cell("A1").as_text(), "second");
    // Both refused saves below must leave the file byte for byte as it is here.
    std::string before = corvane::base::read_file(file);
    // Nothing but the workbook is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

    // LibreOffice's lock file beside the workbook: it is open there.
    {
        // The temporary stream closes at the end of the statement, so the lock file is on disk
        // before save() looks for it.
        std::ofstream(dir.path() / ".~lock.book.xlsx#") << "user";
        XlsxWorkbook other;
        EXPECT_THROW(other.save(file), FileLockedError);
        fs::remove(dir.path() / ".~lock.book.xlsx#");
        EXPECT_EQ(corvane::base::read_file(file), before);
    }
    // An immutable folder stands for a file held by another program.
    CORVANE_NATIVE_TOOLS_ONLY();
    // Setting the immutable flag needs privileges and a file system that supports it; where the
    // command fails the rest is skipped.
    if (t::run_command("chattr +i " + t::shell_quote(dir.path().string())).status != 0) GTEST_SKIP() << "no chattr";
    XlsxWorkbook third;
    third.active().append({std::string("third")});
    try {
        third.save(file);
        ADD_FAILURE() << "saved into an immutable folder";
    } catch (const FileLockedError& e) {
        EXPECT_EQ(e.path(), file);
        EXPECT_NE(std::string(e.what()).find("book.xlsx"), std::string::npos);
    }
    // The flag has to go before TempDir is destroyed, because an immutable folder cannot be
    // emptied or removed.
    t::run_command("chattr -i " + t::shell_quote(dir.path().string()));
    EXPECT_EQ(corvane::base::read_file(file), before);
}

TEST(XlsxWriter, OpenpyxlOpensTheWorkbook) {
    fs::path file = write_feature_workbook();
    CORVANE_NATIVE_TOOLS_ONLY();
    if (t::run_command("/usr/bin/python3 -c 'import openpyxl'").status != 0) GTEST_SKIP() << "python3-openpyxl missing";
    std::string script =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb['Indicators']\n"
        "print(wb.sheetnames, ws.freeze_panes, ws.auto_filter.ref, ws.dimensions)\n"
        "print(repr(ws['D2'].value), repr(ws['E2'].value), repr(ws['D3'].value), ws['A1'].font.b, ws['A1'].fill.fgColor.rgb)\n"
        "print(ws.column_dimensions['A'].width > 38)\n";
    t::TempDir dir;
    std::ofstream(dir.path() / "check.py") << script;
    auto r = t::run_command("/usr/bin/python3 " + t::shell_quote((dir.path() / "check.py").string()) + " " +
                            t::shell_quote(file.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "['Read me', 'Indicators', 'Findings'] A2 A1:E4 A1:E4")) << r.output;
    // openpyxl reads the cells written as 12 and 0 as integers and the absent D3 as None; then
    // come the header's bold flag and its fill colour.
    EXPECT_TRUE(contains(r.output, "12 0 None True FF4F81BD")) << r.output;
    // The line before ends in the fill colour, so "True" followed by a line break can come just
    // from the last print, the width check. It holds because 38 is stored as 38.7109375.
    EXPECT_TRUE(contains(r.output, "True\n")) << r.output;
}

TEST(XlsxWriter, LibreOfficeRendersTheWorkbook) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice missing";
    fs::path file = write_feature_workbook();
    std::string log;
    // The converter's log is collected so that the assertion below can show why no PDF came out.
    auto pdf = t::soffice_convert(file, "pdf", t::own_output_dir("office/pdf"), &log);
    ASSERT_TRUE(pdf) << log;
    EXPECT_GT(t::pdf_page_count(*pdf), 0);
}
