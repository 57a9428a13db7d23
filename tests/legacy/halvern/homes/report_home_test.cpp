// The district activity report on the whole region's sample home: two
// districts, a quarter against the quarter before, both languages, each
// converted to Word and opened by LibreOffice and python-docx.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/word/make_docx.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace report = corvane::legacy::halvern::report;
namespace rates = corvane::legacy::halvern::rates;
using corvane::base::path_text;

namespace {

const std::vector<std::string> Q4_2025 = {"202510", "202511", "202512"};
const std::vector<std::string> Q1_2026 = {"202601", "202602", "202603"};

std::size_t count_prefix(const std::vector<std::string>& lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

}  // namespace

TEST(HalvernRegionHome, DistrictReportsOfAQuarterInBothLanguagesConvertToWord) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    t::halvern::ScratchTree tree;
    std::vector<std::string> folders = Q4_2025;
    folders.insert(folders.end(), Q1_2026.begin(), Q1_2026.end());
    t::halvern::copy_district_tree(t::halvern::region_sample() / "district", tree.root(), folders);
    std::ostringstream quiet;
    corvane::legacy::halvern::generate::build_missing_denominators(quiet);
    for (const std::string& m : folders) corvane::legacy::halvern::parse::aggregate(m, quiet);
    corvane::legacy::halvern::aggregate_periods::main("2025Q4", Q4_2025, quiet);
    corvane::legacy::halvern::aggregate_periods::main("2026Q1", Q1_2026, quiet);
    rates::forget();

    report::Options options;
    // The profiles shipped in the district tool's program folder.
    options.profile_file = t::program_path("halvern").parent_path() / "district" / "district_profiles.json";
    std::vector<fs::path> documents;
    for (const char* district : {"District_Dunor", "District_Ash_Vale"})
        for (const char* lang : {"en", "fr"}) {
            SCOPED_TRACE(std::string(district) + " " + lang);
            std::ostringstream out;
            report::main(district, "2026Q1", "2025Q4", lang, out, options);
            const std::string stem = std::string(district) + "_2026Q1" + (std::string(lang) == "fr" ? "_fr" : "");
            const fs::path md = tree.root() / "reports" / (stem + ".md");
            const auto lines = t::halvern::file_lines(md);
            const std::size_t figures = count_prefix(lines, "![Figure ");
            EXPECT_EQ(out.str(), "report: " + path_text(md) + " (" + std::to_string(lines.size() + 1) + " lines, " +
                                     std::to_string(figures) + " figures)\n");
            // Section 1 and 2 with the chart and the weekly table, the key
            // coverage table and its chart, the outline with the sections'
            // figures, and the closing sections.
            EXPECT_EQ(count_prefix(lines, "## "), 26u);
            EXPECT_GE(figures, 2u);
            EXPECT_EQ(count_prefix(lines, "| Completeness | ") + count_prefix(lines, "| Complétude | "), 1u);
            const auto table = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.starts_with("| Coverage indicator |") || l.starts_with("| Indicateur de couverture |");
            });
            ASSERT_NE(table, lines.end());
            std::size_t items = 0;
            for (auto it = table + 2; it != lines.end() && it->starts_with("| "); ++it) ++items;
            EXPECT_EQ(items, 6u);
            // The shipped profile lists the district's facilities; staff in
            // post and the health areas' populations are in the sample.
            const bool fr = std::string(lang) == "fr";
            EXPECT_EQ(count_prefix(lines, fr ? "### Ressources humaines" : "### Human Resources"), 1u);
            EXPECT_EQ(count_prefix(lines, fr ? "### Données démographiques" : "### Demographic Information"), 1u);
            EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.find(fr ? "**, dont " : "**, of which ") != std::string::npos; }),
                      lines.end());
            std::ostringstream word;
            corvane::legacy::halvern::make_docx::main(path_text(md), "", word, t::halvern::fixed_time);
            documents.push_back(tree.root() / "reports" / (stem + ".docx"));
            ASSERT_TRUE(fs::exists(documents.back()));
        }

    // The documents and their PDFs stay in the test output, to be read as
    // a reader would.
    t::halvern::expect_word_documents_readable(documents, "halvern/region-reports", 2);
}
