// bench-epi-findings: the EPI report's data-quality findings and finding
// sentences on the whole region.
//
//   bench-epi-findings --epi-home DIR [--runs N]
//
// DIR is an EPI tool home holding the region's January 2025 to June 2026
// cache (the CTest fixture's build/test-output/epi-homes/region/epi serves).
// Untimed: the cache load, the REGION 2025 model (and the 2026 and 2025
// first halves for the year-on-year findings), the microplan's REGION
// denominators, and the rows each finding's caller hands it: every
// facility's same-contact and blank-variable rows, the districts' dropout,
// zero-dose and birth-dose rows, the stock-out days by district and the
// malaria-vaccine counts. Timed, in English and in French, the mean of N
// runs: assess, section 11 with the driver's two headings, and every
// finding function on those rows. Target: all of it under 15 ms.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "../support/measure.hpp"
#include "base/platform.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace contacts = corvane::legacy::epi_report::epi_contacts;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace findings = corvane::legacy::epi_report::findings;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace quality = corvane::legacy::epi_report::quality;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::bench::Clock;
using corvane::bench::seconds_since;
using Value = std::optional<double>;

namespace {

// Turns the map's pointer lookup into an optional, so an antigen missing from the map stays apart
// from one recorded as 0: the first gives an empty Value, the second Value(0).
Value dose(const epi_data::Doses& doses, std::string_view antigen) {
    const double* v = doses.find(antigen);
    return v ? Value(*v) : std::nullopt;
}

// (first - last) / first * 100, none without both or with no first dose.
Value dropout_of(const epi_data::Doses& doses, std::string_view first, std::string_view last) {
    const Value a = dose(doses, first);
    const Value b = dose(doses, last);
    // The emptiness tests come first because *a may only be read once a holds a value; the zero
    // test then guards the division below.
    if (!a || !b || *a == 0) return std::nullopt;
    // 200 first doses and 170 last ones give (200 - 170) / 200 * 100 = 15. When the last dose
    // outnumbers the first the result is negative, 100 and 110 giving -10, and it is passed on
    // unclamped.
    return (*a - *b) / *a * 100.0;
}

// What the callers hand the finding functions, made once.
struct Rows {
    // One row for each pair of facility and same-contact group, kept even when no gap was found.
    std::vector<findings::ContactRow> contact;
    std::vector<findings::BlankRow> blank;
    // Three rows per district, one for each of the pairs Penta1 to Penta3, BCG to MR1 and MR1 to
    // MR2.
    std::vector<findings::DropoutRow> dropout;
    std::vector<findings::ZeroDoseRow> zero_dose;
    std::vector<findings::BirthDoseRow> birth_dose;
    // Holds just the districts whose stock-out days add up to something other than 0, so a
    // district missing here had none recorded or a zero sum.
    corvane::base::OrderedMap<double> stockout_by_district;
    findings::Counts malaria;
    corvane::base::OrderedMap<findings::Counts> malaria_by_district;
};

// Walks the model three ways, by facility, by district and by district stock, and copies what it
// finds into plain rows. Doing this once ahead of the timing keeps the model lookups made here out
// of the measured steps.
Rows rows_of(const epi_data::Model& model, const targets::Targets& t) {
    Rows rows;
    const auto groups = contacts::SAME_CONTACT();
    for (const auto& facility : model.facility_names()) {
        // Lookup handed to widest_unit, which asks for a unit and an antigen; here a unit is a
        // facility.
        const auto count = [&](const std::string& unit, const std::string& antigen) {
            return model.facility(unit, antigen);
        };
        for (const auto& group : groups) {
            // The unit list holds this one facility, so the spread compares antigens inside a
            // facility and not between facilities.
            const auto gap = contacts::widest_unit({facility}, count, group.antigens);
            // Without a gap the row is still added, with an empty spread and an empty low antigen,
            // so the number of rows is facilities times groups whatever the data holds.
            rows.contact.push_back({facility, gap ? Value(gap->spread) : std::nullopt, gap ? gap->low : "", group.phrase});
        }
        // The last field records presence, not size: a facility that reported 0 doses has a value
        // and counts as filled in, while an absent value marks the variable as blank.
        for (const auto antigen : epi_data::ROUTINE_INFANT)
            rows.blank.push_back({facility, std::string(antigen), model.facility(facility, antigen).has_value()});
    }
    for (const auto& [district, doses] : model.districts) {
        rows.dropout.push_back({district, "SDOR", dropout_of(doses, "Penta1", "Penta3")});
        rows.dropout.push_back({district, "GDOR", dropout_of(doses, "BCG", "MR1")});
        rows.dropout.push_back({district, "MRDR", dropout_of(doses, "MR1", "MR2")});
        const targets::Values* values = t.districts.find(district);
        // Two lookups that can each miss: the district may have no targets, or its targets no
        // surviving_infants. Both cases leave a null pointer, which becomes an empty Value in the
        // row below.
        const double* infants = values ? values->find("surviving_infants") : nullptr;
        rows.zero_dose.push_back({district, infants ? Value(*infants) : std::nullopt, dose(doses, "Penta1")});
        rows.birth_dose.push_back({district, dose(doses, "HepB0"), dose(doses, "BCG")});
        findings::Counts malaria;
        malaria.set("RTSS1", dose(doses, "RTSS1"));
        malaria.set("RTSS4", dose(doses, "RTSS4"));
        // Set for each district of the model, even when both counts are empty, so this map has the
        // same districts as model.districts.
        rows.malaria_by_district.set(district, malaria);
    }
    for (const auto& [district, stock] : model.district_stock) {
        double days = 0;
        // Adds the days of all vaccines together, a vaccine without the figure counting as 0: 5,
        // absent and 7 make 12. The sum is therefore in vaccine-days and can exceed the length of
        // the period.
        for (const auto& [vaccine, bucket] : stock) days += bucket.flow("stockout_days").value_or(0.0);
        if (days != 0) rows.stockout_by_district.set(district, days);
    }
    for (const auto antigen : epi_data::MALARIA) rows.malaria.set(std::string(antigen), model.total(antigen));
    return rows;
}

// std::function lets lambdas of different types sit in one list, and the returned size is printed
// beside the time, which shows that a step really produced output.
struct Step {
    const char* name;
    std::function<std::size_t()> run;  // returns the lines written
};

}  // namespace

// Prepares the models and rows, then runs the same list of steps once per language. The exit code
// is the number of languages whose total missed the target, so 0 means both met it.
int main(int argc, char** argv) {
    CLI::App app{"Times the EPI report's data-quality findings and finding sentences on the whole region"};
    std::string epi_arg;
    int runs = 20;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache")->required();
    app.add_option("--runs", runs, "timed runs of each step (their mean is printed)");
    CLI11_PARSE(app, argc, argv);

    // Has to come before load_parsed, so that the cache is read from the folder given on the
    // command line.
    config::redirect_parsed(fs::path(epi_arg) / "data" / "parsed");
    // Loaded once and shared by the three models built below.
    auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    const epi_data::Model region = epi_data::build(cache, "REGION", "2025");
    const epi_data::Model current = epi_data::build(cache, "REGION", "2026S1");
    const epi_data::Model earlier = epi_data::build(cache, "REGION", "2025S1");
    const targets::Targets t = targets::load(targets::MICROPLAN, "REGION", "2025");
    const Rows rows = rows_of(region, t);
    std::printf("REGION 2025: %zu facilities, %zu areas, %zu districts; %zu same-contact and %zu blank-variable rows\n",
                region.facilities.size(), region.health_areas.size(), region.districts.size(), rows.contact.size(),
                rows.blank.size());

    const int months = static_cast<int>(region.months.size());
    // Assessed once here so that the section step times the writing alone; the assess step repeats
    // this work on its own account.
    const quality::Findings found = quality::assess(region, t);
    // The lambdas hold references to the locals above, so those must stay declared before this
    // list and unchanged while it runs.
    const std::vector<Step> steps{
        {"assess",
         [&] {
             const quality::Findings assessed = quality::assess(region, t);
             return assessed.no_denominator.size() + assessed.no_data.size() + assessed.implausible.size();
         }},
        {"section 11 and the two headings",
         [&] {
             // A new Numbering for each run gives every run the same starting state; the section
             // and both headings share it, in the order they follow each other in the report.
             quality::Numbering numbering;
             auto lines = quality::section(region, t, found, numbering);
             lines.push_back(quality::next_heading("Data quality ranking by health facility", "", numbering));
             lines.push_back(quality::next_heading("Data quality problems by facility and month", "", numbering));
             return lines.size();
         }},
        {"stock", [&] { return findings::stock(region.stocks, months, rows.stockout_by_district).size(); }},
        {"dropout (districts)", [&] { return findings::dropout(rows.dropout).size(); }},
        {"same_contact (facilities)", [&] { return findings::same_contact(rows.contact).size(); }},
        {"movement", [&] { return findings::movement(&current, &earlier, "Penta1", "Penta 1", "Penta 1", "2025").size(); }},
        {"reporting_basis_changed", [&] { return findings::reporting_basis_changed(&current, &earlier, "2025").size(); }},
        {"hepb0_recorded_universally (districts)",
         [&] { return findings::hepb0_recorded_universally(rows.birth_dose).size(); }},
        {"zero_dose (districts)", [&] { return findings::zero_dose(rows.zero_dose, {"district", "districts"}, {"district", "districts"}).size(); }},
        {"malaria_series", [&] { return findings::malaria_series(rows.malaria, rows.malaria_by_district).size(); }},
        {"blank_variables (facilities)", [&] { return findings::blank_variables(rows.blank).size(); }},
    };

    int over = 0;
    for (const char* lang : {"en", "fr"}) {
        // The steps carry no language of their own, so it is set before any of them is timed.
        i18n::set_lang(lang);
        std::printf("-- %s\n", lang);
        double total = 0;
        for (const auto& step : steps) {
            std::size_t lines = 0;
            const auto start = Clock::now();
            for (int i = 0; i < runs; ++i) lines = step.run();
            // The clock is read once around the whole loop and divided by the runs: 20 runs in 0.1
            // s give 0.005 s, printed as 5.000 ms. The line count kept is that of the last run.
            const double seconds = seconds_since(start) / runs;
            total += seconds;
            std::printf("%-44s %9.3f ms  %zu lines\n", step.name, seconds * 1000, lines);
        }
        // Totals are in seconds, so 0.015 is the 15 ms target; a total of exactly 0.015 counts as
        // over.
        std::printf("%-44s %9.3f ms  (target 15 ms)%s\n", "all together", total * 1000, total < 0.015 ? "" : "  OVER");
        over += total < 0.015 ? 0 : 1;
    }
    i18n::set_lang("en");
    return over;
}
