// The import's name look-ups on the tree, its two export readers and the
// bundle splitter.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"

namespace fs = std::filesystem;
using namespace corvane::testing::epi;
using json = nlohmann::ordered_json;

namespace {

using Opt = std::optional<std::string>;

class EpiTree : public IngestDeployment {};
// Both helpers resolve rows to JSON at once, so tests compare texts and numbers instead of
// handles.
class EpiReaders : public IngestDeployment {
protected:
    std::vector<json> values(const std::string& text) {
        std::vector<json> out;
        for (const auto& r : ingest::parse_data_values(text, names_)) out.push_back(row_json(names_, r));
        return out;
    }
    std::vector<json> rates(const std::string& text) {
        std::vector<json> out;
        for (const auto& r : ingest::parse_rates(text, names_)) out.push_back(row_json(names_, r));
        return out;
    }
    // GoogleTest builds a new fixture object for each test, so names gathered in one test do not
    // reach the next.
    ingest::Names names_;
};

}  // namespace

// ---------------------------------------------------------------- the tree

TEST_F(EpiTree, NamesAtEveryLevel) {
    // nullopt means the look-up has no answer. For ALPHA the facility is its own name trimmed, "
    // CSI Alpha " to "CSI Alpha"; its parent "AS Alpha" gives the area "Alpha", and the parent
    // above that gives the district "Dunor". A unit also answers for its own level, so the
    // district entry has a district but no area.
    struct Case {
        const char* id;
        Opt facility, area, district;
    } cases[] = {
        {ALPHA, "CSI Alpha", "Alpha", "Dunor"},
        {"aAlpha00001", "AS Alpha", "Alpha", "Dunor"},
        {"dDunor00001", "District Dunor", std::nullopt, "Dunor"},
        {"BxcwVS7acCS", "Lowmarch", std::nullopt, std::nullopt},
        {"unknown0001", std::nullopt, std::nullopt, std::nullopt},
        // "AS " taken out once; "District " and the blanks around the word.
        {"aTwice00001", "AS AS Twice", "AS Twice", "Dunor"},
        {ASH, "CSI Ash", "Ash", "Ash Vale"},
        // A parent the tree lacks, none at all, no level.
        {"fOrphan0001", "CSI Orphan", std::nullopt, std::nullopt},
        {"fNoParent01", "CSI Alone", std::nullopt, std::nullopt},
        {"fNoLevel001", "CSI Levelless", std::nullopt, std::nullopt},
        // Parents in a circle: the walk gives up.
        {"cyc00000001", "Loop one", std::nullopt, std::nullopt},
    };
    // The id is printed on failure, and EXPECT lets the remaining cases run.
    for (const auto& c : cases) {
        EXPECT_EQ(ingest::facility_name(c.id), c.facility) << c.id;
        EXPECT_EQ(ingest::health_area_of(c.id), c.area) << c.id;
        EXPECT_EQ(ingest::district_of(c.id), c.district) << c.id;
    }
}

TEST_F(EpiTree, LoadedOnceAndAgainAfterAFailure) {
    const auto& first = ingest::metadata();
    // Equal addresses show that the second call hands out the object already loaded instead of
    // building another.
    EXPECT_EQ(&first, &ingest::metadata());
    EXPECT_EQ(first.elements.at(PENTA1), "RMA2024_4.2_34. Penta 1 (0-11 mois)");
    EXPECT_EQ(first.combos.at("coAvance001"), "Avancée");
    // The tree keeps the parsed JSON entry, so the parent link can still be read as it stood in
    // the file.
    EXPECT_EQ(first.tree.at(ALPHA).entry["parent"]["id"], "aAlpha00001");

    // From here on the reference first is no longer read, since the metadata behind it has been
    // dropped.
    ingest::detail::forget_metadata();
    const auto bundle = res() / "metadata" / "meta_bundle.json";
    fs::remove(bundle);
    // A load that throws must leave nothing behind: the calls below see each rewritten bundle
    // without another forget_metadata.
    EXPECT_THROW(ingest::metadata(), std::system_error);
    // Valid JSON without the categoryOptionCombos section is refused, not taken as an empty
    // catalogue.
    put(bundle, R"({"other": []})");
    EXPECT_THROW(ingest::metadata(), corvane::base::ValueError);
    // A byte-order mark is refused in the metadata, while the export reader accepts one.
    put(bundle, "\xEF\xBB\xBF{\"categoryOptionCombos\": []}");
    EXPECT_THROW(ingest::metadata(), corvane::base::ValueError);
    put(bundle, R"({"categoryOptionCombos": [{"id": "x"}]})");
    EXPECT_THROW(ingest::metadata(), corvane::base::ValueError);
    // An id listed twice is no error, and the later name wins. This is also the first load that
    // succeeds after the failures.
    put(bundle, R"({"categoryOptionCombos": [{"id": "x", "name": "a"}, {"id": "x", "name": "b"}]})");
    EXPECT_EQ(ingest::metadata().combos.at("x"), "b");
}

// ---------------------------------------------------------------- numbers

TEST(EpiNumber, PlainDecimalsOnly) {
    // Blanks and quotes around the number are dropped, even an unpaired quote, but what is left
    // must be a number from end to end: "12 doses" gives nothing rather than 12. 1e999 has the
    // right form but does not fit a double, so it gives nothing too.
    struct Case {
        const char* cell;
        std::optional<double> value;
    } cases[] = {
        {"0", 0.0},         {"12", 12.0},        {" 7.5 ", 7.5},      {"\"3\"", 3.0},    {"\"4", 4.0},
        {"-2", -2.0},       {"+2", 2.0},         {".5", 0.5},         {"5.", 5.0},       {"1e3", 1000.0},
        {"1E-2", 0.01},     {"", std::nullopt},  {"\"\"", std::nullopt}, {"  ", std::nullopt},
        {"1,000", std::nullopt}, {"12 doses", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"Infinity", std::nullopt}, {"1_000", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt},
        {"0x10", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ingest::number(c.cell), c.value) << c.cell;
}

// ---------------------------------------------------------------- data values

TEST_F(EpiReaders, ValueRowCarriesItsNames) {
    const auto rows = values(export_of(std::string(PENTA1) + ",202601," + ALPHA + "," + FIXE + ",,12,,,,,false\n"));
    ASSERT_EQ(rows.size(), 1u);
    // Comparing the dumps is stricter than comparing the JSON values: 12.0 and 12 are equal as
    // JSON numbers but print differently, so the value must be a floating-point number.
    EXPECT_EQ(rows[0].dump(),
              json({{"element_id", PENTA1},
                    {"element", "RMA2024_4.2_34. Penta 1 (0-11 mois)"},
                    {"category", "Fixe"},
                    {"orgunit_id", ALPHA},
                    {"facility", "CSI Alpha"},
                    {"health_area", "Alpha"},
                    {"district", "Dunor"},
                    {"period", "202601"},
                    {"month", "202601"},
                    {"value", 12.0}})
                  .dump());
}

TEST_F(EpiReaders, WhichRowsAreKept) {
    const std::string p = PENTA1, a = ALPHA;
    // The two commas after the org unit leave both option combos empty. The cell of six quotes is,
    // in CSV, a quoted cell holding two quotes, and number finds nothing in it. "1,000" is quoted
    // so that its comma does not start a new cell.
    struct Case {
        std::string line;
        std::size_t rows;
    } cases[] = {
        {p + ",202601," + a + ",,,0,,,,,", 1},         // an explicit zero stays
        {p + ",202601," + a + ",,,,,,,,", 0},          // an empty cell is no value
        {p + ",202601," + a + ",,,\"\"\"\"\"\",,,,,", 0},  // quotes alone
        {p + ",202601," + a + ",,,\"1,000\",,,,,", 0},  // a thousands comma
        {p + ",202601," + a + ",,,5,,,,,TRUE", 0},     // deleted, in any case
        {p + ",202601," + a + ",,,5,,,,,True", 0},
        {p + ",202601," + a + ",,,5,,,,,no", 1},
        {",202601," + a + ",,,5,,,,,", 0},             // no element
        {p + ",202601,,,,5,,,,,", 0},                  // no org unit
        {p + ",," + a + ",,,5,,,,,", 1},               // no period keeps it
        {std::string(CONSULT) + ",202601," + a + ",,,5,,,,,", 0},  // nothing reads it
        {"elUnknown01,202601," + a + ",,,5,,,,,", 0},  // unknown, tested by its id
        {",,,,,,,,,,", 0},                             // a line of commas
        {"", 0},
    };
    // The final line break is added here, so the empty case is a header followed by a blank line.
    for (const auto& c : cases) EXPECT_EQ(values(export_of(c.line + "\n")).size(), c.rows) << c.line;
}

TEST_F(EpiReaders, HeadersAndCells) {
    // A byte-order mark, blanks and stray quotes around the names, capitals
    // with a blank for the element column; a short record; cells beyond the
    // header dropped.
    const std::string text = "\xEF\xBB\xBF \"Data Element\" ,\"PERIOD\", orgUnit ,categoryOptionCombo,VALUE\n" +
                             std::string(PENTA1) + ",202601, " + ALPHA + " ,,\" 4\"\" \",extra\n" + PENTA1 +
                             ",202602," + ALPHA + "\n";
    // In the first record the value cell unquotes to a 4 followed by one quote, which number reads
    // as 4; "extra" is a sixth cell under five headers. The second record ends before the value
    // column, so it has no value and is dropped, leaving one row.
    const auto rows = values(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["orgunit_id"], ALPHA);
    EXPECT_EQ(rows[0]["value"], 4.0);
    // An empty category cell is reported as "default" instead of null.
    EXPECT_EQ(rows[0]["category"], "default");
    // A blank first line: every record is an empty row.
    EXPECT_TRUE(values("\n" + std::string(PENTA1) + ",202601," + ALPHA + ",,,5\n").empty());
    // No text, blanks alone and a header without records all give an empty result, not an error.
    EXPECT_TRUE(values("").empty());
    EXPECT_TRUE(values(" \n\t\n").empty());
    EXPECT_TRUE(values(export_of("")).empty());
}

TEST_F(EpiReaders, CategoriesAndOrgUnitsOutsideTheCatalogues) {
    const auto rows = values(export_of(std::string(PENTA1) + ",202601,elsewhere01,coUnknown01,,3,,,,,\n" + PENTA1 +
                                       ",202601,aAlpha00001,,,2,,,,,\n"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["category"], "coUnknown01");
    EXPECT_EQ(rows[0]["facility"], "elsewhere01");
    EXPECT_TRUE(rows[0]["health_area"].is_null());
    EXPECT_TRUE(rows[0]["district"].is_null());
    // Reported on a health area: the area is the facility too.
    EXPECT_EQ(rows[1]["facility"], "AS Alpha");
    EXPECT_EQ(rows[1]["health_area"], "Alpha");
    EXPECT_EQ(rows[1]["category"], "default");
}

TEST_F(EpiReaders, MonthOfEveryPeriod) {
    // A week belongs to the month of its Thursday: 2026W1 runs from 29 December 2025 to 4 January
    // 2026, and its Thursday is 1 January, hence 202601. 2025 has only 52 ISO weeks, so 2025W53
    // has no month. Quarters, years and Sunday weeks get none either.
    struct Case {
        const char* period;
        std::optional<std::string> month;
    } cases[] = {
        {"202601", "202601"},  {"202613", "202613"},  // six digits, whatever they say
        {"2024W5", "202402"},                          // its Thursday is 1 February
        {"2026W1", "202601"},  {"2026Q1", std::nullopt}, {"2026", std::nullopt},
        {"", std::nullopt},    {"2026SunW1", std::nullopt}, {"2025W53", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto rows = values(export_of(std::string(PENTA1) + "," + c.period + "," + ALPHA + ",,,1,,,,,\n"));
        // A period without a month does not cost the row: it stays, with the period as written.
        ASSERT_EQ(rows.size(), 1u) << c.period;
        EXPECT_EQ(rows[0]["period"], c.period);
        if (c.month) EXPECT_EQ(rows[0]["month"], *c.month) << c.period;
        else EXPECT_TRUE(rows[0]["month"].is_null()) << c.period;
    }
}

TEST_F(EpiReaders, ABrokenCatalogueFailsEvenWithoutRows) {
    fs::remove(res() / "metadata" / "all_dataelements.json");
    ingest::detail::forget_metadata();
    // There is no row whose names need looking up, yet the reader must load the catalogues, so a
    // missing file shows even on an empty export.
    EXPECT_THROW(values(""), std::system_error);
}

// ---------------------------------------------------------------- rates

TEST_F(EpiReaders, RateRows) {
    // dx is cut at its first dot into dataset and metric, so "ACTUAL.REPORTS" keeps its own dot;
    // without a dot the metric is REPORTING_RATE. The district comes from the tree where it knows
    // one, so "Elsewhere" loses to "Dunor", and the cell counts only for units the tree cannot
    // place.
    const std::string text =
        "dx,period,orgunit,district,value\n"
        "uMHYwNtFfLy.REPORTING_RATE,202601," + std::string(ALPHA) + ",Elsewhere,95.5\n"
        "uMHYwNtFfLy,202601,dDunor00001,,80\n"
        "ID0UyBC3Cs9.ACTUAL.REPORTS,202601,nowhere0001,Ash Vale,3\n"
        "ID0UyBC3Cs9.EXPECTED_REPORTS,202601,nowhere0002,,4\n"
        "ID0UyBC3Cs9.EXPECTED_REPORTS,202601,nowhere0002,,n/a\n";
    const auto rows = rates(text);
    // Five records give four rows, because "n/a" is not a number.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].dump(), json({{"dataset", "uMHYwNtFfLy"},
                                    {"metric", "REPORTING_RATE"},
                                    {"period", "202601"},
                                    {"orgunit_id", ALPHA},
                                    {"facility", "CSI Alpha"},
                                    {"health_area", "Alpha"},
                                    {"district", "Dunor"},
                                    {"value", 95.5}})
                                  .dump());
    EXPECT_EQ(rows[1]["metric"], "REPORTING_RATE");
    EXPECT_EQ(rows[1]["dataset"], "uMHYwNtFfLy");
    EXPECT_EQ(rows[1]["district"], "Dunor");
    EXPECT_EQ(rows[2]["metric"], "ACTUAL.REPORTS");
    EXPECT_EQ(rows[2]["district"], "Ash Vale");  // from the cell
    EXPECT_EQ(rows[2]["facility"], "nowhere0001");
    // With neither tree nor cell to name it, the district of a rate row is an empty string, where
    // a value row has null.
    EXPECT_EQ(rows[3]["district"], "");
    // "ou" read where "orgunit" is missing.
    const auto ou = rates("dx,pe,ou,value\nuMHYwNtFfLy.ACTUAL_REPORTS,202602," + std::string(ALPHA) + ",1\n");
    // The header "pe" is read as the period here, and the district comes from the tree although
    // the column is missing.
    ASSERT_EQ(ou.size(), 1u);
    EXPECT_EQ(ou[0]["period"], "202602");
    EXPECT_EQ(ou[0]["district"], "Dunor");
}

// ---------------------------------------------------------------- one memo

// An import reads all its exports through one memo: each row names what it
// names read alone, whichever element and org unit came in the record
// before, and a rates export shares the memo's org units.
TEST_F(EpiReaders, OneMemoServesEveryExportOfAnImport) {
    const std::string p = PENTA1, b = BCG, c = CONSULT, alpha = ALPHA, beta = BETA, ash = ASH;
    // Neighbouring records change one thing at a time: the org unit, then the element, then an
    // element that is not read, then back. The fourth record is dropped, and the fifth, on the
    // same org unit, must still get BCG and not the dropped element. The last returns to the first
    // pair with another category and a weekly period.
    const std::string first = export_of(p + ",202601," + alpha + "," + FIXE + ",,1,,,,,\n" +  //
                                        p + ",202601," + beta + ",,,2,,,,,\n" +              //
                                        b + ",202601," + beta + "," + FIXE + ",,3,,,,,\n" +  //
                                        c + ",202601," + beta + ",,,4,,,,,\n" +              //
                                        b + ",202601," + beta + ",,,5,,,,,\n" +              //
                                        p + ",2026W5," + alpha + ",coUnknown01,,6,,,,,\n");
    const std::string second = export_of(b + ",202602," + ash + ",,,7,,,,,\n" +  //
                                         p + ",202602," + alpha + "," + FIXE + ",,8,,,,,\n");
    const std::string rates_text = "dx,period,orgunit,district,value\nuMHYwNtFfLy.REPORTING_RATE,202601," + ash +
                                   ",,90\nuMHYwNtFfLy.REPORTING_RATE,202601,nowhere0001,Ash Vale,80\n";
    // The expected rows come from the overloads that take only a Names table, one call for each
    // export.
    const auto alone = [&] {
        std::vector<json> out = values(first);
        for (auto& r : values(second)) out.push_back(std::move(r));
        for (auto& r : rates(rates_text)) out.push_back(std::move(r));
        return out;
    }();
    // The shared run has its own table, so the two runs are compared by resolved text and not by
    // handle. The memo is built on this table, and row_json must be given the same one.
    ingest::Names names;
    ingest::ExportMemo memo(names);
    std::vector<json> shared;
    for (const auto& text : {first, second})
        for (const auto& r : ingest::parse_data_values(text, memo)) shared.push_back(row_json(names, r));
    for (const auto& r : ingest::parse_rates(rates_text, memo)) shared.push_back(row_json(names, r));
    // Five rows from the first export, two from the second and two rates; the indexes below follow
    // that order.
    ASSERT_EQ(alone.size(), 9u);
    EXPECT_EQ(shared, alone);
    // These spot checks catch names that are wrong in both runs alike, which the comparison above
    // would let pass.
    EXPECT_EQ(alone[1]["facility"], "CSI Beta");
    EXPECT_EQ(alone[3]["element"], "RMA2024_4.2_23. BCG (0-11 mois)");
    EXPECT_EQ(alone[4]["facility"], "CSI Alpha");
    EXPECT_EQ(alone[4]["category"], "coUnknown01");
    // Week 5 of 2026 has its Thursday on 29 January, so the month is January although the week
    // ends in February.
    EXPECT_EQ(alone[4]["month"], "202601");
    EXPECT_EQ(alone[5]["district"], "Ash Vale");
    EXPECT_EQ(alone[6]["facility"], "CSI Alpha");
    EXPECT_EQ(alone[7]["facility"], "CSI Ash");
    EXPECT_EQ(alone[8]["district"], "Ash Vale");
}

// ---------------------------------------------------------------- bundles

TEST(EpiBundle, Sections) {
    using Map = std::vector<std::pair<std::string, std::string>>;
    const auto split = [](const std::string& text) {
        Map out;
        for (const auto& [k, v] : ingest::split_bundle(text)) out.emplace_back(k, v);
        return out;
    };
    // Text before the first file header is dropped, as is a header with no name or with no line
    // after it. One blank line is enough to keep a section, with an empty body; two blank lines
    // join to a single "\n". A repeated name keeps one section with the last body. A bundle line
    // inside a section is skipped without ending it. A header must start its line exactly, so a
    // leading blank, a byte-order mark or a missing blank after the colon makes it ordinary text.
    struct Case {
        std::string text;
        Map sections;
    } cases[] = {
        {"a,b\n1,2\n", {}},
        {"#### LM-EPI-BUNDLE scope=Dunor\nstray\n#### FILE: a.csv\nx\ny\n", {{"a.csv", "x\ny"}}},
        {"#### FILE:    \nx\n#### FILE: b.csv\ny", {{"b.csv", "y"}}},
        {"#### FILE: a.csv\n#### FILE: b.csv\nz\n#### FILE: c.csv", {{"b.csv", "z"}}},
        {"#### FILE: a.csv\n\n#### FILE: b.csv\n\n\n", {{"a.csv", ""}, {"b.csv", "\n"}}},
        {"#### FILE: a.csv\n1\n#### FILE: b.csv\n2\n#### FILE: a.csv\n3\n", {{"a.csv", "3"}, {"b.csv", "2"}}},
        {"#### FILE: a.csv\n1\n#### LM-EPI-BUNDLE period=2026\n2\n", {{"a.csv", "1\n2"}}},
        {" #### FILE: a.csv\n1\n#### FILE:a.csv\n2\n", {}},
        {"\xEF\xBB\xBF#### FILE: a.csv\n1\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text), c.sections) << c.text;
}

TEST(EpiBundle, EveryLineBreak) {
    // The multi-byte entries are the UTF-8 forms of U+0085, U+2028 and U+2029. "\r\n" must count
    // as one break, or a blank line would appear between x and y.
    for (const char* brk : {"\n", "\r", "\r\n", "\v", "\f", "\x1c", "\x1d", "\x1e", "\xC2\x85", "\xE2\x80\xA8",
                                  "\xE2\x80\xA9"}) {
        const std::string b = brk;
        const auto sections = ingest::split_bundle("#### FILE: a.csv" + b + "x" + b + "y" + b);
        ASSERT_EQ(sections.size(), 1u);
        // Whatever the break was, lines are joined by "\n", and the break that ends the text adds
        // no further line.
        EXPECT_EQ(sections[0].second, "x\ny");
    }
    // A tab is no line break.
    EXPECT_EQ(ingest::split_bundle("#### FILE: a.csv\tx\ny")[0].first, "a.csv\tx");
}

// The import reads bodies in place: a body whose lines the text joins by
// single LFs is a view into it, any other a text of its own, and either
// reads as split_bundle's.
TEST(EpiBundle, BodiesReadInPlace) {
    // views holds one flag for each section in the result, so a repeated file counts once, with
    // the flag of its last body. A CRLF after a header or after the last line lies outside the
    // body and does not prevent a view, as b.csv shows in the fourth case. U+2019 shares its first
    // two bytes with U+2028 but is no line break, so that body stays a view. The literals are
    // split before the 1 because a hex escape would otherwise take it as another digit.
    struct Case {
        std::string text;
        std::vector<bool> views;
    } cases[] = {
        {"#### LM-EPI-BUNDLE scope=Dunor\n#### FILE: a.csv\nh\n1\n#### FILE: b.csv\nh\n2", {true, true}},
        {"#### FILE: a.csv\n\n#### FILE: b.csv\n\n\n", {true, true}},
        {"#### FILE: a.csv\nh\r\n1\n", {false}},
        {"#### FILE: a.csv\nh\r1\n#### FILE: b.csv\r\nh\n2\r\n", {false, true}},
        {"#### FILE: a.csv\nh\v1\n", {false}},
        {"#### FILE: a.csv\nh\xE2\x80\xA8" "1\n#### FILE: b.csv\nh\xE2\x80\x99" "1\n", {false, true}},
        {"#### FILE: a.csv\n1\n#### LM-EPI-BUNDLE period=2026\n2\n", {false}},
        {"#### FILE: a.csv\n1\n#### FILE: b.csv\n2\n#### FILE: a.csv\n3\n", {true, true}},
        {"#### FILE: a.csv\n1\n#### FILE: b.csv\n2\n#### FILE: a.csv\n3\r4\n", {false, true}},
    };
    for (const auto& c : cases) {
        const auto split = ingest::split_bundle(c.text);
        const auto sections = ingest::bundle_sections(c.text);
        // Both sizes are asserted first because the loop indexes split and c.views by section.
        ASSERT_EQ(sections.size(), split.size()) << c.text;
        ASSERT_EQ(sections.size(), c.views.size()) << c.text;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const auto& [name, body] = sections[i];
            EXPECT_EQ(name, split[i].first) << c.text;
            EXPECT_EQ(body.text(), split[i].second) << c.text;
            // A skipped bundle line leaves a gap between the lines around it, so that body cannot
            // be a single stretch of the text and needs its own copy.
            EXPECT_EQ(body.is_view(), c.views[i]) << c.text << " " << name;
            if (body.is_view()) {
                // A view must start and end within c.text, so that text has to outlive the
                // sections; here it belongs to the case table.
                EXPECT_GE(body.text().data(), c.text.data());
                EXPECT_LE(body.text().data() + body.text().size(), c.text.data() + c.text.size());
            }
        }
    }
    // A plain CSV without any file header gives no sections, which tells it apart from a bundle.
    EXPECT_TRUE(ingest::bundle_sections("a,b\n1,2\n").empty());
}
