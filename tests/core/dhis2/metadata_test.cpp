/*
 * Exercises the metadata catalogue: names looked up by id, the organisation unit tree, and the
 * districts and health areas found by following parent links upwards. The catalogue stays in
 * memory between calls and its folder is set globally, so tests that edit files must call reset()
 * before new content shows. Most tests read a small fixture folder holding deliberately awkward
 * units, such as loops, orphans and units without a level or name. The last test instead takes the
 * real catalogue, when there is one, and cross-checks it against the district table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"
#include "support/support.hpp"

using namespace corvane::core::dhis2;
using namespace corvane::core::dhis2::metadata;
namespace fs = std::filesystem;
using corvane::testing::TempDir;

namespace {

// Found from this file, so the test also runs outside the test driver.
fs::path fixture_metadata() { return fs::path(__FILE__).parent_path() / "fixtures" / "metadata"; }
// The first parent_path() drops the file name and the next three climb out of dhis2, core and
// tests. Moving the source to another depth changes the count needed.
fs::path source_root() { return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path(); }

// Points the catalogue at the fixture folder for the length of one test. GoogleTest runs TearDown
// even after a failed ASSERT in the body, so the override does not carry over into the next test.
class Metadata : public ::testing::Test {
protected:
    void SetUp() override { detail::set_metadata_dir(fixture_metadata()); }
    void TearDown() override { detail::set_metadata_dir(std::nullopt); }
};

using Opt = std::optional<std::string>;

}  // namespace

TEST_F(Metadata, CataloguesInFileOrder) {
    const Catalogue& cat = load();
    EXPECT_EQ(&cat, &load());  // one object until reset
    // Fatal on mismatch, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(cat.elements.size(), 3u);
    // A later entry of the same id replaces the name in place; names are
    // not trimmed.
    EXPECT_EQ(cat.elements[0], (std::pair<std::string, std::string>{"fbfJHSPpUQD", "MAL Confirmed cases "}));
    EXPECT_EQ(cat.elements[2], (std::pair<std::string, std::string>{"Jtf34kNZhzP", "FP Condoms distributed"}));
    EXPECT_EQ(cat.combos.at("pq2XI5kz2BY"), "Fixed");
    EXPECT_EQ(cat.combos.at("HllvX50cXC0"), "default");  // empty name
    EXPECT_EQ(cat.combos.at("nullName000"), "default");  // null name
    EXPECT_EQ(cat.tree.size(), 16u);
    EXPECT_EQ(cat.tree[0].first, "REGION0001a");
    // at() throws for an absent member, so this passes only when the member is present and holds a
    // JSON null.
    EXPECT_EQ(cat.tree.at("DIST000003c").at("parent_extra"), nullptr);  // other members ride along

    EXPECT_EQ(element_name("cYeuwXTCPkU"), "ANC 1st visit");
    // An unknown id comes back as itself, so callers always have something to show. Only an empty
    // or missing combination id turns into "default".
    EXPECT_EQ(element_name("unknown"), "unknown");
    EXPECT_EQ(combo_name("pq2XI5kz2BY"), "Fixed");
    EXPECT_EQ(combo_name("unknown"), "unknown");
    EXPECT_EQ(combo_name(""), "default");
    EXPECT_EQ(combo_name(std::nullopt), "default");
}

TEST_F(Metadata, WalksUpTheTree) {
    struct Case {
        const char* uid;
        Opt district;
        Opt health_area;
    };
    // For FAC0000001a the walk goes to HA00000001a (level 4, "AS Béni AS"), then DIST000001a
    // (level 3, "District Dunor"). Dropping the leading word from each gives "Béni AS" and
    // "Dunor".
    const Case cases[] = {
        {"REGION0001a", std::nullopt, std::nullopt},         // above both levels
        {"DIST000001a", "Dunor", std::nullopt},              // its own name without "District "
        {"DIST000002b", "Vel-Haren", std::nullopt},
        {"DIST000003c", "district Lower", std::nullopt},     // removal is case-sensitive
        {"HA00000001a", "Dunor", "B\u00e9ni AS"},            // only the first "AS " goes
        {"FAC0000001a", "Dunor", "B\u00e9ni AS"},
        {"FAC0000004d", "Dunor", std::nullopt},              // parent is the district
        {"FAC0000005e", std::nullopt, std::nullopt},         // parent not in the tree
        {"NOLEVEL001a", std::nullopt, std::nullopt},         // no level
        {"LOOP000001a", std::nullopt, std::nullopt},         // parent links loop
        {"LOOP000002b", std::nullopt, std::nullopt},
        {"not-a-unit", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(district_of(c.uid), c.district) << c.uid;
        EXPECT_EQ(health_area_of(c.uid), c.health_area) << c.uid;
        // Asked twice: the remembered answer is the same.
        EXPECT_EQ(district_of(c.uid), c.district) << c.uid;
    }
    // The walk starts at the unit itself, so an orphan still answers for its own level even though
    // its district cannot be found. ancestor() returns names whole; the prefixes go only in
    // district_of() and health_area_of().
    EXPECT_EQ(ancestor("FAC0000005e", reference::LEVEL_FACILITY), Opt("Orphan post"));
    EXPECT_EQ(ancestor("FAC0000001a", reference::LEVEL_REGION), Opt("Lowmarch Region"));
    EXPECT_EQ(ancestor("DIST000001a", reference::LEVEL_FACILITY), std::nullopt);  // only walks up
    EXPECT_EQ(ancestor("LOOP000001a", reference::LEVEL_REGION), std::nullopt);

    // The level is not checked, so a district answers too, with its full name. An unknown id gives
    // nothing, while a known unit without a usable name throws.
    EXPECT_EQ(facility_name("DIST000001a"), Opt("District Dunor"));
    EXPECT_EQ(facility_name("FAC0000001a"), Opt("CSI de B\u00e9ni"));
    EXPECT_EQ(facility_name("nope"), std::nullopt);
    EXPECT_THROW(facility_name("NONAME0001a"), corvane::base::ValueError);
}

TEST_F(Metadata, OrgUnitRows) {
    const std::vector<OrgUnitRow> rows = orgunit_rows();
    ASSERT_EQ(rows.size(), load().tree.size());
    // The rows follow tree order, starting with the region. A district or health area counts as
    // its own ancestor, so the level-4 rows carry their own shortened name as health area.
    const OrgUnitRow want[] = {
        {"REGION0001a", "Lowmarch Region", 2, std::nullopt, std::nullopt, std::nullopt},
        {"DIST000001a", "District Dunor", 3, "REGION0001a", "Dunor", std::nullopt},
        {"DIST000002b", "District Vel-Haren", 3, "REGION0001a", "Vel-Haren", std::nullopt},
        {"HA00000001a", "AS B\u00e9ni AS", 4, "DIST000001a", "Dunor", "B\u00e9ni AS"},
        {"HA00000002b", "AS Kora", 4, "DIST000002b", "Vel-Haren", "Kora"},
        {"FAC0000001a", "CSI de B\u00e9ni", 5, "HA00000001a", "Dunor", "B\u00e9ni AS"},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(rows[i], want[i]) << i;
    // Dereferences the search result without a check, so it may be called only with ids that the
    // fixture tree contains.
    const auto row_of = [&](std::string_view id) {
        return *std::find_if(rows.begin(), rows.end(), [&](const OrgUnitRow& r) { return r.id == id; });
    };
    EXPECT_EQ(row_of("NOLEVEL001a").level, std::nullopt);
    // The listing gives an empty name where facility_name() throws for the same unit, so one
    // nameless unit does not stop the whole table.
    EXPECT_EQ(row_of("NONAME0001a").name, "");
    EXPECT_EQ(row_of("NONAME0001a").health_area, Opt("Kora"));
    // The parent id is passed on as written even when no such unit exists; only the names derived
    // from it are missing.
    EXPECT_EQ(row_of("FAC0000005e").parent_id, Opt("MISSING0001"));
    EXPECT_EQ(row_of("LOOP000001a").district, std::nullopt);
}

TEST_F(Metadata, FacilitiesAndHealthAreasOfADistrict) {
    // Sorted without letting case decide: in plain byte order "Poste" would come before "poste".
    // The two spellings remain separate entries.
    const std::vector<std::string> dunor{"CSI de B\u00e9ni", "H\u00f4pital de district", "poste de sant\u00e9",
                                         "Poste de Sant\u00e9"};
    EXPECT_EQ(facilities_of("Dunor"), dunor);
    EXPECT_EQ(facilities_of("DUNOR"), dunor);
    EXPECT_EQ(facilities_of("Vel-Haren"), (std::vector<std::string>{"", "CS Kora"}));
    // Case is ignored here but punctuation is not: a blank does not stand for the hyphen, unlike
    // in reference::district_name().
    EXPECT_TRUE(facilities_of("Vel Haren").empty());
    // Units whose district cannot be resolved count as the empty text.
    EXPECT_EQ(facilities_of(""), (std::vector<std::string>{"Loop A", "Loop B", "Orphan post"}));
    EXPECT_EQ(health_areas_of("dunor"), (std::vector<std::string>{"B\u00e9ni AS"}));
    EXPECT_EQ(health_areas_of("Vel-Haren"), (std::vector<std::string>{"Kora"}));
    EXPECT_TRUE(health_areas_of("Nowhere").empty());
}

TEST_F(Metadata, ResetReadsChangedFilesAndFailuresKeepNothing) {
    TempDir dir;
    // Works on a copy, since the steps below edit, move and break the files.
    for (const auto& f : fs::directory_iterator(fixture_metadata())) fs::copy_file(f.path(), dir.path() / f.path().filename());
    detail::set_metadata_dir(dir.path());
    EXPECT_EQ(district_of("FAC0000001a"), Opt("Dunor"));

    const fs::path tree = dir.path() / std::string(TREE_FILE);
    std::string text = corvane::base::read_file(tree);
    // 14 is the length of "District Dunor". If the text were absent, find() would give npos and
    // replace() would throw, so a changed fixture cannot slip by unnoticed.
    text.replace(text.find("District Dunor"), 14, "District Nordun");
    corvane::base::write_file_atomic(tree, text);
    EXPECT_EQ(district_of("FAC0000001a"), Opt("Dunor"));  // still the catalogue in memory
    reset();
    EXPECT_EQ(district_of("FAC0000001a"), Opt("Nordun"));

    // A missing tree fails every call until the file is back.
    fs::rename(tree, dir.path() / "away.json");
    reset();
    EXPECT_THROW(load(), std::system_error);
    EXPECT_THROW(orgunit_rows(), std::system_error);
    fs::rename(dir.path() / "away.json", tree);
    // No reset() is needed after the rename: a failed load leaves nothing in memory, so this call
    // reads the folder afresh.
    EXPECT_EQ(load().tree.size(), 16u);

    struct Broken {
        std::string_view file;
        std::string text;
    };
    // Covers cut-off JSON, a wrong top-level type and missing members. A combination without a
    // name member is an error, whereas one whose name is null loads as "default".
    const Broken broken[] = {
        {ELEMENTS_FILE, "[{\"id\": \"a\", \"name\": "},
        {ELEMENTS_FILE, "{\"id\": \"a\", \"name\": \"b\"}"},
        {ELEMENTS_FILE, "[{\"name\": \"b\"}]"},
        {ELEMENTS_FILE, "[{\"id\": \"a\"}]"},
        {BUNDLE_FILE, "{\"dataSets\": []}"},
        {BUNDLE_FILE, "{\"categoryOptionCombos\": [{\"id\": \"c\"}]}"},
        {BUNDLE_FILE, "[]"},
        {TREE_FILE, "[{\"name\": \"no id\"}]"},
        {TREE_FILE, "{}"},
    };
    // The good text is put back at the end of each round, so exactly one file is broken at a time.
    // reset() has to follow the write, or a catalogue already in memory would hide the damage.
    for (const Broken& b : broken) {
        const fs::path path = dir.path() / std::string(b.file);
        const std::string good = corvane::base::read_file(path);
        corvane::base::write_file_atomic(path, b.text);
        reset();
        EXPECT_THROW(load(), corvane::base::ValueError) << b.file << ": " << b.text;
        // A broken tree or bundle also fails an element lookup, because the catalogue loads as a
        // whole. With a partial load, "x" would simply come back as itself.
        EXPECT_THROW(element_name("x"), corvane::base::ValueError) << b.file << ": " << b.text;
        corvane::base::write_file_atomic(path, good);
    }
    reset();
    EXPECT_EQ(load().elements.size(), 3u);
}

TEST(ShippedMetadata, CatalogueMatchesTheDistrictTable) {
    // Tries the resource folder first, then the metadata folder in the source tree, and skips when
    // neither holds a tree.
    fs::path folder = corvane::core::paths::res("metadata");
    if (!fs::exists(folder / std::string(TREE_FILE))) folder = source_root() / "metadata";
    if (!fs::exists(folder / std::string(TREE_FILE))) GTEST_SKIP() << "no metadata catalogue shipped yet";
    detail::set_metadata_dir(folder);
    const Catalogue& cat = load();
    EXPECT_FALSE(cat.elements.empty());
    EXPECT_FALSE(cat.combos.empty());
    const std::vector<OrgUnitRow> rows = orgunit_rows();
    ASSERT_EQ(rows.size(), cat.tree.size());

    // Every level-3 unit names a district of the table, and every district
    // of the table has its unit, under the table's UID.
    const std::vector<std::string> names = reference::district_names();
    std::set<std::string> seen;
    std::size_t facilities = 0;
    for (const OrgUnitRow& row : rows) {
        if (row.level == reference::LEVEL_DISTRICT) {
            ASSERT_TRUE(row.district.has_value()) << row.id;
            EXPECT_NE(std::find(names.begin(), names.end(), *row.district), names.end()) << *row.district;
            // Goes back from the name to the UID, so a unit with the right name under the wrong id
            // is caught.
            EXPECT_EQ(reference::district_id(*row.district), row.id) << *row.district;
            seen.insert(*row.district);
        }
        if (row.level == reference::LEVEL_FACILITY) {
            ++facilities;
            EXPECT_TRUE(row.district.has_value()) << row.id;
        }
    }
    // The names in seen are distinct and were checked above to be in the table, so equal sizes
    // mean that no district lacks a unit.
    EXPECT_EQ(seen.size(), names.size());
    EXPECT_GT(facilities, 0u);
    EXPECT_FALSE(facilities_of(names.front()).empty());
    detail::set_metadata_dir(std::nullopt);
}
