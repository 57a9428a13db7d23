// The store summary, its status lines and the RH readiness notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/actions.hpp"
#include "base/files.hpp"
#include "core/paths.hpp"
#include "core/store/db.hpp"
#include "support/support.hpp"

namespace a = corvane::app::actions;
namespace db = corvane::core::store::db;
namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using Lines = std::vector<std::string>;

namespace {

// The narrow no-break space that groups thousands in the French lines, where the English ones use
// a comma.
const std::string NNBSP = "\u202F";

// A summary of a store holding values, without partial months.
a::StoreSummary held(std::int64_t values, std::int64_t months, std::optional<std::string> first,
                     std::optional<std::string> last) {
    a::StoreSummary s;
    // Emptiness follows the number of values, while held is filled in every case. A summary with
    // zero values therefore differs from a default one, which has no held part at all.
    s.empty = values == 0;
    a::StoreSummary::Held h;
    h.stats.values = values;
    h.stats.months = months;
    h.stats.first_month = std::move(first);
    h.stats.last_month = std::move(last);
    // The total against which missing districts are counted: a month with 2 missing is shown as
    // 19/21.
    h.districts = 21;
    s.held = h;
    return s;
}

std::string text(const fs::path& p) { return corvane::base::path_text(p); }

}  // namespace

TEST(SummaryLines, EmptyStoreTellsWhereToStart) {
    TempDir home("app-summary");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    // The path is asked for after the variable is set, so that it lies in the temporary home, as
    // does the one the summary prints.
    const std::string store = text(corvane::core::paths::store_file());
    const Lines en = {"No data has been imported yet.", "Start with 'Set up the fetch bookmark'.", "Store: " + store};
    const Lines fr = {"Aucune donn\u00e9e n'a encore \u00e9t\u00e9 import\u00e9e.",
                      "Commencez par \u00ab Pr\u00e9parer le favori de t\u00e9l\u00e9chargement \u00bb.",
                      "Base : " + store};
    EXPECT_EQ(a::summary_lines(a::StoreSummary{}, "en"), en);
    EXPECT_EQ(a::summary_lines(a::StoreSummary{}, "fr"), fr);
    // A store file without values reads the same.
    EXPECT_EQ(a::summary_lines(held(0, 0, std::nullopt, std::nullopt), "en"), en);
    // A regional tag such as fr-CM must select the French text too.
    EXPECT_EQ(a::summary_lines(held(0, 0, std::nullopt, std::nullopt), "fr-CM"), fr);
}

TEST(SummaryLines, CountsPartialMonthsDefinitionsAndReportsLast) {
    TempDir home("app-summary");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    const std::string reports = text(corvane::core::paths::reports_dir());

    auto s = held(58181, 14, "202501", "202602");
    // With no import time, no partial month and current definitions, only the store line and the
    // reports line are written.
    EXPECT_EQ(a::summary_lines(s, "en"),
              (Lines{"Store: 58,181 values, 14 months, 202501 to 202602.", "Reports are written to: " + reports}));
    EXPECT_EQ(a::summary_lines(s, "fr"), (Lines{"Base : 58" + NNBSP + "181 valeurs, 14 mois, de 202501 \u00e0 202602.",
                                                "Les rapports sont \u00e9crits dans : " + reports}));

    // Values without any month.
    auto bare = held(12, 0, std::nullopt, std::nullopt);
    // Without a first and last month the range is left out, and the sentence ends after the month
    // count.
    EXPECT_EQ(a::summary_lines(bare, "en").front(), "Store: 12 values, 0 months.");
    EXPECT_EQ(a::summary_lines(bare, "fr").front(), "Base : 12 valeurs, 0 mois.");

    // Fifteen partial months: the twelve latest, oldest first; then the
    // definitions line; the reports line stays last.
    s.held->last_import = "2026-01-15T10:22:31";
    // The map gives the number of districts missing from each month. Keys need the leading zero,
    // as in 202503, so that their text order is also their date order.
    for (int m = 1; m <= 12; ++m) s.held->partial[std::string("2025") + (m < 10 ? "0" : "") + std::to_string(m)] = 1;
    s.held->partial["202601"] = 2;
    s.held->partial["202602"] = 21;
    s.held->partial["202412"] = 5;
    s.held->definitions_current = false;
    const Lines en = a::summary_lines(s, "en");
    // The six lines are the store, the last import, the partial months, what these mean for the
    // reports, the definitions and the reports folder. The fixed indexes below rely on this count.
    ASSERT_EQ(en.size(), 6u);
    EXPECT_EQ(en[1], "Last import: 2026-01-15T10:22:31");
    // Of the fifteen months the three earliest, 202412, 202501 and 202502, are dropped, although
    // 202412 was added last. A month with all 21 districts missing is still listed, as 0/21.
    EXPECT_EQ(en[2],
              "Months not held for every district: 202503 (20/21), 202504 (20/21), 202505 (20/21), 202506 (20/21), "
              "202507 (20/21), 202508 (20/21), 202509 (20/21), 202510 (20/21), 202511 (20/21), 202512 (20/21), "
              "202601 (19/21), 202602 (0/21)");
    EXPECT_EQ(en[3],
              "The immunisation report refuses a regional period holding those months unless built as a draft. The "
              "RH and malaria reviews are built and name what is missing.");
    EXPECT_EQ(en[4],
              "The reports now read more DHIS2 lines than the store was filled with. Fetch the period again with the "
              "bookmark to bring them; each review lists what it is missing.");
    EXPECT_EQ(en[5], "Reports are written to: " + reports);

    const Lines fr = a::summary_lines(s, "fr");
    ASSERT_EQ(fr.size(), 6u);
    EXPECT_EQ(fr[1], "Derni\u00e8re importation : 2026-01-15T10:22:31");
    EXPECT_TRUE(fr[2].starts_with("Mois incomplets (districts pr\u00e9sents) : 202503 (20/21), ")) << fr[2];
    EXPECT_EQ(fr[3],
              "Le rapport de vaccination refuse une p\u00e9riode r\u00e9gionale contenant ces mois sauf en projet. Les "
              "revues SR et paludisme sont produites et nomment ce qui manque.");
    EXPECT_EQ(fr[4],
              "Les rapports lisent d\u00e9sormais plus de lignes DHIS2 que le magasin n'en contient. "
              "Ret\u00e9l\u00e9chargez la p\u00e9riode avec le favori pour les obtenir ; chaque revue indique ce qui "
              "manque.");

    // An empty last-import text writes no line.
    s.held->last_import = "";
    // One line fewer than the six above; the others are unaffected.
    EXPECT_EQ(a::summary_lines(s, "en").size(), 5u);
}

TEST(ReadinessLines, OneLinePerGroupThenTheFetch) {
    // Without gaps there is no closing fetch line either.
    EXPECT_TRUE(a::readiness_lines({}, "Dunor", "en").empty());
    EXPECT_TRUE(a::readiness_lines({}, "Dunor", "fr").empty());

    // Each row gives a group, its months without a value and the number of months needed. The last
    // group has no label, so its key is printed as it stands.
    const std::vector<a::ReadinessRow> gaps = {
        {"anc", {"202511", "202512", "202601"}, 13},
        {"cross_checks", {"202606"}, 1},
        {"retired_group", {"202512"}, 13},
    };
    // The fetch line merges the months of all groups and names one period for each year. November
    // and December 2025 fit in 2025Q4, while January and June 2026 need 2026S1. 202512 is missing
    // from two groups but adds nothing twice.
    EXPECT_EQ(a::readiness_lines(gaps, "Dunor", "en"),
              (Lines{"Missing data \u2013 Antenatal care: no value in 3 of 13 months needed (202511\u2013202601).",
                     "Missing data \u2013 Cross-check lines (X1\u2013X16, added October 2026): no value in 1 of 1 "
                     "months needed (202606).",
                     "Missing data \u2013 retired_group: no value in 1 of 13 months needed (202512).",
                     "To complete this review, fetch Dunor for: 2025Q4, 2026S1; then import and generate again."}));
    EXPECT_EQ(a::readiness_lines(gaps, "REGION", "fr"),
              (Lines{"Donn\u00e9es manquantes \u2013 Consultations pr\u00e9natales : aucune valeur pour 3 des 13 mois "
                     "n\u00e9cessaires (202511\u2013202601).",
                     "Donn\u00e9es manquantes \u2013 Lignes des contr\u00f4les crois\u00e9s (X1\u2013X16, ajout\u00e9es "
                     "en octobre 2026) : aucune valeur pour 1 des 1 mois n\u00e9cessaires (202606).",
                     "Donn\u00e9es manquantes \u2013 retired_group : aucune valeur pour 1 des 13 mois "
                     "n\u00e9cessaires (202512).",
                     "Pour compl\u00e9ter cette revue, t\u00e9l\u00e9chargez REGION pour : 2025Q4, 2026S1 ; puis "
                     "importez et relancez."}));
    // The example of the closing periods: one per year.
    const auto lines = a::readiness_lines({{"family_planning", {"202511", "202512", "202601"}, 15}}, "Hollin", "en");
    // With January as the only missing month of 2026, the period named is that month and not a
    // quarter or half-year.
    EXPECT_EQ(lines.back(), "To complete this review, fetch Hollin for: 2025Q4, 202601; then import and generate again.");
    // Goes through the label table itself, so a label added later is covered without a change
    // here. Only the English text is checked.
    for (const auto& label : a::READINESS_LABELS) {
        const auto en = a::readiness_lines({{std::string(label.group), {"202601"}, 1}}, "Dunor", "en");
        EXPECT_NE(en.front().find(std::string(label.en) + ":"), std::string::npos) << label.group;
    }
}

// ---- store_summary on fixture stores ----

namespace {

using corvane::core::dhis2::DataValueRow;
using corvane::core::dhis2::OrgUnitRow;

// Fills a store with one facility in each of two districts, the given values and, if asked, an
// import log entry. The log entry does not depend on the values, so a store can have a logged
// import and hold no value.
void fill(const fs::path& file, bool with_log, const std::vector<DataValueRow>& values) {
    db::open_store(file, [&](db::Connection& conn) {
        std::vector<OrgUnitRow> units = {
            {"fcDunor0001", "Dunor facility", 5, std::nullopt, "Dunor", "Centre"},
            {"fcHollin001", "Hollin facility", 5, std::nullopt, "Hollin", "Centre"},
        };
        db::put_orgunits(conn, units);
        db::put_values(conn, values);
        if (with_log) {
            std::vector<std::string> months = {"202601"};
            db::log_import(conn, "a.csv", "values", months, 1, 1);
        }
    });
}

// The rows share element, category and amount and differ by unit and period. The month is passed
// separately because a yearly period such as 2026 has none.
DataValueRow value(std::string unit, std::string period, std::optional<std::string> month) {
    return {"elAnc1Visit", std::move(unit), std::move(period), "default", 3.0, std::move(month)};
}

}  // namespace

TEST(StoreSummary, NoStoreFileIsEmptyAndCreatesNone) {
    TempDir home("app-store");
    // The home is a folder inside the temporary one that does not exist yet, so the last check can
    // show that reading a summary creates nothing.
    ScopedEnv env("CORVANE_HOME", (home.path() / "home").string());
    const auto s = a::store_summary();
    EXPECT_TRUE(s.empty);
    EXPECT_FALSE(s.held.has_value());
    EXPECT_FALSE(fs::exists(home.path() / "home"));
}

TEST(StoreSummary, ZeroValuesWithLogRowsGiveTheEmptyLines) {
    TempDir home("app-store");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    fill(corvane::core::paths::store_file(), true, {});
    const auto s = a::store_summary();
    // The store file exists here and held is filled, yet the summary counts as empty because there
    // are no values. The logged import does not change the lines either.
    EXPECT_TRUE(s.empty);
    ASSERT_TRUE(s.held.has_value());
    EXPECT_TRUE(s.held->last_import.has_value());
    EXPECT_EQ(a::summary_lines(s, "en").front(), "No data has been imported yet.");
}

TEST(StoreSummary, FixtureStoreGivesEveryKey) {
    TempDir home("app-store");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    const fs::path file = corvane::core::paths::store_file();
    // Two districts report in January, one in February, and one value is for the whole year. That
    // last one counts among the 4 values but adds no month.
    fill(file, false,
         {value("fcDunor0001", "202601", "202601"), value("fcHollin001", "202601", "202601"),
          value("fcDunor0001", "202602", "202602"), value("fcDunor0001", "2026", std::nullopt)});
    auto s = a::store_summary();
    ASSERT_TRUE(s.held.has_value());
    EXPECT_FALSE(s.empty);
    EXPECT_EQ(s.held->stats.values, 4);
    EXPECT_EQ(s.held->stats.months, 2);
    EXPECT_EQ(s.held->coverage.size(), 2u);
    EXPECT_EQ(s.held->districts, 21);
    // Missing districts are 21 - 2 = 19 for January and 21 - 1 = 20 for February. The status line
    // turns them back into districts present, 2/21 and 1/21.
    EXPECT_EQ(s.held->partial, (std::map<std::string, int>{{"202601", 19}, {"202602", 20}}));
    EXPECT_FALSE(s.held->last_import.has_value());
    EXPECT_TRUE(s.held->definitions_current);  // no fingerprint stored
    const Lines lines = a::summary_lines(s, "en");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Store: 4 values, 2 months, 202601 to 202602.");
    EXPECT_EQ(lines[1], "Months not held for every district: 202601 (2/21), 202602 (1/21)");

    // A store without a fingerprint counts as current; one whose stored fingerprint does not match
    // does not. The summary is taken again because the first is only a snapshot.
    db::open_store(file, [](db::Connection& conn) { db::set_meta(conn, db::FINGERPRINT_KEY, "0000000000000000"); });
    s = a::store_summary();
    EXPECT_FALSE(s.held->definitions_current);
}

TEST(StoreSummary, ReadsWhileAnotherConnectionHoldsAWrite) {
    TempDir home("app-store");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    const fs::path file = corvane::core::paths::store_file();
    fill(file, true, {value("fcDunor0001", "202601", "202601")});
    db::Connection writer = db::connect(file);
    std::vector<DataValueRow> more = {value("fcHollin001", "202601", "202601")};
    db::put_values(writer, more);  // an open write transaction
    // Makes sure the write is still open. If it had already been committed, the count below would
    // not test reading beside a writer.
    ASSERT_TRUE(writer.in_transaction());
    const auto s = a::store_summary();
    ASSERT_TRUE(s.held.has_value());
    EXPECT_EQ(s.held->stats.values, 1);  // the uncommitted row is not seen
    // The pending row is dropped and the connection closed before the temporary home goes away.
    writer.rollback();
    writer.close();
}
