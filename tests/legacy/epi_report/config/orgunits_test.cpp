// The EPI configuration's look-ups on the org-unit tree: districts, health
// areas, expected facilities, the non-vaccinating list and ownership, on a
// small tree that holds every awkward case.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
using corvane::testing::TempDir;
using Json = nlohmann::ordered_json;
using Names = std::vector<std::string>;

namespace {

// A null name or level, or a null parent pointer, leaves the key out altogether, which is how the
// tree gets its incomplete units. Level is a Json value so that a test can pass the text "4" as
// well as the number 4.
Json unit(const char* id, Json name, Json level, const char* parent) {
    Json u = Json::object();
    u["id"] = id;
    if (!name.is_null()) u["name"] = name;
    if (!level.is_null()) u["level"] = level;
    if (parent != nullptr) u["parent"] = {{"id", parent}};
    return u;
}

// The tree, in array order:
//   R  Lowmarch (2)
//   D1 District Dunor (3): A1 AS Upper Ridge, A2 BAS HILL, A3 AS AS X (4)
//   D2 District Ash Vale (3): A6 AS Kell (4)
//   D3 Lake District, D4 Region (3)
//   A4 level "4" as text, A5 level 4 without parent, C1 <-> C2 a cycle
//   L1..L5 a chain of level-4 units above D1, too long to reach it
Json sample_tree() {
    // Array order matters: the look-ups return districts, areas and ownership lists in this order,
    // and the tests compare those sequences.
    Json t = Json::array();
    t.push_back(unit("R", "Lowmarch", 2, nullptr));
    t.push_back(unit("D1", "District Dunor", 3, "R"));
    t.push_back(unit("D2", "District Ash Vale", 3, "R"));
    // "Lake District" has the word at its end, where it is no prefix, and "Region" differs from
    // the "REGION" key by case alone.
    t.push_back(unit("D3", "Lake District", 3, "R"));
    t.push_back(unit("D4", "Region", 3, "R"));
    t.push_back(unit("A1", "AS Upper Ridge", 4, "D1"));
    // "AS " occurs inside "BAS HILL" but not at its start, which separates the look-ups that
    // remove it anywhere from those that treat it as a prefix.
    t.push_back(unit("A2", "BAS HILL", 4, "D1"));
    t.push_back(unit("A3", "AS AS X", 4, "D1"));
    t.push_back(unit("A4", "AS Text Level", "4", "D1"));
    t.push_back(unit("A5", "AS Orphan", 4, nullptr));
    t.push_back(unit("A6", "AS Kell", 4, "D2"));
    // Each of the two names the other as parent, so a walk upwards from F12 would never end
    // without a limit or a check.
    t.push_back(unit("C1", "AS Loop", 4, "C2"));
    t.push_back(unit("C2", "AS Loop Back", 4, "C1"));
    // L5 hangs directly from D1, so it is also listed as a health area of Dunor. From F13 the walk
    // passes L1, L2, L3, L4 and L5 before D1, its sixth ancestor.
    t.push_back(unit("L5", "AS Five", 4, "D1"));
    t.push_back(unit("L4", "AS Four", 4, "L5"));
    t.push_back(unit("L3", "AS Three", 4, "L4"));
    t.push_back(unit("L2", "AS Two", 4, "L3"));
    t.push_back(unit("L1", "AS One", 4, "L2"));
    t.push_back(unit("F1", "Upper Ridge Integrated Health Centre", 5, "A1"));
    t.push_back(unit("F2", "Baptist Health Centre", 5, "A1"));
    // F3 and F4 differ by one inner blank and count as different names, while F8 and F9 below
    // differ by outer blanks and become one name.
    t.push_back(unit("F3", "Centre X", 5, "A1"));
    t.push_back(unit("F4", "Centre  X", 5, "A2"));
    t.push_back(unit("F5", "X (Closed)", 5, "A1"));
    t.push_back(unit("F6", "(del) Y", 5, "A1"));
    t.push_back(unit("F7", "Z (closed)", 5, "A1"));
    t.push_back(unit("F8", " Twin ", 5, "A2"));
    t.push_back(unit("F9", "Twin", 5, "A3"));
    // A facility without a name still counts and appears under the empty string.
    t.push_back(unit("F10", nullptr, 5, "A2"));
    t.push_back(unit("F11", "Lost Parent", 5, "nope"));
    t.push_back(unit("F12", "In A Loop", 5, "C1"));
    t.push_back(unit("F13", "Too Far", 5, "L1"));
    t.push_back(unit("F14", "Catholic Clinic", 5, "A2"));
    t.push_back(unit("F15", "Sacred Heart Health Centre", 5, "A6"));
    t.push_back(unit("F16", "(Closed) V", 5, "A1"));
    t.push_back(unit("F17", "W (DEL)", 5, "A1"));
    t.push_back(unit("F18", "Polyclinic Upper Ridge", 5, "A2"));
    t.push_back(unit("F19", "Text Level Child", "5", "A1"));
    return t;
}

class EpiOrgUnits : public ::testing::Test {
protected:
    // The folders are set before the tree is written, because tree_file() takes its path from the
    // values in force. Reversed, the sample tree would be written into the real metadata folder.
    void SetUp() override {
        saved_ = config::folders();
        config::set_folders(config::folders_for(tmp_.path() / "program", tmp_.path() / "epi"));
        write(tree_file(), sample_tree().dump());
    }
    void TearDown() override { config::set_folders(saved_); }

    // The three paths are read from the configuration at each call, so they follow any change a
    // test makes to the folders.
    fs::path tree_file() const { return config::folders().METADATA / "orgunit_tree_LM.json"; }
    fs::path list_file() const { return config::folders().NON_VACCINATING_FILE; }
    fs::path seed_file() const { return config::folders().NON_VACCINATING_SEED; }
    static void write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        corvane::base::write_file_atomic(file, bytes);
    }

    TempDir tmp_;
    config::Folders saved_;
};

// Gives the keys in the map's own order, so the tests can check the order of districts and areas
// and not only their presence.
Names keys(const config::UidMap& map) {
    Names out;
    for (const auto& [k, v] : map) out.push_back(k);
    return out;
}

}  // namespace

TEST_F(EpiOrgUnits, OrgunitsFromTheTree) {
    const auto units = config::orgunits();
    // REGION comes first, then the level-3 units in tree order. "District " is cut from the front
    // only, so "Lake District" keeps its name.
    EXPECT_EQ(keys(units), (Names{"REGION", "Dunor", "Ash Vale", "Lake District", "Region"}));
    // The region's uid is the configured REGION_ID and not "R", the id of the tree's own region
    // unit.
    EXPECT_EQ(units.at("REGION"), "BxcwVS7acCS");
    EXPECT_EQ(units.at("Dunor"), "D1");
    // Only "REGION" itself is left out of the districts.
    EXPECT_EQ(keys(config::districts()), (Names{"Dunor", "Ash Vale", "Lake District", "Region"}));
}

TEST_F(EpiOrgUnits, ALaterDistrictOfTheSameNameReplacesTheUidInPlace) {
    Json t = sample_tree();
    // Without its prefix and the extra blanks this name is "Dunor" again. The entry keeps its
    // place behind REGION and takes the later uid D9.
    t.push_back(unit("D9", "District  Dunor ", 3, "R"));
    write(tree_file(), t.dump());
    const auto units = config::orgunits();
    EXPECT_EQ(keys(units), (Names{"REGION", "Dunor", "Ash Vale", "Lake District", "Region"}));
    EXPECT_EQ(units.at("Dunor"), "D9");
}

TEST_F(EpiOrgUnits, TheOlderDistrictListIsTakenAsItIs) {
    // When this file is present its entries are used as written: in file order, with no REGION
    // added and the tree not opened.
    write(config::folders().HERE / "orgunits_2026.json", R"({"Zed": "Z1", "Dunor": "D1"})");
    fs::remove(tree_file());  // not read
    const auto units = config::orgunits();
    EXPECT_EQ(keys(units), (Names{"Zed", "Dunor"}));
    EXPECT_EQ(units.at("Zed"), "Z1");
    EXPECT_EQ(keys(config::districts()), (Names{"Zed", "Dunor"}));

    write(config::folders().HERE / "orgunits_2026.json", "{not json");
    // A broken older list does not fall back to the tree. The tree is gone by now, so a fallback
    // would show as std::system_error and not as ValueError.
    EXPECT_THROW(config::orgunits(), corvane::base::ValueError);
}

TEST_F(EpiOrgUnits, ABadTreeReachesTheCaller) {
    // Each case is a tree that can be opened but not used, and each gives ValueError. A tree that
    // is missing gives std::system_error instead, as checked after the loop.
    struct Case {
        const char* bytes;
        const char* what;
    };
    for (const Case& c : std::vector<Case>{{"{}", "an object at the top"},
                                           {"[1]", "a unit that is no object"},
                                           {"[{\"id\": \"x\", \"level\": 3}]", "a district without a name"},
                                           {"not json", "not JSON"},
                                           {"[\"\xff\"]", "not UTF-8"}}) {
        write(tree_file(), c.bytes);
        EXPECT_THROW(config::orgunits(), corvane::base::ValueError) << c.what;
    }
    fs::remove(tree_file());
    EXPECT_THROW(config::orgunits(), std::system_error);
    EXPECT_THROW(config::facilities_of("Dunor"), std::system_error);
}

TEST_F(EpiOrgUnits, HealthAreasOfADistrict) {
    // Takes the uid of the district, not its name, and lists level-4 units whose direct parent it
    // is. Of the L chain only L5 qualifies.
    const auto areas = config::health_areas_of("D1");
    // "AS " goes wherever it stands, once; a level written as text and a
    // unit without a parent are not listed.
    EXPECT_EQ(keys(areas), (Names{"Upper Ridge", "BHILL", "AS X", "Five"}));
    // Cutting "AS " from "BAS HILL" leaves "B" and "HILL" joined as "BHILL".
    EXPECT_EQ(areas.at("BHILL"), "A2");
    EXPECT_TRUE(config::health_areas_of("unknown").empty());
    // Uids are compared exactly, so the lower-case "d1" finds nothing.
    EXPECT_TRUE(config::health_areas_of("d1").empty());
}

TEST(EpiKeyName, Cases) {
    // The text is trimmed, one leading "AS " is dropped in either case, and the rest is
    // lower-cased with blanks and punctuation removed. "AS AS X" loses one prefix, leaving "AS X",
    // and becomes "asx". "ASUpper" has no blank after the letters and keeps them.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"AS Upper Ridge", "upperridge"},
        {"as upper-ridge", "upperridge"},
        {"  Upper  Ridge  ", "upperridge"},
        {"ASUpper", "asupper"},
        {"AS AS X", "asx"},
        {"AS Élan d'Or", "élandor"},
        {"AS Kéll 2", "kéll2"},
        {std::nullopt, ""},
        {"", ""},
        {"   ", ""},
        {"AS ", "as"},  // trimmed first: no blank follows
    };
    // Absent and empty names both give the empty key. The view points into the table's string,
    // which outlives the call.
    for (const auto& [text, key] : cases)
        EXPECT_EQ(config::key_name(text ? std::optional<std::string_view>(*text) : std::nullopt), key)
            << text.value_or("<absent>");
}

TEST_F(EpiOrgUnits, FacilitiesOfAnArea) {
    // F1 F2 F3 F7 F17 (F5, F6, F16 closed or deleted; F19's level is text).
    EXPECT_EQ(config::facilities_of_area("AS Upper Ridge"), 5);
    EXPECT_EQ(config::facilities_of_area("upper ridge"), 5);
    EXPECT_EQ(config::facilities_of_area("Nowhere"), 0);
    // BAS HILL keeps its letters (no prefix); F10, without a name, counts.
    EXPECT_EQ(config::facilities_of_area("BAS HILL"), 5);
    // Non-vaccinating facilities are counted here.
    write(list_file(), R"(["Centre X"])");
    EXPECT_EQ(config::facilities_of_area("AS Upper Ridge"), 5);
}

TEST_F(EpiOrgUnits, DistrictNamesMatchWithoutTheirPrefix) {
    // "District " is removed only when written with a capital D; what remains is compared without
    // regard to case or outer blanks. Dunor's 11 are five under A1, five under A2 and F9 under A3.
    // Ash Vale has F15 alone.
    const std::pair<const char*, int> cases[] = {
        {"District Dunor", 11}, {"Dunor", 11},   {"  dunor  ", 11}, {"DUNOR", 11},
        {"district Dunor", 0},  {"Nowhere", 0},  {"Ash Vale", 1},  {"District Ash Vale", 1},
    };
    for (const auto& [name, count] : cases) EXPECT_EQ(config::facilities_of(name), count) << name;
}

TEST_F(EpiOrgUnits, ExpectedFacilitiesOfADistrict) {
    // Closed and deleted ones out ("(closed)" and "(DEL)" are not the
    // marks), a broken chain, a cycle and a walk too long are no district's;
    // two facilities of one name count twice and are named once.
    EXPECT_EQ(config::facility_names_of("Dunor"),
              (Names{"", "Baptist Health Centre", "Catholic Clinic", "Centre  X", "Centre X", "Polyclinic Upper Ridge",
                     "Twin", "Upper Ridge Integrated Health Centre", "W (DEL)", "Z (closed)"}));
    // The names come back trimmed, sorted and without repeats. The 11 facilities give 10 names
    // because F8 and F9 are both "Twin". "Centre  X" sorts before "Centre X" since a blank comes
    // before a letter.
    EXPECT_EQ(config::facilities_of("Dunor"), 11);
    EXPECT_TRUE(config::facility_names_of("district Dunor").empty());
    // Looks through each district, so a facility with no valid way up is shown to be dropped and
    // not credited to another district.
    for (const char* name : {"Lost Parent", "In A Loop", "Too Far"})
        for (const auto& [district, uid] : config::districts())
            for (const auto& listed : config::facility_names_of(district)) EXPECT_NE(listed, name);
}

TEST_F(EpiOrgUnits, TheNonVaccinatingListTakesItsFacilitiesOut) {
    write(list_file(), R"(["  centre x ", "", 12, "twin"])");
    // Entries are trimmed and lower-cased, the empty one is dropped, and the number 12 is taken as
    // text. Dropping the empty entry matters, since otherwise it would match the nameless F10.
    EXPECT_EQ(config::non_vaccinating(), (std::set<std::string>{"centre x", "12", "twin"}));
    // Case and outer blanks do not matter; inner blanks do.
    EXPECT_EQ(config::facility_names_of("Dunor"),
              (Names{"", "Baptist Health Centre", "Catholic Clinic", "Centre  X", "Polyclinic Upper Ridge",
                     "Upper Ridge Integrated Health Centre", "W (DEL)", "Z (closed)"}));
    // 11 less F3 and both Twins gives 8. F4, with two inner blanks, stays.
    EXPECT_EQ(config::facilities_of("Dunor"), 8);
    // An edit is seen at the next call.
    write(list_file(), R"({"facilities": ["Centre X"], "note": "confirmed in May"})");
    EXPECT_EQ(config::facilities_of("Dunor"), 10);
    write(list_file(), "[]");
    EXPECT_EQ(config::facilities_of("Dunor"), 11);
}

TEST_F(EpiOrgUnits, EachShapeOfTheList) {
    write(seed_file(), R"(["Seeded"])");
    // The rule behind the table is that the seed stands in when the list is absent or cannot be
    // read as JSON. A list that parses is final, even if its shape yields no names.
    struct Case {
        std::optional<std::string> list;  // none: no list file
        std::set<std::string> expected;
        const char* what;
    };
    const std::vector<Case> cases{
        {std::nullopt, {"seeded"}, "no list: the seed"},
        {"[]", {}, "an empty array: nothing, the seed not read"},
        {"", {"seeded"}, "zero bytes: the seed"},
        {"[\"a\",", {"seeded"}, "not JSON: the seed"},
        {"[\"\xff\"]", {"seeded"}, "not UTF-8: the seed"},
        {R"({"facilities": ["A", " B "]})", {"a", "b"}, "an object with facilities"},
        {R"({"other": ["A"]})", {}, "an object without facilities: nothing, the seed not read"},
        {R"({"facilities": "A"})", {}, "facilities that are no array"},
        {"null", {}, "null"},
        {"\"A\"", {}, "a string"},
        {"42", {}, "a number"},
        {"\xEF\xBB\xBF[\"Marked\"]", {"marked"}, "a byte-order mark in front: read all the same"},
    };
    for (const Case& c : cases) {
        // Each round replaces or removes the list of the round before. Removing one that is not
        // there, as in the first round, is no error.
        if (c.list)
            write(list_file(), *c.list);
        else
            fs::remove(list_file());
        EXPECT_EQ(config::non_vaccinating(), c.expected) << c.what;
    }
    fs::remove(list_file());
    fs::remove(seed_file());
    // With neither file present the result is an empty set, not a failure.
    EXPECT_TRUE(config::non_vaccinating().empty());
    // A folder where the list should be is passed over.
    fs::create_directories(list_file());
    write(seed_file(), R"(["Seeded"])");
    // A folder at the list's path counts as no list, so the seed is read.
    EXPECT_EQ(config::non_vaccinating(), (std::set<std::string>{"seeded"}));
}

// Results may be kept between calls, but a changed file must be noticed. The test covers the list
// first and then the tree.
TEST_F(EpiOrgUnits, AnEditWithinTheSameSecondIsSeen) {
    write(list_file(), R"(["Centre X"])");
    EXPECT_EQ(config::facilities_of("Dunor"), 10);
    // Same size, written at once: told apart by the finer modification time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The padding makes this text 12 bytes long, like the one before, so size cannot reveal the
    // change. Twin takes out two facilities where Centre X took out one, hence 9 after 10.
    write(list_file(), R"(["Twin    "])");
    EXPECT_EQ(config::facilities_of("Dunor"), 9);
    Json t = sample_tree();
    t.push_back(unit("F20", "New Post", 5, "A1"));
    write(tree_file(), t.dump());
    // F20 raises the district to 12 facilities, and the two Twins are still taken out.
    EXPECT_EQ(config::facilities_of("Dunor"), 10);
}

TEST_F(EpiOrgUnits, AUnitWithoutIdFailsTheFacilityLookUps) {
    Json t = sample_tree();
    // This unit has no parent and could belong to no district, yet its missing id fails the
    // facility look-ups for the districts that are intact.
    t.push_back(Json{{"name", "No Id"}, {"level", 5}});
    write(tree_file(), t.dump());
    EXPECT_THROW(config::facilities_of("Dunor"), corvane::base::ValueError);
    EXPECT_THROW(config::facilities_of_area("AS Upper Ridge"), corvane::base::ValueError);
    EXPECT_THROW(config::facilities_by_ownership("Dunor"), corvane::base::ValueError);
    // The districts need only their own units' ids.
    EXPECT_EQ(config::districts().size(), 4u);
}

TEST(EpiOwnership, OfAName) {
    // A confessional word wins over a private one: "Catholic Clinic" is confessional although
    // "Polyclinic" alone makes a name private. LMF and KCS must stand as whole words, so
    // "KCS-Orrin" matches and "LMFX" does not. "care" counts at the end of a word, as in
    // "HEALTHCARE", but not in "Careville". A name that matches nothing, or is absent, is public.
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"Baptist Health Centre", "confessional"},
        {"Sacred Heart Health Centre", "confessional"},
        {"Polyclinic Upper Ridge", "private"},
        {"Upper Ridge Integrated Health Centre", "public"},
        {"Catholic Clinic", "confessional"},
        {"CATHOLIC mission", "confessional"},
        {"centre catholique", "confessional"},
        {"Christian Health Post", "confessional"},
        {std::nullopt, "public"},
        {"", "public"},
        {"LMF Kell", "confessional"},
        {"Kell lmf", "confessional"},
        {"Health Post (KCS)", "confessional"},
        {"KCS-Orrin", "confessional"},
        {"LMFX Post", "public"},
        {"Orrin KCSA", "public"},
        {"Good Care Centre", "private"},
        {"Careville Health Centre", "public"},
        {"Kell Medical Centre", "private"},
        {"Kell Medical Center", "private"},
        {"Kell Nursing Home", "private"},
        {"Kell Nursing  Home", "public"},
        {"HEALTHCARE POINT", "private"},
        {"Islamic Health Centre", "confessional"},
        {"Seventh-day Adventist Post", "confessional"},
    };
    for (const auto& [name, owner] : cases)
        EXPECT_EQ(config::facility_ownership(name ? std::optional<std::string_view>(*name) : std::nullopt), owner)
            << name.value_or("<absent>");
}

TEST_F(EpiOrgUnits, FacilitiesByOwnership) {
    // Centre X is still expected below: the ownership lists do not take out non-vaccinating
    // facilities, unlike facilities_of.
    write(list_file(), R"(["Centre X"])");
    const auto expected = [] {
        // Names stand in tree order and untrimmed, so " Twin " and "Twin" are both listed. The
        // groups hold 8, 1 and 2 names, the same 11 that facilities_of counts without a list.
        corvane::base::OrderedMap<Names> m{{"public", {"Upper Ridge Integrated Health Centre", "Centre X", "Centre  X", "Z (closed)", " Twin ",
                               "Twin", "", "W (DEL)"}},
                   {"private", {"Polyclinic Upper Ridge"}},
                   {"confessional", {"Baptist Health Centre", "Catholic Clinic"}}};
        return m;
    };
    for (const char* name : {"District Dunor", "Dunor", "DUNOR", "  Dunor "})
        EXPECT_EQ(config::facilities_by_ownership(name), expected()) << name;
    // An unmatched district still gives the three groups in their fixed order, so callers can look
    // up a group without testing for it.
    const auto none = config::facilities_by_ownership("district Dunor");
    // Fatal on a wrong size, since the next lines index the entries.
    ASSERT_EQ(none.size(), 3u);
    EXPECT_EQ(none[0].first, "public");
    EXPECT_EQ(none[1].first, "private");
    EXPECT_EQ(none[2].first, "confessional");
    for (const auto& [owner, names] : none) EXPECT_TRUE(names.empty()) << owner;
}
