/*
 * Checks the CSV reader and writer against literal text, so the expected strings here define the
 * dialect both must agree on. Reading is tested through read_csv, which returns whole records, and
 * through CsvReader, which is stepped with next() and exposes the current record as fields. Tables
 * of cases cover accepted text and text refused for an unclosed quote, and generated texts cover
 * long inputs. Writing is tested by exact output and by feeding it back through read_csv, so a
 * change to the quoting rules on one side has to be matched on the other.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/csv.hpp"

using namespace corvane::base;

using Records = std::vector<std::vector<std::string>>;

TEST(CsvRead, DialectTable) {
    struct Case {
        const char* name;
        std::string text;
        Records want;
    };
    // A quote opens a quoted field only as the field's first character: ab"c keeps its quote, and
    // so does a field with a blank before the quote. Text after the closing quote is appended, so
    // "ab"cd gives abcd. Where a byte-order mark is followed by a or b, the literal is split in
    // two, because a hex escape would otherwise take that letter as another digit.
    const std::vector<Case> cases = {
        {"plain LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"CR LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"lone CR", "a,b\r1,2", {{"a", "b"}, {"1", "2"}}},
        {"no final line break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"quoted comma", "\"x,y\",z\n", {{"x,y", "z"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",2\n", {{"say \"hi\"", "2"}}},
        {"quote inside unquoted field", "ab\"c,d\n", {{"ab\"c", "d"}}},
        {"text after closing quote", "\"ab\"cd,e\n", {{"abcd", "e"}}},
        {"line breaks kept in quotes", "\"l1\r\nl2\nl3\",x\n", {{"l1\r\nl2\nl3", "x"}}},
        {"CR LF inside and outside quotes", "h,c\r\nE1,\"a\r\nb\"\r\nE2,\"\r\n\"\r\n",
         {{"h", "c"}, {"E1", "a\r\nb"}, {"E2", "\r\n"}}},
        {"lone CR inside quotes", "\"a\rb\"\rc", {{"a\rb"}, {"c"}}},
        {"a comment over two lines, with a comma and doubled quotes",
         "E1,202602,OU1,\"counted twice\nsee register, page 4 \"\"R2\"\"\",false,false\nE2,202602,OU1,,false,false\n",
         {{"E1", "202602", "OU1", "counted twice\nsee register, page 4 \"R2\"", "false", "false"},
          {"E2", "202602", "OU1", "", "false", "false"}}},
        {"a second line shaped like a record stays in its field", "E1,\"x\nE9,1,2\",y\n", {{"E1", "x\nE9,1,2", "y"}}},
        {"line breaks in the last field of the text", "a,\"b\n\n\"", {{"a", "b\n\n"}}},
        {"blanks are part of the field", " a , \"b\" \n", {{" a ", " \"b\" "}}},
        {"empty line has no fields", "a\n\nb\n\r\nc\n", {{"a"}, {}, {"b"}, {}, {"c"}}},
        {"trailing comma gives an empty field", "a,\n,\n", {{"a", ""}, {"", ""}}},
        {"quoted empty field", "\"\"\n", {{""}}},
        {"byte-order marks skipped", "\xEF\xBB\xBF\xEF\xBB\xBF" "a,b\n", {{"a", "b"}}},
        {"mark elsewhere kept", "a,\xEF\xBB\xBF" "b\n", {{"a", "\xEF\xBB\xBF" "b"}}},
        {"empty text", "", {}},
        {"real export header", "\"dataelement\",\"period\",\"orgunit\"\r\n\"E1\",\"202401\",\"OU1\"\r\n",
         {{"dataelement", "period", "orgunit"}, {"E1", "202401", "OU1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_csv(c.text), c.want) << c.name;
    }
}

// A quoted field that never closes: the records before it are read, then
// the reader refuses the text, naming the line of the opening quote.
TEST(CsvRead, AQuoteNeverClosedIsRefusedWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        // Complete records that next() must deliver before it throws.
        std::size_t records_before;
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"opened in the last field", "a,\"open\nrest", 0, 1},
        {"a record cut after its first line",
         "dataelement,period,comment,followup\nE1,202601,,false\nE2,202602,\"counted twice", 2, 3},
        {"after CR LF lines", "a\r\nb\r\n\"x", 2, 3},
        {"after lone CRs", "a\rb\r\"x\r\ny", 2, 3},
        {"after a closed field over three lines", "\"a\nb\nc\",d\n\"e", 1, 4},
        {"a doubled quote at the very end", "\"abc\"\"", 0, 1},
        {"a lone quote", "\"", 0, 1},
        {"after byte-order marks", "\xEF\xBB\xBF\"x", 0, 1},
        {"a quote opening a later field", "a,b\nc,\"d\ne,f\n", 1, 2},
    };
    for (const Case& c : cases) {
        CsvReader reader(c.text);
        // Declared outside the try block so that the handler can still compare the count.
        std::size_t read = 0;
        try {
            while (reader.next()) ++read;
            ADD_FAILURE() << c.name << ": read to the end";
        } catch (const CsvError& e) {
            EXPECT_EQ(read, c.records_before) << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_EQ(std::string(e.what()), "a quoted field opened on line " + std::to_string(c.line) +
                                                  " is never closed")
                << c.name;
        }
        EXPECT_THROW(read_csv(c.text), CsvError) << c.name;
    }
    // Raised as a bad input value; a reader told its text's name puts it in
    // front.
    EXPECT_THROW(read_csv("\"x"), ValueError);
    CsvReader named("a\n\"x", "the rates export r.csv");
    EXPECT_TRUE(named.next());
    try {
        named.next();
        ADD_FAILURE() << "read to the end";
    } catch (const CsvError& e) {
        EXPECT_EQ(std::string(e.what()), "the rates export r.csv: a quoted field opened on line 2 is never closed");
        EXPECT_EQ(e.line(), 2u);
    }
}

// The cut record of a large export, with plain rows before and after it:
// the quote opened there swallows every later line, so the text is refused
// at that line.
TEST(CsvRead, AQuoteNeverClosedInTheMiddleOfALargeText) {
    std::string text = "dataelement,period,orgunit,value,comment\n";
    const int rows = 50000, cut = 28761;
    for (int i = 1; i <= rows; ++i) {
        text += "E" + std::to_string(i) + ",202602,OU1," + std::to_string(i % 97);
        text += i == cut ? ",\"counted twice\n" : ",\n";
    }
    CsvReader reader(text);
    std::size_t read = 0;
    try {
        while (reader.next()) ++read;
        ADD_FAILURE() << "read to the end";
    } catch (const CsvError& e) {
        EXPECT_EQ(read, static_cast<std::size_t>(cut));  // the header and the rows before the cut
        EXPECT_EQ(e.line(), static_cast<std::size_t>(cut) + 1);
    }
}

TEST(CsvRead, ViewsStayValidForTheRecordAndBuffersAreReused) {
    // Mixed plain and unquoted-from-scratch fields in one record: every view
    // must still be right once the record is complete.
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // For i = 0 the line is "a""0",plain0,"q"tail,"""" and must read as a"0, plain0, qtail and
        // a single quote. Fields one, three and four differ from their source bytes, while the
        // second can be taken as it stands.
        text += "\"a\"\"" + std::to_string(i) + "\",plain" + std::to_string(i) + ",\"q\"tail,\"\"\"\"\n";
    }
    CsvReader reader(text);
    int n = 0;
    while (reader.next()) {
        // An assertion that stops the test, since the indexing below needs four fields.
        ASSERT_EQ(reader.size(), 4u);
        EXPECT_EQ(reader[0], "a\"" + std::to_string(n));
        EXPECT_EQ(reader[1], "plain" + std::to_string(n));
        EXPECT_EQ(reader[2], "qtail");
        EXPECT_EQ(reader[3], "\"");
        ++n;
        // Record numbers start at 1, so n is raised before the comparison.
        EXPECT_EQ(reader.record_number(), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(n, 200);
    // Calling next() again after the end must return false once more and leave no fields from the
    // last record.
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.fields().empty());
}

TEST(CsvWrite, QuotingAndRoundTrip) {
    EXPECT_EQ(quote_field("plain"), "plain");
    EXPECT_EQ(quote_field("a,b"), "\"a,b\"");
    EXPECT_EQ(quote_field("say \"x\""), "\"say \"\"x\"\"\"");
    EXPECT_EQ(quote_field("l1\nl2"), "\"l1\nl2\"");
    EXPECT_EQ(quote_field("cr\r"), "\"cr\r\"");
    // Blanks need no quotes because the reader keeps them as part of the field.
    EXPECT_EQ(quote_field(" blank "), " blank ");
    EXPECT_EQ(quote_field("x", Quoting::all), "\"x\"");
    EXPECT_EQ(quote_field("", Quoting::all), "\"\"");

    // A record with one empty field and a record with no fields must stay distinct. An empty line
    // reads back as no fields, so the single empty field has to be written as "" even with minimal
    // quoting.
    const Records records = {
        {"dataelement", "period", "orgunit", "value"},
        {"E,1", "2024W5", "say \"hi\"", "12.5"},
        {"multi\r\nline", "", "", " x "},
        {""},
        {},
        {"last"},
    };
    // Both quoting modes are combined with both line ends, and all four outputs must read back as
    // the same records.
    for (Quoting q : {Quoting::minimal, Quoting::all}) {
        for (std::string_view end : {"\r\n", "\n"}) {
            std::string out;
            {
                CsvWriter writer(out, q, end);
                for (const auto& r : records) writer.row(r);
            }
            EXPECT_EQ(read_csv(out), records) << out;
        }
    }

    std::string out;
    // With no further arguments the writer quotes minimally and ends rows with CR LF, as the
    // expected text shows.
    CsvWriter writer(out);
    // Fields added one by one need end_row() to finish the record, whereas row() writes the line
    // end itself.
    writer.field("a").field("b,c");
    writer.end_row();
    writer.row({"1", "2"});
    EXPECT_EQ(out, "a,\"b,c\"\r\n1,2\r\n");
}

TEST(CsvWrite, StreamWriterFlushesEverything) {
    std::ostringstream stream;
    std::string expected;
    {
        // The inner scope destroys the writer before the stream is compared. No flush is called
        // here, so everything must have reached the stream by the end of the destructor.
        CsvWriter writer(stream, Quoting::minimal, "\n");
        for (int i = 0; i < 20000; ++i) {
            const std::string n = std::to_string(i);
            // The view refers to a temporary string that lives until the end of this statement, so
            // it is valid only during the row() call.
            writer.row({std::string_view("E" + n), std::string_view("v,") });
            expected += "E" + n + ",\"v,\"\n";
        }
    }
    // The 20000 rows come to 228890 bytes, so a lost, repeated or reordered block anywhere shows
    // up as a difference.
    EXPECT_EQ(stream.str(), expected);
}
