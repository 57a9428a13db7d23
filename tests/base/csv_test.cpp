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
        {"blanks are part of the field", " a , \"b\" \n", {{" a ", " \"b\" "}}},
        {"empty line has no fields", "a\n\nb\n\r\nc\n", {{"a"}, {}, {"b"}, {}, {"c"}}},
        {"trailing comma gives an empty field", "a,\n,\n", {{"a", ""}, {"", ""}}},
        {"quoted empty field", "\"\"\n", {{""}}},
        {"unclosed quote runs to the end", "a,\"open\nrest", {{"a", "open\nrest"}}},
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

TEST(CsvRead, ViewsStayValidForTheRecordAndBuffersAreReused) {
    // Mixed plain and unquoted-from-scratch fields in one record: every view
    // must still be right once the record is complete.
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "\"a\"\"" + std::to_string(i) + "\",plain" + std::to_string(i) + ",\"q\"tail,\"\"\"\"\n";
    }
    CsvReader reader(text);
    int n = 0;
    while (reader.next()) {
        ASSERT_EQ(reader.size(), 4u);
        EXPECT_EQ(reader[0], "a\"" + std::to_string(n));
        EXPECT_EQ(reader[1], "plain" + std::to_string(n));
        EXPECT_EQ(reader[2], "qtail");
        EXPECT_EQ(reader[3], "\"");
        ++n;
        EXPECT_EQ(reader.record_number(), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(n, 200);
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.fields().empty());
}

TEST(CsvWrite, QuotingAndRoundTrip) {
    EXPECT_EQ(quote_field("plain"), "plain");
    EXPECT_EQ(quote_field("a,b"), "\"a,b\"");
    EXPECT_EQ(quote_field("say \"x\""), "\"say \"\"x\"\"\"");
    EXPECT_EQ(quote_field("l1\nl2"), "\"l1\nl2\"");
    EXPECT_EQ(quote_field("cr\r"), "\"cr\r\"");
    EXPECT_EQ(quote_field(" blank "), " blank ");
    EXPECT_EQ(quote_field("x", Quoting::all), "\"x\"");
    EXPECT_EQ(quote_field("", Quoting::all), "\"\"");

    const Records records = {
        {"dataelement", "period", "orgunit", "value"},
        {"E,1", "2024W5", "say \"hi\"", "12.5"},
        {"multi\r\nline", "", "", " x "},
        {""},
        {},
        {"last"},
    };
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
    CsvWriter writer(out);
    writer.field("a").field("b,c");
    writer.end_row();
    writer.row({"1", "2"});
    EXPECT_EQ(out, "a,\"b,c\"\r\n1,2\r\n");
}

TEST(CsvWrite, StreamWriterFlushesEverything) {
    std::ostringstream stream;
    std::string expected;
    {
        CsvWriter writer(stream, Quoting::minimal, "\n");
        for (int i = 0; i < 20000; ++i) {
            const std::string n = std::to_string(i);
            writer.row({std::string_view("E" + n), std::string_view("v,") });
            expected += "E" + n + ",\"v,\"\n";
        }
    }
    EXPECT_EQ(stream.str(), expected);
}
