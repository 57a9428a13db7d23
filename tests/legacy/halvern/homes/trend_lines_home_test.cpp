// Every district's figures of a month set against the month before, on the
// whole region's quarter home (its months already parsed): the regional
// report's previous-period figure of each district counts the line the
// district's figure of the month counts, never the other form's line the
// previous month happens to hold more of. Each line's values are read from
// the month files by the test itself; no document is written.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/regex.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/regional/district_rows.hpp"
#include "support/support.hpp"

namespace t = corvane::testing;
namespace apppaths = corvane::legacy::halvern::apppaths;
namespace regional = corvane::legacy::halvern::regional_report;
using namespace corvane::testing::region;

namespace {

// A figure whose district value counts one line of two forms: its English
// column name and the test's own patterns of the two lines.
struct TwoFormFigure {
    const char* en;
    const char* lines;
};

// Element -> its district's sum over every facility and category, for the
// elements the pattern finds, as the month's export holds them.
std::map<std::string, double> line_sums(const Values& month, const std::string& district,
                                        const corvane::base::Regex& rx) {
    std::map<std::string, double> out;
    for (const auto& [element, districts] : month) {
        if (!rx.contains(element)) continue;
        const auto at = districts.find(district);
        if (at == districts.end()) continue;
        for (const auto& [unit_combo, v] : at->second) out[element] += v;
    }
    return out;
}

// The name the regional document stores a district under, from its name in
// the files: "Upper_Wendle" -> "District Upper Wendle".
std::string stored_name(std::string file) {
    for (char& c : file) c = c == '_' ? ' ' : c;
    return "District " + file;
}

}  // namespace

TEST(HalvernRegionDocuments, EveryPreviousPeriodFigureCountsTheLineThisPeriodCounts) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments& documents = quarter_documents();
    const MonthValues values = month_values_apart(documents.root, Q1_2026);
    const std::vector<TwoFormFigure> figures = {
        {"All-cause consultations", R"(Nombre total de consultations\s*$|consultations pour maladie \(toutes causes)"},
        {"LLINs given to pregnant women at ANC", R"(MILDA remises aux femmes enceintes|moustiquaires \(MILDA\) distribu)"},
    };

    const t::ScopedHome scoped(quarter_home());
    apppaths::reset_DATA();
    std::set<std::string> dists;
    for (const auto& [district, file] : documents.files) dists.insert(stored_name(file));
    ASSERT_EQ(dists.size(), 21u);

    std::size_t compared = 0, on_the_other_line = 0;
    for (const TwoFormFigure& two : figures) {
        const regional::DistrictFigure* figure = nullptr;
        for (const regional::DistrictFigure& f : regional::district_figures())
            if (f.en == two.en) figure = &f;
        ASSERT_NE(figure, nullptr) << two.en;
        const corvane::base::Regex rx(two.lines, corvane::base::Regex::IGNORECASE);
        for (std::size_t m = 1; m < Q1_2026.size(); ++m) {
            SCOPED_TRACE(std::string(two.en) + ", " + Q1_2026[m] + " against " + Q1_2026[m - 1]);
            regional::DistrictDocs docs;
            const auto before =
                regional::district_figure_entry(docs, dists, *figure, Q1_2026[m - 1], Q1_2026[m]);
            ASSERT_TRUE(before.has_value());
            for (const auto& [district, file] : documents.files) {
                const auto now = line_sums(values.each[m], file, rx);
                const auto then = line_sums(values.each[m - 1], file, rx);
                ASSERT_FALSE(now.empty()) << district;
                // The line this month counts: the larger of its lines.
                auto counted = now.begin();
                for (auto it = now.begin(); it != now.end(); ++it)
                    if (it->second > counted->second) counted = it;
                const auto held = then.find(counted->first);
                ASSERT_NE(held, then.end()) << district;
                const auto cell = before->at("districts").find(stored_name(file));
                ASSERT_NE(cell, before->at("districts").end()) << district;
                EXPECT_DOUBLE_EQ(cell->get<double>(), held->second) << district << " on " << counted->first;
                ++compared;
                for (const auto& [element, v] : then)
                    if (element != counted->first && v > held->second) ++on_the_other_line;
            }
        }
    }
    // Each figure, both pairs of months, every district; and the case the
    // test is for is in the home: a district whose previous month holds more
    // of the other line.
    EXPECT_EQ(compared, 2u * 2u * 21u);
    EXPECT_GT(on_the_other_line, 0u);
    apppaths::reset_DATA();
}
