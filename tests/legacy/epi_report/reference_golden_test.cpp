// The reference grids of one district written as report Markdown, English
// and French, against golden files: a district of three health areas and
// six facilities over a quarter, its cache made by the import from a small
// export and its model by the model build. One facility's name holds "|".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/epi_reference_tables.hpp"
#include "legacy/epi_report/epi_vocabulary.hpp"
#include "legacy/epi_report/formatting.hpp"
#include "legacy/epi_report/i18n.hpp"
#include "legacy/epi_report/ingest_support.hpp"
#include "legacy/epi_report/narrative.hpp"
#include "legacy/epi_report/periods.hpp"
#include "legacy/epi_report/report_context.hpp"
#include "legacy/epi_report/targets.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace fs = std::filesystem;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace nar = corvane::legacy::epi_report::narrative;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace targets = corvane::legacy::epi_report::targets;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace markdown = corvane::core::render::markdown;
namespace ctxns = corvane::legacy::epi_report::report_context;
using namespace corvane::testing::epi;
using Value = fmt::Value;
using Names = std::vector<std::string>;

namespace {

// These ids must match those in write_metadata(), through which the import finds the names of
// elements and combos.
constexpr const char* PENTA3 = "elPenta3001";
constexpr const char* RTSS1 = "elRtss10001";
constexpr const char* RTSS2 = "elRtss20001";
constexpr const char* RTSS4 = "elRtss40001";
constexpr const char* SESS_FIX = "elSessFix01";
constexpr const char* SESS_OUT = "elSessOut01";
constexpr const char* TALK_FIX = "elTalkFix01";
constexpr const char* TALK_OUT = "elTalkOut01";
// Option combos of the activity elements: they tell planned, held and people reached apart on the
// same element.
constexpr const char* PLANNED = "coPlanif001";
constexpr const char* DONE = "coRealis001";
constexpr const char* REACHED = "coSensib001";
// Dunor's six facilities: AS Alpha (F1, F2), AS Beta (F3, F4), AS Gamma (F5, F6).
constexpr const char* F1 = "fAlpha00001";
constexpr const char* F2 = "fBeta000001";
constexpr const char* F3 = "fBar0000001";  // "CSI Nord | Est"
constexpr const char* F4 = "fDelta00001";
constexpr const char* F5 = "fEps0000001";
constexpr const char* F6 = "fZeta000001";

// One line of the data export, without a header. v(SESS_FIX, "202601", F1, PLANNED, 4) gives
// "elSessFix01,202601,fAlpha00001,coPlanif001,,4,,,,false,false".
std::string v(const char* element, const std::string& month, const char* unit, const char* combo, int value) {
    return std::string(element) + "," + month + "," + unit + "," + combo + ",," + std::to_string(value) +
           ",,,,false,false\n";
}
// One line of the reporting rates, in the column order of the header in import_quarter() with the
// district left empty: "dsRMA.EXPECTED_REPORTS,202601,fAlpha00001,,1".
std::string r(const std::string& metric, const std::string& month, const char* unit, int value) {
    return "dsRMA." + metric + "," + month + "," + unit + ",," + std::to_string(value) + "\n";
}

// Points into the source tree, so an update run rewrites the golden files themselves.
fs::path golden_dir() { return corvane::testing::source_dir() / "tests/legacy/epi_report/golden"; }

// With CORVANE_UPDATE_GOLDEN set to 1 the text is written first and then compared with itself, so
// such a run shows changes in the files and not as failures. Otherwise a missing file fails the
// test.
void expect_golden(const std::string& text, const std::string& name) {
    const fs::path file = golden_dir() / name;
    if (corvane::base::env_text("CORVANE_UPDATE_GOLDEN") == "1") corvane::base::write_file_atomic(file, text);
    // A failed assertion leaves only this helper; the calling test goes on to its next language.
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(corvane::base::read_file(file), text) << name;
}

// Each cell as it reads back: the bar of a name stands in as U+2223.
Names as_written(Names row) {
    // Works on its own copy of the row, so the grid under comparison keeps the plain bar.
    for (auto& cell : row) cell = markdown::cell_safe(cell);
    return row;
}

// Supplies the metadata, the quarter's export, the targets and the report text; the test at the
// end runs them in that order.
class EpiReferenceGolden : public IngestDeployment {
protected:
    void write_metadata() override {
        const auto m = res() / "metadata";
        put(m / "all_dataelements.json", R"J([
 {"id": "elPenta1001", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},
 {"id": "elPenta3001", "name": "RMA2024_4.2_36. Penta 3 (0-11 mois)"},
 {"id": "elBCG000001", "name": "RMA2024_4.2_23. BCG (0-11 mois)"},
 {"id": "elRtss10001", "name": "RMA2024_4.2_31. Vaccin antipaludique 1 (0-11 mois)"},
 {"id": "elRtss20001", "name": "RMA2024_4.2_32. Vaccin antipaludique 2 (0-11 mois)"},
 {"id": "elRtss40001", "name": "RMA2026_4.3_59. Vaccin antipaludique 4 (24-35 mois)"},
 {"id": "elSessFix01", "name": "RMA2024_4.1_1. Nombre de s\u00e9ances de vaccination en strat\u00e9gie fixe"},
 {"id": "elSessOut01", "name": "RMA2024_4.1_2. Nombre de s\u00e9ances de vaccination en strat\u00e9gie avanc\u00e9e"},
 {"id": "elTalkFix01", "name": "RMA2024_4.1_3. Nombre de causeries en strat\u00e9gie fixe"},
 {"id": "elTalkOut01", "name": "RMA2024_4.1_4. Nombre de causeries en strat\u00e9gie avanc\u00e9e"}
])J");
        put(m / "meta_bundle.json", R"J({"categoryOptionCombos": [
 {"id": "coFixe00001", "name": "Fixe"}, {"id": "coPlanif001", "name": "Planifi\u00e9es"},
 {"id": "coRealis001", "name": "R\u00e9alis\u00e9es"}, {"id": "coSensib001", "name": "Personnes sensibilis\u00e9es"}
]})J");
        // The parent ids place a facility, not its name: "CSI Beta" belongs to AS Alpha, and AS
        // Beta holds the facility with the bar and CSI Delta. The district reads "District Dunor"
        // here and is asked for as "Dunor".
        put(m / "orgunit_tree_LM.json", R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAlpha00001", "name": "AS Alpha", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aBeta000001", "name": "AS Beta", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aGamma00001", "name": "AS Gamma", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "fAlpha00001", "name": "CSI Alpha", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fBeta000001", "name": "CSI Beta", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fBar0000001", "name": "CSI Nord | Est", "level": 5, "parent": {"id": "aBeta000001"}},
 {"id": "fDelta00001", "name": "CSI Delta", "level": 5, "parent": {"id": "aBeta000001"}},
 {"id": "fEps0000001", "name": "CSI Epsilon", "level": 5, "parent": {"id": "aGamma00001"}},
 {"id": "fZeta000001", "name": "CSI Zeta", "level": 5, "parent": {"id": "aGamma00001"}}
])J");
    }

    // January and February carry Penta 1; in March only BCG and activities
    // were recorded. CSI Zeta reported in January alone.
    std::shared_ptr<ingest::Cache> import_quarter() {
        std::string values;
        const char* facilities[] = {F1, F2, F3, F4, F5, F6};
        // Rows follow the facilities above, columns are January and February. A 0 is written as a
        // recorded zero, as for CSI Delta, while -1 writes no line, as for CSI Zeta in February.
        const int penta1[6][2] = {{40, 42}, {20, 8}, {15, 16}, {0, 0}, {30, 31}, {12, -1}};
        for (int f = 0; f < 6; ++f)
            for (int m = 0; m < 2; ++m)
                if (penta1[f][m] >= 0) values += v(PENTA1, m == 0 ? "202601" : "202602", facilities[f], FIXE, penta1[f][m]);
        // Stops at the fifth facility with doses 10 to 14, which leaves CSI Zeta without a line in
        // March.
        for (int f = 0; f < 5; ++f) values += v(BCG, "202603", facilities[f], FIXE, 10 + f);
        values += v(PENTA3, "202601", F1, FIXE, 35) + v(PENTA3, "202602", F5, FIXE, 25);
        // The malaria doses are sparse: the first in two areas, the second in one, the fourth in a
        // third area, and no line for a third dose.
        values += v(RTSS1, "202601", F1, FIXE, 9) + v(RTSS1, "202602", F3, FIXE, 6) + v(RTSS2, "202602", F3, FIXE, 5) +
                  v(RTSS4, "202603", F5, FIXE, 3);
        // CSI Alpha's fixed sessions come to 8 planned and 7 held over the quarter. CSI Epsilon
        // held 2 outreach sessions with no planned line, so the grid also has to show a count
        // without its plan.
        values += v(SESS_FIX, "202601", F1, PLANNED, 4) + v(SESS_FIX, "202601", F1, DONE, 4) +
                  v(SESS_FIX, "202602", F1, PLANNED, 4) + v(SESS_FIX, "202602", F1, DONE, 3) +
                  v(SESS_OUT, "202601", F1, PLANNED, 2) + v(SESS_OUT, "202601", F1, DONE, 1) +
                  v(SESS_FIX, "202603", F3, PLANNED, 10) + v(SESS_FIX, "202603", F3, DONE, 9) +
                  v(SESS_OUT, "202603", F5, DONE, 2);
        // Talks have lines for held and reached but none for planned.
        values += v(TALK_FIX, "202601", F1, DONE, 3) + v(TALK_FIX, "202601", F1, REACHED, 60) +
                  v(TALK_OUT, "202602", F3, DONE, 2) + v(TALK_OUT, "202602", F3, REACHED, 1234);
        std::string rates;
        // One report is expected per facility and month, 18 lines in all.
        for (const char* f : facilities)
            for (const char* month : {"202601", "202602", "202603"}) rates += r("EXPECTED_REPORTS", month, f, 1);
        // CSI Alpha is on time in all three months, F3 and CSI Zeta in January only. The other
        // three facilities have no on-time line at all, which isn't the same as a line of 0.
        rates += r("ACTUAL_REPORTS_ON_TIME", "202601", F1, 1) + r("ACTUAL_REPORTS_ON_TIME", "202602", F1, 1) +
                 r("ACTUAL_REPORTS_ON_TIME", "202603", F1, 1) + r("ACTUAL_REPORTS_ON_TIME", "202601", F3, 1) +
                 r("ACTUAL_REPORTS_ON_TIME", "202601", F6, 1);
        // The import must start without an earlier cache, so that the figures come from these two
        // files alone.
        fs::remove(cache());
        ingest::import_paths({file("LM_quarter.csv", export_of(values)),
                              file("rates_quarter.csv", "dx,period,orgunit,district,value\n" + rates)},
                             false);
        // Reads back what the import has just stored, so it has to come after import_paths().
        return std::make_shared<ingest::Cache>(ingest::load_parsed());
    }

    // Yearly targets handed out by position in area_names(), so the golden figures depend on that
    // order.
    static targets::Targets dunor_targets(const epi_data::Model& model) {
        targets::Targets t;
        t.source = std::string(targets::MICROPLAN);
        t.year = "2026";
        const double infants[] = {480, 240, 360};
        // The last area gets 0 births, a target that is present but can't serve as a divisor.
        const double births[] = {500, 250, 0};
        std::size_t i = 0;
        for (const auto& area : model.area_names()) {
            targets::Area a;
            a.name = area;
            a.district = "Dunor";
            // The arrays hold three numbers; a further area would still be entered, but without
            // values.
            if (i < 3) {
                a.values.set("surviving_infants", infants[i]);
                a.values.set("live_births", births[i]);
            }
            // Filed under the join key of the name, while the area itself keeps the name as it is
            // spelled.
            t.areas.set(targets::join_key(area), a);
            ++i;
        }
        return t;
    }

    // The district's grids, each through the table writer with its caption
    // and source, every table read back cell for cell.
    std::string markdown_of(const ctxns::Context& ctx) {
        const epi_data::Model& model = ctx.model;
        fmt::Lines lines = voc::title_block(ctx);
        // Adds one table to the report and checks it on the way. The read-back catches a cell that
        // was split, shifted or lost, which a freshly updated golden file would simply take over.
        const auto write = [&](const ref::Grid& grid, const std::string& caption, const std::string& source) {
            const auto table = fmt::table(grid.headers, grid.rows, caption, source);
            const auto back = read_back(table);
            // One row more than the grid, for the headers.
            EXPECT_EQ(back.size(), grid.rows.size() + 1) << caption;
            // The check above doesn't stop the test, so this guard keeps the loop from indexing
            // rows that weren't read.
            if (back.size() == grid.rows.size() + 1) {
                EXPECT_EQ(back[0], as_written(grid.headers)) << caption;
                for (std::size_t i = 0; i < grid.rows.size(); ++i) {
                    EXPECT_EQ(back[i + 1], as_written(grid.rows[i])) << caption;
                    // The last cell can carry a grade, which must still split off after writing.
                    // Taking back() requires rows that aren't empty.
                    EXPECT_EQ(fmt::split_grade(back[i + 1].back()).second,
                              fmt::split_grade(as_written(grid.rows[i]).back()).second);
                }
            }
            // Added even when the read-back failed, so the golden comparison still sees the full
            // text.
            lines.insert(lines.end(), table.begin(), table.end());
        };
        const Names areas = model.area_names();
        Names facilities = model.facility_names();
        const auto doses = [&](const std::string& area, const std::string& antigen) { return model.area(area, antigen); };
        const auto target = [&](const std::string& area, const std::string& field) {
            return ctx.area_target(area, field);
        };
        // Scales the target of the period up to a year: 120 over three months gives 120 * 12 / 3 =
        // 480. Without a target or without months there is no value, which also avoids a division
        // by zero.
        const auto yearly = [&](const std::string& area) -> Value {
            const Value t = ctx.area_target(area, "surviving_infants");
            if (!t || ctx.month_count() <= 0) return std::nullopt;
            return *t * 12.0 / ctx.month_count();
        };
        // Coverage takes the target as the context gives it; the malaria grid below gets the
        // yearly one.
        write(ref::district_coverage_grid(areas, doses, target, "DUNOR"),
              i18n::T("Coverage by health area", "Couverture par aire de sant\u00e9"), nar::src_both(ctx));
        write(ref::district_malaria_grid(areas, doses, yearly, "DUNOR HD"),
              i18n::T("Malaria vaccine by health area", "Vaccin antipaludique par aire de sant\u00e9"),
              nar::src_both(ctx));

        // Null for a facility without counts, and passed on as such to the two on-time functions.
        const auto counts_of = [&](const std::string& f) { return model.facility_reporting_counts.find(f); };
        // Counts the months in which the model holds something for the facility. One that is
        // missing there has received 0, not an unknown number.
        const auto received = [&](const std::string& f) -> Value {
            const auto* months = model.facility_months.find(f);
            return months ? Value(static_cast<double>(months->size())) : Value(0.0);
        };
        write(ref::completeness_grid(
                  facilities, [&](const std::string&) -> Value { return ctx.month_count(); }, received,
                  [&](const std::string& f) {
                      // What is shown depends on the on-time count and the months received
                      // together, so both columns must use the same received().
                      return epi_data::shown_on_time(epi_data::on_time_counted(counts_of(f)), received(f));
                  },
                  nullptr, [&](const std::string& f) { return epi_data::on_time_basis(counts_of(f)); }),
              i18n::T("Completeness and timeliness", "Compl\u00e9tude et promptitude"), nar::src_dhis2(ctx));

        Names labels;
        // Labels run parallel to ctx.months(): the two monthly grids take both lists and match
        // them by position, so neither may be sorted or filtered alone.
        for (const auto& month : ctx.months()) labels.push_back(corvane::legacy::epi_report::periods::label(month, ctx.lang));
        // Any entry for the month counts as reported, whatever the antigen, so a March with BCG
        // alone gives 1. The grid sets it against the 1 expected per month.
        const auto reported = [&](const std::string& f, const std::string& month) {
            const auto* months = model.facility_months.find(f);
            return months && months->find(month) ? 1.0 : 0.0;
        };
        write(ref::variable_completeness_grid(facilities, ctx.months(), labels, reported,
                                              [](const std::string&, const std::string&) { return 1.0; }),
              i18n::T("Facilities reporting by month", "Formations sanitaires ayant rapport\u00e9 par mois"),
              nar::src_dhis2(ctx));

        // Returns a copy, and an empty map when the facility or the activity is unknown, so the
        // session and talk grids needn't handle null. CSI Beta, with no activity lines, takes that
        // path.
        const auto activity = [&](const std::string& f, const std::string& key) {
            corvane::base::OrderedMap<double> out;
            if (const auto* acts = model.facility_activities.find(f))
                if (const auto* states = acts->find(key)) out = *states;
            return out;
        };
        write(ref::sessions_grid(facilities, activity), i18n::T("Sessions", "S\u00e9ances"), nar::src_dhis2(ctx));
        write(ref::talks_grid(facilities, activity), i18n::T("Health talks", "Causeries"), nar::src_dhis2(ctx));
        // Each lookup can end in null, and then the cell has no value instead of 0. March shows
        // this: its months hold BCG but no Penta 1.
        write(ref::trend_grid(facilities, ctx.months(), labels,
                              [&](const std::string& f, const std::string& month) -> Value {
                                  const auto* months = model.facility_months.find(f);
                                  const auto* antigens = months ? months->find(month) : nullptr;
                                  const double* d = antigens ? antigens->find("Penta1") : nullptr;
                                  return d ? Value(*d) : std::nullopt;
                              }),
              i18n::T("Penta 1 by month", "Penta 1 par mois"), nar::src_dhis2(ctx));
        std::string text;
        // Each line gets its own newline, the last one too, so the golden files end with one.
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
};

}  // namespace

// Builds the model and the targets once; only the context and the text are made anew per language,
// so the two golden files differ by language and not by data.
TEST_F(EpiReferenceGolden, DistrictGridsInBothLanguages) {
    const auto cache = import_quarter();
    // The quarter is given as "2026Q1" and covers the months 202601 to 202603 of the import.
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
    // Checked before the targets are made, since dunor_targets() has numbers for exactly three
    // areas.
    ASSERT_EQ(model.area_names().size(), 3u);
    ASSERT_EQ(model.facility_names().size(), 6u);
    const auto t = dunor_targets(model);
    for (const char* lang : {"en", "fr"}) {
        // The language is shared state that i18n::T reads without being told, so it must be set
        // before the captions are made; the context gets the same one for its labels.
        i18n::set_lang(lang);
        const auto ctx = context_of(model, &t, lang);
        expect_golden(markdown_of(ctx), std::string("reference_grids_") + lang + ".md");
    }
    // Put back to English so that a later test in the same process doesn't start in French.
    i18n::set_lang("en");
}
