// The reference grids of one district written as report Markdown, English
// and French, against golden files: a district of three health areas and
// six facilities over a quarter (Dunor of the shared small deployment), its
// cache made by the import from a small export and its model by the model
// build. One facility's name holds "|".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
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

// Each cell as it reads back: the bar of a name stands in as U+2223.
Names as_written(Names row) {
    // The row comes in by value, so the caller's grid keeps its own spelling and only this copy is
    // changed.
    for (auto& cell : row) cell = markdown::cell_safe(cell);
    return row;
}

// The fixture works in two stages: dunor_targets gives the imported model its denominators, then
// markdown_of turns a context over both into one text. markdown_of checks every table cell by cell
// on the way, so a wrong cell is reported under its caption and not only as a difference from the
// golden file.
class EpiReferenceGolden : public report::EpiReportDeployment {
protected:
    // Figures are dealt out by position in model.area_names(), not by name: a change in that order
    // moves them to other areas and changes both golden files.
    static targets::Targets dunor_targets(const epi_data::Model& model) {
        targets::Targets t;
        t.source = std::string(targets::MICROPLAN);
        t.year = "2026";
        const double infants[] = {480, 240, 360};
        // The third area has 360 infants but zero births, a zero that is set and not left out.
        const double births[] = {500, 250, 0};
        std::size_t i = 0;
        for (const auto& area : model.area_names()) {
            targets::Area a;
            a.name = area;
            a.district = "Dunor";
            // The arrays hold three figures. A fourth area would still get its entry, with no
            // values, and nothing is read past their end.
            if (i < 3) {
                a.values.set("surviving_infants", infants[i]);
                a.values.set("live_births", births[i]);
            }
            // Stored under the join_key form of the name, while a.name keeps the model's spelling.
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
        // Checks one grid and appends it to lines, so the order of the write calls below is the
        // order of the tables in the golden file.
        const auto write = [&](const ref::Grid& grid, const std::string& caption, const std::string& source) {
            const auto table = fmt::table(grid.headers, grid.rows, caption, source);
            const auto back = read_back(table);
            // One more than the grid's rows, for the header: 7 rows read back as 8. The same test
            // then guards the indexing, since EXPECT_EQ does not stop the run.
            EXPECT_EQ(back.size(), grid.rows.size() + 1) << caption;
            if (back.size() == grid.rows.size() + 1) {
                // The grids' English column names, each in the report language.
                Names named;
                for (const auto& header : grid.headers) named.push_back(voc::column_header(header));
                EXPECT_EQ(back[0], as_written(named)) << caption;
                for (std::size_t i = 0; i < grid.rows.size(); ++i) {
                    // The region's total row named in the report language.
                    Names row = grid.rows[i];
                    if (!row.empty()) row.front() = voc::row_label(row.front());
                    EXPECT_EQ(back[i + 1], as_written(row)) << caption;
                    EXPECT_EQ(fmt::split_grade(back[i + 1].back()).second,
                              fmt::split_grade(as_written(grid.rows[i]).back()).second);
                }
            }
            // Appended even when a check above failed, so the golden comparison still sees the
            // whole document.
            lines.insert(lines.end(), table.begin(), table.end());
        };
        const Names areas = model.area_names();
        Names facilities = model.facility_names();
        const auto doses = [&](const std::string& area, const std::string& antigen) { return model.area(area, antigen); };
        const auto target = [&](const std::string& area, const std::string& field) {
            return ctx.area_target(area, field);
        };
        // Takes the period's target back to a year: 480 infants a year are 120 for the quarter,
        // and 120 * 12 / 3 is 480 again. A missing target stays absent, and a context without
        // months gives no figure instead of a division by zero.
        const auto yearly = [&](const std::string& area) -> Value {
            const Value t = ctx.area_target(area, "surviving_infants");
            if (!t || ctx.month_count() <= 0) return std::nullopt;
            return *t * 12.0 / ctx.month_count();
        };
        write(ref::district_coverage_grid(areas, doses, target, "DUNOR"),
              i18n::T("Coverage by health area", "Couverture par aire de sant\u00e9"), nar::src_both(ctx));
        write(ref::district_malaria_grid(areas, doses, yearly, "DUNOR HD"),
              i18n::T("Malaria vaccine by health area", "Vaccin antipaludique par aire de sant\u00e9"),
              nar::src_both(ctx));

        const auto counts_of = [&](const std::string& f) { return model.facility_reporting_counts.find(f); };
        // Months received are the months the model holds for the facility. One it does not know
        // gets 0, not an absent value: it sent nothing out of the months expected.
        const auto received = [&](const std::string& f) -> Value {
            const auto* months = model.facility_months.find(f);
            return months ? Value(static_cast<double>(months->size())) : Value(0.0);
        };
        write(ref::completeness_grid(
                  facilities, [&](const std::string&) -> Value { return ctx.month_count(); }, received,
                  [&](const std::string& f) {
                      return epi_data::shown_on_time(epi_data::on_time_counted(counts_of(f)), received(f));
                  },
                  nullptr, [&](const std::string& f) { return epi_data::on_time_basis(counts_of(f)); }),
              i18n::T("Completeness and timeliness", "Compl\u00e9tude et promptitude"), nar::src_dhis2(ctx));

        // One label for each of ctx.months(), in the same order; the grids below take both lists,
        // so they must stay in step.
        Names labels;
        for (const auto& month : ctx.months()) labels.push_back(corvane::legacy::epi_report::periods::label(month, ctx.lang));
        // A month counts as reported once the model holds an entry for it, whatever antigens are
        // inside. With the constant 1.0 expected below, each month is 1 of 1 or 0 of 1.
        const auto reported = [&](const std::string& f, const std::string& month) {
            const auto* months = model.facility_months.find(f);
            return months && months->find(month) ? 1.0 : 0.0;
        };
        write(ref::variable_completeness_grid(facilities, ctx.months(), labels, reported,
                                              [](const std::string&, const std::string&) { return 1.0; }),
              i18n::T("Facilities reporting by month", "Formations sanitaires ayant rapport\u00e9 par mois"),
              nar::src_dhis2(ctx));

        // Gives a copy of the states held for one activity, or an empty map when the facility or
        // the activity is unknown. Sessions and talks share it.
        const auto activity = [&](const std::string& f, const std::string& key) {
            corvane::base::OrderedMap<double> out;
            if (const auto* acts = model.facility_activities.find(f))
                if (const auto* states = acts->find(key)) out = *states;
            return out;
        };
        write(ref::sessions_grid(facilities, activity), i18n::T("Sessions", "S\u00e9ances"), nar::src_dhis2(ctx));
        write(ref::talks_grid(facilities, activity), i18n::T("Health talks", "Causeries"), nar::src_dhis2(ctx));
        write(ref::trend_grid(facilities, ctx.months(), labels,
                              [&](const std::string& f, const std::string& month) -> Value {
                                  // Each step may find nothing, and the next is tried only if it
                                  // did. A month reported without Penta 1 is therefore absent
                                  // here, though it counts as 1 in the grid of months above; a
                                  // reported 0 stays 0.
                                  const auto* months = model.facility_months.find(f);
                                  const auto* antigens = months ? months->find(month) : nullptr;
                                  const double* d = antigens ? antigens->find("Penta1") : nullptr;
                                  return d ? Value(*d) : std::nullopt;
                              }),
              i18n::T("Penta 1 by month", "Penta 1 par mois"), nar::src_dhis2(ctx));
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
};

}  // namespace

TEST_F(EpiReferenceGolden, DistrictGridsInBothLanguages) {
    const auto cache = import_quarter();
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
    // dunor_targets has figures for exactly three areas, so another count stops the test before
    // any golden file is compared.
    ASSERT_EQ(model.area_names().size(), 3u);
    ASSERT_EQ(model.facility_names().size(), 6u);
    // Made once, outside the loop, so that it outlives each context given its address.
    const auto t = dunor_targets(model);
    for (const char* lang : {"en", "fr"}) {
        // Must come before the context and the tables: i18n::T is given no language and follows
        // this setting, while the month labels follow ctx.lang. If the two differed, one document
        // would mix languages.
        i18n::set_lang(lang);
        const auto ctx = context_of(model, &t, lang);
        report::expect_golden(markdown_of(ctx), std::string("reference_grids_") + lang + ".md");
    }
    // The language is shared by the whole process, so it goes back to English for the tests that
    // run afterwards.
    i18n::set_lang("en");
}
