// The district tool's share of the sample deployment: its shipped district
// profiles, and the catalogue lines its element-name patterns look for
// (the key coverage indicators and the staff in post).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"
#include "sample/catalogue.hpp"
#include "sample/district_profiles.hpp"

namespace fs = std::filesystem;
namespace ref = corvane::core::dhis2::reference;
namespace halvern = corvane::legacy::halvern;
using corvane::base::Regex;
using corvane::base::read_file;
using namespace corvane::sample;

namespace {

// The directory comes from a macro that the build must define, so the test finds the shipped file
// whatever directory it is run from.
fs::path source_dir() { return SAMPLE_TEST_SOURCE_DIR; }

// rfind with position 0 can match at the very start and nowhere else, so "AS " inside a name is
// left alone: "AS Dunor" becomes "Dunor", while a name without the prefix is returned as it is.
std::string without_area_prefix(const std::string& name) { return name.rfind("AS ", 0) == 0 ? name.substr(3) : name; }

// Goes through the whole catalogue, elements of families without data included, and returns the
// names in catalogue order. An empty result means that the pattern finds nothing.
std::vector<std::string> elements_matching(const Regex& rx) {
    std::vector<std::string> out;
    for (const auto& e : catalogue().elements)
        if (rx.contains(e.name)) out.push_back(e.name);
    return out;
}

}  // namespace

TEST(SampleDistrictProfiles, ShippedFileIsTheGeneratorsOutput) {
    // references/district_profiles.json is written by `corvane-sample
    // district-profiles`; a hand edit or a tree change shows here.
    EXPECT_EQ(read_file(source_dir() / "references" / "district_profiles.json"), district_profiles_text());
}

TEST(SampleDistrictProfiles, EveryDistrictListsTheFacilitiesOfTheTree) {
    const std::string text = district_profiles_text();
    // These three bytes are the UTF-8 byte order mark. The text has to begin with the JSON itself.
    ASSERT_FALSE(text.starts_with("\xEF\xBB\xBF"));
    const auto profiles = nlohmann::json::parse(text);
    ASSERT_TRUE(profiles.is_object());
    // Equal counts, together with the lookup of each district below, prove that the profiles hold
    // the districts of the reference list and no others.
    EXPECT_EQ(profiles.size(), ref::DISTRICTS.size());
    const Tree& t = tree();
    int closed = 0;
    // The index di serves three times: for the district's name, for its list of facilities and for
    // the district number stored in a unit. These must keep the same order.
    for (std::size_t di = 0; di < ref::DISTRICTS.size(); ++di) {
        const std::string key = "District " + std::string(ref::DISTRICTS[di].name);
        ASSERT_TRUE(profiles.contains(key)) << key;
        const auto& profile = profiles.at(key);
        const auto& facilities = profile.at("facilities");
        // Facilities are keyed by name, so two of the same name in one district would merge into
        // one entry and make this count fall short.
        EXPECT_EQ(facilities.size(), t.facilities_of_district[di].size()) << key;
        for (int fi : t.facilities_of_district[di]) {
            const OrgUnit& f = t.units[fi];
            ASSERT_TRUE(facilities.contains(f.name)) << f.name;
            const auto& entry = facilities.at(f.name);
            const std::string area = entry.at("health_area");
            // health_area is an index into the tree's units, not a name. The profile gives the
            // area without its prefix, hence the stripping before the comparison.
            EXPECT_EQ(area, without_area_prefix(t.units[f.health_area].name));
            EXPECT_FALSE(area.starts_with("AS ")) << area;
            EXPECT_FALSE(entry.at("status").get<std::string>().empty());
            EXPECT_FALSE(entry.at("category").get<std::string>().empty());
            const std::string remark = entry.at("remark");
            // Compares two truth values, so it fails in both directions: a closed facility without
            // the remark, and an open one that has it.
            EXPECT_EQ(remark.starts_with("Closed since "), f.closed.has_value()) << f.name;
            if (f.closed) ++closed;
        }
        // Counts the areas from the tree itself, by level and district, so that an area is counted
        // even if no facility points to it.
        std::size_t areas = 0;
        for (const auto& u : t.units)
            if (u.district == static_cast<int>(di) && u.level == ref::LEVEL_HEALTH_AREA) ++areas;
        EXPECT_EQ(profile.at("health_areas").size(), areas) << key;
        for (const auto& a : profile.at("health_areas")) EXPECT_FALSE(a.get<std::string>().starts_with("AS "));
    }
    // With at least three closed facilities in the tree, the check on remarks has been run on
    // closed units and not just on open ones.
    EXPECT_GE(closed, 3);
    // Descriptions for a few districts only; Hollin gave its limits alone.
    EXPECT_TRUE(profiles.at("District Dunor").contains("geography"));
    EXPECT_TRUE(profiles.at("District Dunor").contains("borders"));
    EXPECT_TRUE(profiles.at("District Ash Vale").contains("geography"));
    EXPECT_FALSE(profiles.at("District Hollin").contains("geography"));
    EXPECT_TRUE(profiles.at("District Hollin").contains("borders"));
    EXPECT_FALSE(profiles.at("District Yarrow").contains("geography"));
    EXPECT_EQ(profiles.at("District Dunor").at("facilities").at("Dunor District Hospital").at("category"),
              "District Hospital");
}

TEST(SampleCatalogue, DistrictToolFindsEveryKeyCoverageLine) {
    for (const auto& row : halvern::COVERAGE_PAIRS) {
        // The coverage table holds its patterns as text, so they are compiled here, ignoring case.
        const Regex rx(row.pattern, Regex::IGNORECASE);
        EXPECT_FALSE(elements_matching(rx).empty()) << row.label;
    }
    // BCG, MR1 and facility deliveries must find exactly one line, spelled as here, accents
    // included. For ANC1, ANC4 and Penta 3 below, finding some line is enough.
    EXPECT_EQ(elements_matching(halvern::BCG_RX()),
              std::vector<std::string>{"RMA2024_4.2_23.Nombre d'enfants ayant reçu le vaccin BCG (BCG)"});
    EXPECT_EQ(elements_matching(halvern::MR1_RX()),
              std::vector<std::string>{
                  "RMA2024_4.2_43.Nombre d'enfants ayant reçu la 1ère dose de vaccin contre la Rougeole-Rubéole (RR1)"});
    EXPECT_EQ(elements_matching(halvern::DELIV_FAC_RX()),
              std::vector<std::string>{"RMA2026_3.1.2_4.Nombre total d'accouchements effectues dans la formation sanitaire"});
    EXPECT_FALSE(elements_matching(halvern::ANC1_RX()).empty());
    EXPECT_FALSE(elements_matching(halvern::ANC4_RX()).empty());
    EXPECT_FALSE(elements_matching(halvern::PENTA3_RX()).empty());
    // The renamed lines keep the UIDs (and so the values) of their old names.
    std::map<std::string, std::string> uid;
    // Looking up a name that is gone gives an empty string, so a renamed line shows up as a UID
    // mismatch instead of stopping the test.
    for (const auto& e : catalogue().elements) uid[e.name] = e.uid;
    EXPECT_EQ(uid["RMA2024_4.2_23.Nombre d'enfants ayant reçu le vaccin BCG (BCG)"], "DqwQHxQY6De");
    EXPECT_EQ(uid["RMA2024_4.2_43.Nombre d'enfants ayant reçu la 1ère dose de vaccin contre la Rougeole-Rubéole (RR1)"],
              "HvKvxTghvuw");
}

TEST(SampleCatalogue, StaffLinesAreInPostCountsOfTheStaffCategories) {
    // Accepts "En poste" and "en Poste", and also the words written without a space.
    const Regex in_post(R"(En\s*[Pp]oste)", Regex::IGNORECASE);
    std::set<std::string> categories;
    for (const auto& e : catalogue().elements) {
        if (!halvern::STAFF_RX().match(e.name)) continue;
        // The report's staff table names a category by the line's name
        // without its form code.
        const std::string category = corvane::legacy::halvern::report::label(e.name);
        // The category is the key into the English staff names, so a line whose label is missing
        // there would have no translation in the table.
        EXPECT_TRUE(halvern::labels::STAFF_EN.contains(category)) << e.name;
        categories.insert(category);
        // Must be fatal: the next check reads the first combo, which has to exist. The stored
        // value is an index into the catalogue's list of combos.
        ASSERT_EQ(e.combos.size(), 1u) << e.name;
        EXPECT_TRUE(in_post.contains(catalogue().combos[e.combos[0]].name)) << e.name;
    }
    // The set counts a category once even if several lines carry it. As each was found in STAFF_EN
    // above, equal sizes mean that no category of the table lacks a line.
    EXPECT_EQ(categories.size(), halvern::labels::STAFF_EN.size());
}
