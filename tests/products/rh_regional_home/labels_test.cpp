// One label, one figure in the regional RH review: on the whole-region
// sample home, the review of 2026Q1 in English and in French, with the
// death checks off and with the preview of the death lines, read back from
// its Markdown; wherever a label stands twice (two tables, two columns of
// one table, a tile and a table), each district, and the region, reads one
// figure under it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "base/files.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"
#include "support/labels.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace labels = corvane::testing::labels;
namespace review = corvane::products::rh::review;
namespace document = corvane::products::rh::document;
namespace variables = corvane::products::rh::variables;

namespace {

// The district names of the store, read by the test itself.
std::set<std::string> districts_of(const fs::path& store) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(corvane::base::path_text(store).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT DISTINCT district FROM orgunit WHERE district IS NOT NULL", -1, &q, nullptr),
              SQLITE_OK);
    std::set<std::string> out;
    while (sqlite3_step(q) == SQLITE_ROW) out.insert(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

}  // namespace

TEST(RhRegionalLabels, EveryLabelThatStandsTwiceCarriesOneFigurePerDistrict) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    t::TempDir home("rh-labels");
    const fs::path store = home.path() / "corvane.db";
    fs::copy_file(t::output_dir("rh-region-home") / "region" / "corvane.db", store);
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    const fs::path kept = t::own_output_dir("rh-labels");
    const auto districts = districts_of(store);
    ASSERT_EQ(districts.size(), 21u);
    auto month = [] { return std::string("202612"); };
    for (const bool preview : {false, true}) {
        auto rules = variables::load();
        if (preview) rules = rules.with_confirmed();
        const auto region = review::run("REGION", "2026Q1", rules, month);
        for (const char* lang : {"en", "fr"}) {
            SCOPED_TRACE(std::string(lang) + (preview ? ", death lines previewed" : ", death checks off"));
            const auto md = corvane::base::path_from(document::write(region, lang, "", "", "docx").at("markdown"));
            corvane::base::copy_file_replacing(md, kept / md.filename());
            const std::string text = corvane::base::read_file(md);
            const std::string period = std::string(lang) == "en" ? "Quarter 1 2026" : "Trimestre 1 2026";
            const auto found = labels::clashes(
                text, {districts,
                       {"Region", "Région"},
                       period,
                       {},
                       {{"Mean completeness", "Completeness"}, {"Complétude moyenne", "Complétude"}}});
            EXPECT_TRUE(found.empty()) << labels::joined(found);
        }
    }
}
