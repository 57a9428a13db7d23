// The immunisation report's shipped references: the non-vaccinating seed,
// the older district list and the microplan workbook are the generator's
// output, hold what the readers' cases need, and open in openpyxl and
// LibreOffice.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "office/xlsx_reader.hpp"
#include "office/xlsx_writer.hpp"
#include "sample/catalogue.hpp"
#include "sample/epi_resources.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace ref = corvane::core::dhis2::reference;
using corvane::base::read_file;
using corvane::office::XlsxReader;
using corvane::testing::TempDir;
using namespace corvane::sample;

namespace {

// The shipped files these tests compare are found from this root, through the two folders metadata
// and references.
fs::path source_dir() { return SAMPLE_TEST_SOURCE_DIR; }
fs::path shipped_workbook() { return source_dir() / "references" / "microplan_targets_2026.xlsx"; }

// Every stored cell of both workbooks, sheet by sheet: kind and text form.
void expect_same_cells(const fs::path& a, const fs::path& b) {
    XlsxReader ra(a), rb(b);
    // The lists must agree in order too. Equal names also mean that each sheet lookup in the
    // second workbook below has something to find.
    ASSERT_EQ(ra.sheet_names(), rb.sheet_names());
    for (const auto& name : ra.sheet_names()) {
        const auto& sa = ra.sheet(name);
        const auto& sb = rb.sheet(name);
        // Equal sizes come first, because the loops take their bounds from the first sheet and
        // read the second one with them.
        ASSERT_EQ(sa.max_row(), sb.max_row()) << name;
        ASSERT_EQ(sa.max_column(), sb.max_column()) << name;
        // Rows and columns count from 1, so both bounds are included.
        for (std::size_t r = 1; r <= sa.max_row(); ++r)
            for (std::size_t c = 1; c <= sa.max_column(); ++c) {
                // The kind is checked beside the text, since a number 12 and a string "12" can
                // read the same as text.
                EXPECT_EQ(sa.at(r, c).kind(), sb.at(r, c).kind()) << name << " row " << r << " column " << c;
                EXPECT_EQ(sa.at(r, c).text_form(), sb.at(r, c).text_form()) << name << " row " << r << " column " << c;
            }
    }
}

}  // namespace

TEST(SampleReferences, ShippedFilesAreTheGeneratorsOutput) {
    // The two JSON files are compared byte for byte, so a change of spacing or key order fails as
    // well as a changed value.
    EXPECT_EQ(read_file(source_dir() / "metadata" / "non_vaccinating.json"), non_vaccinating_seed_text());
    EXPECT_EQ(read_file(source_dir() / "references" / "orgunits_2026.json"), orgunits_2026_text());
    TempDir dir;
    const auto names = write_references(dir.path());
    // The order of the returned names is part of the check.
    EXPECT_EQ(names, (std::vector<std::string>{"orgunits_2026.json", "microplan_targets_2026.xlsx"}));
    EXPECT_EQ(read_file(dir.path() / "orgunits_2026.json"), orgunits_2026_text());
    // The written workbook is held against the shipped one, as there is no text function to
    // compare it with.
    expect_same_cells(dir.path() / "microplan_targets_2026.xlsx", shipped_workbook());
}

// Sorts each seed entry into one of three groups: a clinic's exact name, a clinic's name with
// stray blanks around it, or a name of no facility. The counts of the last two are fixed at one.
TEST(SampleReferences, TheSeedListsSomePrivateClinicsAndOneNameOfNoFacility) {
    const auto seed = nlohmann::json::parse(non_vaccinating_seed_text());
    ASSERT_TRUE(seed.is_array());
    std::set<std::string> clinics, others;
    for (const auto& u : tree().units) {
        // Districts and health areas are units of the same tree, and without this their names
        // would land among the other facilities.
        if (u.level != ref::LEVEL_FACILITY) continue;
        (u.kind == FacilityKind::private_clinic ? clinics : others).insert(u.name);
    }
    std::size_t listed = 0, respelt = 0, unknown = 0;
    for (const auto& entry : seed) {
        const std::string name = entry.get<std::string>();
        const std::string trimmed = corvane::base::strip(name);
        // The exact match is tried first, so the blank test below sees only names that no private
        // clinic bears as written.
        if (clinics.count(name)) {
            ++listed;
        } else if (trimmed != name) {
            ++respelt;
            bool matches = false;
            // The respelt entry must equal a clinic's name once the outer blanks and the letter
            // case are set aside.
            for (const auto& c : clinics) matches = matches || corvane::base::casefold(c) == corvane::base::casefold(trimmed);
            EXPECT_TRUE(matches) << name;
        } else {
            ++unknown;
            // Having failed the clinic test, the name must not be a facility of another kind
            // either.
            EXPECT_FALSE(others.count(name)) << name;
        }
    }
    EXPECT_EQ(respelt, 1u);
    EXPECT_EQ(unknown, 1u);
    EXPECT_GT(listed, 10u);
    EXPECT_LT(listed + respelt, clinics.size());  // not every clinic
}

TEST(SampleReferences, OlderDistrictListIsTheRegionThenTheDistricts) {
    // ordered_json keeps the keys as the text has them. The plain json type sorts its keys, and
    // the order checked here would be lost.
    const auto doc = nlohmann::ordered_json::parse(orgunits_2026_text());
    // One key for the region and one a district. The assertion also keeps the iterator below
    // inside the document.
    ASSERT_EQ(doc.size(), ref::DISTRICTS.size() + 1);
    auto it = doc.begin();
    EXPECT_EQ(it.key(), "REGION");
    EXPECT_EQ(it.value(), std::string(ref::REGION_ID));
    for (const auto& d : ref::DISTRICTS) {
        // The iterator still stands on the region when the loop starts, so it moves before each
        // comparison.
        ++it;
        EXPECT_EQ(it.key(), std::string(d.name));
        EXPECT_EQ(it.value(), std::string(d.uid));
    }
}

TEST(SampleReferences, MicroplanLayout) {
    XlsxReader book(shipped_workbook());
    ASSERT_EQ(book.sheet_names(), (std::vector<std::string>{"HD TARGETS", "HA TARGETS"}));
    const auto& hd = book.sheet("HD TARGETS");
    const auto& ha = book.sheet("HA TARGETS");
    EXPECT_EQ(hd.cell("C1").as_text(), "Population totale estimee");
    EXPECT_EQ(hd.cell("D1").as_text(), "Population totale officielle");
    EXPECT_EQ(hd.cell("G1").as_text(), "Sum of Cible_3_11_mois_est");
    EXPECT_EQ(ha.cell("E1").as_text(), "Population totale officiel");
    EXPECT_EQ(ha.cell("H1").as_text(), "Sum of Cible_3_11_mois_estime");
    // A row a district, then the total line with no district name.
    ASSERT_EQ(hd.max_row(), ref::DISTRICTS.size() + 2);
    EXPECT_EQ(hd.cell("B2").as_text(), "District Ash Vale");
    // Row 1 holds the headings, so the districts fill rows 2 to total - 1.
    const std::size_t total = hd.max_row();
    EXPECT_TRUE(hd.at(total, 2).empty());
    double sum = 0;
    // Each district row must hold a number in column 3, as the result is dereferenced unchecked.
    for (std::size_t r = 2; r < total; ++r) sum += *hd.at(r, 3).as_number();
    EXPECT_EQ(hd.at(total, 3).as_number(), sum);
    // Live births: the formula's stored result.
    EXPECT_EQ(hd.cell("E2").as_number(), std::round(*hd.cell("C2").as_number() * 0.0405));

    // Dunor's areas: four of the tree's five (one spelt otherwise), and one
    // the tree does not hold.
    std::vector<std::string> dunor;
    // Column 2 is the district and column 3 the area. The names keep the order of the sheet, on
    // which the indexes below depend.
    for (std::size_t r = 2; r <= ha.max_row(); ++r)
        if (ha.at(r, 2).as_text() == "District Dunor") dunor.push_back(ha.at(r, 3).as_text());
    std::vector<std::string> tree_areas;
    // The level is tested before the district number is used as an index.
    for (const auto& u : tree().units)
        if (u.level == ref::LEVEL_HEALTH_AREA && ref::DISTRICTS[static_cast<std::size_t>(u.district)].name == "Dunor")
            tree_areas.push_back(u.name);
    ASSERT_EQ(tree_areas.size(), 5u);
    // Both lists are known to have five names before they are indexed.
    ASSERT_EQ(dunor.size(), 5u);
    EXPECT_EQ(dunor[0], tree_areas[0]);
    EXPECT_EQ(dunor[2], tree_areas[2]);
    // The fourth area is the one spelt otherwise: it differs from the tree's name and is unchanged
    // by to_upper, so it is in capitals.
    EXPECT_NE(dunor[3], tree_areas[3]);
    EXPECT_EQ(corvane::base::to_upper(dunor[3]), dunor[3]);
    EXPECT_EQ(dunor[4], "AS Dunor Nord");
    // The tree's fifth area appears under no row of Dunor; the name above stands in its place.
    for (const auto& name : dunor) EXPECT_NE(name, tree_areas[4]);
    // Every other district's areas are the tree's.
    std::size_t areas = 0;
    for (const auto& u : tree().units) areas += u.level == ref::LEVEL_HEALTH_AREA ? 1 : 0;
    // Dunor drops one area and gains another, so the total still equals the tree's, plus the
    // heading row.
    EXPECT_EQ(ha.max_row(), 1 + areas);
}

TEST(SampleReferences, OpenpyxlAndLibreOfficeOpenTheWorkbook) {
    CORVANE_NATIVE_TOOLS_ONLY();
    namespace t = corvane::testing;
    // A machine without the module skips the test and does not fail it.
    if (t::run_command("/usr/bin/python3 -c 'import openpyxl'").status != 0) GTEST_SKIP() << "python3-openpyxl missing";
    // The workbook is loaded twice because openpyxl gives either the formula or, with data_only,
    // the result stored beside it.
    const std::string script =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "values = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
        "print(wb.sheetnames, wb['HD TARGETS']['E2'].value, values['HD TARGETS']['E2'].value)\n";
    TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the script is fully on
    // disk before Python starts.
    std::ofstream(dir.path() / "check.py") << script;
    auto r = t::run_command("/usr/bin/python3 " + t::shell_quote((dir.path() / "check.py").string()) + " " +
                            t::shell_quote(shipped_workbook().string()));
    ASSERT_EQ(r.status, 0) << r.output;
    XlsxReader book(shipped_workbook());
    // The expected births come from the project's own reader, so the two readers are compared and
    // no figure is written here.
    const std::string births = book.sheet("HD TARGETS").cell("E2").text_form();
    // Python's print puts one blank between its arguments, which lets a single string check the
    // sheet order, the formula and the stored result.
    EXPECT_NE(r.output.find("['HD TARGETS', 'HA TARGETS'] =ROUND(C2*0.0405,0) " + births), std::string::npos)
        << r.output;
    // The openpyxl checks have already run by now, so only the conversion is skipped.
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice missing";
    std::string log;
    auto pdf = t::soffice_convert(shipped_workbook(), "pdf", t::output_dir("sample/microplan"), &log);
    ASSERT_TRUE(pdf) << log;
    EXPECT_GT(t::pdf_page_count(*pdf), 0);
}
