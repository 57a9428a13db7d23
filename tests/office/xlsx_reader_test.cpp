// The workbook reader: values of every kind from a workbook written with
// libxlsxwriter directly (dates, formulas with cached results, booleans,
// inline texts) and from one LibreOffice wrote; refusals of files that are
// no workbook.
#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <cmath>
#include <fstream>

#include "base/error.hpp"
#include "office/xlsx_reader.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "base/files.hpp"

namespace fs = std::filesystem;
using namespace corvane::office;
using corvane::base::ValueError;
namespace t = corvane::testing;
namespace ooxml = corvane::testing::ooxml;

namespace {

// Dates in built-in and custom formats, numbers in formats that only look
// like dates, booleans, error values and formulas with cached results.
fs::path write_kinds_workbook(bool inline_texts) {
    const fs::path folder = t::own_output_dir("office/reader");
    // Each variant gets its own file name, so the shared and inline workbooks do not overwrite
    // each other. The missing-sheet test looks for reader_kinds.xlsx in an error message, so that
    // name is tied to it.
    fs::path file = folder / (inline_texts ? "reader_kinds_inline.xlsx" : "reader_kinds.xlsx");
    lxw_workbook_options options{};
    options.constant_memory = inline_texts ? 1 : 0;  // constant memory writes inline texts
    lxw_workbook* book = workbook_new_opt(corvane::base::path_text(file).c_str(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(book, "Kinds");
    lxw_format* builtin_date = workbook_add_format(book);
    // A built-in index puts only an id in the styles, with no format code, so the reader must know
    // 14 as a date by its number. The custom format below must be recognised from its code
    // instead.
    format_set_num_format_index(builtin_date, 14);
    lxw_format* custom_datetime = workbook_add_format(book);
    format_set_num_format(custom_datetime, "dd/mm/yyyy hh:mm");
    lxw_format* two_decimals = workbook_add_format(book);
    format_set_num_format(two_decimals, "0.00");
    lxw_format* quoted = workbook_add_format(book);
    // The d and y here stand inside quotes and are literal text; the d of [Red] below names a
    // colour. Neither makes the number a date.
    format_set_num_format(quoted, "0 \"days\"");
    lxw_format* coloured = workbook_add_format(book);
    format_set_num_format(coloured, "[Red]0.0");
    lxw_format* time_only = workbook_add_format(book);
    format_set_num_format_index(time_only, 20);  // h:mm

    // Rows are written in increasing order because constant memory mode flushes a row once a later
    // one is begun and cannot return to it. Indexes count from 0, so row 1, column 0 is cell A2.
    worksheet_write_string(ws, 0, 0, "Label", nullptr);
    worksheet_write_string(ws, 0, 1, "Value", nullptr);
    lxw_datetime d1 = {2026, 1, 15, 0, 0, 0};
    // A date is stored as a plain serial number, and the format alone marks it as a date; without
    // it the cell would read back as 46037.
    worksheet_write_datetime(ws, 1, 0, &d1, builtin_date);
    lxw_datetime d2 = {2025, 12, 31, 13, 45, 0};
    worksheet_write_datetime(ws, 1, 1, &d2, custom_datetime);
    worksheet_write_number(ws, 2, 0, 3.14159, two_decimals);
    worksheet_write_number(ws, 2, 1, 12, quoted);
    worksheet_write_number(ws, 3, 0, 7.5, coloured);
    worksheet_write_number(ws, 3, 1, 0.75, time_only);
    worksheet_write_boolean(ws, 4, 0, 1, nullptr);
    worksheet_write_boolean(ws, 4, 1, 0, nullptr);
    // libxlsxwriter calculates nothing: the last argument is stored as the formula's result, here
    // 3.14159 * 2.
    worksheet_write_formula_num(ws, 5, 0, "=A3*2", nullptr, 6.28318);
    worksheet_write_formula_str(ws, 5, 1, "=\"x\"&\"y\"", nullptr, "xy");
    worksheet_write_formula(ws, 6, 0, "=1/0", nullptr);  // cached 0: libxlsxwriter writes <v>0</v>
    worksheet_write_string(ws, 7, 2, "Texte accentué\tavec tab", nullptr);
    // A stored zero at D9 must stay distinct from an empty cell. It also sets the sheet's extent,
    // with C9 left unwritten beside it.
    worksheet_write_number(ws, 8, 3, 0, nullptr);
    workbook_add_worksheet(book, "Empty");
    // Closing writes the file and frees the book, so it must come before the path is returned.
    // EXPECT is used since gtest's ASSERT macros do not compile in a function that returns a
    // value.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return file;
}

}  // namespace

// Date letters count only outside quotes, colour brackets and escapes: \d is a literal d, and _m
// is a blank as wide as an m. A locale prefix such as [$-409] does not hide the date after it, and
// capitals count like small letters.
TEST(XlsxReader, DateFormatCodes) {
    const std::pair<const char*, bool> cases[] = {
        {"General", false}, {"0.00", false}, {"#,##0", false}, {"0%", false}, {"0 \"days\"", false},
        {"[Red]0.0", false}, {"\\d0", false}, {"0_m", false}, {"#,##0 \"hours\";[Blue]-0", false},
        {"yyyy-mm-dd", true}, {"yyyy\\-mm\\-dd", true}, {"dd/mm/yyyy hh:mm", true}, {"[$-409]d-mmm-yy", true},
        {"h:mm AM/PM", true}, {"mm:ss", true}, {"\"Date: \"dd", true}, {"[h]:mm", true}, {"DD.MM.YYYY", true},
    };
    for (auto [code, date] : cases) EXPECT_EQ(is_date_format_code(code), date) << code;
    for (int id : {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47}) EXPECT_TRUE(is_builtin_date_format(id)) << id;
    // 13, 23, 44 and 48 are the direct neighbours of the date ranges 14 to 22 and 45 to 47, so a
    // range one too wide fails here.
    for (int id : {0, 1, 2, 9, 10, 13, 23, 37, 44, 48, 49}) EXPECT_FALSE(is_builtin_date_format(id)) << id;
}

TEST(XlsxReader, SerialNumbersAsDates) {
    struct Case {
        double serial;
        bool date1904;
        // The time is part of the text only when it is not midnight.
        const char* iso;
    };
    // The 1900 system counts a 29 February 1900 that never existed as serial 60, so 59 is 28
    // February and 61 is 1 March. In the 1904 system day 0 is 1 January 1904. The fraction is the
    // part of the day: 0.5729166667 * 24 is 13.75 hours, or 13:45. The last case lies under a
    // tenth of a millisecond before midnight and must round up into the next day, 45658.
    const Case cases[] = {
        {1, false, "1900-01-01"},       {59, false, "1900-02-28"},         {61, false, "1900-03-01"},
        {45292, false, "2024-01-01"},   {46037, false, "2026-01-15"},      {46022.5729166667, false, "2025-12-31 13:45:00"},
        {0.75, false, "1899-12-30 18:00:00"}, {0, true, "1904-01-01"},    {44000.25, true, "2024-06-19 06:00:00"},
        {45657.999999999, false, "2025-01-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(date_from_serial(c.serial, c.date1904).iso(), c.iso) << c.serial;
    EXPECT_THROW(date_from_serial(std::nan(""), false), ValueError);
}

TEST(XlsxReader, ReadsEveryKindOfCell) {
    // Both ways of storing texts must give the same answers, so one set of expectations serves the
    // two files.
    for (bool inline_texts : {false, true}) {
        SCOPED_TRACE(inline_texts ? "inline texts" : "shared texts");
        XlsxReader reader(write_kinds_workbook(inline_texts));
        EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"Kinds", "Empty"}));
        const auto& s = reader.sheet("Kinds");
        EXPECT_EQ(s.cell("A1").as_text(), "Label");
        // The kind is asserted before the value is taken, so a wrong kind ends the test here and
        // as_date is not asked of a cell that holds no date.
        ASSERT_TRUE(s.cell("A2").is_date());
        EXPECT_EQ(s.cell("A2").as_date().iso(), "2026-01-15");
        ASSERT_TRUE(s.cell("B2").is_date());
        EXPECT_EQ(s.cell("B2").as_date().iso(), "2025-12-31 13:45:00");
        ASSERT_TRUE(s.cell("A3").is_number());
        EXPECT_DOUBLE_EQ(*s.cell("A3").as_number(), 3.14159);
        EXPECT_EQ(s.cell("B3").as_number(), 12.0);
        EXPECT_EQ(s.cell("A4").as_number(), 7.5);
        // 0.75 under h:mm is a time without a day; it still counts as a date, and 0.75 * 24 gives
        // hour 18.
        ASSERT_TRUE(s.cell("B4").is_date());
        EXPECT_EQ(s.cell("B4").as_date().hour, 18);
        ASSERT_TRUE(s.cell("A5").is_boolean());
        EXPECT_TRUE(s.cell("A5").as_boolean());
        EXPECT_FALSE(s.cell("B5").as_boolean());
        EXPECT_EQ(s.cell("B5").text_form(), "False");
        // Formula cells give their cached results, not the formulas.
        EXPECT_DOUBLE_EQ(*s.cell("A6").as_number(), 6.28318);
        EXPECT_EQ(s.cell("B6").as_text(), "xy");
        // The stored 0 comes back, although calculating 1/0 would give an error: the reader does
        // not evaluate formulas.
        EXPECT_EQ(s.cell("A7").as_number(), 0.0);
        EXPECT_EQ(s.cell("C8").as_text(), "Texte accentué\tavec tab");
        EXPECT_EQ(s.cell("D9").as_number(), 0.0);
        // C9 is a gap in a row that has a cell, Z100 lies beyond the used range; both read as
        // empty and do not throw.
        EXPECT_TRUE(s.cell("C9").empty());
        EXPECT_TRUE(s.cell("Z100").empty());
        // Extents count from 1: the last cell, written at row 8, column 3, is D9.
        EXPECT_EQ(s.max_row(), 9u);
        EXPECT_EQ(s.max_column(), 4u);
        EXPECT_EQ(reader.sheet("Empty").max_row(), 0u);
        EXPECT_TRUE(reader.sheet("Empty").rows().empty());
    }
}

TEST(XlsxReader, ReadsAWorkbookLibreOfficeWrote) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice missing";
    t::TempDir dir;
    fs::path csv = dir.path() / "microplan.csv";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // conversion reads it.
    std::ofstream(csv) << "District,Name,Population totale estimee,Date,Double,Note\n"
                          "1,District Dunor,125000,2026-01-15,=C2*2,\n"
                          "2,District Kel,98000.5,2026-02-28,=C3*2,revu\n"
                          "3,TOTAL,,,=C4*2,\n";
    std::string log;
    auto xlsx = t::soffice_convert(csv, "xlsx", t::own_output_dir("office"), &log);
    ASSERT_TRUE(xlsx) << log;
    XlsxReader reader(*xlsx);
    ASSERT_EQ(reader.sheet_names().size(), 1u);
    // The sheet name is the converter's choice, so it is taken from the file.
    const auto& s = reader.sheet(reader.sheet_names()[0]);
    EXPECT_EQ(s.cell("B1").as_text(), "Name");
    EXPECT_EQ(s.cell("B2").as_text(), "District Dunor");
    EXPECT_EQ(s.cell("A2").text_form(), "1");
    EXPECT_EQ(s.cell("C2").as_number(), 125000.0);
    EXPECT_EQ(s.cell("C3").as_number(), 98000.5);
    ASSERT_TRUE(s.cell("D2").is_date());
    EXPECT_EQ(s.cell("D2").as_date().iso(), "2026-01-15");
    EXPECT_EQ(s.cell("D3").as_date().iso(), "2026-02-28");
    EXPECT_EQ(s.cell("E2").as_number(), 250000.0);  // the formula's stored result
    EXPECT_EQ(s.cell("E3").as_number(), 196001.0);
    // C4 is empty and counts as 0 in =C4*2, so the result is a stored 0, while C4 itself must read
    // as empty.
    EXPECT_EQ(s.cell("E4").as_number(), 0.0);
    EXPECT_TRUE(s.cell("C4").empty());
    EXPECT_EQ(s.cell("F3").as_text(), "revu");
    EXPECT_EQ(s.max_row(), 4u);
}

TEST(XlsxReader, RefusesFilesThatAreNoWorkbook) {
    t::TempDir dir;
    fs::path text = dir.path() / "export.xlsx";
    std::ofstream(text) << "<html><body>Please log in</body></html>";
    fs::path docx = dir.path() / "letter.xlsx";
    ooxml::write_zip(docx, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<document/>"}});
    fs::path broken = dir.path() / "broken.xlsx";
    ooxml::write_zip(broken, {{"xl/workbook.xml", "<workbook><sheets><sheet"}});
    fs::path wrong_root = dir.path() / "wrong.xlsx";
    ooxml::write_zip(wrong_root, {{"xl/workbook.xml", "<presentation/>"}});
    // The cell asks for shared text number 5, but the archive has no shared text table.
    fs::path bad_index = dir.path() / "index.xlsx";
    ooxml::write_zip(bad_index,
              {{"xl/workbook.xml",
                "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
               {"xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" Target=\"worksheets/s.xml\"/>"
                "</Relationships>"},
               {"xl/worksheets/s.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>"
                                       "</sheetData></worksheet>"}});
    // Nested entities that would expand to gigabytes are refused, not expanded.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">";
    // Entity a holds 10 letters and each later one repeats the one before it ten times: b is 100
    // letters, and j, the ninth step, is 10^10.
    for (int i = 1; i < 10; ++i) {
        std::string prev(1, static_cast<char>('a' + i - 1));
        laughs += "<!ENTITY " + std::string(1, static_cast<char>('a' + i)) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&" + prev + ";";
        laughs += "\">";
    }
    laughs += "]><workbook><sheets><sheet name=\"&j;\"/></sheets></workbook>";
    fs::path bomb = dir.path() / "bomb.xlsx";
    ooxml::write_zip(bomb, {{"xl/workbook.xml", laughs}});
    for (const fs::path& file : {text, docx, broken, wrong_root, bad_index, bomb, dir.path() / "missing.xlsx"}) {
        try {
            // Only the constructor runs here, so a bad index inside a sheet must already be found
            // while the workbook is opened.
            XlsxReader reader(file);
            ADD_FAILURE() << file << " was read";
        } catch (const ValueError& e) {
            // Whatever the cause, even a file that does not exist, the message names the file and
            // carries the same phrase. Another exception type would not be caught and would fail
            // the test.
            EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("not a readable .xlsx workbook"), std::string::npos) << e.what();
        }
    }
}

// A workbook in a folder of any name, as a user's Downloads under an
// accented profile name: libzip is given a name it opens on every system.
TEST(XlsxReader, ReadsAWorkbookInAFolderOfAnyName) {
    t::TempDir dir;
    const fs::path folder = dir.path() / corvane::base::path_from("Données été — 東京");
    fs::create_directories(folder);
    const fs::path file = folder / corvane::base::path_from("Microplan révisé.xlsx");
    // The workbook is written under a plain name and then copied, so only the reader has to open
    // the accented path.
    fs::copy_file(write_kinds_workbook(false), file);
    XlsxReader reader(file);
    EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"Kinds", "Empty"}));
    EXPECT_EQ(reader.sheet("Kinds").cell("C8").as_text(), "Texte accentué\tavec tab");
}

TEST(XlsxReader, MissingSheetNamesSheetAndFile) {
    XlsxReader reader(write_kinds_workbook(false));
    EXPECT_TRUE(reader.has_sheet("Kinds"));
    // Sheet names are matched with their case.
    EXPECT_FALSE(reader.has_sheet("kinds"));
    try {
        reader.sheet("HD TARGETS");
        ADD_FAILURE();
    } catch (const ValueError& e) {
        EXPECT_NE(std::string(e.what()).find("'HD TARGETS'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("reader_kinds.xlsx"), std::string::npos) << e.what();
    }
    // Rows count from 1, so A0 is no cell reference and throws, unlike Z100, which is well formed
    // and merely empty.
    EXPECT_THROW(reader.sheet("Kinds").cell("A0"), ValueError);
}
