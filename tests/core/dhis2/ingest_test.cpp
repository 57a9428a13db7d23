/*
 * Checks the reading of DHIS2 CSV exports from the smallest step upwards: single cells and
 * header-keyed rows, then data values and rates parsed from text, then whole files and bundles of
 * several parts. Input comes as inline text, as fixture files, or as files written into a
 * temporary directory. Expected results are complete rows, clash lists and message texts, so a
 * changed row order or wording fails here too. The file tests also compare the two entry points,
 * parse_file, which collects rows, and for_each_value, which hands them to a sink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/dhis2/ingest.hpp"
#include "support/support.hpp"

using namespace corvane::core::dhis2;
using namespace corvane::core::dhis2::ingest;
namespace fs = std::filesystem;
using corvane::testing::TempDir;

namespace {

// The fixtures lie beside this file (found from it, so the test also runs
// outside the test driver).
fs::path fixture(const std::string& name) { return fs::path(__FILE__).parent_path() / "fixtures" / name; }

// Returns the path so that a call can stand inside parse_file(...). Several tests write one name
// again and again and rely on the later bytes replacing the earlier ones.
fs::path write(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const fs::path path = dir.path() / name;
    corvane::base::write_file_atomic(path, bytes);
    return path;
}

// Takes the org unit before the period, while the CSV texts in these tests put the period first:
// the line "E,202401,O,C,5," is dv("E", "O", "202401", "C", 5, "202401"). All four ids are
// strings, so a swapped pair compiles and shows up only as a failed comparison. The last argument
// is the month derived from the period, nullopt where there is none.
DataValueRow dv(std::string e, std::string o, std::string p, std::string c, double v,
                std::optional<std::string> m) {
    return DataValueRow{std::move(e), std::move(o), std::move(p), std::move(c), v, std::move(m)};
}

// The deleted column comes last, so a live row under this header ends in a comma.
const std::string DV_HEADER = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";

}  // namespace

// ---------------------------------------------------------------- text readers

TEST(ExportText, NumberReadsCellsMissingIsNeverZero) {
    struct Case {
        std::optional<std::string_view> cell;
        std::optional<double> want;
    };
    // Blanks go both outside and inside the quotes, so "\" 7 \"" gives 7. The whole cell has to be
    // a number: "1,5" and "1 000" give nothing rather than 1, and hexadecimal is refused. A number
    // too large for a double, 1e400, becomes infinity instead of a missing value.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {"", std::nullopt},     {"   ", std::nullopt}, {"0", 0.0},
        {" 12 ", 12.0},              {"\"7\"", 7.0},          {"\" 7 \"", 7.0},      {"1,5", std::nullopt},
        {"N/A", std::nullopt},       {"true", std::nullopt},  {"1e3", 1000.0},      {"-2.5", -2.5},
        {"+4", 4.0},                 {".5", 0.5},             {"1 000", std::nullopt}, {"0x10", std::nullopt},
        {"--1", std::nullopt},       {"\"\"", std::nullopt},  {"1e400", HUGE_VAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number(c.cell), c.want) << (c.cell ? std::string(*c.cell) : "<none>");
    }
    EXPECT_EQ(number("inf"), HUGE_VAL);
    // NaN is unequal to itself, so a row for it in the table above would fail under EXPECT_EQ even
    // with the right result; it needs isnan.
    ASSERT_TRUE(number("nan").has_value());
    EXPECT_TRUE(std::isnan(*number("NaN")));
}

TEST(ExportText, RowsKeysTrimmingAndSkips) {
    EXPECT_TRUE(rows("").empty());
    EXPECT_TRUE(rows(" \n \n").empty());
    EXPECT_TRUE(rows("a,b\n").empty());  // header only

    // The first quote follows blanks and so opens no quoted field; otherwise the commas after it
    // would be swallowed. The stray quotes, the blanks and the byte order mark are then stripped
    // and the name lowercased. Of the five lines below the header, the empty one and ",," give no
    // row, and the cell "surplus" has no header to go under and is lost.
    const auto got = rows("\xEF\xBB\xBF  \"DataElement\"\" , Value ,x\n"
                          " E1 , 5 \n"
                          "\n"
                          ",,\n"
                          "E2\n"
                          "\"a,b\",6,7,surplus\n");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (HeaderRow{{"dataelement", "E1"}, {"value", "5"}}));
    EXPECT_EQ(got[1], (HeaderRow{{"dataelement", "E2"}}));  // short record: keys absent
    EXPECT_EQ(got[2], (HeaderRow{{"dataelement", "a,b"}, {"value", "6"}, {"x", "7"}}));

    // A record of blanks is not empty at this step; a repeated header name
    // keeps the later column.
    const auto blanks = rows("a,a\n  ,\n1,2\n");
    // Emptiness is judged on the cells before trimming: ",," above vanished, while "  ," still
    // gives a row whose cell trims to an empty string.
    ASSERT_EQ(blanks.size(), 2u);
    EXPECT_EQ(blanks[0], (HeaderRow{{"a", ""}}));
    EXPECT_EQ(blanks[1], (HeaderRow{{"a", "2"}}));

    // An empty first line is the header: no row has keys.
    const auto headless = rows("\na,b\n1,2\n");
    // "a,b" counts as a record here, so both remaining lines give rows, though without a single
    // named cell.
    ASSERT_EQ(headless.size(), 2u);
    EXPECT_TRUE(headless[0].empty());
}

TEST(ExportText, ColumnTriesAliasesInOrder) {
    const HeaderRow row{{"categoryoptioncombo", ""}, {"categoryoptioncomboid", "C2"}};
    // An alias that is present but empty is passed over, which is why both orders end at C2. With
    // no match the result is an empty string, so a caller can't tell an absent column from an
    // empty cell.
    EXPECT_EQ(detail::column(row, {"categoryoptioncombo", "categoryoptioncomboid"}), "C2");
    EXPECT_EQ(detail::column(row, {"categoryoptioncomboid", "categoryoptioncombo"}), "C2");
    EXPECT_EQ(detail::column(row, {"missing"}), "");
}

TEST(ExportText, LooksLikeRates) {
    struct Case {
        std::string text;
        bool want;
    };
    // The names dx and pe decide, in either order and any case; ou and value aren't needed. Names
    // must match whole, so "dxx,pe" fails, and only the first line counts, so a leading blank line
    // hides the header.
    const Case cases[] = {
        {"Dx,Pe,Ou,Value\n", true},
        {"\"dx\",\"pe\",\"ou\",\"value\"\r\nx,y,z,1\r\n", true},
        {"\xEF\xBB\xBF pe , DX \n", true},
        {"dataelement,period,orgunit,value\n", false},
        {"\ndx,pe,ou,value\n", false},
        {"", false},
        {"dxx,pe\n", false},
        {"\"dx,pe\"\n", true},  // quotes are not honoured on the first line
    };
    for (const Case& c : cases) EXPECT_EQ(looks_like_rates(c.text), c.want) << c.text;
}

// ---------------------------------------------------------------- data values

TEST(DataValues, RepeatsAndClashes) {
    // Identical rows: one row, no clash.
    auto same = parse_data_values_checked(DV_HEADER + "E,202401,O,C,5,\nE,202401,O,C,5.0,\n");
    // Values are compared as numbers, not as text, so 5 and 5.0 agree.
    EXPECT_EQ(same.rows.size(), 1u);
    EXPECT_TRUE(same.clashes.empty());

    // 5, 7, 5, 7: the first value stands, two clashes.
    auto clash = parse_data_values_checked(DV_HEADER +
                                           "E,202401,O,C,5,\nE,202401,O,C,7,\nE,202401,O,C,5,\nE,202401,O,C,7,\n");
    ASSERT_EQ(clash.rows.size(), 1u);
    EXPECT_EQ(clash.rows[0].value, 5.0);
    // A clash holds the key, the value kept and the value refused. Each repeat is compared with
    // the first value, not with the one before it: the second 5 agrees, and both 7s are reported
    // against 5.
    const Clash want{{"E", "O", "202401", "C"}, 5.0, 7.0};
    EXPECT_EQ(clash.clashes, (std::vector<Clash>{want, want}));

    // The key is the exported period and the combination: a week and its
    // month, or two combinations, are different keys.
    auto keys = parse_data_values_checked(DV_HEADER + "E,2024W5,O,C,1,\nE,202402,O,C,2,\nE,202402,O,D,3,\n");
    EXPECT_EQ(keys.rows.size(), 3u);
    EXPECT_TRUE(keys.clashes.empty());

    // This form returns the rows alone: the repeat is still folded into one row, but the caller
    // gets no sign of the 7.
    EXPECT_EQ(parse_data_values(DV_HEADER + "E,202401,O,C,5,\nE,202401,O,C,7,\n").size(), 1u);
}

TEST(DataValues, DropsDeletedFilteredAndIncompleteRows) {
    // Deleted rows must go before the key map sees them. If the first line took the key, its 1
    // would stand and the live 2 would be reported as a clash.
    const std::string text = DV_HEADER +
                             "E,202401,O,C,1,True\n"   // deleted, any case
                             "E,202401,O,C,2,\n"       // live row of the same key: kept, no clash
                             "E,202402,O,C,3,1\n"      // 1 and yes are no deletion flag
                             "E,202403,O,C,4,yes\n"
                             "E,202404,O,C,,\n"        // empty value
                             "E,202405,O,C,0,\n"       // explicit 0 kept
                             ",202406,O,C,6,\n"        // no element
                             "E,,O,C,6,\n"             // no period
                             "E,202406,,C,6,\n"        // no org unit
                             "X,202401,O,C,8,\n"       // outside the keep set
                             "X,202401,O,C,9,\n";
    const KeepSet keep{"E"};
    const auto got = parse_data_values_checked(text, keep);
    EXPECT_TRUE(got.clashes.empty());  // X never reaches the key map
    ASSERT_EQ(got.rows.size(), 4u);
    EXPECT_EQ(got.rows[0], dv("E", "O", "202401", "C", 2, "202401"));
    EXPECT_EQ(got.rows[1].value, 3);
    EXPECT_EQ(got.rows[2].value, 4);
    EXPECT_EQ(got.rows[3], dv("E", "O", "202405", "C", 0, "202405"));

    // Without a keep set every element stays, and X's two values clash.
    const auto all = parse_data_values_checked(text);
    // The four E rows from above plus X with its first value 8; the 9 is the one clash.
    EXPECT_EQ(all.rows.size(), 5u);
    EXPECT_EQ(all.clashes.size(), 1u);
}

TEST(DataValues, CombinationDefaultsAndAliases) {
    // No combination column at all.
    const auto none = parse_data_values("dataelement,period,orgunit,value\nE,202401,O,1\n");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].combo_id, "default");

    // Alias headers; the first alias present but empty falls to the next.
    const auto alias = parse_data_values(
        "Data Element,PE,OrganisationUnit,CategoryOptionCombo,categoryoptioncomboid,VALUE\n"
        "E,202401,O,,C2,1\n"
        "E,202402,O,,,2\n");
    // Both rows leave CategoryOptionCombo empty. The first finds C2 under the next alias; the
    // second finds nothing under either and gets the same "default" as a text without the column.
    ASSERT_EQ(alias.size(), 2u);
    EXPECT_EQ(alias[0], dv("E", "O", "202401", "C2", 1, "202401"));
    EXPECT_EQ(alias[1].combo_id, "default");
}

TEST(DataValues, PeriodsMapToMonths) {
    struct Case {
        const char* period;
        std::optional<std::string> month;
    };
    // A week belongs to the month of its Thursday: 2024W5 runs from 29 January to 4 February, and
    // its Thursday is 1 February, so 202402. 2020W53 has its Thursday on 31 December and stays in
    // 202012. 2021 has only 52 ISO weeks, so its W53 has no month. Six digits pass through without
    // a check of the month number, as 202413 shows.
    const Case cases[] = {
        {"202401", "202401"}, {"2024W5", "202402"}, {"2025W14", "202504"}, {"2020W53", "202012"},
        {"2021W53", std::nullopt}, {"2024Q1", std::nullopt}, {"2024", std::nullopt},
        {"20240115", std::nullopt}, {"202413", "202413"},
    };
    std::string text = "dataelement,period,orgunit,value\n";
    // Each line has its own period and thus its own key, so no row is folded away and row i still
    // belongs to case i.
    for (const Case& c : cases) text += std::string("E,") + c.period + ",O,1\n";
    const auto got = parse_data_values(text);
    ASSERT_EQ(got.size(), std::size(cases));  // rows without a month still stay
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].period, cases[i].period);
        EXPECT_EQ(got[i].month, cases[i].month) << cases[i].period;
    }
    // The months come out sorted as text, which is also time order as the year leads. The five
    // periods without a month add nothing.
    EXPECT_EQ(months_covered(got), (std::vector<std::string>{"202012", "202401", "202402", "202413", "202504"}));
}

TEST(DataValues, MonthsCovered) {
    const std::vector<DataValueRow> rows{dv("E", "O", "202402", "C", 1, "202402"),
                                         dv("E", "O", "202401", "C", 1, "202401"),
                                         dv("E", "P", "202402", "C", 1, "202402"),
                                         dv("E", "O", "2024Q1", "C", 1, std::nullopt)};
    // Input order and repeats don't matter: 202402 comes first and twice, yet is listed once and
    // second. The quarter's row is passed over.
    EXPECT_EQ(months_covered(rows), (std::vector<std::string>{"202401", "202402"}));
    EXPECT_TRUE(months_covered({}).empty());
}

// ---------------------------------------------------------------- rates

TEST(Rates, DataItemsAndHeaders) {
    // A data item is split at its first dot, so a.b.c gives "a" and "b.c"; without a dot the
    // metric is REPORTING_RATE. Rows with nothing before the dot, no value or no period are
    // dropped, which leaves four of the seven. Unlike data values, rates have no key map, so an
    // identical row comes through twice.
    const auto got = parse_rates(
        "dx,pe,ou,value\n"
        "abc.REPORTING_RATE_ON_TIME,202401,D1,80\n"
        "abc,202401,D1,90\n"
        ".REPORTING_RATE,202401,D1,10\n"
        "a.b.c,202401,D1,5\n"
        "abc,202401,D1,\n"
        "abc,,D1,1\n"
        "abc,202401,D1,90\n");
    const std::vector<RateRow> want{
        {"abc", "REPORTING_RATE_ON_TIME", "202401", "D1", 80},
        {"abc", "REPORTING_RATE", "202401", "D1", 90},
        {"a", "b.c", "202401", "D1", 5},
        {"abc", "REPORTING_RATE", "202401", "D1", 90},  // repeats stay
    };
    EXPECT_EQ(got, want);
    // The period and org unit columns of a rate text are also found under their long names.
    EXPECT_EQ(parse_rates("dx,period,orgunit,value\nabc,202401,D1,1\n"),
              parse_rates("dx,pe,ou,value\nabc,202401,D1,1\n"));
}

// ---------------------------------------------------------------- files

TEST(ExportFiles, RealExportWithQuotedHeaderCrLfAndMark) {
    const ParseResult got = parse_file(fixture("export_dhis2.csv"));
    EXPECT_EQ(got.kind, "data_value");
    EXPECT_TRUE(got.rates.empty());
    // Rows keep the order of the file. The quarter has no month but stays, with its period as
    // exported.
    const std::vector<DataValueRow> want{
        dv("fbfJHSPpUQD", "FAC0000001a", "202401", "pq2XI5kz2BY", 12, "202401"),
        dv("fbfJHSPpUQD", "FAC0000002b", "202401", "default", 7, "202401"),
        dv("cYeuwXTCPkU", "FAC0000001a", "2024W5", "pq2XI5kz2BY", 3, "202402"),
        dv("cYeuwXTCPkU", "FAC0000002b", "202402", "pq2XI5kz2BY", 0, "202402"),
        dv("cYeuwXTCPkU", "FAC0000002b", "202403", "pq2XI5kz2BY", 4, "202403"),
        dv("Jtf34kNZhzP", "FAC0000001a", "2024Q1", "pq2XI5kz2BY", 5, std::nullopt),
    };
    EXPECT_EQ(got.values, want);
    EXPECT_EQ(got.clashes,
              (std::vector<Clash>{{{"fbfJHSPpUQD", "FAC0000001a", "202401", "pq2XI5kz2BY"}, 12, 15}}));
    EXPECT_EQ(months_covered(got.values), (std::vector<std::string>{"202401", "202402", "202403"}));

    // The keep set filters before the key map.
    const ParseResult kept = parse_file(fixture("export_dhis2.csv"), KeepSet{"cYeuwXTCPkU"});
    // The one clash in this fixture belongs to fbfJHSPpUQD, which the keep set shuts out, so the
    // clash goes with it.
    EXPECT_EQ(kept.values.size(), 3u);
    EXPECT_TRUE(kept.clashes.empty());
}

TEST(ExportFiles, RateExtract) {
    // The keep set names elements and applies to data values only: one that matches nothing leaves
    // the rates untouched.
    const ParseResult got = parse_file(fixture("rates_extract.csv"), KeepSet{"nothing"});
    EXPECT_EQ(got.kind, "reporting_rate");
    EXPECT_TRUE(got.values.empty());
    EXPECT_TRUE(got.clashes.empty());
    const std::vector<RateRow> want{
        {"RMAdataset1", "REPORTING_RATE", "202401", "DIST000001a", 87.5},
        {"RMAdataset1", "REPORTING_RATE_ON_TIME", "202401", "DIST000001a", 60},
        {"RMAdataset1", "REPORTING_RATE", "202402", "DIST000001a", 90},
    };
    EXPECT_EQ(got.rates, want);
}

TEST(ExportFiles, BundleWithMarkers) {
    const ParseResult got = parse_file(fixture("bundle_dunor.csv"));
    EXPECT_EQ(got.kind, "bundle");
    EXPECT_EQ(got.values, (std::vector<DataValueRow>{
                              dv("fbfJHSPpUQD", "FAC0000001a", "202401", "pq2XI5kz2BY", 12, "202401"),
                              dv("cYeuwXTCPkU", "FAC0000002b", "2025W14", "default", 4, "202504"),
                          }));
    EXPECT_EQ(got.rates, (std::vector<RateRow>{{"RMAdataset1", "REPORTING_RATE", "202401", "DIST000001a", 100}}));
    EXPECT_EQ(got.clashes,
              (std::vector<Clash>{{{"fbfJHSPpUQD", "FAC0000001a", "202401", "pq2XI5kz2BY"}, 12, 13}}));

    // The same sections the other way round, without the bundle line.
    TempDir dir;
    const std::string rates = "#### FILE: rates_x.csv\ndx,pe,ou,value\nR.REPORTING_RATE,202401,D,1\n";
    const std::string values = "#### FILE: x.csv\ndataelement,period,orgunit,value\nE,202401,O,1\n";
    const ParseResult swapped = parse_file(write(dir, "b.csv", rates + values));
    // A FILE head on the first line is enough to make a bundle. The kind stays "bundle" because
    // both sorts of rows were found.
    EXPECT_EQ(swapped.kind, "bundle");
    EXPECT_EQ(swapped.values.size(), 1u);
    EXPECT_EQ(swapped.rates.size(), 1u);

    // Rates only: a rate result; no rows at all: an empty bundle.
    const ParseResult only_rates = parse_file(write(dir, "r.csv", "#### LM-EPI-BUNDLE\n" + rates + rates));
    // The kind follows the rows found, not the markers: a bundle with rates and no values reports
    // itself as a rate result.
    EXPECT_EQ(only_rates.kind, "reporting_rate");
    EXPECT_EQ(only_rates.rates.size(), 1u);  // same name twice: the later body only
    for (const std::string text : {"#### LM-EPI-BUNDLE scope=Dunor\n",
                                   "#### LM-EPI-BUNDLE\n#### FILE: rates_x.csv\ndx,pe,ou,value\n",
                                   "#### LM-EPI-BUNDLE\n#### FILE: x.csv\n\ndataelement,period,orgunit,value\nE,1,O,1\n"}) {
        // In the third text the blank line after the FILE head becomes that part's header, so the
        // lines below have no named cells and give no rows.
        const ParseResult empty = parse_file(write(dir, "e.csv", text));
        EXPECT_EQ(empty.kind, "bundle") << text;
        EXPECT_TRUE(empty.values.empty() && empty.rates.empty()) << text;
    }

    // A key repeated in two sections is not compared.
    const std::string a = "#### FILE: a.csv\ndataelement,period,orgunit,value\nE,202401,O,1\n";
    const std::string b = "#### FILE: b.csv\ndataelement,period,orgunit,value\nE,202401,O,2\n";
    const ParseResult two = parse_file(write(dir, "two.csv", a + b));
    // Keys are tracked per part, so the values 1 and 2 for one key both come through. Code that
    // adds up bundle rows has to reckon with such pairs.
    EXPECT_EQ(two.values.size(), 2u);
    EXPECT_TRUE(two.clashes.empty());

    // A blank line before the first head and no bundle line: an export
    // whose header is that blank line.
    const ParseResult not_bundle = parse_file(write(dir, "nb.csv", "\n" + a));
    // Markers are looked for on the first line, which is blank here, so the text is read as a
    // plain export and the FILE head as one more record.
    EXPECT_EQ(not_bundle.kind, "data_value");
    EXPECT_TRUE(not_bundle.values.empty());
}

TEST(ExportFiles, SplitBundle) {
    // Text before the first FILE head is ignored, as is "lost", which follows a head without a
    // name and isn't added to the part before. The part empty.csv has no body and is left out. The
    // second one.csv replaces the first, whose body is therefore checked separately below.
    const auto got = split_bundle(
        "ignored\n"
        "#### LM-EPI-BUNDLE scope=A period=202401\n"
        "#### FILE:  one.csv \n"
        "h\n"
        "\n"
        "#### LM-EPI-BUNDLE\n"
        "r1\n"
        "#### FILE:\n"         // no blank after the colon: an ordinary line
        "#### FILE: empty.csv\n"
        "#### FILE: \n"        // empty name: dropped
        "lost\n"
        "#### FILE: two.csv\r\n"
        "x\r\n"
        "#### FILE: one.csv\n"
        "again\n");
    const corvane::base::OrderedMap<std::string> want{
        {"one.csv", "again"},
        {"two.csv", "x"},
    };
    EXPECT_EQ(got, want);
    const auto first = split_bundle("#### FILE: one.csv\nh\n\n#### LM-EPI-BUNDLE\nr1\n#### FILE:\n");
    // Bundle lines inside a part are removed, blank lines are kept, and the final line break is
    // cut off.
    EXPECT_EQ(first, (corvane::base::OrderedMap<std::string>{{"one.csv", "h\n\nr1\n#### FILE:"}}));
    EXPECT_TRUE(split_bundle("no sections\n").empty());
}

TEST(ExportFiles, HtmlLoginPageIsRefusedWithItsMessage) {
    // The message names the file without its directory and is compared in full.
    const std::string message =
        "login_page.csv is an HTML page, not a CSV export. The DHIS2 session had probably expired when it was "
        "fetched; log in and fetch it again.";
    try {
        parse_file(fixture("login_page.csv"));
        FAIL() << "no refusal";
    } catch (const corvane::base::ValueError& e) {
        EXPECT_EQ(e.what(), message);
    }
    TempDir dir;
    // Neither the two leading blank lines, the lower-case doctype nor the .txt name hides the
    // page, and the streaming reader refuses it as well.
    const fs::path page = write(dir, "data.txt", "\n\n<!doctype html><html></html>");
    EXPECT_THROW(for_each_value(page, std::nullopt, {}), corvane::base::ValueError);
    EXPECT_EQ(html_refusal("data.txt"), std::string("data.txt") + message.substr(message.find(" is an")));
}

// A text that ends inside a quoted field is refused with the file's name
// and the line of the opening quote (of its part, in a bundle), whichever
// reader takes it; a quoted line break, CR LF or LF, stays in its record.
TEST(ExportFiles, ATextEndingInsideAQuotedFieldIsRefusedWithItsLine) {
    TempDir dir;
    const std::string header = "dataelement,period,orgunit,value,comment\n";
    // The first record spans two lines and holds a doubled quote; the second ends with its closing
    // quote and no line break after it. Both are complete, so neither may be taken for a cut file.
    const ParseResult whole = parse_file(
        write(dir, "whole.csv", header + "E,202401,O,1,\"counted twice\r\nsee, \"\"4\"\"\"\r\nE,202402,O,2,\"a\nb\""));
    EXPECT_EQ(whole.values, (std::vector<DataValueRow>{dv("E", "O", "202401", "default", 1, "202401"),
                                                       dv("E", "O", "202402", "default", 2, "202402")}));
    const std::string cut = header + "E,202401,O,1,\r\nE,202402,O,2,\"counted twice\r\nE,202403,O,3,\r\n";
    const std::string bundle = "#### LM-EPI-BUNDLE\n#### FILE: a.csv\n" + header + "E,202401,O,1,\n" +
                               "#### FILE: b.csv\n" + cut;
    const std::pair<const char*, std::string> cases[] = {
        {"cut.csv", "cut.csv ends inside the quoted field opened on line 3: the file was cut short; fetch it again."},
        {"cut_rates.csv", "cut_rates.csv ends inside the quoted field opened on line 2: the file was cut short; "
                          "fetch it again."},
        {"bundle.txt", "bundle.txt ends inside the quoted field opened on line 3 of its part b.csv: the file was "
                       "cut short; fetch it again."},
    };
    const std::map<std::string, std::string> texts = {
        {"cut.csv", cut}, {"cut_rates.csv", "dx,pe,ou,value\n\"R.REPORTING_RATE,202401,D,1\n"}, {"bundle.txt", bundle}};
    for (const auto& [name, message] : cases) {
        const fs::path file = write(dir, name, texts.at(name));
        // The first round uses parse_file, the second for_each_value; both must refuse with the
        // same message.
        for (int streamed = 0; streamed < 2; ++streamed) {
            try {
                if (streamed) {
                    for_each_value(file, std::nullopt, {});
                } else {
                    parse_file(file);
                }
                // ADD_FAILURE records the miss and carries on, so the other reader and the
                // remaining files are still tried.
                ADD_FAILURE() << name << ": no refusal";
            } catch (const corvane::base::ValueError& e) {
                EXPECT_EQ(e.what(), message) << name;
            }
        }
    }
    EXPECT_EQ(cut_refusal("x.csv", 12), "x.csv ends inside the quoted field opened on line 12: the file was cut "
                                        "short; fetch it again.");
}

TEST(ExportFiles, EmptyMissingAndDamagedFiles) {
    TempDir dir;
    for (const std::string text : {"", "  \n\t\n"}) {
        const ParseResult got = parse_file(write(dir, "empty.csv", text));
        EXPECT_EQ(got.kind, "data_value");
        EXPECT_TRUE(got.values.empty() && got.rates.empty() && got.clashes.empty());
    }
    // A path that can't be read, missing or a directory, raises system_error, while refused
    // content raises ValueError, so callers can tell the two apart.
    EXPECT_THROW(parse_file(dir.path() / "missing.csv"), std::system_error);
    EXPECT_THROW(parse_file(dir.path()), std::system_error);

    // Undecodable bytes read as U+FFFD: the damaged value drops its row, a
    // damaged id stays as text. Lone CRs end lines.
    const ParseResult got = parse_file(
        write(dir, "bad.csv", "dataelement,period,orgunit,value\rE,202401,O,\xff\rE\xfe,202401,O,2\r"));
    ASSERT_EQ(got.values.size(), 1u);
    // The three bytes are U+FFFD in UTF-8, put in place of the one bad byte. The other row had the
    // bad byte as its value, which is then no number.
    EXPECT_EQ(got.values[0].element_id, "E\xEF\xBF\xBD");

    // A text of neither shape is an export without rows.
    const ParseResult other = parse_file(write(dir, "other.csv", "name,age\nAda,36\n"));
    // The kind "data_value" is also the fallback for unknown headers, so it doesn't show that the
    // file was recognised; the rows do.
    EXPECT_EQ(other.kind, "data_value");
    EXPECT_TRUE(other.values.empty());
}

TEST(ExportFiles, StreamingGivesWhatParseFileGives) {
    // The three fixtures give the three kinds in turn: data values, rates and a bundle.
    for (const char* name : {"export_dhis2.csv", "rates_extract.csv", "bundle_dunor.csv"}) {
        const ParseResult whole = parse_file(fixture(name));
        std::vector<DataValueRow> values;
        std::vector<RateRow> rates;
        // The sink gets references and copies each row into its vector. The result itself holds
        // only counts in values and rates, where ParseResult has the rows.
        const StreamResult streamed =
            for_each_value(fixture(name), std::nullopt,
                           RowSink{[&](const DataValueRow& r) { values.push_back(r); },
                                   [&](const RateRow& r) { rates.push_back(r); }});
        EXPECT_EQ(streamed.kind, whole.kind) << name;
        EXPECT_EQ(values, whole.values) << name;
        EXPECT_EQ(rates, whole.rates) << name;
        EXPECT_EQ(streamed.values, whole.values.size()) << name;
        EXPECT_EQ(streamed.rates, whole.rates.size()) << name;
        // Clashes come with the result, not through the sink. As the first value stands, a row
        // already handed over needn't be taken back when a later one disagrees.
        EXPECT_EQ(streamed.clashes, whole.clashes) << name;
    }
}

TEST(ExportFiles, LargeExportKeepsFirstValuesAcrossTableGrowth) {
    // Enough distinct keys to grow the key table several times, each key
    // then repeated: every repeat is found again.
    std::string text = "dataelement,period,orgunit,categoryoptioncombo,value\n";
    const int n = 20000;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            // The org unit holds i, which makes the key unique within a pass: i = 123 gives E12,
            // 2024W20, OU123. The second pass repeats the keys with the same values, except that
            // each multiple of 1000 is raised by one.
            text += "E" + std::to_string(i % 37) + ",2024W" + std::to_string(1 + i % 52) + ",OU" +
                    std::to_string(i) + ",C," + std::to_string(pass == 0 ? i : i + (i % 1000 == 0 ? 1 : 0)) + "\n";
        }
    }
    const DataValues got = parse_data_values_checked(text);
    EXPECT_EQ(got.rows.size(), static_cast<std::size_t>(n));
    // The raised values are those for 0, 1000, up to 19000, so 20 clashes; a key lost during
    // growth would add a row instead.
    EXPECT_EQ(got.clashes.size(), static_cast<std::size_t>(n / 1000));
    // Rows stay in order of first appearance, so index 123 still holds the key made from i = 123.
    EXPECT_EQ(got.rows[123].value, 123);
}
