// An import into a cache in the writer's form copies the rows it keeps as
// the file's bytes: the new file must be the very one the whole rewrite
// gives, for every merge and for every previous file, in that form or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/import/splice.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace corvane::testing::epi;
using corvane::base::read_file;
namespace detail = corvane::legacy::epi_report::ingest_epi::detail;

namespace {

std::string value_line(const char* element, const std::string& period, const char* orgunit, const std::string& value,
                       const char* combo = "") {
    return std::string(element) + "," + period + "," + orgunit + "," + combo + ",," + value + ",,,,,\n";
}
const std::string RATES_HEAD = "dx,period,orgunit,district,value\n";

class EpiSplice : public IngestDeployment {
protected:
    struct Outcome {
        std::string cache;
        std::string stats;
    };
    Outcome import_with(bool splice, const std::string& previous, const std::vector<fs::path>& files) {
        fs::remove_all(parsed());
        if (!previous.empty()) put(cache(), previous);
        detail::splice_previous_cache = splice;
        Outcome out;
        try {
            out.stats = ingest::import_paths(files).to_json().dump();
        } catch (...) {
            detail::splice_previous_cache = true;
            throw;
        }
        detail::splice_previous_cache = true;
        out.cache = read_file(cache());
        return out;
    }
    // The previous cache and this import's files, imported both ways: the
    // same file and the same statistics.
    void expect_same_both_ways(const std::string& previous, const std::vector<fs::path>& files) {
        const Outcome whole = import_with(false, previous, files);
        const Outcome spliced = import_with(true, previous, files);
        EXPECT_TRUE(spliced.cache == whole.cache) << "spliced:\n" << spliced.cache << "\nwhole:\n" << whole.cache;
        EXPECT_EQ(spliced.stats, whole.stats);
    }
    // A cache as the writer leaves it, from an import of `files` into an empty home.
    std::string cache_of(const std::vector<fs::path>& files) {
        fs::remove_all(parsed());
        ingest::import_paths(files);
        return read_file(cache());
    }
};

// The bytes the splicer copies from a text, every row kept (values, "|",
// rates); none when it refuses the text.
std::optional<std::string> copied(const std::string& text) {
    std::istringstream in(text);
    ingest::Names names;
    detail::CacheSplicer splicer(in, names, "t");
    std::string out;
    const detail::Sink sink = [&](std::string_view bytes) { out.append(bytes); };
    try {
        splicer.header();
        splicer.copy_values([](ingest::Name, ingest::Name, ingest::Name) { return true; }, sink);
        out += "|";
        splicer.copy_rates([](ingest::Name, ingest::Name) { return true; }, sink);
        splicer.finish();
    } catch (const detail::NotWriterForm&) {
        return std::nullopt;
    }
    return out;
}

const std::string VALUE_ROW =
    R"({"element_id": "e1", "element": "Penta \u00e9", "category": "default", "orgunit_id": "o1", "facility": "CSI A",)"
    R"( "health_area": null, "district": "Dunor", "period": "202601", "month": "202601", "value": 12.0})";
const std::string RATE_ROW =
    R"({"dataset": "d", "metric": "ACTUAL_REPORTS", "period": "202601", "orgunit_id": "o1", "facility": "CSI A",)"
    R"( "health_area": null, "district": "Dunor", "value": 0.5})";

std::string text_with(const std::string& value_row, const std::string& months = R"(["202601"])",
                      const std::string& districts = R"(["Dunor"])") {
    return R"({"scopes": ["Dunor"], "bundle_periods": [], "months": )" + months + R"(, "districts": )" + districts +
           R"(, "values": [)" + value_row + R"(], "rates": [)" + RATE_ROW + "]}";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

// What the writer writes is taken, every byte of its rows copied as it
// stands; anything else, however valid, is refused.
TEST(EpiSpliceForm, TheWritersFormAndNothingElse) {
    ASSERT_EQ(copied(text_with(VALUE_ROW)), VALUE_ROW + "|" + RATE_ROW);
    EXPECT_EQ(copied(R"({"scopes": [], "bundle_periods": [], "months": [], "districts": [], "values": [], "rates": []})"),
              "|");
    struct Case {
        std::string from, to;
        bool taken;
    } cases[] = {
        // Texts as json_line escapes them.
        {"Penta \\u00e9", "\\u0000\\u001f\\u007f\\uffff\\ud83c\\udf1f\\\"\\\\\\n\\r\\t\\b\\f/", true},
        {"Penta \\u00e9", "Penta \\u00E9", false},       // upper-case digits
        {"Penta \\u00e9", "Penta \\u0041", false},       // printable ASCII escaped
        {"Penta \\u00e9", "Penta \\u000a", false},       // a short escape written long
        {"Penta \\u00e9", "Penta \\/", false},           // an escape the writer never makes
        {"Penta \\u00e9", "Penta \xC3\xA9", false},      // beyond ASCII unescaped
        {"Penta \\u00e9", "Penta \x7F", false},          // DEL unescaped
        {"Penta \\u00e9", "Penta \\udf1f", false},       // a lone low surrogate
        {"Penta \\u00e9", "Penta \\ud83c\\u00e9", false},  // a high one without its low one
        {"Penta \\u00e9", "Penta \\ud83c", false},
        // Numbers as the writer gives them.
        {"12.0}", "-0.0}", true},
        {"12.0}", "9999999999999998.0}", true},
        {"12.0}", "1e+16}", true},
        {"12.0}", "1e-05}", true},
        {"12.0}", "0.1}", true},
        {"12.0}", "-123456.789}", true},
        {"12.0}", "12}", false},
        {"12.0}", "12.00}", false},
        {"12.0}", "012.0}", false},
        {"12.0}", "1.2e1}", false},
        {"12.0}", "1E+16}", false},
        {"12.0}", "10000000000000000.0}", false},
        {"12.0}", "1e999}", false},
        {"12.0}", "\"12.0\"}", false},
        // The layout.
        {"\"health_area\": null", "\"health_area\": \"\"", true},
        {"\"health_area\": null", "\"health_area\":  null", false},
        {"\"health_area\": null", "\"health_area\": nul", false},
        {"\"element_id\": \"e1\", \"element\"", "\"element\"", false},  // a key missing
        {"\"value\": 12.0}", "\"value\": 12.0, \"x\": 1}", false},         // a key more
        {"\"category\": \"default\", \"orgunit_id\": \"o1\"", "\"orgunit_id\": \"o1\", \"category\": \"default\"", false},
        {"\"facility\": \"CSI A\"", "\"facility\": 7", false},
    };
    for (const auto& c : cases) {
        const std::string row = replaced(VALUE_ROW, c.from, c.to);
        const auto out = copied(text_with(row));
        if (c.taken) {
            EXPECT_EQ(out, row + "|" + RATE_ROW) << c.to;
        } else {
            EXPECT_FALSE(out) << c.to;
        }
    }
    // Around the rows.
    const std::string good = text_with(VALUE_ROW);
    for (const std::string& bad : {good + "\n", " " + good, replaced(good, "], \"rates\"", "],  \"rates\""),
                                   replaced(good, "{\"scopes\": [\"Dunor\"], ", "{\"fixture\": true, \"scopes\": [\"Dunor\"], "),
                                   replaced(good, "[\"Dunor\"], \"bundle", "[\"Dunor\",\"Ash\"], \"bundle"),
                                   replaced(good, "[\"Dunor\"], \"bundle", "[null], \"bundle"),
                                   good.substr(0, good.size() - 1), good + "{}"})
        EXPECT_FALSE(copied(bad)) << bad;
    // The header's months and districts are those of the rows.
    EXPECT_FALSE(copied(text_with(VALUE_ROW, R"(["202601", "202602"])")));
    EXPECT_FALSE(copied(text_with(VALUE_ROW, R"([])")));
    EXPECT_FALSE(copied(text_with(VALUE_ROW, R"(["202601"])", R"(["Ash Vale", "Dunor"])")));
    EXPECT_TRUE(copied(text_with(replaced(VALUE_ROW, "\"district\": \"Dunor\"", "\"district\": null"), R"(["202601"])",
                                 R"([])")));
}

// Kept rows go out as they stand, ", " between them, whatever their number
// and however the rows not kept lie among them; a row longer than the
// reading buffer is taken too.
TEST(EpiSpliceForm, KeptRowsAreCopiedInOrder) {
    std::vector<std::string> rows;
    const std::string long_name(20u << 20, 'x');  // longer than the reading buffer
    for (int i = 0; i < 30000; ++i) {
        std::string row = replaced(VALUE_ROW, "12.0", std::to_string(i) + ".0");
        if (i % 7000 == 3) row = replaced(row, "\"district\": \"Dunor\"", "\"district\": \"Ash Vale\"");
        if (i == 12345) row = replaced(row, "CSI A", long_name);
        rows.push_back(row);
    }
    std::string all, dunor;
    for (const std::string& row : rows) {
        all += (all.empty() ? "" : ", ") + row;
        if (row.find("\"Ash Vale\"") == std::string::npos) dunor += (dunor.empty() ? "" : ", ") + row;
    }
    const std::string text = text_with(all, R"(["202601"])", R"(["Ash Vale", "Dunor"])");
    std::istringstream in(text);
    ingest::Names names;
    detail::CacheSplicer splicer(in, names, "t");
    const auto header = splicer.header();
    EXPECT_EQ(header.scopes, std::vector<std::string>{"Dunor"});
    EXPECT_EQ(header.districts, (std::vector<std::string>{"Ash Vale", "Dunor"}));
    std::string out;
    const detail::Sink sink = [&](std::string_view bytes) { out.append(bytes); };
    EXPECT_TRUE(splicer.copy_values(
        [&](ingest::Name month, ingest::Name district, ingest::Name period) {
            EXPECT_EQ(names.text(month), "202601");
            EXPECT_EQ(names.text(period), "202601");
            return names.text(district) == "Dunor";
        },
        sink));
    EXPECT_TRUE(out == dunor);
    out.clear();
    EXPECT_FALSE(splicer.copy_rates([](ingest::Name, ingest::Name) { return false; }, sink));
    splicer.finish();
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(splicer.values_kept(), 30000 - 5);
    EXPECT_EQ(splicer.rates_kept(), 0);
    std::vector<std::string> facilities;
    for (ingest::Name f : splicer.facilities_kept()) facilities.emplace_back(names.text(f));
    EXPECT_EQ(std::count(facilities.begin(), facilities.end(), long_name), 1);
}

TEST_F(EpiSplice, ANewMonth) {
    const auto jan = file("jan.csv", export_of(value_line(PENTA1, "202601", ALPHA, "1") + value_line(BCG, "202601", ASH, "2")));
    const auto feb = file("feb.csv", export_of(value_line(PENTA1, "202602", ALPHA, "3") + value_line(BCG, "202602", BETA, "4")));
    expect_same_both_ways(cache_of({jan}), {feb});
}

TEST_F(EpiSplice, AMonthAndDistrictReplaced) {
    const auto jan = file("jan.csv", export_of(value_line(PENTA1, "202601", ALPHA, "1") + value_line(BCG, "202601", ASH, "2") +
                                               value_line(BCG, "202601", BETA, "5") + value_line(PENTA1, "202602", ALPHA, "6")));
    const auto dunor = file("dunor.csv", export_of(value_line(PENTA1, "202601", ALPHA, "7") +
                                                   value_line(PENTA1, "202601", ALPHA, "8")));
    const std::string previous = cache_of({jan});
    expect_same_both_ways(previous, {dunor});
    // The whole region's January, and the same file again.
    const auto region = file("region.csv", export_of(value_line(BCG, "202601", ALPHA, "9") + value_line(BCG, "202601", ASH, "10")));
    expect_same_both_ways(previous, {region});
    expect_same_both_ways(previous, {jan});
    // Every row replaced: the header's lists come from this import alone.
    expect_same_both_ways(cache_of({dunor}), {dunor});
}

TEST_F(EpiSplice, RowsWithoutAMonthReplacedByPeriodAndDistrict) {
    const auto q = file("q.csv", export_of(value_line(PENTA1, "2026Q1", ALPHA, "1") + value_line(PENTA1, "2026Q1", ASH, "2") +
                                           value_line(PENTA1, "202601", ALPHA, "3") + value_line(BCG, "2026", ASH, "4") +
                                           value_line(BCG, "2026W03", BETA, "5")));
    const auto q_dunor = file("q2.csv", export_of(value_line(BCG, "2026Q1", BETA, "6") + value_line(PENTA1, "2026", ALPHA, "7")));
    expect_same_both_ways(cache_of({q}), {q_dunor});
    expect_same_both_ways(cache_of({q}), {q});
}

TEST_F(EpiSplice, RatesReplacedByPeriodAndDistrict) {
    const auto both = file("rates_all.csv", RATES_HEAD + "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,1\n" +
                                                "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ASH + ",,2\n" +
                                                "uMHYwNtFfLy.ACTUAL_REPORTS,202602," + ASH + ",,3.25\n" +
                                                "uMHYwNtFfLy.REPORTING_RATE,2026W03," + BETA + ",,1e-05\n");
    const auto values = file("v.csv", export_of(value_line(PENTA1, "202601", ALPHA, "1")));
    const auto dunor = file("rates_dunor.csv", RATES_HEAD + "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,4\n" +
                                                   "uMHYwNtFfLy.EXPECTED_REPORTS,202601," + BETA + ",,5\n" +
                                                   "uMHYwNtFfLy.EXPECTED_REPORTS,202601," + BETA + ",,6\n");
    const std::string previous = cache_of({both, values});
    expect_same_both_ways(previous, {dunor});
    expect_same_both_ways(previous, {both});
    expect_same_both_ways(previous, {});
}

// Texts beyond ASCII, quotes and backslashes in the rows kept, and bundle
// headers adding scopes and periods.
TEST_F(EpiSplice, EscapedTextsAndBundleHeaders) {
    const auto a = file("a.csv", "#### LM-EPI-BUNDLE scope=Dunor period=2026Q1\n#### FILE: LM_1.csv\n" +
                                     export_of(value_line(PENTA1, "202601", "fUnicode001", "1", "coAvance001") +
                                               value_line(PENTA1, "202601", "nowhere\"\\01", "2") +
                                               value_line(BCG, "202602", ALPHA, "3.5")));
    const auto b = file("b.csv", "#### LM-EPI-BUNDLE scope=Ash period=2026Q2 scope=\n#### FILE: LM_2.csv\n" +
                                     export_of(value_line(BCG, "202602", ALPHA, "4")));
    expect_same_both_ways(cache_of({a}), {b});
}

// The sample deployment's golden cache, as the previous one.
TEST_F(EpiSplice, TheSampleGoldenCache) {
    const std::string golden = read_file(corvane::testing::source_dir() / "tests/legacy/epi_report/golden/epi_values.json");
    ASSERT_TRUE(copied(golden));
    const auto jan = file("jan.csv", export_of(value_line(PENTA1, "202601", ALPHA, "1") + value_line(BCG, "202604", ASH, "2")));
    const auto rates = file("rates_r.csv", RATES_HEAD + "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,4\n");
    expect_same_both_ways(golden, {jan, rates});
}

// A previous cache in another form is read whole: refused at its header or
// only at its end, the new file is the whole rewrite's.
TEST_F(EpiSplice, ACacheInAnotherFormIsReadWhole) {
    const auto jan = file("jan.csv", export_of(value_line(PENTA1, "202601", ALPHA, "1") + value_line(BCG, "202601", ASH, "2")));
    const auto feb = file("feb.csv", export_of(value_line(PENTA1, "202602", ALPHA, "3")));
    const std::string previous = cache_of({jan});
    struct Case {
        std::string text;
        bool writers_form;
    } cases[] = {
        {replaced(previous, "\"value\": 1.0}", "\"value\": 1}"), false},
        {replaced(previous, "\"rates\": []}", "\"rates\": []}\n"), false},
        {replaced(previous, "\"months\": [\"202601\"]", "\"months\": []"), false},  // refused at its end
        {replaced(previous, "{\"scopes\"", "{\"fixture\": true, \"scopes\""), false},
        {R"({"values": [{"element_id": "e", "month": "202512", "district": "Dunor", "value": 5}]})", false},
        // Scopes out of order are sorted again either way.
        {replaced(previous, "\"scopes\": []", "\"scopes\": [\"b\", \"a\", \"a\"]"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(copied(c.text).has_value(), c.writers_form);
        expect_same_both_ways(c.text, {feb});
        EXPECT_EQ(import_with(true, c.text, {feb}).stats.find("set_aside"), std::string::npos);
    }
    // One that is no cache at all is still set aside.
    const Outcome bad = import_with(true, replaced(previous, "\"rates\": []}", "\"rates\": [}"), {feb});
    EXPECT_NE(bad.stats.find("set_aside"), std::string::npos);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(parsed())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);  // the new cache, and the old one set aside
}
