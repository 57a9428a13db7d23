// A dose cell below zero in Dunor's January 2026, one Penta 1 line of one
// facility changed in a copy of the Dunor home's parsed cache (in process,
// one load shared): the coverage-by-antigen table prints no figure built on
// it (its doses and coverage read "To validate"), neither does its health
// area's row nor the district's total row of the area table, no dropout of
// that area is stated as fact, no sentence ranks its coverage, and one note
// names the cell (antigen, facility, month, value). Every line of the
// section that changed, holds a figure and names Penta 1 or the area is
// one of those.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace config = corvane::legacy::epi_report::epi_config;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace i18n = corvane::legacy::epi_report::i18n;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::markdown_lines;

namespace {

// The lines of section 4.1.3, its heading to the next section's.
Texts coverage_section(const Texts& lines) {
    Texts out;
    bool in = false;
    for (const std::string& line : lines) {
        if (line.starts_with("### 4.1.3")) in = true;
        else if (in && line.starts_with("### ")) break;
        if (in) out.push_back(line);
    }
    return out;
}

bool holds_digit(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TEST(EpiChangedCellDunor, ADoseBelowZeroIsToValidateInTheCoverageSection) {
    const auto home = t::epi::dunor_cache();
    const fs::path out = t::own_output_dir("epi/changed-cell");
    const t::epi::ReportsIn reports(out / "reports");

    // A second load of the home's parsed cache, its first counted Penta 1
    // line of January 2026 set to -5000.
    const std::shared_ptr<ingest::Cache> changed = t::epi::loaded_cache(t::epi::epi_dunor_home());
    std::string facility;
    for (ingest::ValueRow& row : changed->values) {
        if (changed->text(changed->month(row)) != "202601") continue;
        if (config::indicator_for(changed->maybe(changed->element(row))) != std::optional<std::string>("Penta1"))
            continue;
        const double before = row.value;
        row.value = -5000;
        const epi_data::Model model = epi_data::build(changed, "Dunor", "202601");
        if (!model.doses_below_zero.empty()) {
            facility = std::string(model.keys.facility_name(model.doses_below_zero.front().facility));
            break;
        }
        row.value = before;
    }
    ASSERT_FALSE(facility.empty()) << "no counted Penta 1 line in January 2026";
    std::string area;
    {
        const epi_data::Model model = epi_data::build(changed, "Dunor", "202601");
        const std::string* held = model.facility_area.find(model.doses_below_zero.front().facility);
        ASSERT_TRUE(held);
        area = *held;
    }

    const auto plain = epi_report::generate(home, "Dunor", "202601", "en", "microplan", false, {});
    const Texts before = coverage_section(markdown_lines(plain.markdown));
    const auto built = epi_report::generate(changed, "Dunor", "202601", "en", "microplan", false, {});
    i18n::set_lang("en");
    const Texts after = coverage_section(markdown_lines(built.markdown));
    ASSERT_FALSE(after.empty());

    const std::string note = "Penta 1 at " + facility + " in January 2026 reads -5,000";
    long notes = 0;
    for (const std::string& line : after) notes += line.starts_with(note) ? 1 : 0;
    EXPECT_EQ(notes, 1) << note;
    const auto row_starting = [&](const std::string& start) {
        for (const std::string& line : after)
            if (line.starts_with(start)) return line;
        return std::string();
    };
    EXPECT_EQ(row_starting("| Penta 1 |").rfind("| Penta 1 | {{R}}To validate |", 0), 0u) << row_starting("| Penta 1 |");
    EXPECT_NE(row_starting("| **Total** |").find("{{R}}To validate"), std::string::npos);

    // Every line that changed and holds a figure carries the mark or is the
    // note naming the cell; a sentence that no longer ranks Penta 1 is
    // left out of the count only when it names no figure of Penta 1.
    for (const std::string& line : after) {
        if (std::find(before.begin(), before.end(), line) != before.end() || !holds_digit(line)) continue;
        if (line.starts_with("![")) continue;  // the chart's picture line
        const bool marked = line.find("To validate") != std::string::npos || line.starts_with(note);
        const bool figure_of_it = line.find("Penta 1") != std::string::npos ||
                                  line.find(area + " (SDOR") != std::string::npos || line.starts_with("| " + area + " |");
        EXPECT_TRUE(marked || !figure_of_it) << "changed, unmarked: " << line;
    }
    // The facility's own rows: its Penta 1 and the dropout built on it.
    const Texts whole = markdown_lines(built.markdown);
    long facility_rows = 0;
    for (const std::string& line : whole) {
        if (!line.starts_with("| " + facility + " |") || !holds_digit(line)) continue;
        const bool of_penta = std::find(before.begin(), before.end(), line) == before.end();
        if (of_penta && line.find("To validate") != std::string::npos) ++facility_rows;
    }
    EXPECT_GE(facility_rows, 2) << "the facility's performance and dose rows";
    // The area's dropout is stated nowhere as a figure.
    for (const std::string& line : after) EXPECT_EQ(line.find(area + " (SDOR"), std::string::npos) << line;
}
